#include "net/HttpEngine.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "net/internal/ReplyBody.h"
#include "net/internal/SpillFile.h"

namespace net {

// One request under way: its easy handle and what libcurl reports of it. Its body is the
// ReplyBody's.
struct HttpEngine::Transfer {
    HttpEngine* engine = nullptr;
    std::shared_ptr<HttpTask> task;
    CURL* easy = nullptr;
    // The request's header lines as libcurl reads them: the list's links point into the
    // prepared request, which the task keeps alive, so no line is copied per transfer.
    std::vector<curl_slist> headers;
    ReplyBody body;
    std::size_t maxBytes = 0;
    bool sized = false;  // the declared length has been looked at
    char errorText[CURL_ERROR_SIZE] = {};
    curl_off_t uploadReported = 0;
    curl_off_t downloadReported = 0;
    bool tooLarge = false;
    // A GET: its handle needs no setting of the method, nor a reset after it.
    bool plainGet = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }

    // Hands the easy handle back for the next transfer (saves making one per request).
    // Kept set up: only what points into this transfer is let go; otherwise reset.
    CURL* releaseEasy(bool keepSetUp) {
        CURL* e = easy;
        easy = nullptr;
        if (!e) return e;
        if (!keepSetUp) {
            curl_easy_reset(e);
            return e;
        }
        curl_easy_setopt(e, CURLOPT_PRIVATE, nullptr);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
        return e;
    }
};

namespace {

CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

constexpr long kReceiveBufferBytes = 64L << 10;

void postToMain(std::function<void()> fn) { foundation::RunLoop::main().post(std::move(fn)); }

// `progress`: the last progress report, run first in the same turn of the main loop.
void deliverFailure(std::shared_ptr<HttpTask> task, foundation::Error error, std::function<void()> progress = {}) {
    postToMain([task = std::move(task), error = std::move(error), progress = std::move(progress)] {
        if (progress) progress();
        task->deliverFailure(error);
    });
}

// What moved since the last report, as the main loop will be told it; empty when nothing
// is to be told. Both directions go in one post: each post wakes the main loop.
std::function<void()> progressSince(HttpEngine::Transfer& t, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                                    curl_off_t ulnow) {
    std::function<void()> up, down;
    if (t.task->wantsUploadProgress() && ulnow > t.uploadReported) {
        std::int64_t bytes = ulnow - t.uploadReported;
        std::int64_t expected = ultotal > 0 ? ultotal : -1;
        t.uploadReported = ulnow;
        up = [task = t.task, bytes, total = std::int64_t(ulnow), expected] {
            task->deliverUploadProgress(bytes, total, expected);
        };
    }
    if (t.task->wantsDownloadProgress() && dlnow > t.downloadReported) {
        std::int64_t bytes = dlnow - t.downloadReported;
        std::int64_t expected = dltotal > 0 ? dltotal : -1;
        t.downloadReported = dlnow;
        down = [task = t.task, bytes, total = std::int64_t(dlnow), expected] {
            task->deliverDownloadProgress(bytes, total, expected);
        };
    }
    if (!up || !down) return up ? up : down;
    return [up = std::move(up), down = std::move(down)] {
        up();
        down();
    };
}

extern "C" size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpEngine::Transfer*>(user);
    size_t n = size * count;
    if (!t->sized) {
        // A declared length over the cap fails before a byte is kept; one within it is
        // reserved at once, so the body is not copied again and again as it grows.
        t->sized = true;
        curl_off_t declared = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0 && static_cast<std::uint64_t>(declared) > t->maxBytes) {
            t->tooLarge = true;
            return 0;
        }
        if (declared > 0) t->body.expect(static_cast<std::size_t>(declared));
    }
    if (n > t->maxBytes - t->body.size()) {
        t->tooLarge = true;
        return 0;  // anything but n fails the transfer
    }
    if (!t->body.keep(reinterpret_cast<const std::uint8_t*>(data), n)) return 0;
    return n;
}

extern "C" int onTransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<HttpEngine::Transfer*>(user);
    if (t->task->isCancelled()) return 1;  // ends the transfer at once
    if (auto progress = progressSince(*t, dltotal, dlnow, ultotal, ulnow)) postToMain(std::move(progress));
    return 0;
}

// Loopback never goes through a proxy, whatever the environment says about others.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* env = std::getenv(name); env && *env) {
            list += ',';
            list += env;
            break;
        }
    }
    return list;
}

