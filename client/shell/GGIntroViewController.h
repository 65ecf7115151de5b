#pragma once
// The alternate landing screen: three intro pages side by side in a scroll view, and the
// buttons that open the alternate registration and login screens, each the root of a new
// modal navigation stack.

#include <memory>
#include <optional>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class GGIntroViewController : public ui::ViewController {
  public:
    static constexpr const char* kNibName = "GGIntroViewController";

    // The pages take the whole screen: no status bar while they show (the screens they open
    // bring it back). Its style is the app's light one, for what comes after.
    GGIntroViewController() : ui::ViewController(kNibName) {
        setDress({std::nullopt, ui::StatusBarStyle::LightContent, true});
    }
    ~GGIntroViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void siginButtonAction();
    void joinButtonAction();

    struct Outlets {
        std::weak_ptr<ui::ScrollView> contentScrollView;
        std::weak_ptr<ui::ImageView> introImageView1;
        std::weak_ptr<ui::ImageView> introImageView2;
        std::weak_ptr<ui::ImageView> introImageView3;
        std::weak_ptr<ui::Button> joinButton;
        std::weak_ptr<ui::Button> siginButton;
        std::weak_ptr<ui::Label> lineLable;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }

  private:
    void presentRoot(const std::shared_ptr<ui::ViewController>& root);

    Outlets outlets_;
};
