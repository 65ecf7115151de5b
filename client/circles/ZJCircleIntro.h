#pragma once
// The panel that introduces a circle the first time a user opens it: the circle's name,
// one page per owner, and under them the strip "更多名师" with every owner's picture and
// name. Identifier 1 among the page's panels.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupCDOwner.h"
#include "foundation/ValueDecl.h"
#include "kit/QVLabel.h"
#include "kit/QVSwipeLockView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ZJCircleIntro : public QVSwipeLockView {
  public:
    static constexpr ui::Size kIntroContentSize{240, 350};
    static constexpr double kOwnerStep = 53;
    static constexpr const char* kMoreText = "更多名师";

    ~ZJCircleIntro() override;

    void initParams() override;
    void initOtherViews() override;
    void preparedOtherViews() override;
    void setCircleName(const foundation::Value& name, const std::vector<std::shared_ptr<GGGroupCDOwner>>& ownes);
    // Hears a tap on an owner's picture in the strip, with the picture's address; pictures
    // without one take no taps. Set it before the strip is filled.
    void setPictureTapped(std::function<void(const std::string&)> tapped) { pictureTapped_ = std::move(tapped); }

    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::ImageView>& symbolImageView() const { return symbolImageView_; }
    const std::shared_ptr<ui::Label>& circleLabel() const { return circleLabel_; }
    const std::shared_ptr<QVLabel>& moreLabel() const { return moreLabel_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  private:
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::ImageView> symbolImageView_;
    std::shared_ptr<ui::Label> circleLabel_;
    std::shared_ptr<QVLabel> moreLabel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::function<void(const std::string&)> pictureTapped_;
};
