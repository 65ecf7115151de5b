/*
 * Gives a screen two services: moves through its navigation controller with directional
 * transitions, and prompts over its own view. A direction either becomes a layer transition around
 * an unanimated push or pop, or falls back to the navigation controller's own animation; without a
 * navigation controller nothing moves. Prompt calls are passed on to promt_, which preparedPromt()
 * creates from the view, so that has to run first. Showing acts at once, while hiding is queued on
 * the main loop.
 */
#include "kit/QVScreenViewController.h"

#include <utility>

#include "foundation/RunLoop.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/View.h"
#include "widgets/WebActivity.h"
#include "widgets/WebViewScreen.h"

QVScreenViewController::~QVScreenViewController() = default;

// --- Navigation ---

void QVScreenViewController::pushViewController(const std::shared_ptr<ui::ViewController>& controller, int direction) {
    auto nav = navigationController();
    if (!nav) return;
    // There is no case for kDirectionFromRight here; a direction that matches no case gets the
    // navigation controller's own animated push.
    switch (direction) {
        case kDirectionFromLeft: pushViewController(controller, transitionMoveInBySubType("fromLeft")); break;
        case kDirectionFromBottom: pushViewController(controller, transitionMoveInBySubType("fromBottom")); break;
        case kDirectionFromTop: pushViewController(controller, transitionMoveInBySubType("fromTop")); break;
        default: nav->pushViewController(controller, true); break;
    }
}

void QVScreenViewController::popViewControllerByDirection(int direction) {
    auto nav = navigationController();
    if (!nav) return;
    // The counterpart of the push: here kDirectionFromRight has a transition, and
    // kDirectionFromLeft is the one without a case. To undo a push from the left with the matching
    // movement, pop with a different direction constant than the push used.
    switch (direction) {
        case kDirectionFromRight: popViewControllerByTransitionReveal(transitionRevealBySubType("fromRight")); break;
        case kDirectionFromBottom: popViewControllerByTransitionReveal(transitionRevealBySubType("fromBottom")); break;
        case kDirectionFromTop: popViewControllerByTransitionReveal(transitionRevealBySubType("fromTop")); break;
        default: nav->popViewController(true); break;
    }
}

void QVScreenViewController::pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    // The transition goes on the layer of the navigation controller's view, which contains both
    // the old and the new screen, and not on this screen's own layer. It is added before the stack
    // changes, and the push is unanimated so that the built-in slide does not run on top of it.
    nav->view()->layer().addAnimation(transition, "");
    nav->pushViewController(controller, false);
}

void QVScreenViewController::popViewControllerByTransitionReveal(const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    nav->view()->layer().addAnimation(transition, "");
    // The pop can drop the stack's hold on this screen, so nothing of the screen is used after it.
    nav->popViewController(false);
}

