/*
 * Answers authorisation and share requests from state held in memory. Each request is logged
 * first, then is either decided at once, by a queued result or by what the device has, or waits in
 * a first-in, first-out queue. Decided answers are posted to the main loop, while
 * answerAuthorization and finishShare take the oldest waiting request and call its completion
 * before they return. Posted answers watch generation_, which reset replaces, so an answer posted
 * before a reset is dropped.
 */
#include "services/SharingKit.h"

#include <algorithm>
#include <mutex>

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "services/UrlPolicy.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "widgets/ProgressPrompt.h"

namespace services {

namespace {

constexpr const char* kErrorDomain = "SharingKit";

// The text alone decides whether there is an error: a failed state with an empty description
// reaches the handler as nullopt, whatever the code.
std::optional<foundation::Error> errorFrom(const std::string& description, long code) {
    if (description.empty()) return std::nullopt;
    return foundation::Error{kErrorDomain, code, description};
}

std::string screenTitle(int network) {
    switch (network) {
        case ShareNetwork::SinaWeibo: return "新浪微博";
        case ShareNetwork::TencentWeibo: return "腾讯微博";
        case ShareNetwork::QQ: return "QQ";
        case ShareNetwork::WeChatSession:
        case ShareNetwork::WeChatTimeline: return "微信";
    }
    return "授权";
}

// Both WeChat networks are one app.
int appOf(int network) {
    // Timeline folds onto Session, so installing or removing the app through either network
    // changes isAppInstalled for both.
    return network == ShareNetwork::WeChatTimeline ? static_cast<int>(ShareNetwork::WeChatSession) : network;
}

// The result is compared with the scheme of an incoming URL, so it goes through the same
// lowercasing and character checks. The added colon is needed because UrlPolicy::scheme finds
// nothing without one. For QQ with key "100A", "tencent100A:" gives "tencent100a".
std::string callbackScheme(const ShareConnection& c) {
    // Without this, a QQ connection with no key would claim the bare scheme "tencent".
    if (c.appKey.empty()) return {};
    switch (c.network) {
        case ShareNetwork::WeChatSession:
        // The key stands alone here, so it must itself begin with a letter; "12ab" would give an
        // empty scheme.
        case ShareNetwork::WeChatTimeline: return UrlPolicy::scheme(c.appKey + ":");
        case ShareNetwork::QQ: return UrlPolicy::scheme("tencent" + c.appKey + ":");
        case ShareNetwork::SinaWeibo:
        case ShareNetwork::TencentWeibo: return UrlPolicy::scheme("wb" + c.appKey + ":");
    }
    return {};
}

}  // namespace

SharingKit& SharingKit::shared() {
    static SharingKit instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

void SharingKit::registerApp(std::string_view appKey) {
    registered_ = true;
    appKey_ = appKey;
}

void SharingKit::connect(ShareConnection connection) {
    // Connecting a network again replaces its entry and moves it to the end, which keeps at most
    // one entry per network.
    std::erase_if(connections_, [&](const ShareConnection& c) { return c.network == connection.network; });
    connections_.push_back(std::move(connection));
}

std::vector<int> SharingKit::connectedNetworks() const {
    std::vector<int> out;
    for (const auto& c : connections_) out.push_back(c.network);
    return out;
}

// The pointer refers into connections_, so a later connect or reset can leave it dangling; use it
// before either.
const ShareConnection* SharingKit::connection(int network) const {
    for (const auto& c : connections_)
        if (c.network == network) return &c;
    return nullptr;
}

bool SharingKit::hasAuthorized(int network) const { return authorized_.contains(network); }

void SharingKit::setAuthorized(int network, bool authorized) {
    if (authorized) authorized_.insert(network);
    else authorized_.erase(network);
}

void SharingKit::authorize(int network, const ShareAuthOptions& options, AuthCompletion completion) {
    // Logged before anything is decided, so authorizations() also lists requests that are refused
    // or were already authorised.
    authorizations_.push_back({network, options});
    PendingAuth pending{network, options.viewDelegate, std::move(completion)};
    // The lambdas must hold this weakly: a strong copy would keep the old token alive after reset,
    // and the stale answer would still be delivered.
    std::weak_ptr<int> generation = generation_;
    // Checked ahead of the queued results, so an authorised network does not use one up; it stays
    // for the next request that needs it.
    if (hasAuthorized(network)) {
        foundation::dispatchAsyncMain([this, generation, pending = std::move(pending)]() mutable {
            if (generation.expired()) return;
            completeAuth(std::move(pending), true, {});
        });
        return;
    }
    // A queued result stands in for the sign-in page, so the refusal applies only when both are
    // absent.
    if (scriptedAuths_.empty() && !signInPages_.contains(network)) {
        // Nothing would ever answer: there is no sign-in page to show.
        foundation::dispatchAsyncMain([this, generation, pending = std::move(pending)]() mutable {
            if (generation.expired()) return;
            const std::string description = noSignInDescription(pending.network);
            widgets::ProgressPrompt::showWarning(description);
            completeAuth(std::move(pending), false, description);
        });
        return;
    }
    showAuthScreen(network, options.viewDelegate);
    if (!scriptedAuths_.empty()) {
        // Taken now and not when the lambda runs, so a second request in the same turn gets the
        // next result.
        Scripted answer = std::move(scriptedAuths_.front());
        scriptedAuths_.pop_front();
        foundation::dispatchAsyncMain([this, generation, pending = std::move(pending), answer]() mutable {
            if (generation.expired()) return;
            // The screen must close before the completion runs: a completion that calls authorize
            // again may put up a new screen, which a later dismissal would take down instead.
            dismissAuthScreen(pending.network, pending.viewDelegate);
            completeAuth(std::move(pending), answer.value != 0, answer.errorDescription);
        });
        return;
    }
    pendingAuths_.push_back(std::move(pending));
}

bool SharingKit::answerAuthorization(bool success, std::string errorDescription) {
    if (pendingAuths_.empty()) return false;
    // Removed from the queue before any callback runs, so a callback that re-enters the kit cannot
    // answer this request twice.
    PendingAuth pending = std::move(pendingAuths_.front());
    pendingAuths_.pop_front();
    dismissAuthScreen(pending.network, pending.viewDelegate);
    completeAuth(std::move(pending), success, errorDescription);
    return true;
}

void SharingKit::completeAuth(PendingAuth pending, bool success, const std::string& errorDescription) {
    // Done before the completion, which can then rely on hasAuthorized, and also when no
    // completion was given.
    if (success) authorized_.insert(pending.network);
    if (!pending.completion) return;
    foundation::Value userInfo;
    if (success) userInfo = foundation::Value(foundation::Dictionary{{"network", pending.network}});
    // A non-empty description makes an error even on success, then with code 0; a failure uses -1.
    pending.completion(success, userInfo, errorFrom(errorDescription, success ? 0 : -1));
}

void SharingKit::showAuthScreen(int network, const std::weak_ptr<SharingViewDelegate>& delegate) {
    auto d = delegate.lock();
    // The screen exists only for a live delegate. Without one the request still goes on and is
    // answered in the same way.
    if (!d) return;
    auto root = ui::make<ui::ViewController>();
    root->setTitle(screenTitle(network));
    authScreen_ = ui::make<ui::NavigationController>(root);
    d->viewOnWillDisplay(*root, network);
    // The screen shows: the status bar as the delegate dressed it, as a presentation puts it on.
    authScreen_->putOnStatusBarDress();
}

void SharingKit::dismissAuthScreen(int network, const std::weak_ptr<SharingViewDelegate>& delegate) {
    // The member is emptied before the delegate is told, so authorizationScreen() is already null
    // inside viewOnWillDismiss. The local copy keeps the screen and its root alive during that
    // call.
    auto screen = std::move(authScreen_);
    authScreen_.reset();
    if (!screen) return;
    auto root = screen->viewControllers().empty() ? nullptr : screen->viewControllers().front();
    if (auto d = delegate.lock(); d && root) d->viewOnWillDismiss(*root, network);
}

void SharingKit::share(const ShareContent& content, int network, const ShareAuthOptions& options, bool statusBarTips,
                       ShareHandler handler) {
    shares_.push_back({content, network, options, statusBarTips});
    PendingShare pending{network, std::move(handler)};
    std::optional<Scripted> answer;
    // A queued result comes before the app check, so it can answer a WeChat or QQ share with no
    // app installed.
    if (!scriptedShares_.empty()) {
        answer = std::move(scriptedShares_.front());
        scriptedShares_.pop_front();
    } else if (!isAppInstalled(network)) {
        // Nothing would ever answer: there is no app to hand the share to.
        answer = Scripted{ShareState::Fail, missingAppDescription(network)};
    }
    if (!answer) {
        pendingShares_.push_back(std::move(pending));
        return;
    }
    std::weak_ptr<int> generation = generation_;
    foundation::dispatchAsyncMain(
        [this, generation, pending = std::move(pending), answer = std::move(*answer)]() mutable {
            if (generation.expired()) return;
            completeShare(std::move(pending), answer.value, answer.errorDescription);
        });
}

bool SharingKit::needsOwnApp(int network) {
    switch (network) {
        case ShareNetwork::WeChatSession:
        case ShareNetwork::WeChatTimeline:
        case ShareNetwork::QQ: return true;
    }
    // Networks not listed need no app, so isAppInstalled is true for them and their shares wait
    // unless a result is queued.
    return false;
}

bool SharingKit::isAppInstalled(int network) const {
    return !needsOwnApp(network) || installedApps_.contains(appOf(network));
}

void SharingKit::setAppInstalled(int network, bool installed) {
    if (installed) installedApps_.insert(appOf(network));
    else installedApps_.erase(appOf(network));
}

std::string SharingKit::missingAppDescription(int network) { return "设备没有安装" + screenTitle(network); }

std::string SharingKit::noSignInDescription(int network) { return "设备无法登录" + screenTitle(network); }

void SharingKit::setSignInShown(int network, bool shown) {
    if (shown) signInPages_.insert(network);
    else signInPages_.erase(network);
}

bool SharingKit::finishShare(int state, std::string errorDescription) {
    if (pendingShares_.empty()) return false;
    PendingShare pending = std::move(pendingShares_.front());
    pendingShares_.pop_front();
    completeShare(std::move(pending), state, errorDescription);
    return true;
}

void SharingKit::completeShare(PendingShare pending, int state, const std::string& errorDescription) {
    if (!pending.handler) return;
    // The record is an empty Value in every case, the state doubles as the error code, and the
    // final true marks this as the last call for the share.
    pending.handler(pending.network, state, foundation::Value(), errorFrom(errorDescription, state), true);
}

void SharingKit::queueAuthorizationResult(bool success, std::string errorDescription) {
    // Scripted also serves share states, so success travels as 1 or 0 and authorize turns it back
    // with a test against 0.
    scriptedAuths_.push_back({success ? 1 : 0, std::move(errorDescription)});
}

void SharingKit::queueShareResult(int state, std::string errorDescription) {
    scriptedShares_.push_back({state, std::move(errorDescription)});
}

bool SharingKit::handleOpenURL(std::string_view url, const foundation::Value& wxDelegate) {
    return handleOpenURL(url, {}, foundation::Value(), wxDelegate);
}

bool SharingKit::handleOpenURL(std::string_view url, std::string_view /*sourceApplication*/,
                               const foundation::Value& /*annotation*/, const foundation::Value& /*wxDelegate*/) {
    // Recorded before the checks, so handledUrls() includes URLs that are then refused.
    handledUrls_.emplace_back(url);
    if (!registered_) return false;
    const std::string scheme = UrlPolicy::scheme(url);
    // A connection without a key has an empty callback scheme, which would otherwise match a URL
    // that has no valid scheme.
    if (scheme.empty()) return false;
    return std::any_of(connections_.begin(), connections_.end(),
                       [&](const ShareConnection& c) { return callbackScheme(c) == scheme; });
}

void SharingKit::reset() {
    registered_ = false;
    appKey_.clear();
    connections_.clear();
    authorized_.clear();
    installedApps_.clear();
    signInPages_.clear();
    scriptedAuths_.clear();
    scriptedShares_.clear();
    pendingAuths_.clear();
    // Waiting requests are dropped without their completions or handlers being called.
    pendingShares_.clear();
    authorizations_.clear();
    shares_.clear();
    handledUrls_.clear();
    authScreen_.reset();
    // Letting go of the old token makes expired() true in the lambdas already posted; later
    // requests pick up the new one.
    generation_ = std::make_shared<int>(0);
}

}  // namespace services
