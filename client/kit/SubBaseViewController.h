#pragma once
// The base of the pushed second-level screens. Like FirstBaseViewController it keeps the
// platform's navigation bar, gives the release-7 layout settings and the grey background,
// a title, bar items that run stored blocks, ends editing on a touch on the background;
// besides it puts a back button into the left slot when its view loads and switches the
// navigation controller's swipe-back on, with itself as the recogniser's delegate, while
// it is shown.
//
// The back button sends backBtnAction() to the screen itself, so a screen that overrides
// it decides what going back means.

#include <functional>
#include <memory>
#include <string>

#include "kit/QVBarItemSupport.h"
#include "ui/Device.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/Touch.h"
#include "ui/ViewController.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class SubBaseViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
  public:
    using Block = std::function<void()>;

    static constexpr const char* kBackNormalImage = QVBarItemSupport::kBackNormalImage;
    static constexpr const char* kBackSelectedImage = QVBarItemSupport::kBackSelectedImage;
    // The same chevron drawn dark, for bars a white one would vanish on.
    static constexpr const char* kBackDarkNormalImage = QVBarItemSupport::kBackDarkNormalImage;
    static constexpr const char* kBackDarkSelectedImage = QVBarItemSupport::kBackDarkSelectedImage;

    // Plain, or with the view built from the interface registered under a name.
    using ui::ViewController::ViewController;
    ~SubBaseViewController() override;

    // The back button, the release-7 layout settings, the grey background.
    void viewDidLoad() override;
    // Gives the back button the chevron that shows on the bar: dark on a light bar.
    void viewWillAppear(bool animated) override;
    // Enables the swipe-back recogniser with this screen as its delegate.
    void viewDidAppear(bool animated) override;

    // Puts the back button into the left slot.
    void configNavBar();
    void configTitleView(const std::string& imageName);
    void configTitleViewWithText(const std::string& text);
    // An empty normal name or an empty block removes that side's item (the back button
    // too, on the left) and leaves the stored block as it was.
    void configRightItemWithImgNornalName(const std::string& normalName, const std::string& highlightName,
                                          Block action);
    void configLeftItemWithImgNornalName(const std::string& normalName, const std::string& highlightName, Block action);
    // A 15-point title item in the pushed screens' light blue.
    void configRightItemWithTitle(const std::string& title, Block action);

    void onClickRight();
    void onClickLeft();
    // Pops this screen, animated.
    virtual void backBtnAction(ui::Control* sender);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::AllButUpsideDown; }

    bool isFromHome() const { return isFromHome_; }
    void setIsFromHome(bool on) { isFromHome_ = on; }
    const Block& subRightBlock() const { return subRightBlock_; }
    void setSubRightBlock(Block block) { subRightBlock_ = std::move(block); }
    const Block& subLeftBlock() const { return subLeftBlock_; }
    void setSubLeftBlock(Block block) { subLeftBlock_ = std::move(block); }

  private:
    bool isFromHome_ = false;
    Block subRightBlock_;
    Block subLeftBlock_;
};
