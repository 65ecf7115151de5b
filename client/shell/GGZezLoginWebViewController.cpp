/*
 * Shows the school platform's login page in a web view and turns the token it comes back with into
 * a session. The page is loaded once, on the first appearance; from then on each navigation passes
 * through shouldStartLoadWithRequest, which lets it go on unless it is the return address carrying
 * a token. That navigation is stopped, the token is kept in token_ and sent to the server, and
 * loadedData stores the reply as the sign-in. From there a registered user leaves the login
 * screens, while anyone else is taken to the profile form.
 */
#include "shell/GGZezLoginWebViewController.h"

#include <cctype>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenRequest.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

struct Address {
    std::string scheme, host, path, query;
};

// "scheme://host/path?query#fragment" in its parts; the scheme and host in lower case.
Address split(std::string url) {
    Address a;
    // The fragment goes first, because a '?' behind the '#' belongs to it and must not start a
    // query.
    if (auto hash = url.find('#'); hash != std::string::npos) url.erase(hash);
    if (auto q = url.find('?'); q != std::string::npos) {
        a.query = url.substr(q + 1);
        // The query is cut off before "://" is looked for, so an address passed inside a parameter
        // is not taken for the scheme.
        url.erase(q);
    }
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return a;
    a.scheme = url.substr(0, schemeEnd);
    const std::string rest = url.substr(schemeEnd + 3);
    const auto slash = rest.find('/');
    // Everything up to the first slash counts as the host, so a port stays part of it and has to
    // match too.
    a.host = rest.substr(0, slash);
    // A bare host gets the path "/", which makes it equal to the same address written with a
    // closing slash.
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    for (auto* text : {&a.scheme, &a.host})
        for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a;
}

// An empty setting counts as not set and yields the fallback.
std::string setting(const char* name, const char* fallback) {
    std::string value = foundation::Config::get(name);
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

GGZezLoginWebViewController::~GGZezLoginWebViewController() {
    // The web view is shared with the view tree, so it may outlive the screen; without this it
    // would still report to it.
    if (webView_) webView_->setDelegate({});
}

std::shared_ptr<GGZezLoginWebViewController> GGZezLoginWebViewController::self() {
    return std::static_pointer_cast<GGZezLoginWebViewController>(shared_from_this());
}

std::string GGZezLoginWebViewController::loginPageUrl() {
    std::string base = setting(kOpenBaseSetting, kDefaultOpenBase);
    // The page path is appended as it stands, so a configured base without a closing slash gets
    // one here.
    if (!base.empty() && base.back() != '/') base += '/';
    return base + kLoginPagePath + "?appCode=" + GGUtil::urlEncodeValue(foundation::Config::partnerId()) +
           "&display=mobile";
}

std::string GGZezLoginWebViewController::returnUrl() { return setting(kReturnSetting, kDefaultReturn); }

void GGZezLoginWebViewController::initParams() {
    GGViewController::initParams();
    isFirstLogin_ = true;
}

void GGZezLoginWebViewController::initLoadedView() {
    GGViewController::initLoadedView();
    initWebView();
}

// Runs when the view is loaded, before willAppear asks for the page; the delegate is set by then,
// so it hears the first navigation as well.
void GGZezLoginWebViewController::initWebView() {
    webView_ = ui::make<ui::WebView>(view()->bounds());
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self()));
    webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(webView_);
}

void GGZezLoginWebViewController::initNavigationBar() {
    GGViewController::initNavigationBar();
    setNavigationBarTitle(kTitle);
    navigationItem()->setLeftBarButtonItem(barButtonItemWithButtonNormalImageName<GGZezLoginWebViewController>(
        "btn_back_normal", "", &GGZezLoginWebViewController::backBtnAction, true));
}

ui::Color GGZezLoginWebViewController::navigationBarBackgroundColor() const {
    return ui::Color::rgb255(10, 173, 202, 0.94);
}

