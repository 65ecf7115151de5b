/*
 * Builds the URLs for handing sign-in and sharing to a companion app, and opens them through the
 * application object. Each configurable part comes from the configuration with a built-in
 * fallback, and is read anew on every call. Sign-in and share fall back to the install page when
 * the URL cannot be opened, while returning shows an alert instead.
 */
#include "services/OutsidePlatform.h"

#include "foundation/Config.h"
#include "foundation/Crypto.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace services {

namespace {

// An empty setting counts as missing, so a part cannot be configured to be blank.
std::string setting(std::string_view name, std::string_view fallback) {
    std::string value = foundation::Config::get(name);
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string OutsidePlatform::scheme() { return setting("outsidePlatformScheme", "zezplatform"); }

std::string OutsidePlatform::bundleId() { return setting("outsidePlatformBundleId", "cn.zez.platform"); }

std::string OutsidePlatform::installPageUrl() {
    return setting("outsidePlatformInstallPage", "http://www.zez.example/download/ios.html");
}

std::string OutsidePlatform::openBase() {
    std::string base = setting("outsidePlatformOpenBase", "http://open.zez.example/");
    // back() needs a non-empty string, which the fallback ensures. The slash lets callers append a
    // relative path.
    if (base.back() != '/') base.push_back('/');
    return base;
}

std::string OutsidePlatform::appCode() { return setting("outsidePlatformAppCode", "tolvane"); }

std::string OutsidePlatform::partnerId() { return foundation::Config::partnerId(); }

std::string OutsidePlatform::baseUrl() { return scheme() + "://" + bundleId(); }

std::string OutsidePlatform::signInUrl() { return baseUrl() + "&0&" + partnerId(); }

// Joins the pairs in their given order: a=1 and b=2 become "a=1|b=2".
std::string OutsidePlatform::shareText(const Pairs& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += key;
        text += '=';
        text += value;
        text += '|';
    }
    // Drops the last separator; with no pairs there is none, and pop_back() on an empty string
    // would be undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

std::string OutsidePlatform::shareUrl(const Pairs& pairs) {
    // Base64 has no '&' in its alphabet, so the shared text cannot break the '&'-separated fields.
    return baseUrl() + "&1&" + partnerId() + "&" + foundation::base64Encode(shareText(pairs));
}

std::string OutsidePlatform::loginPageUrl() {
    return openBase() + "oauth/login.do?appCode=" + foundation::percentEncode(appCode()) + "&display=mobile";
}

bool OutsidePlatform::isPlatformApplication(std::string_view sourceApplication) {
    // The match is exact, including letter case.
    return !sourceApplication.empty() && sourceApplication == bundleId();
}

void OutsidePlatform::openOrInstall(const std::string& url) {
    auto& app = ui::Application::shared();
    if (app.canOpenURL(url)) app.openURL(url);
    else app.openURL(installPageUrl());
}

void OutsidePlatform::requestSignIn() { openOrInstall(signInUrl()); }

void OutsidePlatform::share(const Pairs& pairs) { openOrInstall(shareUrl(pairs)); }

bool OutsidePlatform::returnToPlatform() {
    auto& app = ui::Application::shared();
    const std::string base = baseUrl();
    // The result rests on this check alone; what openURL() does is not looked at.
    if (app.canOpenURL(base)) {
        app.openURL(base);
        return true;
    }
    auto alert = ui::make<ui::AlertView>(
        ui::Rect{}, std::string("错误"), std::string("无法返回校讯通，请确认已安装校讯通"),
        std::weak_ptr<ui::AlertViewDelegate>(), std::optional<std::string>("确定"), std::vector<std::string>{});
    alert->show();
    return false;
}

}  // namespace services
