#include "ui/WebView.h"

namespace ui {

namespace {
net::HttpRequest requestFor(const std::string& url) {
    net::HttpRequest r;
    r.url = url.empty() ? "about:blank" : url;
    return r;
}
}  // namespace

WebView::WebView() { setBackgroundColor(Color::white()); }
WebView::~WebView() = default;

bool WebView::start(Load load, bool addToHistory) {
    asked_.push_back(load.request);
    std::optional<bool> answer;
    if (auto d = delegate()) answer = d->shouldStartLoadWithRequest(*this, load.request, load.navigationType);
    if (answer && !*answer) return false;
    loads_.push_back(std::move(load));
    current_ = loads_.size() - 1;
    if (addToHistory) {
        if (!history_.empty()) history_.resize(historyIndex_ + 1);
        history_.push_back(*current_);
        historyIndex_ = history_.size() - 1;
    }
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    return true;
}

void WebView::loadRequest(const net::HttpRequest& request) {
    Load load;
    load.request = request;
    start(std::move(load), true);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    Load load;
    load.request = requestFor(baseURL);
    load.html = html;
    load.baseURL = baseURL;
    start(std::move(load), true);
}

void WebView::loadData(const foundation::Bytes& data, const std::string& mimeType, const std::string& encoding,
                       const std::string& baseURL) {
    Load load;
    load.request = requestFor(baseURL);
    load.data = data;
    load.mimeType = mimeType;
    load.encoding = encoding;
    load.baseURL = baseURL;
    if (mimeType.rfind("text/", 0) == 0) load.html = std::string(data.begin(), data.end());
    start(std::move(load), true);
}

bool WebView::navigate(const net::HttpRequest& request, WebViewNavigationType type) {
    Load load;
    load.request = request;
    load.navigationType = type;
    return start(std::move(load), true);
}

void WebView::reload() {
    const Load* load = currentLoad();
    if (!load) return;
    Load again = *load;
    again.navigationType = WebViewNavigationType::Reload;
    start(std::move(again), false);
}

void WebView::stopLoading() { loading_ = false; }

bool WebView::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }
bool WebView::canGoForward() const { return !history_.empty() && historyIndex_ + 1 < history_.size(); }

void WebView::goBack() {
    if (!canGoBack()) return;
    Load load = loads_[history_[historyIndex_ - 1]];
    load.navigationType = WebViewNavigationType::BackForward;
    if (start(std::move(load), false)) --historyIndex_;
}

void WebView::goForward() {
    if (!canGoForward()) return;
    Load load = loads_[history_[historyIndex_ + 1]];
    load.navigationType = WebViewNavigationType::BackForward;
    if (start(std::move(load), false)) ++historyIndex_;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    return answerer_ ? answerer_(script) : std::string();
}

const WebView::Load* WebView::currentLoad() const { return current_ ? &loads_[*current_] : nullptr; }

std::string WebView::currentURL() const {
    const Load* load = currentLoad();
    return load ? load->request.url : std::string();
}

void WebView::finishLoad() {
    if (!loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const foundation::Error& error) {
    if (!loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

}  // namespace ui
