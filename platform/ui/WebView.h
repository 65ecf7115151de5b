#pragma once
// A web view without a web engine: it records what it is asked to load (a request, an HTML
// string or data with a base address), asks its delegate before every load, and reports
// the start at once. Tests drive the rest: a page that finishes or fails loading, a link
// the user follows, a redirect. Back and forward walk the loads that started.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "net/HttpRequest.h"
#include "ui/View.h"
#include "ui/WebViewDelegate.h"

namespace ui {

class WebView : public View {
  public:
    struct Load {
        net::HttpRequest request;         // for strings and data: GET of the base address
        std::optional<std::string> html;  // loadHTMLString, or loadData as text
        foundation::Bytes data;           // loadData
        std::string mimeType;             // loadData
        std::string encoding;             // loadData
        std::string baseURL;              // strings and data
        WebViewNavigationType navigationType = WebViewNavigationType::Other;
    };

    WebView();
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }

    // --- What the app asks ---
    void loadRequest(const net::HttpRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadData(const foundation::Bytes& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    bool isLoading() const { return loading_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
    // Recorded; answered by the test's answerer ("" without one).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // --- What happened (for tests) ---
    // The load shown now (the last one the delegate allowed), or nullptr.
    const Load* currentLoad() const;
    // Its request's URL ("" when nothing loaded).
    std::string currentURL() const;
    // Every load that started, in order.
    const std::vector<Load>& loads() const { return loads_; }
    // Every request the delegate was asked about, allowed or not.
    const std::vector<net::HttpRequest>& askedRequests() const { return asked_; }
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void setJavaScriptAnswerer(std::function<std::string(const std::string&)> answerer) {
        answerer_ = std::move(answerer);
    }

    // --- The page's side, driven by tests ---
    // A navigation the page starts (a link, a redirect): asked, then started when allowed.
    // Returns whether it started.
    bool navigate(const net::HttpRequest& request, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    // The current load finishes or fails (nothing when not loading).
    void finishLoad();
    void failLoad(const foundation::Error& error);

  private:
    bool start(Load load, bool addToHistory);
    std::weak_ptr<WebViewDelegate> delegate_;
    std::vector<Load> loads_;
    std::vector<net::HttpRequest> asked_;
    std::vector<std::string> scripts_;
    std::vector<std::size_t> history_;  // indices into loads_
    std::size_t historyIndex_ = 0;
    std::optional<std::size_t> current_;
    std::function<std::string(const std::string&)> answerer_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
};

}  // namespace ui
