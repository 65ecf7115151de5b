// The root screen's part of the outside platform's wake-up URLs (ZJIntroViewController.h,
// "Wake-up URLs of the outside platform").
#include <cstdint>
#include <string>

#include "common/FeatureRoutes.h"
#include "core/GGClassItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGXXTParamItem.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJUserInfoViewController.h"
#include "ui/Color.h"
#include "ui/NavigationBar.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr const char* kNoParameters = "校讯通授权失败,未能传入正确的token值";
constexpr const char* kNoToken = "校讯通APP缺少必要的参数，请重新尝试";
constexpr const char* kSigningIn = "正在登入...";
constexpr const char* kOtherAccount = "校讯通的帐号与当前登入的帐号不一致，请退出后用该帐号重新登入";
constexpr const char* kNoClassCheck = "您没有通过班级验证，暂时不能互动哦！";
constexpr const char* kCheckPath = "xxtregister/checkOauth.do";

// Yields an empty string when the value has no string form, so callers need no nil check of their
// own.
std::string introViewControllerWakeUpText(const Value& value) {
    const Value t = value.stringValue();
    return t.isString() ? t.str() : std::string();
}

}  // namespace

// The three fields belong to one wake-up and are dropped together. An expected user id left behind
// would be compared with the next reply.
void ZJIntroViewController::clearWakeUp() {
    cacheParams_ = Value();
    needJumpToCircle_ = false;
    handOverUserId_.reset();
}

// Starts a hand-over: keeps the query, notes whom the token must belong to, then has the token
// checked. A query that is empty or no dictionary returns early and leaves an earlier wake-up's
// state as it was.
void ZJIntroViewController::didWakeUpFromZEZParameter(const Value& query) {
    if (!query.isDictionary() || query.count() == 0) {
        widgets::ProgressPrompt::showError(kNoParameters);
        return;
    }
    cacheParams_ = query;
    // The mere presence of "type" counts here, whatever its value.
    needJumpToCircle_ = !query["type"].isNil();
    handOverUserId_.reset();
    if (SessionStore::isRegisteredUserStored()) {
        // The token must be this user's own: it is checked before anything is run.
        const Value uid = SessionStore::storedUser()["uId"].stringValue();
        // A stored user without a readable id gives an empty string, not an empty optional. The
        // optional stays set, so loadedData still makes the comparison and refuses; leaving it
        // unset would skip the check.
        handOverUserId_ = uid.isString() ? uid.str() : std::string();
    }
    loginFromZEZByAccessToken(query["token"]);
}

void ZJIntroViewController::loginFromZEZByAccessToken(const Value& token) {
    // A token that is not a string, a number for instance, is refused like an empty one, before
    // any request goes out.
    if (!token.isString() || token.str().empty()) {
        widgets::ProgressPrompt::showError(kNoToken);
        clearWakeUp();
        return;
    }
    widgets::ProgressPrompt::showSpinner(kSigningIn, true);
    Value parameters{{"Token", token}, {"imei", GGUtil::getOpenUDID()}, {"source", 1}};
    if (ZJLaunchProgress::isDeviceTokenAvaliable()) parameters.set("deviceToken", ZJLaunchProgress::deviceToken());
    // The callbacks hold the screen weakly, so a pending request does not keep it alive and a late
    // reply finds nothing to act on.
    std::weak_ptr<ZJIntroViewController> weak = std::static_pointer_cast<ZJIntroViewController>(shared_from_this());
    // The signing-in prompt goes however the check ends; a kept action is forgotten on any failure.
    ScreenRequest::get(kCheckPath, parameters)
        .onEnd([] { widgets::ProgressPrompt::dismiss(); })
        .onRefusal([weak](const ReplyEnvelope& reply) {
            widgets::ProgressPrompt::showError(reply.refusalText());
            if (auto self = weak.lock()) self->clearWakeUp();
        })
        .onFailure([weak] {
            if (auto self = weak.lock()) self->clearWakeUp();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->loadedData(reply.reply());
        });
}

// Takes the reply of the token check in a fixed order: compare the account, store the session,
// then either finish the sign-in or open the profile screen. The comparison has to precede
// storeSignIn, or another account's session would already have replaced the stored one.
void ZJIntroViewController::loadedData(const Value& reply) {
    if (handOverUserId_) {
        // With "42" expected, a reply for "42" passes and one for "43" is refused. Two empty ids
        // are equal too, hence the extra test that the expected one is not empty.
        const bool same =
            introViewControllerWakeUpText(reply["user"]["uId"]) == *handOverUserId_ && !handOverUserId_->empty();
        handOverUserId_.reset();
        if (!same) {
            // Never run another account's hand-over as the stored user.
            clearWakeUp();
            GGUtil::showAlert(kOtherAccount, "提示");
            return;
        }
    }
    if (!SessionStore::storeSignIn(reply)) {
        clearWakeUp();
        widgets::ProgressPrompt::showError(kFailureTitle);
        return;
    }
    // Asked again after storing, because the answer now describes the session that has just
    // arrived.
    if (SessionStore::isRegisteredUserStored()) {
        foundation::NotificationCenter::defaultCenter().post(NOII_RELOAD_USER_INFO);
        didLoginActionSuccess();
        return;
    }
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    auto completion = QVViewController::controller<ZJUserInfoViewController>();
    // Any role other than 0 counts as a teacher here; with no current user the screen is set up
    // for a non-teacher.
    completion->setIsTeacher(user && user->role.intValue() != 0);
    completion->setIsFromZEZ(true);
    auto nav = navigationController();
    if (!nav) return;
    // Walks to the last screen in the chain of presented ones, so the new screen opens above
    // whatever is already showing.
    std::shared_ptr<ui::ViewController> from = nav;
    while (auto presented = from->presentedViewController()) from = presented;
    from->presentViewController(ui::make<QVNavigationController>(completion), true);
}

