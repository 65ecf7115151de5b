#pragma once
// Deployment settings. Each value comes from, first to last:
//   1. the environment: TOLVANE_ + the name in upper case with "_" between words
//      (serverBase -> TOLVANE_SERVER_BASE, qqAppId -> TOLVANE_QQ_APP_ID); set but empty
//      counts as set;
//   2. $TOLVANE_HOME/config.json (AppHome::root()), a flat JSON object name -> text;
//   3. the defaults compiled in.
// Values are read once and kept; a reset (the test side's) reads them again.
//
// The outside services' keys and secrets are settings like any other, but they must
// never reach a log: nothing here prints them, and callers must not either.

#include <string>
#include <string_view>

namespace foundation {
namespace test {
struct ConfigAccess;
}

class Config {
  public:
    // Any setting by name; "" when it is set nowhere.
    static std::string get(std::string_view name);
    // Whether the environment or the file gives the setting (a default does not count).
    static bool isSet(std::string_view name);
    // Reads environment and file again: for a program that sets its own environment after
    // a first look (the app pointing itself at the server it started).
    static void reload();

    // The API server, "http://" + host + "/" (a "/" is added when an override lacks it).
    static std::string serverBase();
    // The share-page host, same form.
    static std::string sharePageBase();
    static std::string channel();  // "elseiOS"
    // The app version (default: the bundle's CFBundleShortVersionString).
    static std::string version();
    // Public-key pin for HTTPS (the "sha256//..." form); empty: no pinning.
    static std::string publicKeyPin();

    static std::string analyticsKey();
    static std::string sharingKitKey();
    static std::string sinaWeiboAppKey();
    static std::string sinaWeiboAppSecret();
    static std::string tencentWeiboAppKey();
    static std::string tencentWeiboAppSecret();
    // Redirect address of both microblogs' authorisation (the system's own web site).
    static std::string redirectUrl();
    static std::string qqAppId();
    static std::string wechatAppId();
    // The system's partner app id at the outside school platform (a 36-character GUID).
    static std::string partnerId();
    // The system's registration with the Wi-Fi box SDK.
    static std::string wifiBoxGroupId();
    static std::string wifiBoxPlatformId();
    // The app's bundle identifier in the app store, which the store-version check looks up.
    static std::string appStoreBundleId();

  private:
    friend struct test::ConfigAccess;
    // Forgets what was read, so the next call reads environment and file again.
    static void reset();
};

}  // namespace foundation
