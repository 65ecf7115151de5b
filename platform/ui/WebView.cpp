/*
 * Shows HTML pages in a scroll view and keeps a record of the loads that start, with back and
 * forward working as indices into that record. Every load goes through start(), which asks the
 * delegate, and then begin(), which queues given HTML or fetches over HTTP; show() builds and lays
 * out the page and endLoad() tells the delegate. Pictures come back later through fetchImage() and
 * pictureArrived(), which group the layouts they cause. The callbacks hold the view weakly and
 * carry the generation_ they were made under, so that results of a replaced or stopped load are
 * dropped. Work happens on the main loop's turns, and setUp() must run before a page can be seen.
 */
#include "ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/RunLoop.h"
#include "net/HttpClient.h"
#include "net/ImageCache.h"
#include "net/Reachability.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/internal/PageDocument.h"

namespace ui {

namespace internal {

// The page, drawn as large as it is laid out, inside the web view's scroll view. Only the
// part that shows is drawn.
class PageView : public View {
  public:
    // Null until show() hands over the first page; until then only the plain view is drawn.
    std::shared_ptr<PageDocument> page;

    void renderContents(GraphicsContext& ctx) override {
        View::renderContents(ctx);
        if (!page) return;
        // The clip can reach beyond the page or miss it altogether, so it is cut to the bounds,
        // and an empty result draws nothing.
        const Rect visible = ctx.clipBoundingBox().intersection(bounds());
        if (visible.size.width <= 0 || visible.size.height <= 0) return;
        page->draw(ctx, visible);
    }
};

}  // namespace internal

namespace {

// Pictures that arrive one by one would each lay the whole page out again: those that come
// within a frame of a layout for pictures, or within four times what it took, share the next
// one, so that laying out for pictures holds at most a fifth of the main loop.
constexpr double kPictureLayoutGap = 1.0 / 60;
// A layout of 10 ms puts the next one for pictures 40 ms after its end, so 10 of every 50 ms go to
// layout. One of 2 ms would give 8 ms, and the gap of one frame, about 16.7 ms, applies instead.
constexpr double kPictureLayoutShare = 4;

// An empty address becomes about:blank, which begin() answers with an empty page rather than a
// fetch.
net::HttpRequest requestFor(const std::string& url) {
    net::HttpRequest r;
    r.url = url.empty() ? "about:blank" : url;
    return r;
}

// Returns "" when there is no colon. The cast matters: tolower is undefined for negative values,
// which a plain char can hold for non-ASCII bytes.
std::string lowerScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool isWebAddress(const std::string& url) {
    const std::string scheme = lowerScheme(url);
    return (scheme == "http" || scheme == "https") && url.compare(scheme.size(), 3, "://") == 0;
}

// The host of an http(s) address: after any user part, without the port.
std::string hostOf(const std::string& url) {
    const auto start = url.find("://");
    if (start == std::string::npos) return {};
    std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - (start + 3));
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority.front() == '[') return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

bool everyAddress(const std::string&) { return true; }
bool thisMachineOnly(const std::string& url) { return net::Reachability::isLoopbackHost(hostOf(url)); }

// Held in a function-local static so that it is built on first use, whatever the order in which
// other static objects are initialised.
std::function<bool(const std::string&)>& fetchPolicy() {
    static std::function<bool(const std::string&)> policy = everyAddress;
    return policy;
}

// Registered before any test runs, so that every test starts from it.
[[maybe_unused]] const bool kPolicyReset =
    (foundation::registerTestReset([] { fetchPolicy() = thisMachineOnly; }), true);

// The scheme is tested before the policy, so no policy can open other schemes. An empty policy
// function allows every web address.
bool mayFetch(const std::string& url) {
    const auto& policy = fetchPolicy();
    return isWebAddress(url) && (!policy || policy(url));
}

// Pages come through a client of their own: no session header travels to a page's host.
net::HttpClient& pageClient() {
    // Made on first use and never deleted, so no destructor runs for it while the program exits.
    // The body limit, 16u << 20, is 16,777,216 bytes.
    static net::HttpClient* client = [] {
        net::HttpClient::Settings settings;
        settings.maxBodyBytes = 16u << 20;
        return new net::HttpClient(settings);
    }();
    return *client;
}

// The address is cut to 200 characters, since one that carries its content inline could be very
// long.
foundation::Error unsupported(const std::string& url) {
    return foundation::Error{"web", -1002, "unsupported URL: " + url.substr(0, 200)};
}

}  // namespace

WebView::WebView() { setBackgroundColor(Color::white()); }

WebView::~WebView() {
    ++generation_;
    if (auto task = std::exchange(task_, nullptr)) task->cancel();
}

