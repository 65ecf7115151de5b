/*
 * Gives screens a common look, ways to move between them and a prompt for messages. Loading the
 * view prepares its ground and the prompt, and each appearance styles the navigation bar again and
 * takes over the swipe back, since bar and gesture belong to the navigation controller and not to
 * one screen. Pushes and pops either use the standard slide or put a transition on the navigation
 * controller's layer and switch without animation. Without a navigation controller the navigation
 * methods do nothing, and the prompt methods do nothing until preparedPromt() has run.
 */
#include "kit/GGViewController.h"

#include <utility>

#include "core/GGUtil.h"
#include "kit/QVBarItemSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/widgets/WebActivity.h"
#include "platform/widgets/WebViewScreen.h"

namespace bars = QVBarItemSupport;

GGViewController::~GGViewController() = default;

void GGViewController::viewDidLoad() {
    QVViewController::viewDidLoad();
    // From release 7 on, content would otherwise reach under the bars and scroll views would get
    // insets of their own; with both turned off, layouts can count from below the navigation bar.
    if (bars::isRelease7()) {
        setEdgesForExtendedLayout(ui::RectEdge::None);
        setAutomaticallyAdjustsScrollViewInsets(false);
    }
    view()->setBackgroundColor(bars::kBackgroundGrey);
    // Comes after the base class has loaded the view, because the prompt is bound to view().
    preparedPromt();
}

void GGViewController::viewDidAppear(bool animated) {
    QVViewController::viewDidAppear(animated);
    auto nav = navigationController();
    if (!nav) return;
    // The recogniser is shared by the screens of the navigation controller, so the one that
    // appeared last becomes its delegate. It is enabled again here in case another screen had
    // turned it off.
    if (auto pop = nav->interactivePopGestureRecognizer()) {
        pop->setEnabled(true);
        pop->setDelegate(std::static_pointer_cast<GGViewController>(shared_from_this()));
    }
}

void GGViewController::willAppear() {
    initNavigationBar();
}

void GGViewController::initNavigationBar() {
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(GGUtil::imageWithColor(navigationBarBackgroundColor()),
                            ui::BarMetrics::Default);
    ui::TextAttributes attributes;
    attributes.foregroundColor = kNavigationTitleColor;
    // A clear shadow colour keeps the title from being drawn with a visible shadow.
    attributes.shadowColor = ui::Color::clear();
    attributes.font = ui::Font::boldSystemFont(17);
    bar->setTitleTextAttributes(attributes);
}

void GGViewController::backBtnAction(ui::Control*) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGViewController::setNavigationBarTitle(const std::string& title) {
    bars::setTitleAttributes(*this, ui::Color::white());
    navigationItem()->setTitle(title);
}

// An empty name gives an empty image without a lookup, and imageItem() answers an empty normal
// image with no item.
ui::Image GGViewController::loadImage(const std::string& name) {
    return name.empty() ? ui::Image() : ui::Image::named(name);
}

// Makes a bar item from a button with two images. The negative inset on the outer side widens the
// image's room past that edge and so moves it towards the screen's border; release 7 needs the
// larger shift, -33 against -9 on the left and -30 against -8 on the right. Without an action the
// item is still made, but a tap does nothing.
std::shared_ptr<ui::BarButtonItem> GGViewController::imageItem(const ui::Image& normal,
                                                               const ui::Image& highlight,
                                                               BoundAction action, bool isLeft) {
    if (!normal) return nullptr;
    auto button = bars::imageButton(normal, highlight);
    const bool release7 = bars::isRelease7();
    if (isLeft) {
        button->setImageEdgeInsets({0, release7 ? -33.0 : -9.0, 0, 0});
    } else {
        button->setImageEdgeInsets({0, 0, 0, release7 ? -30.0 : -8.0});
    }
    if (action) {
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          [action = std::move(action)](ui::Control& sender) { action(&sender); });
    }
    return bars::barItem(button);
}