TransportSettings withSaneLimits(TransportSettings s) {
    s.maxConnectionsPerHost = std::max<std::size_t>(s.maxConnectionsPerHost, 1);
    s.maxConnections = std::max<std::size_t>(s.maxConnections, 1);
    s.requestTimeoutMs = std::max(s.requestTimeoutMs, 0L);
    return s;
}

// How long the thread may sleep. With no transfer under way nothing but a wake (a request,
// a cancel, the end) has anything for it, so it sleeps until one comes: an idle client wakes
// no thread. While transfers run, libcurl's own next timer (a time-out, a retry, a
// connect phase) bounds the sleep besides their sockets.
int pollTimeoutMs(CURLM* multi, bool transfersRunning) {
    constexpr int kForever = std::numeric_limits<int>::max();
    if (!transfersRunning) return kForever;
    long next = -1;
    if (curl_multi_timeout(multi, &next) != CURLM_OK || next < 0) return 1000;
    return static_cast<int>(std::min<long>(next, kForever));
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpEngine::HttpEngine(TransportSettings settings) : settings_(withSaneLimits(std::move(settings))) {
    // The main loop must outlive every engine, also one held by a static: making it first
    // makes it be destroyed last.
    foundation::RunLoop::main();
    globalInit();
    multi_ = curl_multi_init();
    if (multi_) {
        // The line in front (startWaiting) keeps within these; libcurl's own limits are
        // the ceiling on sockets, idle ones in its cache included.
        const auto perHost = static_cast<long>(settings_.maxConnectionsPerHost);
        const auto total = static_cast<long>(settings_.maxConnections);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_MAX_TOTAL_CONNECTIONS, total);
        curl_multi_setopt(multiOf(multi_), CURLMOPT_MAXCONNECTS, total);
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HttpEngine::~HttpEngine() {
    bool wakeIt = false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wakeIt = needsWakeLocked();
    }
    if (wakeIt) wakeNow();
    if (thread_.joinable()) thread_.join();
    // Requests still under way or in line end here without an answer; their blocks go now,
    // so that a block holding its own request does not keep both for ever.
    for (auto& [key, transfer] : active_) {
        curl_multi_remove_handle(multiOf(multi_), transfer->easy);
        if (transfer->task) transfer->task->abandon();
    }
    for (const auto& task : waiting_) task->abandon();
    for (const auto& task : incoming_) task->abandon();
    active_.clear();
    spill_.reset();
    waiting_.clear();
    for (const IdleEasy& idle : idleEasy_) curl_easy_cleanup(static_cast<CURL*>(idle.easy));
    idleEasy_.clear();
    incoming_.clear();
    cancels_.clear();
    if (multi_) curl_multi_cleanup(multiOf(multi_));
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool HttpEngine::needsWakeLocked() { return std::exchange(sleeping_, false); }

void HttpEngine::wakeNow() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // Fails only with the count at its ceiling, which wakes the poll all the same.
        while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        return;
    }
    if (multi_) curl_multi_wakeup(multiOf(multi_));
}

void HttpEngine::submit(std::shared_ptr<HttpTask> task) {
    bool wakeIt = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        incoming_.push_back(std::move(task));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wakeIt = needsWakeLocked();
    }
    if (wakeIt) wakeNow();
}

void HttpEngine::cancel(const std::shared_ptr<HttpTask>& task) {
    bool wakeIt = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !thread_.joinable()) return;
        cancels_.push_back(task);
        wakeIt = needsWakeLocked();
    }
    if (wakeIt) wakeNow();
}

void HttpEngine::run() {
    pthread_setname_np(pthread_self(), "tolvane-http");
    CURLM* multi = multiOf(multi_);
    for (;;) {
        std::vector<std::shared_ptr<HttpTask>> incoming;
        std::vector<std::shared_ptr<HttpTask>> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            sleeping_ = false;
            incoming.swap(incoming_);
            cancels.swap(cancels_);
        }
        for (auto& task : incoming) waiting_.push_back(std::move(task));
        for (auto& task : cancels) {
            auto it = active_.find(task.get());
            if (it != active_.end()) {
                endTransfer(it->second.get(), CURLE_ABORTED_BY_CALLBACK);
                continue;
            }
            auto queued = std::find(waiting_.begin(), waiting_.end(), task);
            if (queued != waiting_.end()) {
                waiting_.erase(queued);
                deliverFailure(std::move(task), cancelledError());
            }
        }
        cancels.clear();
        startWaiting();

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            if (transfer) endTransfer(transfer, result);
        }
        // Into the places just freed; a transfer added now makes the poll return at once.
        startWaiting();
        {
            // Work that came meanwhile is taken at once; any that comes from here on wakes
            // the poll, even before the thread is in it (the eventfd stays readable).
            std::lock_guard lock(mutex_);
            if (stopping_ || !incoming_.empty() || !cancels_.empty()) continue;
            sleeping_ = true;
        }
        const int timeoutMs = pollTimeoutMs(multi, !active_.empty());
        if (wakeFd_ < 0) {
            curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr);
            continue;
        }
        curl_waitfd woken{wakeFd_, CURL_WAIT_POLLIN, 0};
        curl_multi_poll(multi, &woken, 1, timeoutMs, nullptr);
        if (woken.revents != 0) {
            std::uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
    }
}