// "moveIn" slides the new content over the old, which stays in place, so it is the type used for
// pushes. The subtype names the edge the movement starts from.
ui::LayerAnimation QVScreenViewController::transitionMoveInBySubType(const std::string& subtype) {
    auto t = ui::LayerAnimation::transition("moveIn", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

// "reveal" slides the old content away and uncovers the new one beneath it, so it is the type used
// for pops.
ui::LayerAnimation QVScreenViewController::transitionRevealBySubType(const std::string& subtype) {
    auto t = ui::LayerAnimation::transition("reveal", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

// Returns true only when the page was pushed. A URL that is not acceptable and a missing
// navigation controller both give false, so the caller cannot tell the two apart; in either case
// no web screen is made.
bool QVScreenViewController::pushWebViewWithUrl(const std::string& url, bool hiddenBottomBar) {
    if (!widgets::WebViewScreen::isAcceptableURL(url)) return false;
    auto nav = navigationController();
    if (!nav) return false;
    auto web = ui::make<widgets::WebViewScreen>();
    // The page gets its bar setting, URL and activities before the push, so it is fully set up
    // when it goes on the stack.
    web->setHidesBottomBarWhenPushed(hiddenBottomBar);
    web->setURL(url);
    web->setApplicationActivities({widgets::WebViewScreen::openInBrowserActivity()});
    web->setExcludedActivityTypes(
        {widgets::kActivityTypeMail, widgets::kActivityTypeMessage, widgets::kActivityTypePostToWeibo});
    nav->pushViewController(web, true);
    return true;
}

// --- Prompt ---

void QVScreenViewController::preparedPromt() { promt_ = QVPromt::promtWithView(view()); }

// Before preparedPromt() has run promt_ is null, and the call is dropped, not kept for later; the
// other show calls below do the same.
void QVScreenViewController::showPromtWithWarnTitle(Text title, Text mess, const ui::Image& warnImage,
                                                    double hiddenAfter) {
    if (promt_) promt_->showWithWarnTitle(std::move(title), std::move(mess), warnImage, hiddenAfter);
}

void QVScreenViewController::showPromtWithErrorTitle(Text title, Text mess, const ui::Image& errorImage,
                                                     double hiddenAfter) {
    if (promt_) promt_->showWithErrorTitle(std::move(title), std::move(mess), errorImage, hiddenAfter);
}

void QVScreenViewController::showPromtWithCompleteTitle(Text title, Text mess, const ui::Image& completeImage,
                                                        double hiddenAfter) {
    if (promt_) promt_->showWithCompleteTitle(std::move(title), std::move(mess), completeImage, hiddenAfter);
}

void QVScreenViewController::showPromtWithTitle(Text title, Text mess, double hiddenAfter) {
    if (promt_) promt_->showWithTitle(std::move(title), std::move(mess), hiddenAfter);
}

// Without a prompt the work itself is dropped too, not just the spinner, and the same happens when
// the prompt's host view is gone. Work that must run in any case should not depend on this call.
void QVScreenViewController::showPromtWithIndeterminateTitleWhileExecuting(Text title, Text mess,
                                                                           std::function<void()> executing) {
    if (promt_) promt_->showWithIndeterminateTitleExecuting(std::move(title), std::move(mess), std::move(executing));
}

// When there is no prompt neither block runs, so a caller must not count on `complete` as a signal
// that always comes. This also holds for the pie and bar variants below.
void QVScreenViewController::showPromtWithAnnularDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                                                  QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithAnnularDeterminateTitle(std::move(title), std::move(mess), std::move(action),
                                                std::move(complete));
}

void QVScreenViewController::showPromtWithDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                                           QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithDeterminateTitle(std::move(title), std::move(mess), std::move(action), std::move(complete));
}

void QVScreenViewController::showPromtWithBarDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                                              QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithBarDeterminateTitle(std::move(title), std::move(mess), std::move(action), std::move(complete));
}

// With a delay of 0 or less the prompt stays up, so the caller has to end it with hiddenPromt() or
// replace it with a prompt that has a delay.
void QVScreenViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess, bool dimBackground,
                                               double hiddenAfter) {
    if (promt_) promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground, hiddenAfter);
}

void QVScreenViewController::showPromtWithModeExecuting(QVPromt::Mode mode, Text title, Text mess, bool dimBackground,
                                                        std::function<void()> executing) {
    if (promt_)
        promt_->showWithModeExecuting(mode, std::move(title), std::move(mess), dimBackground, std::move(executing));
}

// Chosen over the delay overload by its two blocks. The action runs off the main loop, so it must
// leave the screen's views alone; work on them belongs in `complete`.
void QVScreenViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess, bool dimBackground,
                                               QVPromt::ActionBlock action, QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground, std::move(action),
                             std::move(complete));
}

// Needs a screen owned by a shared_ptr, because of shared_from_this().
void QVScreenViewController::hiddenPromt() {
    // The prompt is read when the step runs, on the main loop.
    std::weak_ptr<QVScreenViewController> weak = std::static_pointer_cast<QVScreenViewController>(shared_from_this());
    // Queued, so it can be called from background work as well. The hide comes in a later step, so
    // a prompt shown through promt_ straight after this call is already up when it runs, and is
    // the one that gets hidden. The weak pointer lets the screen go in the meantime.
    foundation::dispatchAsyncMain([weak] {
        auto self = weak.lock();
        if (self && self->promt_) self->promt_->hide();
    });
}