// Only a missing title gives no item; an empty one still makes a button. The right inset depends
// on release and length: a short title gets -40 from release 7 on and -20 before, a long one -20
// and 0.
std::shared_ptr<ui::BarButtonItem> GGViewController::titleItem(
    const std::optional<std::string>& title, BoundAction action) {
    if (!title) return nullptr;
    auto button = bars::titleButton(*title, ui::Font::systemFont(15), bars::kTitleItemColor);
    const bool isShort = bars::isShortTitle(*title);
    const double right = bars::isRelease7() ? (isShort ? -40.0 : -20.0) : (isShort ? -20.0 : 0.0);
    button->setTitleEdgeInsets({0, 0, 0, right});
    if (action) {
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          [action = std::move(action)](ui::Control& sender) { action(&sender); });
    }
    return bars::barItem(button);
}

// --- Navigation ---

void GGViewController::pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                          int direction) {
    auto nav = navigationController();
    if (!nav) return;
    // 0 moves in from the left, 2 from the bottom and 3 from the top; 1 and other values take the
    // standard animated push. The transition overload fetches the navigation controller again for
    // itself.
    switch (direction) {
        case 0:
            pushViewController(controller, transitionMoveInBySubType("fromLeft"));
            break;
        case 2:
            pushViewController(controller, transitionMoveInBySubType("fromBottom"));
            break;
        case 3:
            pushViewController(controller, transitionMoveInBySubType("fromTop"));
            break;
        default:
            nav->pushViewController(controller, true);
            break;
    }
}

void GGViewController::popViewControllerByDirection(int direction) {
    auto nav = navigationController();
    if (!nav) return;
    // The numbering differs from the push at one point: here 1 has a transition, from the right,
    // and 0 falls to the standard pop.
    switch (direction) {
        case 1:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromRight"));
            break;
        case 2:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromBottom"));
            break;
        case 3:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromTop"));
            break;
        default:
            nav->popViewController(true);
            break;
    }
}

// The transition sits on the layer of the navigation controller's view, so the bar moves together
// with the content. The push itself is not animated, as the standard slide would otherwise run
// along with the transition.
void GGViewController::pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                          const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    nav->view()->layer().addAnimation(transition, "");
    nav->pushViewController(controller, false);
}

// Mirrors the transition push: the layer carries the animation, so the pop has to be unanimated.
void GGViewController::popViewControllerByTransitionReveal(const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    nav->view()->layer().addAnimation(transition, "");
    nav->popViewController(false);
}

