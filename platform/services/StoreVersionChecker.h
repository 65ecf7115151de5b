#pragma once
// The app-store version checker. Configured with the app's store bundle identifier; a
// check is an HTTP GET of the lookup address (setting "storeLookupUrl") with the query
// bundleId=<id>, answered with the store's JSON:
//
//   {"resultCount": 1, "results": [{"version": "1.2", "releaseNotes": "...",
//                                   "trackViewUrl": "http://..."}]}
//
// A store version above the bundle's CFBundleShortVersionString (numeric, part by part)
// is new: the delegate hears it and the checker prompts by itself (an alert "发现新版本"
// with "以后再说" and "立即更新", which opens the store address). An equal or lower
// version: no new version. A failed transfer, a reply that is not that JSON or has no
// result: failed. A failed check that a screen asked for (checkVersion, not the check at
// launch) is also said in a warning prompt, "检查更新失败，请稍后再试": a desktop has no store
// to answer, and a tap on 检查更新 must not end in silence.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/StoreVersionCheckerDelegate.h"

namespace net {
class HttpClient;
}
namespace ui {
class AlertView;
}

namespace services {

class StoreVersionChecker {
  public:
    struct Prompt {
        std::string version;
        std::string releaseNotes;
        std::string storeUrl;
    };

    static StoreVersionChecker& shared();

    void setApplicationBundleId(std::string_view bundleId) { bundleId_ = bundleId; }
    const std::string& applicationBundleId() const { return bundleId_; }
    // Turning it on checks, as a launch with the option on does.
    void setCheckAtLaunch(bool on);
    bool checkAtLaunch() const { return checkAtLaunch_; }
    void setDelegate(std::weak_ptr<StoreVersionCheckerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<StoreVersionCheckerDelegate> delegate() const { return delegate_.lock(); }
    // Checks now, as a screen asks; a check already under way is not repeated, but its
    // failure is then said as this one's would be.
    void checkVersion();
    static constexpr const char* kCheckFailedText = "检查更新失败，请稍后再试";
    bool isChecking() const { return checking_; }

    // --- Test side ---
    // The lookup address (default: the setting "storeLookupUrl").
    void setLookupUrl(std::string url) { lookupUrl_ = std::move(url); }
    std::string lookupUrl() const;
    int checkCount() const { return checkCount_; }
    // The last prompt for a new version (nullopt when none was shown).
    const std::optional<Prompt>& lastPrompt() const { return lastPrompt_; }
    std::shared_ptr<ui::AlertView> promptAlert() const { return alert_; }
    void reset();

  private:
    StoreVersionChecker();
    void startCheck();
    void finished(const std::string& body, long status, bool transferFailed, const std::string& failure);
    void prompt(const Prompt& p);

    std::string bundleId_;
    bool checkAtLaunch_ = false;
    std::weak_ptr<StoreVersionCheckerDelegate> delegate_;
    bool checking_ = false;
    bool askedByScreen_ = false;
    int checkCount_ = 0;
    std::string lookupUrl_;
    std::optional<Prompt> lastPrompt_;
    std::shared_ptr<ui::AlertView> alert_;
    std::shared_ptr<void> alertDelegate_;
    std::unique_ptr<net::HttpClient> client_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace services
