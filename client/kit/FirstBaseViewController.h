#pragma once
// The base of the first-level screens (the tab roots and the full-screen screens opened
// from the tabs). It keeps the platform's navigation bar, gives the release-7 layout
// settings and the grey background, a title from a text or an image, left and right bar
// items that run stored blocks, ends editing on a touch on the background, and switches
// the navigation controller's swipe-back off while it is shown.
//
// A screen calls the configuration operations from its own viewDidLoad, after the base's.
// A block that refers to the screen captures it weakly.

#include <functional>
#include <memory>
#include <string>

#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Touch.h"
#include "ui/ViewController.h"

class FirstBaseViewController : public ui::ViewController {
  public:
    using Block = std::function<void()>;

    // Plain, or with the view built from the interface registered under a name.
    using ui::ViewController::ViewController;
    ~FirstBaseViewController() override;

    void viewDidLoad() override;
    // White titles made for the coloured bars turn dark on a light bar.
    void viewWillAppear(bool animated) override;
    // Disables the swipe-back recogniser and clears its delegate.
    void viewDidAppear(bool animated) override;

    // The named image, centred, as the title view.
    void configTitleView(const std::string& imageName);
    // White (or `color`) bold 17-point titles with a clear shadow on the bar, and the title.
    void configTitleViewWithText(const std::string& text);
    void configTitleViewWithText(const std::string& text, const ui::Color& color);

    // An empty normal name (or title) or an empty block removes that side's item and
    // leaves the stored block as it was. An empty highlight name means none.
    void configLeftItemWithImgNornalName(const std::string& normalName, const std::string& highlightName, Block action);
    void configRightItemWithImgNornalName(const std::string& normalName, const std::string& highlightName,
                                          Block action);
    void configRightItemWithTitle(const std::string& title, Block action);
    void configLeftItemWithTitle(const std::string& title, Block action);

    // Run the stored block of that side, when one is set.
    void onClickRight();
    void onClickLeft();

    // Ends editing in the view (forcing); the touches go no further.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::AllButUpsideDown; }

    const Block& firstrightBlock() const { return firstrightBlock_; }
    void setFirstrightBlock(Block block) { firstrightBlock_ = std::move(block); }
    const Block& firstLeftBlock() const { return firstLeftBlock_; }
    void setFirstLeftBlock(Block block) { firstLeftBlock_ = std::move(block); }

  private:
    Block firstrightBlock_;
    Block firstLeftBlock_;
};
