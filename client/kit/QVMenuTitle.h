#pragma once
// The title bar that opens a drop-down menu: the current entry in bold white text and a
// small arrow after it that turns over on a tap. A button over the whole bar takes every
// touch.

#include <memory>
#include <optional>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class QVMenuTitle : public QVBaseView {
  public:
    static constexpr double kArrowDuration = 0.3;

    void initParams() override;
    void paramsPrepared() override;
    // The base prepared(), then a layout pass.
    void prepared() override;

    void initTitleLabel();
    void initArrowImage();
    void initClickBtn();

    void layoutSubviews() override;

    virtual std::string title() const;
    // With the arrow, the label is sized to its text and the arrow placed after it.
    virtual void setTitle(std::optional<std::string> title);

    // A tap on the bar: flips isSelected and, with the arrow, turns it over.
    void clickAction();
    void arrowScaleAnimation();
    // Turns the arrow back (0.3 s).
    virtual void resetAnimation();

    bool isShowArrow() const { return isShowArrow_; }
    void setIsShowArrow(bool on) { isShowArrow_ = on; }
    bool isSelected() const { return isSelected_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> l) { titleLabel_ = std::move(l); }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    void setArrowImageView(std::shared_ptr<ui::ImageView> v) { arrowImageView_ = std::move(v); }
    const std::shared_ptr<ui::Button>& clickBtn() const { return clickBtn_; }
    void setClickBtn(std::shared_ptr<ui::Button> b) { clickBtn_ = std::move(b); }
    double verticalGap() const { return verticalGap_; }
    void setVerticalGap(double gap) { verticalGap_ = gap; }

  private:
    void placeLabelAndArrow();

    bool isShowArrow_ = true;
    bool isSelected_ = false;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<ui::Button> clickBtn_;
    double verticalGap_ = 5.0;
};
