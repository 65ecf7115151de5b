#pragma once
// A screen that shows one web page (only http and https addresses are taken) with an
// action button that opens a sheet of activities for the page: the system's (mail,
// message, Weibo, copy), less the excluded types, then the extra application activities
// such as "open in browser", which hands the URL to the application's openURL.
// Every activity performed is recorded for tests.

#include <memory>
#include <string>
#include <vector>

#include "ui/ActionSheetDelegate.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"
#include "ui/WebViewDelegate.h"
#include "widgets/WebActivity.h"

namespace ui {
class ActionSheet;
}

namespace widgets {

class WebViewScreen : public ui::ViewController, public ui::WebViewDelegate, public ui::ActionSheetDelegate {
  public:
    // The title of the "open in browser" activity.
    static constexpr const char* kOpenInBrowserTitle = "在浏览器中打开";
    static constexpr const char* kCancelTitle = "取消";

    WebViewScreen();
    explicit WebViewScreen(const std::string& url);
    ~WebViewScreen() override;

    // http and https only (scheme compared without case, a host required).
    static bool isAcceptableURL(const std::string& url);
    // The extra activity that opens the page in the system browser.
    static WebActivity openInBrowserActivity();

    // Refused (false, nothing changes) for other addresses. Loads it when the view is loaded.
    bool setURL(const std::string& url);
    const std::string& url() const { return url_; }

    const std::vector<WebActivity>& applicationActivities() const { return applicationActivities_; }
    void setApplicationActivities(std::vector<WebActivity> activities) {
        applicationActivities_ = std::move(activities);
    }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }

    // The activities the sheet offers, in order.
    std::vector<WebActivity> availableActivities() const;
    std::vector<std::string> availableActivityTypes() const;
    // Performs an offered activity with the page's URL; false when it is not offered.
    bool performActivity(const std::string& type);
    // Types performed so far, in order.
    const std::vector<std::string>& performedActivities() const { return performed_; }

    // What the action button does: the sheet of available activities in the key window.
    void showActivities();
    std::shared_ptr<ui::ActionSheet> activitySheet() const { return sheet_.lock(); }

    std::shared_ptr<ui::WebView> webView() const { return webView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::optional<bool> shouldStartLoadWithRequest(ui::WebView&, const net::HttpRequest& request,
                                                   ui::WebViewNavigationType type) override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;

  private:
    void load();

    std::string url_;
    std::vector<WebActivity> applicationActivities_;
    std::vector<std::string> excluded_;
    std::vector<std::string> performed_;
    std::shared_ptr<ui::WebView> webView_;
    std::weak_ptr<ui::ActionSheet> sheet_;
    // The activities the open sheet lists, by its button index.
    std::vector<std::string> sheetTypes_;
};

}  // namespace widgets
