/*
 * Sets up a screen's navigation bar and routes taps on its bar items to two stored blocks, one for
 * each side. A bar-item method stores its block, builds a button that calls onClickLeft or
 * onClickRight, places it in the navigation item and then has the bar's colours matched. The image
 * and title variants of a side share one block, so the latest configuration replaces the earlier
 * one. Colours are matched again before each appearance, and the swipe-back is switched off after
 * it.
 */
#include "kit/FirstBaseViewController.h"

#include "kit/QVBarItemSupport.h"
#include "kit/TouchesEndEditing.h"
#include "ui/BackKey.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace bars = QVBarItemSupport;

FirstBaseViewController::~FirstBaseViewController() = default;

void FirstBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // From release 7 on, content would otherwise extend under the bars and scroll views would get
    // automatic insets; both are turned off so that a screen's own frames start below the bar.
    if (bars::isRelease7()) {
        setEdgesForExtendedLayout(ui::RectEdge::None);
        setAutomaticallyAdjustsScrollViewInsets(false);
    }
    view()->setBackgroundColor(bars::kBackgroundGrey);
}

void FirstBaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto nav = navigationController();
    if (!nav) return;
    // The recogniser belongs to the navigation controller, which other screens on its stack share,
    // so it is set at each appearance and not once at load. Nothing in this class turns it on
    // again.
    if (auto pop = nav->interactivePopGestureRecognizer()) {
        pop->setEnabled(false);
        pop->setDelegate({});
    }
}

void FirstBaseViewController::configTitleView(const std::string& imageName) { bars::setTitleImage(*this, imageName); }

void FirstBaseViewController::configTitleViewWithText(const std::string& text) {
    configTitleViewWithText(text, ui::Color::white());
}

void FirstBaseViewController::configTitleViewWithText(const std::string& text, const ui::Color& color) {
    // The attributes carry the requested colour, while the matching below is given white whatever
    // `color` was.
    bars::setTitleAttributes(*this, color);
    navigationItem()->setTitle(text);
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::configLeftItemWithImgNornalName(const std::string& normalName,
                                                              const std::string& highlightName, Block action) {
    // Removing the item leaves firstLeftBlock_ in place, so a direct call of onClickLeft would
    // still run the old block.
    if (normalName.empty() || !action) {
        navigationItem()->setLeftBarButtonItem(nullptr);
        return;
    }
    // The button does not hold the block itself: it calls onClickLeft, which reads this field at
    // tap time. A later setFirstLeftBlock therefore changes what the existing button does.
    firstLeftBlock_ = std::move(action);
    auto button = bars::imageButton(normalName, highlightName);
    // The negative left inset pulls the image towards the screen's edge, by 30 points on release 7
    // and 9 before it.
    button->setImageEdgeInsets({0, bars::isRelease7() ? -30.0 : -9.0, 0, 0});
    // shared_from_this needs a shared_ptr that already owns the screen, so the bar-item methods
    // cannot be called from a constructor.
    button->addTarget<FirstBaseViewController>(std::static_pointer_cast<FirstBaseViewController>(shared_from_this()),
                                               ui::ControlEvent::TouchUpInside,
                                               [](FirstBaseViewController& self, ui::Control&) { self.onClickLeft(); });
    bars::markWhenWayBack(button, normalName);
    navigationItem()->setLeftBarButtonItem(bars::barItem(button));
    // Comes after the item is set, since the helper is handed the screen and not the button.
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::configRightItemWithImgNornalName(const std::string& normalName,
                                                               const std::string& highlightName, Block action) {
    if (normalName.empty() || !action) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    firstrightBlock_ = std::move(action);
    auto button = bars::imageButton(normalName, highlightName);
    // Mirror of the left item: here the right inset is negative, which pulls the image to the
    // right edge.
    button->setImageEdgeInsets({0, 0, 0, bars::isRelease7() ? -30.0 : -8.0});
    button->addTarget<FirstBaseViewController>(
        std::static_pointer_cast<FirstBaseViewController>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](FirstBaseViewController& self, ui::Control&) { self.onClickRight(); });
    navigationItem()->setRightBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::configRightItemWithTitle(const std::string& title, Block action) {
    if (title.empty() || !action) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    firstrightBlock_ = std::move(action);
    auto button = bars::titleButton(title, ui::Font::systemFont(17), ui::Color::white());
    const bool isShort = bars::isShortTitle(title);
    // A short title is pulled further to the edge than a longer one: on release 7 by 40 points
    // against 20, before it by 20 against none.
    const double right = bars::isRelease7() ? (isShort ? -40.0 : -20.0) : (isShort ? -20.0 : 0.0);
    button->setTitleEdgeInsets({0, 0, 0, right});
    button->addTarget<FirstBaseViewController>(
        std::static_pointer_cast<FirstBaseViewController>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](FirstBaseViewController& self, ui::Control&) { self.onClickRight(); });
    navigationItem()->setRightBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::configLeftItemWithTitle(const std::string& title, Block action) {
    if (title.empty() || !action) {
        navigationItem()->setLeftBarButtonItem(nullptr);
        return;
    }
    firstLeftBlock_ = std::move(action);
    auto button = bars::titleButton(title, ui::Font::systemFont(17), ui::Color::white());
    button->setBackgroundColor(ui::Color::clear());
    const bool isShort = bars::isShortTitle(title);
    // The left side has its own figures: 40 or 8 points towards the edge on release 7, and before
    // it 18 towards the edge for a short title but 4 inwards for a longer one.
    const double left = bars::isRelease7() ? (isShort ? -40.0 : -8.0) : (isShort ? -18.0 : 4.0);
    button->setTitleEdgeInsets({0, left, 0, 0});
    button->addTarget<FirstBaseViewController>(std::static_pointer_cast<FirstBaseViewController>(shared_from_this()),
                                               ui::ControlEvent::TouchUpInside,
                                               [](FirstBaseViewController& self, ui::Control&) { self.onClickLeft(); });
    // A worded left item ("取消") leaves the composer it stands on, as a chevron would.
    ui::markAsBackControl(button);
    navigationItem()->setLeftBarButtonItem(bars::barItem(button));
    bars::matchBarFaces(*this, ui::Color::white());
}

void FirstBaseViewController::onClickRight() {
    if (firstrightBlock_) {
        // The copy keeps the running block alive if it configures this side's item anew, which
        // would overwrite the stored one in the middle of its own call.
        auto block = firstrightBlock_;
        block();
    }
}

void FirstBaseViewController::onClickLeft() {
    if (firstLeftBlock_) {
        // Copied for the same reason as on the right side.
        auto block = firstLeftBlock_;
        block();
    }
}

void FirstBaseViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event*) {
    if (isViewLoaded() && touchesEndEditing(touches)) view()->endEditing(true);
}