// This work can't be in the constructor: shared_from_this() needs a shared_ptr that already owns
// the view. The page view starts with no height and gets its real size in relayout().
void WebView::setUp() {
    View::setUp();
    scrollView_ = make<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    scrollView_->setAlwaysBounceVertical(true);
    addSubview(scrollView_);
    pageView_ = make<internal::PageView>(Rect{0, 0, bounds().size.width, 0});
    pageView_->setBackgroundColor(std::nullopt);
    scrollView_->addSubview(pageView_);
    // The view owns the page view, which is given the recognizer, so a strong reference here would
    // form a cycle and keep the view alive.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self || g.state() != GestureState::Ended) return;
        // Taken in the page view's coordinates, so the point is right however far the page is
        // scrolled.
        self->tapPageAt(g.locationInView(self->pageView_.get()));
    });
    pageView_->addGestureRecognizer(tap);
}

void WebView::setFetchPolicy(std::function<bool(const std::string& url)> policy) { fetchPolicy() = std::move(policy); }

void WebView::layoutSubviews() {
    View::layoutSubviews();
    // Only a change of width lays the page out again, not one of height. laidOutWidth_ starts at
    // -1, so the first pass always does.
    if (bounds().size.width != laidOutWidth_ || picturesPending_) relayout();
}

void WebView::relayout() {
    if (!scrollView_ || !pageView_) return;
    laidOutWidth_ = bounds().size.width;
    Size size{bounds().size.width, 0};
    if (page_) {
        // Any layout takes in the pictures waiting, so the flag is cleared here whatever caused
        // the layout. Only one that had pictures waiting moves the time of the next; a change of
        // width alone leaves it.
        const bool forPictures = std::exchange(picturesPending_, false);
        const double start = foundation::RunLoop::main().now();
        size = page_->layout(bounds().size);
        ++pageLayouts_;
        const double end = foundation::RunLoop::main().now();
        if (forPictures) nextPictureLayout_ = end + std::max(kPictureLayoutGap, kPictureLayoutShare * (end - start));
    }
    pageView_->setFrame(Rect{0, 0, size.width, size.height});
    scrollView_->setContentSize(size);
    pageView_->setNeedsDisplay();
}

// Returns false when the delegate refuses, and then only asked_ has changed: the load under way,
// the history and the page stay as they were. Without a delegate every load is allowed.
bool WebView::start(Load load, bool addToHistory) {
    asked_.push_back(load.request);
    std::optional<bool> answer;
    if (auto d = delegate()) answer = d->shouldStartLoadWithRequest(*this, load.request, load.navigationType);
    if (answer && !*answer) return false;
    loads_.push_back(std::move(load));
    current_ = loads_.size() - 1;
    if (addToHistory) {
        // A new load drops the entries ahead of the current one. After loads 0, 1 and 2 and one
        // step back, which is itself recorded as load 3, a new load 4 turns the history from 0, 1,
        // 2 into 0, 1, 4.
        if (!history_.empty()) history_.resize(historyIndex_ + 1);
        history_.push_back(*current_);
        historyIndex_ = history_.size() - 1;
    }
    loading_ = true;
    begin(loads_[*current_]);
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    return true;
}

void WebView::begin(const Load& load) {
    // Raised before the old task is cancelled, so that anything the old load still delivers, even
    // during the cancel, no longer matches and is ignored.
    const std::uint64_t generation = ++generation_;
    if (auto task = std::exchange(task_, nullptr)) task->cancel();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // What is shown arrives on a later turn, as from the network, so the start is always
    // heard before the finish.
    if (load.html || load.request.url == "about:blank" || !load.data.empty()) {
        std::string page = load.html.value_or(std::string());
        std::string base = load.baseURL;
        foundation::dispatchAsyncMain([weak, generation, page = std::move(page), base = std::move(base)] {
            auto self = weak.lock();
            // The load may have been replaced, stopped or ended by hand between the dispatch and
            // this turn. The same test guards each way a load can complete.
            if (!self || self->generation_ != generation || !self->loading_) return;
            self->show(page, base);
            self->endLoad(std::nullopt);
        });
        return;
    }
    const std::string url = load.request.url;
    if (!isWebAddress(url)) {
        foundation::dispatchAsyncMain([weak, generation, url] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation || !self->loading_) return;
            self->endLoad(unsupported(url));
        });
        return;
    }
    if (!mayFetch(url)) return;  // recorded only: the test drives it
    net::HttpRequest request = load.request;
    request.parseJson = false;
    request.headers.emplace_back("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.8");
    net::HttpCallbacks callbacks;
    callbacks.success = [weak, generation, url](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || !self->loading_) return;
        // The task is done; letting go of it first means that a load started by the delegate from
        // endLoad() finds nothing to cancel.
        self->task_.reset();
        const auto& body = response.body;
        self->show(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), url);
        self->endLoad(std::nullopt);
    };
    callbacks.failure = [weak, generation](const foundation::Error& error) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || !self->loading_) return;
        self->task_.reset();
        self->endLoad(error);
    };
    task_ = pageClient().send(std::move(request), std::move(callbacks));
}