// With "moveIn" the new screen slides over the old one, which suits a push; the subtype names the
// side it comes from.
ui::LayerAnimation GGViewController::transitionMoveInBySubType(const std::string& subtype) {
    auto t = ui::LayerAnimation::transition("moveIn", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

// With "reveal" the old screen slides away and uncovers the one below, the counterpart of "moveIn"
// for a pop.
ui::LayerAnimation GGViewController::transitionRevealBySubType(const std::string& subtype) {
    auto t = ui::LayerAnimation::transition("reveal", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

// Returns true only when the web screen was pushed: an address that isAcceptableURL refuses, or a
// missing navigation controller, gives false and changes nothing.
bool GGViewController::pushWebViewWithUrl(const std::string& url, bool hiddenBottomBar) {
    if (!widgets::WebViewScreen::isAcceptableURL(url)) return false;
    auto nav = navigationController();
    if (!nav) return false;
    auto web = ui::make<widgets::WebViewScreen>();
    // Has to be set before the push, which is when the navigation controller reads it.
    web->setHidesBottomBarWhenPushed(hiddenBottomBar);
    web->setURL(url);
    web->setApplicationActivities({widgets::WebViewScreen::openInBrowserActivity()});
    web->setExcludedActivityTypes({widgets::kActivityTypeMail, widgets::kActivityTypeMessage,
                                   widgets::kActivityTypePostToWeibo});
    nav->pushViewController(web, true);
    return true;
}

// --- Prompt ---

void GGViewController::preparedPromt() {
    // Replaces any earlier prompt, so the show and hide methods reach the newest one from here on.
    promt_ = QVPromt::promtWithView(view());
}

// Like the other show methods, this hands its texts on to the prompt and drops the message
// silently when there is none.
void GGViewController::showPromtWithWarnTitle(Text title, Text mess, const ui::Image& warnImage,
                                              double hiddenAfter) {
    if (promt_)
        promt_->showWithWarnTitle(std::move(title), std::move(mess), warnImage, hiddenAfter);
}

void GGViewController::showPromtWithErrorTitle(Text title, Text mess, const ui::Image& errorImage,
                                               double hiddenAfter) {
    if (promt_)
        promt_->showWithErrorTitle(std::move(title), std::move(mess), errorImage, hiddenAfter);
}

void GGViewController::showPromtWithCompleteTitle(Text title, Text mess,
                                                  const ui::Image& completeImage,
                                                  double hiddenAfter) {
    if (promt_)
        promt_->showWithCompleteTitle(std::move(title), std::move(mess), completeImage,
                                      hiddenAfter);
}

void GGViewController::showPromtWithTitle(Text title, Text mess, double hiddenAfter) {
    if (promt_) promt_->showWithTitle(std::move(title), std::move(mess), hiddenAfter);
}

// The work is handed to the prompt together with the texts. Without a prompt `executing` is not
// run at all, so a caller must not rely on it for work that has to happen before the view is
// loaded.
void GGViewController::showPromtWithIndeterminateTitleWhileExecuting(
    Text title, Text mess, std::function<void()> executing) {
    if (promt_)
        promt_->showWithIndeterminateTitleExecuting(std::move(title), std::move(mess),
                                                    std::move(executing));
}

// This and the other forms with an action and a completion follow the same rule: without a prompt
// neither block is called.
void GGViewController::showPromtWithAnnularDeterminateTitle(Text title, Text mess,
                                                            QVPromt::ActionBlock action,
                                                            QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithAnnularDeterminateTitle(std::move(title), std::move(mess),
                                                std::move(action), std::move(complete));
}

void GGViewController::showPromtWithDeterminateTitle(Text title, Text mess,
                                                     QVPromt::ActionBlock action,
                                                     QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithDeterminateTitle(std::move(title), std::move(mess), std::move(action),
                                         std::move(complete));
}

void GGViewController::showPromtWithBarDeterminateTitle(Text title, Text mess,
                                                        QVPromt::ActionBlock action,
                                                        QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithBarDeterminateTitle(std::move(title), std::move(mess), std::move(action),
                                            std::move(complete));
}

void GGViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess,
                                         bool dimBackground, double hiddenAfter) {
    if (promt_)
        promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground, hiddenAfter);
}

void GGViewController::showPromtWithModeExecuting(QVPromt::Mode mode, Text title, Text mess,
                                                  bool dimBackground,
                                                  std::function<void()> executing) {
    if (promt_)
        promt_->showWithModeExecuting(mode, std::move(title), std::move(mess), dimBackground,
                                      std::move(executing));
}

// Differs from the overload above in ending through the two blocks instead of a delay; the
// argument after dimBackground selects between them.
void GGViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess,
                                         bool dimBackground, QVPromt::ActionBlock action,
                                         QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground,
                             std::move(action), std::move(complete));
}

// Hides in a later step of the main loop, so the prompt may still be up when this returns, and one
// shown before that step runs is hidden as well. The weak pointer lets the screen go away in the
// meantime.
void GGViewController::hiddenPromt() {
    // The prompt is read when the step runs, on the main loop.
    std::weak_ptr<GGViewController> weak =
        std::static_pointer_cast<GGViewController>(shared_from_this());
    foundation::dispatchAsyncMain([weak] {
        auto self = weak.lock();
        if (self && self->promt_) self->promt_->hide();
    });
}
