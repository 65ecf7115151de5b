/*
 * Sets up a pushed screen's navigation bar and turns taps on its bar items into calls. Loading the
 * view installs the back button, so a subclass that wants another left item has to set it after
 * this viewDidLoad, or the back button replaces it. The item methods store a block and build a
 * button whose tap goes through onClickRight or onClickLeft, which look the block up at that
 * moment; the back button goes to backBtnAction instead. The image and title variants for the
 * right side share one slot and one stored block.
 */
#include "kit/SubBaseViewController.h"

#include "kit/QVBarItemSupport.h"
#include "kit/TouchesEndEditing.h"
#include "ui/BackKey.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace bars = QVBarItemSupport;

namespace {

// Needs the screen to be owned by a shared_ptr already, so the methods that build buttons through
// it can't be called from a constructor.
std::shared_ptr<SubBaseViewController> selfOf(SubBaseViewController& c) {
    return std::static_pointer_cast<SubBaseViewController>(c.shared_from_this());
}

}  // namespace

SubBaseViewController::~SubBaseViewController() = default;

void SubBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    configNavBar();
    // These two settings belong to release 7 and later: the first keeps the view from extending
    // under the bars, the second keeps scroll views from being given insets for them.
    if (bars::isRelease7()) {
        setEdgesForExtendedLayout(ui::RectEdge::None);
        setAutomaticallyAdjustsScrollViewInsets(false);
    }
    view()->setBackgroundColor(bars::kBackgroundGrey);
}

void SubBaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    bars::matchBarFaces(*this, bars::kTitleItemColor);
}

void SubBaseViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto nav = navigationController();
    if (!nav) return;
    if (auto pop = nav->interactivePopGestureRecognizer()) {
        pop->setEnabled(true);
        // The recogniser belongs to the navigation controller, not to this screen, so the delegate
        // is set again at each appearance, after another screen may have taken it over.
        pop->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(selfOf(*this)));
    }
}

void SubBaseViewController::configNavBar() {
    auto button = bars::imageButton(kBackNormalImage, kBackSelectedImage);
    button->setImageEdgeInsets({0, bars::isRelease7() ? -33.0 : -9.0, 0, 0});
    button->addTarget<SubBaseViewController>(
        selfOf(*this), ui::ControlEvent::TouchUpInside,
        [](SubBaseViewController& self, ui::Control& sender) { self.backBtnAction(&sender); });
    ui::markAsBackControl(button);
    navigationItem()->setLeftBarButtonItem(bars::barItem(button));
}

void SubBaseViewController::configTitleView(const std::string& imageName) { bars::setTitleImage(*this, imageName); }

void SubBaseViewController::configTitleViewWithText(const std::string& text) {
    bars::setTitleAttributes(*this, ui::Color::white());
    navigationItem()->setTitle(text);
    // A title can be set while the screen is already showing, when viewWillAppear will not run
    // again to match the bar.
    bars::matchBarFaces(*this, bars::kTitleItemColor);
}

void SubBaseViewController::configRightItemWithImgNornalName(const std::string& normalName,
                                                             const std::string& highlightName, Block action) {
    if (normalName.empty() || !action) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    subRightBlock_ = std::move(action);
    auto button = bars::imageButton(normalName, highlightName);
    button->setImageEdgeInsets({0, 0, 0, bars::isRelease7() ? -30.0 : -8.0});
    button->addTarget<SubBaseViewController>(selfOf(*this), ui::ControlEvent::TouchUpInside,
                                             [](SubBaseViewController& self, ui::Control&) { self.onClickRight(); });
    navigationItem()->setRightBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, bars::kTitleItemColor);
}

void SubBaseViewController::configLeftItemWithImgNornalName(const std::string& normalName,
                                                            const std::string& highlightName, Block action) {
    if (normalName.empty() || !action) {
        navigationItem()->setLeftBarButtonItem(nullptr);
        return;
    }
    subLeftBlock_ = std::move(action);
    auto button = bars::imageButton(normalName, highlightName);
    // The same insets as the back button in configNavBar, so an item that replaces it keeps its
    // place.
    button->setImageEdgeInsets({0, bars::isRelease7() ? -33.0 : -9.0, 0, 0});
    button->addTarget<SubBaseViewController>(selfOf(*this), ui::ControlEvent::TouchUpInside,
                                             [](SubBaseViewController& self, ui::Control&) { self.onClickLeft(); });
    bars::markWhenWayBack(button, normalName);
    navigationItem()->setLeftBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, bars::kTitleItemColor);
}

void SubBaseViewController::configRightItemWithTitle(const std::string& title, Block action) {
    if (title.empty() || !action) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    subRightBlock_ = std::move(action);
    auto button = bars::titleButton(title, ui::Font::systemFont(15), bars::kTitleItemColor);
    const bool isShort = bars::isShortTitle(title);
    // A short title is pulled 20 points further than a long one on either system: -40 against -20
    // on release 7, -20 against 0 before it.
    const double right = bars::isRelease7() ? (isShort ? -40.0 : -20.0) : (isShort ? -20.0 : 0.0);
    button->setTitleEdgeInsets({0, 0, 0, right});
    button->addTarget<SubBaseViewController>(selfOf(*this), ui::ControlEvent::TouchUpInside,
                                             [](SubBaseViewController& self, ui::Control&) { self.onClickRight(); });
    navigationItem()->setRightBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, bars::kTitleItemColor);
}

void SubBaseViewController::onClickRight() {
    if (subRightBlock_) {
        // Runs a copy, because the block may configure the right item again; that assigns
        // subRightBlock_ and would destroy the function while it is still running.
        auto block = subRightBlock_;
        block();
    }
}

void SubBaseViewController::onClickLeft() {
    if (subLeftBlock_) {
        // Copied for the same reason as in onClickRight: the block may replace subLeftBlock_.
        auto block = subLeftBlock_;
        block();
    }
}

void SubBaseViewController::backBtnAction(ui::Control*) {
    // Outside a navigation controller there is nothing to pop, and the tap has no effect.
    if (auto nav = navigationController()) nav->popViewController(true);
}

void SubBaseViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event*) {
    // The loaded check comes first so that a touch never makes view() build the view just to end
    // editing.
    if (isViewLoaded() && touchesEndEditing(touches)) view()->endEditing(true);
}