void HttpEngine::startWaiting() {
    for (auto it = waiting_.begin(); it != waiting_.end() && active_.size() < settings_.maxConnections;) {
        if (!(*it)->isCancelled()) {
            auto running = activePerHost_.find((*it)->request().hostKey);
            if (running != activePerHost_.end() && running->second >= settings_.maxConnectionsPerHost) {
                ++it;
                continue;
            }
        }
        std::shared_ptr<HttpTask> next = std::move(*it);
        it = waiting_.erase(it);
        startTransfer(std::move(next));
    }
}

void HttpEngine::startTransfer(std::shared_ptr<HttpTask> task) {
    if (task->isCancelled()) {
        deliverFailure(std::move(task), cancelledError());
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.engine = this;
    t.task = task;
    if (task->request().parseJson) t.body.keepInPieces();
    t.maxBytes = task->request().parseJson ? std::min(settings_.maxJsonBodyBytes, settings_.maxBodyBytes)
                                           : settings_.maxBodyBytes;
    if (t.body.inPieces() && task->request().readBodyText) lendSpillFile(t.body);
    const PreparedRequest& r = task->request();
    t.plainGet = r.method == "GET";
    bool setUp = false;  // the handle has the engine's options and the GET's method
    if (!idleEasy_.empty()) {
        t.easy = static_cast<CURL*>(idleEasy_.back().easy);
        setUp = idleEasy_.back().setForGet;
        idleEasy_.pop_back();
        if (setUp && !t.plainGet) {
            curl_easy_reset(t.easy);
            setUp = false;
        }
    } else {
        t.easy = curl_easy_init();
    }
    t.headers.resize(r.headerLines.size());
    for (std::size_t i = 0; i < t.headers.size(); ++i) {
        // libcurl only reads the list (it never writes through `data`).
        t.headers[i].data = const_cast<char*>(r.headerLines[i].c_str());
        t.headers[i].next = i + 1 < t.headers.size() ? &t.headers[i + 1] : nullptr;
    }
    if (!t.easy) {
        t.task.reset();
        deliverFailure(std::move(task), transportError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
        return;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.empty() ? nullptr : t.headers.data());
    // libcurl calls the progress function several times a transfer; only a request with a
    // progress block has a use for it. A cancel needs none: it reaches the thread itself.
    const bool reportsProgress = task->wantsUploadProgress() || task->wantsDownloadProgress();
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, reportsProgress ? 0L : 1L);
    // The rest is the same for every request, so a handle a GET left set up keeps it (after
    // a reset each string option is copied and each list parsed again).
    if (!setUp) setUpEasy(e, r);
    if (curl_multi_add_handle(multiOf(multi_), e) != CURLM_OK) {
        t.task.reset();
        deliverFailure(std::move(task), transportError(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT)));
        return;
    }
    ++activePerHost_[r.hostKey];
    active_.emplace(task.get(), std::move(transfer));
}

void HttpEngine::setUpEasy(void* easy, const PreparedRequest& r) {
    auto* e = static_cast<CURL*>(easy);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A reply of a hundred KB read in 16 KB steps (libcurl's own) took a read, a poll and a
    // write to the spill file per step; the buffer stays below malloc's mapping threshold,
    // so that handing it back never unmaps.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBodyBytes);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    // libcurl has no time-out of its own: fail a transfer that stalls.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.idleTimeoutSeconds);
    // Nor one that keeps trickling; it counts from here, not from the time in line.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.requestTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.pinnedPublicKey.empty()) {
        curl_easy_setopt(e, CURLOPT_PINNEDPUBLICKEY, settings_.pinnedPublicKey.c_str());
    }
    // Redirects are not followed: libcurl would carry our session headers to whatever
    // host a reply names. The server never redirects, so a 3xx is a failure.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    static const std::string noProxy = noProxyList();
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());

    if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.hasBody) {
            // The body lives in the prepared request, which the task keeps alive.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        }
    }
}

