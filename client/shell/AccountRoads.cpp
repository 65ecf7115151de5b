/*
 * Builds and sends the requests that set a password or sign a user in, and moves the screen on
 * once the server has accepted. Each request goes through ScreenRequest, tied to the screen that
 * sent it. An accepted password request hands its reply to the caller, while a sign-in continues
 * in signedIn, which stores the session before it notifies others or navigates.
 */
#include "shell/AccountRoads.h"

#include <memory>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenRequest.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGInviteStateViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

namespace account_roads {

using foundation::Value;

std::pair<const char*, Value> passwordRequest(bool isReset, bool isInvite, const std::string& phone,
                                              const std::string& code, const std::string& password,
                                              const std::string& role) {
    Value parameters{{"phone", phone}, {"validCode", code}, {"password", password}};
    // Reset is tested first, so it wins when both flags are set. Reset and invite send just phone,
    // code and password; role is used only on the third path.
    if (isReset) return {kResetPath, parameters};
    if (isInvite) return {kInvitePath, parameters};
    parameters.set("imei", GGUtil::getOpenUDID());
    parameters.set("role", role);
    parameters.set("source", 1);
    parameters.set("token", ZJLaunchProgress::deviceToken());
    return {kSetPath, parameters};
}

void sendPasswordRequest(ui::ViewController& screen, const char* path, const Value& parameters,
                         std::function<void(const Value& reply)> accepted) {
    ScreenRequest::post(path, parameters)
        .spinner()
        .quietRefusal()
        .onRefusal([](const ReplyEnvelope& reply) { widgets::ProgressPrompt::showError(reply.refusalText()); })
        .send(screen, [accepted = std::move(accepted)](ReplyEnvelope& reply) {
            // Push registration comes before the caller's callback, so it has been requested even
            // if that callback navigates away.
            ZJLaunchProgress::registPushNotificationServer();
            if (accepted) accepted(reply.reply());
        });
}

// Sends the same device fields as a first password setting, but neither a code nor a role.
Value loginParameters(const std::string& phone, const std::string& password) {
    return Value{{"phone", phone},
                 {"password", password},
                 {"imei", GGUtil::getOpenUDID()},
                 {"source", 1},
                 {"token", ZJLaunchProgress::deviceToken()}};
}

namespace {

void signedIn(ui::ViewController& screen, const Value& reply) {
    ZJLaunchProgress::registPushNotificationServer();
    // Nothing is announced and no screen changes unless the session was stored; the user stays on
    // the sign-in screen with the warning.
    if (!SessionStore::storeSignIn(reply)) {
        widgets::ProgressPrompt::showWarning(kSignInFailed);
        return;
    }
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOII_RELOAD_USER_INFO, Value(screen.shared_from_this()));
    auto nav = screen.navigationController();
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    // A user marked as registered leaves the sign-in screens. Anyone else, including a missing
    // current user, goes on to the user info screen, and NOTI_LOGIN_SUCCESS is not posted here.
    if (user && user->isRegist.boolValue()) {
        if (nav) nav->dismissViewController(true);
        // The root screen shows the tabs on this; without it the user would be signed in
        // but left on the landing view.
        center.post(NOTI_LOGIN_SUCCESS);
        return;
    }
    if (nav) nav->pushViewController(ui::make<GGUserInfoViewController>(), true);
}

}  // namespace

void signInWithPassword(ui::ViewController& screen, const std::string& phone, const std::string& password) {
    // The reply arrives later, so the screen is held weakly; if it has gone by then, signedIn does
    // not run and no session is stored.
    std::weak_ptr<ui::ViewController> weak = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    ScreenRequest::post(kLoginPath, loginParameters(phone, password))
        .spinner()
        .send(screen, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) signedIn(*me, reply.reply());
        });
}

void pushInviteResult(ui::ViewController& screen, const std::string& phone, const std::string& password) {
    auto result = ui::make<GGInviteStateViewController>();
    // Phone and password are handed over before the push, so the result screen has them when it
    // appears. Without a navigation controller nothing is shown.
    result->setPhone(phone);
    result->setPassword(password);
    if (auto nav = screen.navigationController()) nav->pushViewController(result, true);
}

}  // namespace account_roads
