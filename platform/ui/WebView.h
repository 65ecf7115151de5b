#pragma once
// A web view that shows documents: it asks its delegate before every load, reports the
// start at once, then fetches the page through the platform's HTTP client (http and https;
// HTML strings and text data show as given) and draws it with the embedded HTML/CSS
// renderer in the app's fonts, in a scroll view. Pictures in the page come through the
// image cache. A tap on a link asks the delegate (link clicked) and follows it when allowed.
// Back and forward walk the loads that started. No script runs: evaluating one answers
// the test's answerer, else "". Redirects are not followed: a 3xx reply fails the load.
//
// Every load is recorded for tests, which may also drive a page's side by hand (finish,
// fail, follow a link). In tests pages are fetched only from this machine (the stub and
// sample servers): a load elsewhere stays recorded and loading until the test ends it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "net/HttpRequest.h"
#include "ui/View.h"
#include "ui/WebViewDelegate.h"

namespace net {
class HttpTask;
}

namespace ui {

class ScrollView;
namespace internal {
class PageDocument;
class PageView;
}  // namespace internal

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
    void setUp() override;
    void layoutSubviews() override;

    // The page scrolls in it, as the platform's.
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }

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
    // The current load finishes or fails (nothing when not loading); a fetch under way ends.
    void finishLoad();
    void failLoad(const foundation::Error& error);
    // A tap on the page at `point` (page coordinates): the link there, if any, is followed
    // as a user's tap would be. Returns the link's address ("" when none).
    std::string tapPageAt(Point point);
    // The page shown: its title and laid-out size (empty before one shows).
    std::string pageTitle() const;
    Size pageSize() const;
    // Pictures of the pages that arrived and took their place, since the view was made.
    int picturesShown() const { return picturesShown_; }
    // The layouts of the pages shown, since the view was made.
    int pageLayouts() const { return pageLayouts_; }
    // Whether every picture that arrived has its size in the page's layout: pictures that
    // come in a burst are laid out together, a little later.
    bool picturesLaidOut() const { return !picturesPending_; }

    // Which page and picture addresses may be fetched (http and https ones only ever):
    // every one by default; tests reset it to this machine's only.
    static void setFetchPolicy(std::function<bool(const std::string& url)> policy);

  private:
    bool start(Load load, bool addToHistory);
    void begin(const Load& load);
    void show(std::string_view page, const std::string& baseURL);
    void endLoad(std::optional<foundation::Error> error);
    void relayout();
    void fetchImage(const std::string& url);
    void pictureArrived();
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<internal::PageView> pageView_;
    std::shared_ptr<internal::PageDocument> page_;
    std::shared_ptr<net::HttpTask> task_;
    // Counts loads begun: what arrives for an older one is dropped.
    std::uint64_t generation_ = 0;
    double laidOutWidth_ = -1;
    int picturesShown_ = 0;
    int pageLayouts_ = 0;
    // Pictures that came since the page was last laid out; whether a later layout for them
    // is already asked for; when the next one may be (main loop's clock).
    bool picturesPending_ = false;
    bool pictureLayoutAsked_ = false;
    double nextPictureLayout_ = 0;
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
