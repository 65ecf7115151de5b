/*
 * Runs one store lookup at a time and turns its outcome into delegate calls and, for a newer
 * version, an alert. setCheckAtLaunch and checkVersion both lead to startCheck, and both HTTP
 * callbacks end in finished, which clears checking_ and judges the reply. askedByScreen_ carries
 * across the request whether a failure must also be shown on screen. The callbacks watch
 * generation_, so a reply to a request sent before reset is ignored.
 */
#include "services/StoreVersionChecker.h"

#include <mutex>
#include <utility>

#include "foundation/Bundle.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "widgets/ProgressPrompt.h"

namespace services {

namespace {

constexpr const char* kStoreVersionCheckerErrorDomain = "StoreVersionChecker";
constexpr const char* kDefaultLookupUrl = "http://store.tolvane.example/lookup";

// Opens the store when "立即更新" (index 1) is tapped.
class PromptDelegate : public ui::AlertViewDelegate {
  public:
    explicit PromptDelegate(std::string url) : url_(std::move(url)) {}
    void clickedButtonAtIndex(ui::AlertView&, long index) override {
        // The address is empty when the reply held no string for it; the tap then opens nothing.
        if (index == 1 && !url_.empty()) ui::Application::shared().openURL(url_);
    }

  private:
    std::string url_;
};

}  // namespace

// Defined here because the header only declares net::HttpClient, and the unique_ptr member needs
// the complete type for its cleanup.
StoreVersionChecker::StoreVersionChecker() = default;

StoreVersionChecker& StoreVersionChecker::shared() {
    static StoreVersionChecker instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

std::string StoreVersionChecker::lookupUrl() const {
    // An address set by setLookupUrl comes first, then the setting, then the default. startCheck
    // asks each time, so a change counts from the next check.
    if (!lookupUrl_.empty()) return lookupUrl_;
    std::string configured = foundation::Config::get("storeLookupUrl");
    return configured.empty() ? kDefaultLookupUrl : configured;
}

void StoreVersionChecker::setCheckAtLaunch(bool on) {
    checkAtLaunch_ = on;
    if (on) startCheck();
}

void StoreVersionChecker::checkVersion() {
    // Set before startCheck, which returns early while a check is running; finished reads the flag
    // when that check ends.
    askedByScreen_ = true;
    startCheck();
}

void StoreVersionChecker::startCheck() {
    if (checking_) return;
    checking_ = true;
    ++checkCount_;
    if (!client_) client_ = std::make_unique<net::HttpClient>();
    net::HttpRequest request;
    request.method = "GET";
    request.url = lookupUrl();
    request.parameters = foundation::Value(foundation::Dictionary{{"bundleId", bundleId_}});
    // finished parses the body itself, so a reply that is not JSON ends as its code 2 failure.
    request.parseJson = false;
    std::weak_ptr<int> generation = generation_;
    net::HttpCallbacks callbacks;
    callbacks.success = [this, generation](const net::HttpResponse& response) {
        if (generation.expired()) return;
        finished(std::string(response.body.begin(), response.body.end()), response.status, false, {});
    };
    callbacks.failure = [this, generation](const foundation::Error& error) {
        if (generation.expired()) return;
        finished({}, net::httpStatus(error), true, error.description());
    };
    client_->send(std::move(request), std::move(callbacks));
}

void StoreVersionChecker::finished(const std::string& body, long /*status*/, bool transferFailed,
                                   const std::string& failure) {
    // Cleared before the delegate is called, so a delegate can start a new check from its
    // callback.
    checking_ = false;
    // Read and cleared in one step, so the request to show a failure covers this check alone and
    // does not leak into a later launch check.
    const bool asked = std::exchange(askedByScreen_, false);
    auto delegate = delegate_.lock();
    auto fail = [&](long code, std::string description) {
        if (asked) widgets::ProgressPrompt::showWarning(kCheckFailedText);
        if (delegate)
            delegate->versionCheckerDidFailCheckingVersion(
                {kStoreVersionCheckerErrorDomain, code, std::move(description)});
    };
    // Code 1 is a transfer that failed, with the transport's own text; code 2 is a reply without a
    // usable version.
    if (transferFailed) return fail(1, failure);
    const foundation::Value reply = foundation::parseJson(body);
    const foundation::Value& first = reply["results"][std::size_t{0}];
    const foundation::Value& version = first["version"];
    if (!version.isString() || version.str().empty()) return fail(2, "The store has no such application.");

    // The store version is the first argument, so a positive result means it is newer. Parts
    // compare as numbers: store 1.10 is above an installed 1.2.
    if (ui::Device::compareVersions(version.str(), foundation::Bundle::shortVersion()) <= 0) {
        if (delegate) delegate->versionCheckerDidNotFindNewVersion();
        return;
    }
    // Only the version is required. Notes or an address that are not strings become empty, and the
    // prompt still appears.
    Prompt p{version.str(), first["releaseNotes"].isString() ? first["releaseNotes"].str() : std::string(),
             first["trackViewUrl"].isString() ? first["trackViewUrl"].str() : std::string()};
    if (delegate) delegate->versionCheckerDidFindNewVersion(p.version, p.releaseNotes);
    prompt(p);
}

void StoreVersionChecker::prompt(const Prompt& p) {
    lastPrompt_ = p;
    auto delegate = std::make_shared<PromptDelegate>(p.storeUrl);
    // The alert receives only a weak_ptr, so this member keeps the delegate alive until the tap.
    // It is replaced by the next prompt and released by reset.
    alertDelegate_ = delegate;
    // Version 1.2 without notes reads "新版本 1.2 已发布"; with notes, they follow the version on a new
    // line.
    const std::string message =
        p.releaseNotes.empty() ? "新版本 " + p.version + " 已发布" : "新版本 " + p.version + "\n" + p.releaseNotes;
    alert_ = ui::make<ui::AlertView>(ui::Rect{}, std::string("发现新版本"), message,
                                     std::weak_ptr<ui::AlertViewDelegate>(delegate),
                                     std::optional<std::string>("以后再说"), std::vector<std::string>{"立即更新"});
    alert_->show();
}

void StoreVersionChecker::reset() {
    bundleId_.clear();
    checkAtLaunch_ = false;
    delegate_.reset();
    checking_ = false;
    askedByScreen_ = false;
    checkCount_ = 0;
    lookupUrl_.clear();
    lastPrompt_.reset();
    alert_.reset();
    alertDelegate_.reset();
    client_.reset();
    // Ends the old generation, so callbacks of a request still under way can no longer reach
    // finished.
    generation_ = std::make_shared<int>(0);
}

}  // namespace services
