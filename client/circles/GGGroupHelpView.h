#pragma once
// The seek-help banner under a question to the circle's experts: a pill-shaped button that
// opens the question composer and the line counting the questions experts answered.

#include <functional>
#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/Label.h"

class GGGroupHelpView : public QVBaseView {
  public:
    static constexpr const char* kButtonTitle = "我也有些问题请教专家";
    static constexpr const char* kEvent = "appeal_samequestion";

    // A banner of (0, 0, 320, 50), prepared.
    static std::shared_ptr<GGGroupHelpView> helpView();

    ~GGGroupHelpView() override;

    void initParams() override;
    void initClickBtn();
    void initBottomLabel();
    void prepared() override;
    void layoutSubviews() override;
    void didClickButtonAction();
    void setAskedCount(long count);

    const std::shared_ptr<ui::Button>& clickBtn() const { return clickBtn_; }
    const std::shared_ptr<ui::Label>& bottomLabel() const { return bottomLabel_; }
    // The owner keeps the action alive: the banner holds it weakly.
    void setDidClickHelpAction(std::weak_ptr<std::function<void()>> action) { didClickHelpAction_ = std::move(action); }

  private:
    std::shared_ptr<ui::Button> clickBtn_;
    std::shared_ptr<ui::Label> bottomLabel_;
    std::weak_ptr<std::function<void()>> didClickHelpAction_;
};