void GGZezLoginWebViewController::willAppear() {
    GGViewController::willAppear();
    // The screen also appears again when the user comes back from the profile form, and the login
    // page must not start over then.
    if (!isFirstLogin_) return;
    isFirstLogin_ = false;
    beginLoadLoginPage();
}

void GGZezLoginWebViewController::beginLoadLoginPage() {
    net::HttpRequest request;
    request.url = loginPageUrl();
    if (webView_) webView_->loadRequest(request);
}

bool GGZezLoginWebViewController::isFetchedAvaliableUrlParameters(const std::string& url) {
    const Address page = split(url);
    const Address expected = split(returnUrl());
    // Compared with the split parts, so the case of scheme and host does not matter, while the
    // path must match exactly.
    if (page.scheme != expected.scheme || page.host != expected.host || page.path != expected.path) return false;
    const Value query = ZJLaunchProgress::sharedInstance()->parseQueryString(page.query);
    const Value& token = query["Token"];
    // A return without a usable token is treated as an ordinary page: it loads, and token_ keeps
    // its former value.
    if (!token.isString() || token.str().empty()) return false;
    token_ = token.str();
    return true;
}

std::optional<bool> GGZezLoginWebViewController::shouldStartLoadWithRequest(ui::WebView&,
                                                                            const net::HttpRequest& request,
                                                                            ui::WebViewNavigationType) {
    if (!isFetchedAvaliableUrlParameters(request.url)) return true;
    // The return page is never shown: its token is what the screen was waiting for.
    didGetTokenValue();
    return false;
}

void GGZezLoginWebViewController::webViewDidStartLoad(ui::WebView&) {
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string("加载中.."), std::nullopt, false, 0);
}

void GGZezLoginWebViewController::webViewDidFinishLoad(ui::WebView&) {
    showPromtWithCompleteTitle(std::string("加载完毕"), std::nullopt, {}, 1);
}

void GGZezLoginWebViewController::didFailLoadWithError(ui::WebView&, const foundation::Error&) {
    showPromtWithErrorTitle(std::string("加载失败"), std::nullopt, {}, 1);
}

void GGZezLoginWebViewController::didGetTokenValue() {
    if (token_.empty()) return;
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string("正在请求"), std::nullopt, false, 0);
    const Value parameters{{"Token", token_},
                           {"imei", GGUtil::getOpenUDID()},
                           {"source", 1},
                           {"deviceToken", ZJLaunchProgress::deviceToken()}};
    // The callbacks hold the screen weakly, so a reply that comes after it was closed is dropped
    // instead of keeping it alive.
    std::weak_ptr<GGZezLoginWebViewController> weak = self();
    ScreenRequest::get(kCheckPath, parameters)
        .onEnd([weak] {
            if (auto me = weak.lock()) me->hiddenPromt();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->loadedData(reply.reply());
        });
}

void GGZezLoginWebViewController::loadedData(const Value& reply) {
    hiddenPromt();
    ZJLaunchProgress::registPushNotificationServer();
    // A reply that cannot be stored as a sign-in ends here with a warning; the screen stays open
    // on its page.
    if (!SessionStore::storeSignIn(reply)) {
        widgets::ProgressPrompt::showWarning("登录失败，请重试");
        return;
    }
    auto nav = navigationController();
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    // A missing user takes the same way as an unregistered one, on to the profile form.
    if (user && user->isRegist.boolValue()) {
        auto& center = foundation::NotificationCenter::defaultCenter();
        // Posted before the dismissal, so listeners reload the user's data before the tabs are
        // asked for.
        center.post(NOII_RELOAD_USER_INFO);
        if (nav) nav->dismissViewController(true);
        // The root screen shows the tabs on this; without it the user would be signed in
        // but left on the landing view.
        center.post(NOTI_LOGIN_SUCCESS);
        return;
    }
    auto profile = ui::make<GGUserInfoViewController>();
    // Set before the push, so the form knows its mode before it is put on the stack.
    profile->setIsZEZ(true);
    if (nav) nav->pushViewController(profile, true);
}