// Replaces the page, lays it out at the current width and scrolls back to the top. The generation
// is captured before the page is built, because the document may ask for pictures from then on.
void WebView::show(std::string_view page, const std::string& baseURL) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    const std::uint64_t generation = generation_;
    // Asked on a later turn: a picture the image cache holds is read from its disk on the main
    // loop, and that time is not the page's to be built in (a page of large photos opened again
    // ran past its budget reading them, and was refused).
    page_ = std::make_shared<internal::PageDocument>(page, baseURL, [weak, generation](const std::string& url) {
        foundation::dispatchAsyncMain([weak, generation, url] {
            auto self = weak.lock();
            if (self && self->generation_ == generation) self->fetchImage(url);
        });
    });
    if (!pageView_) return;  // made without its set-up: nothing to show it in
    pageView_->page = page_;
    relayout();
    scrollView_->setContentOffset(scrollView_->minimumContentOffset());
}

void WebView::fetchImage(const std::string& url) {
    // Pictures obey the same policy as pages; one that is refused is simply never set in the page.
    if (!mayFetch(url)) return;
    // Asked while the page is being read, before it is the page shown: what arrives goes
    // to the page of the same load.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    const std::uint64_t generation = generation_;
    net::ImageCache::shared().fetchDecoded<Image>(
        url, [](const foundation::Bytes& bytes) { return Image::fromData(bytes); },
        [weak, generation, url](const net::ImageCache::Result&, Image image) {
            auto self = weak.lock();
            // An image that could not be decoded is dropped here: it is not counted and asks for
            // no layout.
            if (!self || self->generation_ != generation || !self->page_ || !image) return;
            self->page_->setImage(url, image);
            ++self->picturesShown_;
            self->pictureArrived();
        });
}

// Asks for one layout on behalf of all the pictures that come close together. If the earliest
// allowed time has passed, the layout goes with this turn's pass; otherwise a single timer is set
// and later pictures rely on it.
void WebView::pictureArrived() {
    picturesPending_ = true;
    if (pictureLayoutAsked_) return;
    const double wait = nextPictureLayout_ - foundation::RunLoop::main().now();
    if (wait <= 0) {
        // With the layout pass of this turn, with whatever else arrives before it.
        setNeedsLayout();
        return;
    }
    pictureLayoutAsked_ = true;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    foundation::dispatchAfter(wait, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->pictureLayoutAsked_ = false;
        // A layout for another reason, such as a change of width or a new page, may have taken the
        // pictures in while the timer ran, and then nothing is left to do.
        if (self->picturesPending_) self->setNeedsLayout();
    });
}

void WebView::endLoad(std::optional<foundation::Error> error) {
    if (!loading_) return;
    // Cleared before the delegate is told, so that it sees the view as idle and may start another
    // load from its callback without that load's flag being wiped afterwards.
    loading_ = false;
    if (auto d = delegate()) {
        if (error) d->didFailLoadWithError(*this, *error);
        else d->webViewDidFinishLoad(*this);
    }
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
    // Only text types become HTML to show, with the bytes taken as they are; the encoding is
    // recorded but not applied here.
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
    // Copied before start(), which appends to loads_ and may move its storage, leaving the pointer
    // dangling. The history is untouched, so the reload stays at the same place in it.
    Load again = *load;
    again.navigationType = WebViewNavigationType::Reload;
    start(std::move(again), false);
}

void WebView::stopLoading() {
    // Raised even when nothing is loading, so pictures still on their way for the page shown are
    // dropped too. The delegate is not told.
    ++generation_;
    if (auto task = std::exchange(task_, nullptr)) task->cancel();
    loading_ = false;
}

bool WebView::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }
bool WebView::canGoForward() const { return !history_.empty() && historyIndex_ + 1 < history_.size(); }

void WebView::goBack() {
    if (!canGoBack()) return;
    Load load = loads_[history_[historyIndex_ - 1]];
    load.navigationType = WebViewNavigationType::BackForward;
    // The index moves only once the delegate has allowed the load, so a refusal leaves the place
    // in the history unchanged. The history entry keeps pointing at the original load, while the
    // copy becomes the current one.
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

// Points into loads_, so it is good only until the next load starts.
const WebView::Load* WebView::currentLoad() const { return current_ ? &loads_[*current_] : nullptr; }

std::string WebView::currentURL() const {
    const Load* load = currentLoad();
    return load ? load->request.url : std::string();
}

// Ends the load without its page: raising generation_ drops whatever begin() queued or is
// fetching, and the page shown before stays in place.
void WebView::finishLoad() {
    if (!loading_) return;
    ++generation_;
    if (auto task = std::exchange(task_, nullptr)) task->cancel();
    endLoad(std::nullopt);
}

void WebView::failLoad(const foundation::Error& error) {
    if (!loading_) return;
    ++generation_;
    if (auto task = std::exchange(task_, nullptr)) task->cancel();
    endLoad(error);
}

std::string WebView::tapPageAt(Point point) {
    if (!page_) return {};
    auto link = page_->linkAt(point);
    if (!link || link->empty()) return {};
    // The answer of navigate() is not passed on, so the link's address is returned even when the
    // delegate refused to follow it.
    navigate(requestFor(*link), WebViewNavigationType::LinkClicked);
    return *link;
}

std::string WebView::pageTitle() const { return page_ ? page_->title() : std::string(); }

Size WebView::pageSize() const { return page_ ? page_->size() : Size{}; }

}  // namespace ui
