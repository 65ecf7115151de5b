#pragma once
// The outside school platform's SDK: builds the hand-over URLs to the platform's app and
// opens them through the application object (ui::Application, which records them).
//
// Settings (foundation::Config; the compiled-in values below are placeholders of the right
// form): "outsidePlatformScheme", "outsidePlatformBundleId", "outsidePlatformInstallPage",
// "outsidePlatformOpenBase" (the platform's open host, "http://host/"),
// "outsidePlatformAppCode" (this system's client code there), and "partnerId" (this
// system's partner GUID). The partner id and the app code are never logged.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

class OutsidePlatform {
  public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static std::string scheme();
    static std::string bundleId();
    static std::string installPageUrl();
    static std::string openBase();
    static std::string appCode();
    static std::string partnerId();

    // scheme + "://" + bundle id.
    static std::string baseUrl();
    // base + "&0&" + partner id.
    static std::string signInUrl();
    // "k=v|k=v" in the pairs' order, without the "|" after the last pair.
    static std::string shareText(const Pairs& pairs);
    // base + "&1&" + partner id + "&" + Base64 of the UTF-8 share text.
    static std::string shareUrl(const Pairs& pairs);
    // The web login page: open base + "oauth/login.do?appCode=<code>&display=mobile".
    static std::string loginPageUrl();
    // Whether an opened URL's source application is the platform's app.
    static bool isPlatformApplication(std::string_view sourceApplication);

    // Opens the sign-in request (or the install page when the platform's app cannot open it).
    static void requestSignIn();
    // Opens the share URL (or the install page).
    static void share(const Pairs& pairs);
    // Back to the platform's app: opens the base address when it can be opened, else shows
    // an alert titled "错误" with the button "确定" (when there is a key window). Returns
    // whether the base address was opened.
    static bool returnToPlatform();

  private:
    static void openOrInstall(const std::string& url);
};

}  // namespace services
