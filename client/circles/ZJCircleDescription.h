#pragma once
// The bottom sheet of a circle's page opened from its banner: one page per owner, the
// circle's description and the join or quit button. Identifier 2 among the page's panels.

#include <memory>
#include <string>

#include "kit/QVSwipeLockView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"
#include "widgets/LinkLabel.h"

class ZJCircleDescription : public QVSwipeLockView {
  public:
    static constexpr const char* kJoinTitle = "加入圈子";
    static constexpr const char* kQuitTitle = "退出圈子";
    static constexpr double kAnimationDuration = 0.35;

    // The panel over `bindView`, prepared and hidden.
    static std::shared_ptr<ZJCircleDescription> zjCircleDescriptionWithBindView(
        const std::shared_ptr<ui::View>& bindView);

    ~ZJCircleDescription() override;

    void initParams() override;
    void initOtherViews() override;
    void preparedOtherViews() override;
    void contentViewPrepared() override;
    void setDescription(const std::string& text);
    void setHasJoinedCircle(bool joined);
    void showAnimation() override;
    void hideAnimation() override;

    const std::shared_ptr<ui::Button>& joinOrExitBtn() const { return joinOrExitBtn_; }
    const std::shared_ptr<ui::ImageView>& symbolImageView() const { return symbolImageView_; }
    const std::shared_ptr<widgets::LinkLabel>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::View>& hovView() const { return hovView_; }

  private:
    std::shared_ptr<ui::Button> joinOrExitBtn_;
    std::shared_ptr<ui::ImageView> symbolImageView_;
    std::shared_ptr<widgets::LinkLabel> descriptionLabel_;
    std::shared_ptr<ui::View> hovView_;
};
