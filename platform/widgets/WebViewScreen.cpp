/*
 * Shows one web page and offers activities for its URL through an action sheet. An address passes
 * isAcceptableURL before it becomes url_, and the page's own navigations are put to the same test.
 * The action button leads to showActivities, whose sheet reports back through
 * clickedButtonAtIndex, and performActivity then runs the chosen entry with url_. A URL may be set
 * before the view exists: load does nothing until viewDidLoad has made the web view, and
 * viewDidLoad ends by calling it.
 */
#include "widgets/WebViewScreen.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace widgets {

namespace {

// The system's share activities for a page, as the platform's sheet offers them.
std::vector<WebActivity> systemActivities() {
    // Entries with this empty action do nothing with the URL; choosing one still gets its type
    // recorded by performActivity.
    auto none = [](const std::string&) {};
    return {
        {kActivityTypeMail, "邮件", none},
        {kActivityTypeMessage, "信息", none},
        {kActivityTypePostToWeibo, "新浪微博", none},
        {kActivityTypeCopyToPasteboard, "拷贝",
         [](const std::string& url) { ui::Pasteboard::general().setString(url); }},
    };
}

}  // namespace

WebViewScreen::WebViewScreen() = default;

// A refused address leaves url_ empty, and load and showActivities then do nothing.
WebViewScreen::WebViewScreen(const std::string& url) { setURL(url); }

WebViewScreen::~WebViewScreen() = default;

bool WebViewScreen::isAcceptableURL(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    const std::string scheme = foundation::toLower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return false;
    const std::string rest = url.substr(colon + 3);
    const auto hostEnd = rest.find_first_of("/?#");
    // With no '/', '?' or '#', hostEnd is npos and the whole rest counts as the host.
    const std::string host = rest.substr(0, hostEnd);
    if (host.empty()) return false;
    // No blanks or control characters anywhere in the address.
    for (unsigned char c : url) {
        // The bytes are read as unsigned, so those of UTF-8 text (0x80 and up) pass instead of
        // comparing as negative.
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

WebActivity WebViewScreen::openInBrowserActivity() {
    return {kActivityTypeOpenInBrowser, kOpenInBrowserTitle,
            [](const std::string& url) { ui::Application::shared().openURL(url); }};
}

bool WebViewScreen::setURL(const std::string& url) {
    if (!isAcceptableURL(url)) return false;
    url_ = url;
    if (isViewLoaded()) load();
    return true;
}

std::vector<WebActivity> WebViewScreen::availableActivities() const {
    std::vector<WebActivity> out;
    for (auto& a : systemActivities()) {
        // The list is a temporary of this loop, so its entries can be moved out; the application's
        // own below are copied because the member must keep them.
        if (std::find(excluded_.begin(), excluded_.end(), a.type) == excluded_.end()) out.push_back(std::move(a));
    }
    for (const auto& a : applicationActivities_) {
        if (std::find(excluded_.begin(), excluded_.end(), a.type) == excluded_.end()) out.push_back(a);
    }
    return out;
}

std::vector<std::string> WebViewScreen::availableActivityTypes() const {
    std::vector<std::string> out;
    for (const auto& a : availableActivities()) out.push_back(a.type);
    return out;
}

// Looks the type up in a freshly built list, so an exclusion set while the sheet is open still
// counts. Where two entries share a type, the first one runs. The type is recorded and true
// returned even if there is no action or no URL to run it with.
bool WebViewScreen::performActivity(const std::string& type) {
    for (const auto& a : availableActivities()) {
        if (a.type != type) continue;
        performed_.push_back(type);
        if (a.perform && !url_.empty()) a.perform(url_);
        return true;
    }
    return false;
}

void WebViewScreen::showActivities() {
    if (url_.empty()) return;
    const auto activities = availableActivities();
    std::vector<std::string> titles;
    // Filled in step with titles, so that a position among the sheet's buttons is also a position
    // here.
    sheetTypes_.clear();
    for (const auto& a : activities) {
        titles.push_back(a.title);
        sheetTypes_.push_back(a.type);
    }
    // shared_from_this needs the screen to be owned by a shared_ptr already; viewDidLoad relies on
    // this too.
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, "", std::static_pointer_cast<WebViewScreen>(shared_from_this()),
                                           std::string(kCancelTitle), std::nullopt, std::move(titles));
    sheet_ = sheet;
    std::shared_ptr<ui::View> host = ui::Window::keyWindow();
    if (!host) host = view();
    sheet->showInView(host);
}

void WebViewScreen::clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0) return;
    const long first = sheet.firstOtherButtonIndex();
    // Turns the sheet's numbering into a position in sheetTypes_: if the other buttons start at 1,
    // button 2 gives i = 1, the second type. A negative first counts as 0.
    const long i = buttonIndex - (first < 0 ? 0 : first);
    if (i < 0 || i >= static_cast<long>(sheetTypes_.size())) return;
    performActivity(sheetTypes_[static_cast<std::size_t>(i)]);
}

void WebViewScreen::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    webView_ = ui::make<ui::WebView>(root->bounds());
    webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    webView_->setScalesPageToFit(true);
    webView_->setDelegate(std::static_pointer_cast<WebViewScreen>(shared_from_this()));
    // From 7.0 the translucent status and navigation bars lie over the top of the view: the
    // page starts below them, as the platform adjusts a screen's first scroll view.
    if (ui::Device::current().systemVersionAtLeast("7.0") && webView_->scrollView()) {
        const ui::EdgeInsets below{20 + ui::NavigationBar::kHeight, 0, 0, 0};
        webView_->scrollView()->setContentInset(below);
        webView_->scrollView()->setScrollIndicatorInsets(below);
    }
    root->addSubview(webView_);
    // The screen's own navigation item holds the button, so a strong pointer in its handler would
    // keep the screen alive in a cycle.
    std::weak_ptr<WebViewScreen> weak = std::static_pointer_cast<WebViewScreen>(shared_from_this());
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Action, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->showActivities();
        }));
    load();
}

void WebViewScreen::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Pushed over a screen that hides the bar (a circle post draws its own), the page would
    // have no way back: it always shows the bar, and the screen below hides it again.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void WebViewScreen::load() {
    if (!webView_ || url_.empty()) return;
    net::HttpRequest request;
    request.method = "GET";
    request.url = url_;
    webView_->loadRequest(request);
}

std::optional<bool> WebViewScreen::shouldStartLoadWithRequest(ui::WebView&, const net::HttpRequest& request,
                                                              ui::WebViewNavigationType) {
    // Pages may only lead to other web pages; other schemes are refused.
    return isAcceptableURL(request.url);
}

}  // namespace widgets