// Decides whether the user may publish, and shows the reason itself when the answer is no, so
// callers just return. Role 1 needs at least one class; role 0, which also stands in for no user,
// gets the alert with the way back; other roles pass.
bool ZJIntroViewController::isApproveToInterAction() {
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    const long role = user ? user->role.intValue() : 0;
    if (role == 1) {
        if (user->classItems && !user->classItems->empty()) return true;
        GGUtil::showAlert(kNoClassCheck, "提示");
        return false;
    }
    if (role == 0) {
        // qvAlertView acts on the button's position: index 0 has to remain the way back to the
        // platform.
        showAlertViewWithIdentifier(kRoleAlertIdentifier, std::string("温馨提示"),
                                    std::string("您不是老师，不能发布家长会"), {"返回校讯通", "留在Tolvane", "取消"});
        return false;
    }
    return true;
}

void ZJIntroViewController::qvAlertView(const std::string& identifier, long index) {
    if (identifier == kRoleAlertIdentifier && index == 0) ZJLaunchProgress::popToZEZ();
    QVAFViewController::qvAlertView(identifier, index);
}

// Wraps the screen in its own navigation controller and presents it, either above everything open
// or, with dismissFirst, in place of what is open. An open draft overrides dismissFirst, and the
// new screen then goes on top.
void ZJIntroViewController::presentWakeUpScreen(const std::shared_ptr<ui::ViewController>& screen, bool greyBar,
                                                bool dismissFirst) {
    auto nav = navigationController();
    if (!screen || !nav) return;
    auto wrapper = ui::make<QVNavigationController>(screen);
    if (greyBar) {
        wrapper->navigationBar()->setBackgroundImage(GGUtil::imageWithColor(ui::Color::rgb255(244, 244, 244)),
                                                     ui::BarMetrics::Default);
    }
    wrapper->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    auto presented = nav->presentedViewController();
    // In a presented navigation controller the draft is looked for on its top screen, otherwise on
    // the presented screen itself.
    auto top = presented;
    if (auto presentedNav = std::dynamic_pointer_cast<ui::NavigationController>(presented))
        top = presentedNav->topViewController();
    // A screen with words not yet sent is never closed under the user.
    if (dismissFirst && presented && !(top && top->hasUnsentDraft())) {
        std::weak_ptr<ui::NavigationController> weakNav = nav;
        // Presenting waits for the dismissal to finish. The closure owns the wrapper, which
        // nothing else holds until then, and keeps the navigation controller only weakly.
        nav->dismissViewController(false, [weakNav, wrapper] {
            if (auto n = weakNav.lock()) n->presentViewController(wrapper, true);
        });
        return;
    }
    std::shared_ptr<ui::ViewController> from = nav;
    while (auto next = from->presentedViewController()) from = next;
    from->presentViewController(wrapper, true);
}

// Maps the action number to a screen. An action whose required id fails isSafeId ends silently,
// and numbers without a case do nothing.
void ZJIntroViewController::handleZEZParameter(const std::shared_ptr<GGXXTParamItem>& item) {
    if (!item) return;
    const auto action = item->action();
    if (!action) return;
    // Unlike the other ids, a rejected ZEZ_UID does not stop the action; the composers receive an
    // empty string instead.
    const std::string zezUid = GGXXTParamItem::isSafeId(item->ZEZ_UID) ? item->ZEZ_UID.str() : std::string();
    auto& analytics = services::AnalyticsReporter::shared();
    switch (*action) {
        case 1:
            if (!GGXXTParamItem::isSafeId(item->pmId)) return;
            return presentWakeUpScreen(FeatureRoutes::meetingDetail(item->pmId.str(), true), false, false);
        case 2:
            if (!isApproveToInterAction()) return;
            return presentWakeUpScreen(FeatureRoutes::topicComposer(true, zezUid), true, false);
        case 3:
            // The id is tested before the approval, so a malformed request does not raise an alert
            // about the user's role or classes.
            if (!GGXXTParamItem::isSafeId(item->themeId)) return;
            if (!isApproveToInterAction()) return;
            return presentWakeUpScreen(
                FeatureRoutes::meetingComposer(item->themeId.str(), introViewControllerWakeUpText(item->themeTitle),
                                               zezUid),
                true, false);
        case 5: return presentWakeUpScreen(FeatureRoutes::topicComposer(false, zezUid), true, false);
        case 6:
            if (!GGXXTParamItem::isSafeId(item->topicId)) return;
            return presentWakeUpScreen(FeatureRoutes::topicDetail(item->topicId.str()), false, false);
        case 8:
        case 9:
        case 10:
        case 11: {
            if (!GGXXTParamItem::isSafeId(item->circleId)) return;
            // Two choices are packed into four numbers: 8 and 9 count as coming from the platform,
            // while 8 and 10 open the list and 9 and 11 a single post. Action 10, for example,
            // calls circleList with false, true.
            const bool fromZEZ = *action == 8 || *action == 9;
            if (*action == 8) analytics.event("xxtgotolist");
            if (*action == 9) analytics.event("xxtgotodetail");
            auto screen = (*action == 8 || *action == 10)
                              ? FeatureRoutes::circleList(item->circleId.str(), fromZEZ, !fromZEZ)
                              : FeatureRoutes::circlePostFromPlatform(item->circleId.str(), fromZEZ, !fromZEZ);
            return presentWakeUpScreen(screen, false, true);
        }
        default: return;
    }
}