void HttpEngine::lendSpillFile(ReplyBody& body) {
    if (!spill_) spill_ = std::make_unique<SpillFile>();
    SpillFile& kept = *spill_;
    if (!kept.lent && kept.open(settings_.spillFolder)) {
        kept.lent = true;
        body.spillInto(kept.fd, &kept);
        return;
    }
    // Another transfer has it (or none could be made): one of its own, closed when done.
    body.spillInto(openSpillFile(settings_.spillFolder), nullptr);
}

void HttpEngine::endTransfer(Transfer* transfer, int curlCode) {
    auto node = active_.extract(transfer->task.get());
    if (node.empty()) return;
    std::unique_ptr<Transfer> owned = std::move(node.mapped());
    Transfer& t = *owned;
    curl_multi_remove_handle(multiOf(multi_), t.easy);
    if (auto running = activePerHost_.find(t.task->request().hostKey); running != activePerHost_.end()) {
        if (--running->second == 0) activePerHost_.erase(running);
    }
    auto code = static_cast<CURLcode>(curlCode);

    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::function<void()> lastProgress;  // told with the outcome, in one wake of the main loop
    if (code == CURLE_OK) {
        // The last chunk may not have been reported yet.
        curl_off_t up = 0, down = 0, upTotal = -1, downTotal = -1;
        curl_easy_getinfo(t.easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &upTotal);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &downTotal);
        lastProgress = progressSince(t, downTotal, down, upTotal, up);
    }

    std::shared_ptr<HttpTask> task = std::move(t.task);
    // Keep a few handles for later transfers; the connection itself stays in the multi's
    // cache either way.
    if (idleEasy_.size() < kIdleEasyHandles) {
        // After a failure the handle starts afresh: nothing of a broken transfer carries over.
        const bool keepSetUp = t.plainGet && code == CURLE_OK;
        idleEasy_.push_back({t.releaseEasy(keepSetUp), keepSetUp});
    }
    if (code == CURLE_OK && status >= 200 && status <= 299) {
        HttpResponse response;
        response.status = status;
        if (t.body.inPieces() && task->request().readBodyText) {
            // The text is read where it lies, then by the streaming reader, whose working
            // memory is the tree: from the spill file the heap holds the tree alone, and a
            // text short enough to be gathered whole is lent from where it was gathered.
            ReplyBody::Lent body;
            t.body.lend(body);
            const std::string_view text = body.text();
            if (t.body.unkept()) {
                deliverFailure(std::move(task), transportError(CURLE_READ_ERROR, "reply body could not be read back"),
                               std::move(lastProgress));
                return;
            }
            if (!task->isCancelled()) task->request().readBodyText(text);
            // The pages the reader has passed go as it passes them: at the end the tree is
            // held, not the tree and the text.
            response.json = foundation::parseJsonStreaming(text, [&body](std::size_t passed) { body.letGo(passed); });
            if (response.json.isNil()) response.body = body.take();
        } else if (t.body.inPieces()) {
            // The reader releases the text as it builds the tree; a body that is not JSON
            // is kept whole instead.
            response.json = foundation::parseJson(t.body.pieces());
            if (response.json.isNil()) response.body = t.body.take();
        } else {
            response.body = t.body.take();
        }
        if (const auto& work = task->request().workOnParsedJson; work && !response.json.isNil()) work(response.json);
        postToMain(
            [task = std::move(task), response = std::move(response), progress = std::move(lastProgress)]() mutable {
                if (progress) progress();
                task->deliverSuccess(response);
            });
        return;
    }

    foundation::Error error;
    if (code == CURLE_OK) {
        ReplyBody::Lent body;
        t.body.lend(body);
        error = httpError(status, body.take());
    } else if (code == CURLE_ABORTED_BY_CALLBACK && task->isCancelled()) {
        error = cancelledError();
    } else {
        std::string message;
        if (t.tooLarge) {
            message = fmt::format("reply body larger than {} bytes", t.maxBytes);
        } else if (t.body.unkept()) {
            message = "reply body could not be kept";
        } else if (t.errorText[0] != '\0') {
            message = t.errorText;
        } else {
            message = curl_easy_strerror(code);
        }
        error = transportError(code, std::move(message), status);
    }
    deliverFailure(std::move(task), std::move(error), std::move(lastProgress));
}

}  // namespace net
