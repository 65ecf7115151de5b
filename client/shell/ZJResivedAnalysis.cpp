/*
 * Turns a push payload into a refresh of the unread counts and, when the app is not active, into a
 * screen shown over the tabs. The entry point checks the payload, refreshes the counts, maps
 * `type` to a route, and the route's method gets its screen from FeatureRoutes and hands it to one
 * shared presenting step. Circle posts first look for a post screen that is already on top and
 * reuse it. Nothing is stored here: the controllers are looked up afresh through ZJLaunchProgress,
 * so a push that comes before the tabs exist opens no screen.
 */
#include "shell/ZJResivedAnalysis.h"

#include "common/FeatureRoutes.h"
#include "kit/QVNavigationController.h"
#include "kit/QVTabBarController.h"
#include "services/AnalyticsReporter.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace {

using foundation::Value;

// The id of the payload's object as text (a number is taken by its text).
std::string objectId(const Value& payload) {
    // An id with no text form comes back as an empty string, which the routes pass on as it is.
    const Value id = payload["id"].stringValue();
    return id.isString() ? id.str() : std::string();
}

// Null until both the root controller and its tab bar controller exist; both callers take that as
// having nothing to present over.
std::shared_ptr<ui::NavigationController> tabsNavigation() {
    auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
    if (!root || !root->tabbarController()) return nullptr;
    return root->tabbarController()->navigationController();
}

// A navigation controller stands for its top screen, any other controller for itself. The result
// can be null, so callers test it before use.
std::shared_ptr<ui::ViewController> topOf(const std::shared_ptr<ui::ViewController>& controller) {
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(controller)) return nav->topViewController();
    return controller;
}

}  // namespace

// A type without a case, such as 14 or 22, gives None, so a new push type opens nothing until it
// is listed here.
ZJResivedAnalysis::Route ZJResivedAnalysis::routeOfType(long type) {
    switch (type) {
        case 1:
        case 11: return Route::MessageList;
        case 13:
        case 19:
        case 20: return Route::TopicDetail;
        case 15:
        case 16:
        case 17:
        case 18:
        case 21: return Route::MeetingDetail;
        case 23:
        case 24:
        case 26:
        case 27: return Route::CirclePost;
        default: return Route::None;
    }
}

ZJResivedAnalysis::Route ZJResivedAnalysis::routeOfPayload(const Value& payload) {
    const Value& type = payload["type"];
    // The text "13" leads to a topic, while the number 13 leads nowhere.
    if (!type.isString()) return Route::None;
    return routeOfType(static_cast<long>(type.integerValue()));
}

void ZJResivedAnalysis::doAnalysisWithNotificationDictionary(const Value& payload) {
    // This asks only that `type` is present, not that it is text, so a numeric type still
    // refreshes the counts and is reported.
    if (!payload.isDictionary() || payload["type"].isNil()) return;
    // Stays ahead of the active check, because the counts must be refreshed in both states.
    doWarningWhenActiveWithMess(payload);
    // A push that arrives while the user is working in the app must not cover the current screen.
    if (isApplicationActive()) return;
    services::AnalyticsReporter::shared().event(kPushEvent);
    showControllerWhenInactiveWithMess(payload);
}

bool ZJResivedAnalysis::isApplicationActive() {
    return ui::Application::shared().applicationState() == ui::ApplicationState::Active;
}

void ZJResivedAnalysis::doWarningWhenActiveWithMess(const Value&) {
    if (auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController()) root->initMyBadgeBehavior();
}

void ZJResivedAnalysis::showControllerWhenInactiveWithMess(const Value& payload) {
    // Without a default case, a compiler with switch warnings on points out a Route value that was
    // added but not handled.
    switch (routeOfPayload(payload)) {
        case Route::MessageList: return resivedDestinationToMessageViewController(payload);
        case Route::TopicDetail: return resivedDestinationToCircleDetailViewController(payload);
        case Route::MeetingDetail: return resivedDestinationToMeetingDetailViewController(payload);
        case Route::CirclePost: return resivedDestinationToZJCircleDetailViewController(payload);
        case Route::None: return;
    }
}

void ZJResivedAnalysis::resivedDestinationToMessageViewController(const Value&) {
    handleNotificationWithViewController(FeatureRoutes::messageList());
}

void ZJResivedAnalysis::resivedDestinationToMeetingDetailViewController(const Value& payload) {
    handleNotificationWithViewController(FeatureRoutes::meetingDetail(objectId(payload), false));
}

void ZJResivedAnalysis::resivedDestinationToCircleDetailViewController(const Value& payload) {
    handleNotificationWithViewController(FeatureRoutes::topicDetail(objectId(payload)));
}

void ZJResivedAnalysis::resivedDestinationToZJCircleDetailViewController(const Value& payload) {
    // The search can dismiss what is presented, so it has to run before the presenting step looks
    // for the top-most controller. On a hit the visible post screen is given the new id and remark
    // in place.
    if (auto shown = judgeCurrentStorehouseTopMasking(FeatureRoutes::isCirclePost)) {
        FeatureRoutes::showOnCirclePost(*shown, objectId(payload), payload["remark"]);
        return;
    }
    handleNotificationWithViewController(FeatureRoutes::circlePost(objectId(payload), payload["remark"]));
}

void ZJResivedAnalysis::handleNotificationWithViewController(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    // The walk starts at the navigation controller around the tabs: if that presents A and A
    // presents B, the new screen goes over B.
    std::shared_ptr<ui::ViewController> from = tabsNavigation();
    if (!from) return;
    // Over whatever is presented already, so that nothing the user is doing is thrown away.
    while (auto presented = from->presentedViewController()) from = presented;
    auto nav = ui::make<QVNavigationController>(screen);
    nav->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    from->presentViewController(nav, true);
}

std::shared_ptr<ui::ViewController> ZJResivedAnalysis::judgeCurrentStorehouseTopMasking(
    const std::function<bool(const ui::ViewController&)>& isKind) {
    auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
    if (root && root->tabbarController()) {
        // A match in the selected tab returns at once, so nothing presented is dismissed in that
        // case.
        if (auto top = topOf(root->tabbarController()->selectedViewController()); top && isKind(*top)) return top;
    }
    auto nav = tabsNavigation();
    if (!nav) return nullptr;
    auto presented = nav->presentedViewController();
    if (!presented) return nullptr;
    if (auto top = topOf(presented); top && isKind(*top)) return top;
    // A screen with words not yet sent stays; the new one is presented over it.
    auto top = topOf(presented);
    if (top && top->hasUnsentDraft()) return nullptr;
    // Not animated, since the caller goes on to present the new screen straight away.
    nav->dismissViewController(false);
    return nullptr;
}
