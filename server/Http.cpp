#include "Http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace tolvane_server {

std::string HttpRequest::header(const std::string& name) const {
    for (auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return "";
}

std::string HttpRequest::param(const std::string& name) const {
    for (auto& [key, value] : query) {
        if (key == name) return value;
    }
    return "";
}

namespace {

using Clock = std::chrono::steady_clock;

// Threads taking jobs from one queue, in order.
class Lane {
  public:
    // `niceness` above 0 lets the lane's threads give way to the others' for the processor.
    void start(int threads, int firstWorker, int niceness,
               const std::function<void(std::function<void(int)>&, int)>& run) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this, worker = firstWorker + i, run, niceness] {
                if (niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
                for (;;) {
                    std::function<void(int)> job;
                    {
                        std::unique_lock lock(mutex_);
                        ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                        if (jobs_.empty()) return;
                        job = std::move(jobs_.front());
                        jobs_.pop_front();
                    }
                    run(job, worker);
                }
            });
        }
    }
    bool submit(std::function<void(int)> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }
    // Finishes the queued jobs, then ends the threads.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_) thread.join();
        threads_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void(int)>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// One request between its headers and its answer.
struct Exchange {
    HttpRequest request;
    HttpResponse response;
    bool tooLarge = false;
    bool overBudget = false;  // its body found no room in memory: dropped, answered 503
    bool dispatched = false;
    bool answered = false;  // refused before its body; what still comes of it is dropped
    std::string share;      // whose part of the body budget it spends: its client's network
    size_t reserved = 0;    // bytes of the body budget it holds
};

// Where a connection is, for the header and body deadlines.
enum class Phase { awaitingHeaders, readingBody, working };
struct Tracked {
    int fd = -1;
    Phase phase = Phase::awaitingHeaders;
    Clock::time_point since;
    bool spoke = false;     // its request line has come
    bool overflow = false;  // beyond its address's share or the total: answered 503
    std::string address;
    size_t arrived = 0;  // bytes of the body being read
};

// Seconds a client is asked to wait before it tries again after a 503.
constexpr const char* kRetryAfter = "2";

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address) return "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// How many connections the server answers at once: what was asked (0: 1000), within what the
// process may open. The open-file limit is raised toward its ceiling when that is short; what
// is left after the workers' database files and a margin holds the connections, and the
// eighth more that are let in only to be answered 503.
int connectionsWithin(int asked, int workers) {
    const int wanted = asked > 0 ? asked : 1000;
    const rlim_t reserve = 64 + 4 * static_cast<rlim_t>(workers);
    const rlim_t needed = static_cast<rlim_t>(wanted) + static_cast<rlim_t>(wanted) / 8 + 1 + reserve;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= needed) return wanted;
    rlim_t room = files.rlim_cur > reserve ? files.rlim_cur - reserve : 0;
    return static_cast<int>(std::max<rlim_t>(1, (room - std::min<rlim_t>(room, 1)) * 8 / 9));
}

}  // namespace

std::string networkOf(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return address;
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    char text[INET6_ADDRSTRLEN];
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, mapped, sizeof mapped) == 0) {
        return inet_ntop(AF_INET, bytes + 12, text, sizeof text) ? text : address;
    }
    std::memset(bytes + 8, 0, 8);
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

struct HttpServer::Impl {
    HttpOptions options;
    Handler handler;
    LaneChooser slow;
    MHD_Daemon* daemon = nullptr;
    Lane fast, slowLane, pictureLane;
    std::atomic<bool> stopping{false};
    sockaddr_storage bindAddress{};

    // The connections, their deadlines and the body budget, shared by the event thread and the
    // sweeper.
    std::mutex trackMutex;
    std::unordered_map<MHD_Connection*, Tracked> tracked;
    std::unordered_map<std::string, int> perAddress;  // connections served, by address
    int served = 0;                                   // connections served in all
    int connectionLimit = 0;
    size_t bodyBytes = 0;
    std::unordered_map<std::string, size_t> bodyBytesOf;  // by share; an entry only while it holds bytes
    std::condition_variable sweepWake;
    std::thread sweeper;
    bool sweeperStop = false;
    std::atomic<int> sweeps{0};

    std::mutex runMutex;
    std::condition_variable stopped;
    bool running = false;

    void setPhase(MHD_Connection* connection, Phase phase) {
        {
            std::lock_guard lock(trackMutex);
            auto it = tracked.find(connection);
            if (it == tracked.end()) return;
            it->second.phase = phase;
            it->second.since = Clock::now();
            it->second.arrived = 0;
        }
        sweepWake.notify_one();
    }

    bool crowded() const { return served * 2 > connectionLimit; }

    // When a connection is overdue; nothing when none of its deadlines runs.
    std::optional<Clock::time_point> deadline(const Tracked& t) const {
        using std::chrono::milliseconds;
        if (t.fd < 0 || t.phase == Phase::working) return std::nullopt;
        if (t.phase == Phase::readingBody) {
            auto end = t.since + milliseconds(options.bodyTimeoutMs);
            if (options.minBodyBytesPerSecond == 0) return end;
            // The moment its average rate since the headers falls below the floor.
            auto earned = milliseconds(static_cast<int64_t>(t.arrived * 1000 / options.minBodyBytesPerSecond));
            return std::min(end, t.since + std::max(milliseconds(options.bodyGraceMs), earned));
        }
        // Under pressure, and always for a connection let in only to be refused, silence and a
        // slow header go sooner, so that neither can fill the server while everyone else waits.
        bool hurry = t.overflow || crowded();
        int header = hurry ? options.headerTimeoutMs / 5 : options.headerTimeoutMs;
        int silent = hurry ? options.silentTimeoutMs / 5 : options.silentTimeoutMs;
        return t.since + milliseconds(t.spoke ? header : std::min(silent, header));
    }

    // Shuts the socket of a connection past its deadline; the event thread then sees it
    // closed and lets it go like any other. Sleeps until the next deadline, or until a
    // connection comes or changes phase.
    void sweep() {
        std::unique_lock lock(trackMutex);
        while (!sweeperStop) {
            ++sweeps;
            auto now = Clock::now();
            std::optional<Clock::time_point> next;
            for (auto& [connection, t] : tracked) {
                auto due = deadline(t);
                if (!due) continue;
                if (*due <= now) {
                    shutdown(t.fd, SHUT_RDWR);
                    t.fd = -1;
                } else if (!next || *due < *next) {
                    next = due;
                }
            }
            if (next) sweepWake.wait_until(lock, *next);
            else sweepWake.wait(lock);
        }
    }

    static void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            int fd = info ? info->connect_fd : -1;
            if (fd >= 0) {
                // Small replies go out at once, not after the peer's delayed acknowledgement.
                int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            std::string address = addressText(peer ? peer->client_addr : nullptr);
            {
                std::lock_guard lock(self->trackMutex);
                // Only the connections served count toward the limits: the ones let in to be
                // refused would otherwise keep the server "full" after the served ones went.
                int& fromThere = self->perAddress[address];
                bool overflow =
                    fromThere >= self->options.connectionsPerAddress || self->served >= self->connectionLimit;
                if (overflow) {
                    if (fromThere == 0) self->perAddress.erase(address);
                } else {
                    ++fromThere;
                    ++self->served;
                }
                self->tracked[connection] = {fd, Phase::awaitingHeaders, Clock::now(), false, overflow, address, 0};
            }
            self->sweepWake.notify_one();
        } else {
            std::lock_guard lock(self->trackMutex);
            auto it = self->tracked.find(connection);
            if (it == self->tracked.end()) return;
            if (!it->second.overflow) {
                --self->served;
                auto count = self->perAddress.find(it->second.address);
                if (count != self->perAddress.end() && --count->second <= 0) self->perAddress.erase(count);
            }
            self->tracked.erase(it);
        }
    }

    // The whole header is timed from its request line: a connection that sat silent for a
    // while after its last reply still gets the full time for its next request's header.
    static void* onRequestLine(void* cls, const char*, MHD_Connection* connection) {
        auto* self = static_cast<Impl*>(cls);
        {
            std::lock_guard lock(self->trackMutex);
            if (auto it = self->tracked.find(connection); it != self->tracked.end()) {
                it->second.spoke = true;
                it->second.since = Clock::now();
            }
        }
        self->sweepWake.notify_one();
        return nullptr;
    }

    bool overflowing(MHD_Connection* connection) {
        std::lock_guard lock(trackMutex);
        auto it = tracked.find(connection);
        return it != tracked.end() && it->second.overflow;
    }

    size_t shareCap() const {
        if (options.bodyMemoryPerAddress > 0) return options.bodyMemoryPerAddress;
        return std::min(options.bodyMemory, std::max(options.bodyCap, options.bodyMemory / 4));
    }

    // Whether `bytes` more would fit beside what the bodies in memory hold, in all and of this
    // share. Caller holds trackMutex.
    bool fits(const std::string& share, size_t bytes) const {
        if (bytes > options.bodyMemory - std::min(options.bodyMemory, bodyBytes)) return false;
        auto held = bodyBytesOf.find(share);
        size_t own = held == bodyBytesOf.end() ? 0 : held->second;
        return bytes <= shareCap() - std::min(shareCap(), own);
    }

    bool roomFor(const Exchange& exchange, size_t bytes) {
        std::lock_guard lock(trackMutex);
        return fits(exchange.share, bytes);
    }

    // Takes `bytes` of the body budget as they arrive, and counts them toward the connection's
    // rate; false when they do not fit.
    bool take(MHD_Connection* connection, Exchange& exchange, size_t bytes) {
        std::lock_guard lock(trackMutex);
        if (auto it = tracked.find(connection); it != tracked.end()) it->second.arrived += bytes;
        if (!fits(exchange.share, bytes)) return false;
        bodyBytes += bytes;
        bodyBytesOf[exchange.share] += bytes;
        exchange.reserved += bytes;
        return true;
    }

    // Counts bytes that are read and dropped toward the connection's rate.
    void arrived(MHD_Connection* connection, size_t bytes) {
        std::lock_guard lock(trackMutex);
        if (auto it = tracked.find(connection); it != tracked.end()) it->second.arrived += bytes;
    }

    // Gives back what an exchange holds of the body budget.
    void release(Exchange& exchange) {
        if (exchange.reserved == 0) return;
        std::lock_guard lock(trackMutex);
        bodyBytes -= exchange.reserved;
        auto held = bodyBytesOf.find(exchange.share);
        if (held != bodyBytesOf.end() && (held->second -= exchange.reserved) == 0) bodyBytesOf.erase(held);
        exchange.reserved = 0;
    }

    // Answers before the body is read (a refusal by its headers alone) and closes the
    // connection after, so the body that may follow is never read.
    MHD_Result answerNow(MHD_Connection* connection, Exchange& exchange, int status) {
        exchange.answered = exchange.dispatched = true;
        exchange.response = {};
        exchange.response.status = status;
        handler(exchange.request, exchange.response, -1);
        return reply(connection, exchange.response, true);
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
        auto* self = static_cast<Impl*>(cls);
        // Called as soon as the request ends, answered or cut or its client gone.
        if (auto* exchange = static_cast<Exchange*>(*context)) self->release(*exchange);
        delete static_cast<Exchange*>(*context);
        *context = nullptr;
        {
            std::lock_guard lock(self->trackMutex);
            if (auto it = self->tracked.find(connection); it != self->tracked.end()) {
                it->second.phase = Phase::awaitingHeaders;
                it->second.since = Clock::now();
                it->second.spoke = false;
                it->second.arrived = 0;
            }
        }
        self->sweepWake.notify_one();
    }

    static MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(key ? key : "",
                                                                                          value ? value : "");
        return MHD_YES;
    }

    static MHD_Result reply(MHD_Connection* connection, const HttpResponse& response, bool close = false) {
        MHD_Response* out = MHD_create_response_from_buffer(
            response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!out) return MHD_NO;
        MHD_add_response_header(out, "Content-Type", response.contentType.c_str());
        if (response.status == 503) MHD_add_response_header(out, "Retry-After", kRetryAfter);
        if (close) MHD_add_response_header(out, "Connection", "close");
        MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), out);
        MHD_destroy_response(out);
        return queued;
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                                const char* upload, size_t* uploadSize, void** context) {
        auto* self = static_cast<Impl*>(cls);
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) {
            exchange = new Exchange;
            *context = exchange;
            auto& request = exchange->request;
            request.method = method ? method : "";
            if (request.method == "HEAD") request.method = "GET";
            request.path = url ? url : "";
            MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &request.headers);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            request.clientAddress = addressText(info ? info->client_addr : nullptr);
            exchange->share = networkOf(request.clientAddress);
            if (self->overflowing(connection)) return self->answerNow(connection, *exchange, 503);
            // A body announced too large is refused on its headers, and one that would not fit
            // beside the bodies already in memory is asked to come back; neither is read. What
            // is announced holds nothing: only the bytes that come are counted.
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
            if (length) {
                errno = 0;
                unsigned long long declared = std::strtoull(length, nullptr, 10);
                if (errno == ERANGE || declared > self->options.bodyCap) {
                    return self->answerNow(connection, *exchange, 413);
                }
                if (!self->roomFor(*exchange, declared)) return self->answerNow(connection, *exchange, 503);
            }
            self->setPhase(connection, Phase::readingBody);
            return MHD_YES;
        }
        if (exchange->answered) {
            *uploadSize = 0;
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body beyond the cap (sent in chunks, with no length announced) or beyond the
            // room left is read and dropped, so that the client reads the refusal.
            if (exchange->tooLarge || exchange->overBudget) {
                self->arrived(connection, *uploadSize);
            } else {
                size_t size = exchange->request.body.size() + *uploadSize;
                if (size > self->options.bodyCap) {
                    exchange->tooLarge = true;
                    self->arrived(connection, *uploadSize);
                } else if (!self->take(connection, *exchange, *uploadSize)) {
                    exchange->overBudget = true;
                } else {
                    exchange->request.body.append(upload, *uploadSize);
                }
                if (exchange->tooLarge || exchange->overBudget) {
                    exchange->request.body.clear();
                    exchange->request.body.shrink_to_fit();
                    self->release(*exchange);
                }
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        if (exchange->dispatched) return reply(connection, exchange->response);
        exchange->dispatched = true;
        self->setPhase(connection, Phase::working);
        if (exchange->tooLarge || exchange->overBudget) {
            exchange->response.status = exchange->tooLarge ? 413 : 503;
            exchange->response.body.clear();
            self->handler(exchange->request, exchange->response, -1);
            return reply(connection, exchange->response);
        }
        if (self->stopping) {
            exchange->response = {503, "", "text/plain"};
            return reply(connection, exchange->response);
        }
        MHD_suspend_connection(connection);
        auto job = [self, connection, exchange](int worker) {
            try {
                self->handler(exchange->request, exchange->response, worker);
            } catch (...) {
                exchange->response = {500, "", "text/plain"};
            }
            MHD_resume_connection(connection);
        };
        WorkLane chosen = self->slow ? self->slow(exchange->request) : WorkLane::ordinary;
        Lane& lane = chosen == WorkLane::hashing    ? self->slowLane
                     : chosen == WorkLane::pictures ? self->pictureLane
                                                    : self->fast;
        if (!lane.submit(job)) {
            exchange->response = {503, "", "text/plain"};
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    bool resolve() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        std::string port = std::to_string(options.port);
        if (getaddrinfo(options.host.empty() ? nullptr : options.host.c_str(), port.c_str(), &hints, &found) != 0 ||
            !found) {
            return false;
        }
        std::memcpy(&bindAddress, found->ai_addr, found->ai_addrlen);
        freeaddrinfo(found);
        return true;
    }
};

HttpServer::HttpServer(HttpOptions options, Handler handler, LaneChooser slow) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->handler = std::move(handler);
    impl_->slow = std::move(slow);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::workerCount() const {
    return impl_->options.workers + impl_->options.slowWorkers + impl_->options.pictureWorkers;
}

int HttpServer::connectionLimit() const { return impl_->connectionLimit; }

int HttpServer::sweeperWakes() const { return impl_->sweeps.load(); }

int HttpServer::start() {
    auto& s = *impl_;
    if (!s.resolve()) return 0;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (s.bindAddress.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    bool tls = !s.options.certPem.empty() && !s.options.keyPem.empty();
    if (tls) flags |= MHD_USE_TLS;
    auto runJob = [](std::function<void(int)>& job, int worker) { job(worker); };
    s.fast.start(s.options.workers, 0, 0, runJob);
    // A burst of password hashes must not take the processor from everyone else's requests.
    s.slowLane.start(s.options.slowWorkers, s.options.workers, 10, runJob);
    // Nor may pictures, and however many come at once they take only their own lane's threads.
    s.pictureLane.start(s.options.pictureWorkers, s.options.workers + s.options.slowWorkers, 10, runJob);
    s.connectionLimit = connectionsWithin(s.options.maxConnections, workerCount());
    // Past the soft limits a connection is still let in, to be answered 503; past these it is
    // cut at once.
    auto hardTotal = static_cast<unsigned>(s.connectionLimit + s.connectionLimit / 8 + 1);
    auto hardPerAddress = static_cast<unsigned>(2 * std::max(1, s.options.connectionsPerAddress));
    const sockaddr* address = reinterpret_cast<const sockaddr*>(&s.bindAddress);
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr*>(address)},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::onConnection), &s},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::onCompleted), &s},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Impl::onRequestLine), &s},
        {MHD_OPTION_CONNECTION_TIMEOUT, s.options.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, hardTotal, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, hardPerAddress, nullptr},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(s.options.keyPem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(s.options.certPem.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    s.daemon = MHD_start_daemon(flags, static_cast<uint16_t>(s.options.port), nullptr, nullptr, &Impl::onRequest, &s,
                                MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!s.daemon) {
        s.fast.stop();
        s.slowLane.stop();
        s.pictureLane.stop();
        return 0;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
    int port = info ? info->port : 0;
    s.sweeper = std::thread([&s] { s.sweep(); });
    {
        std::lock_guard lock(s.runMutex);
        s.running = true;
    }
    return port;
}

void HttpServer::stop() {
    auto& s = *impl_;
    if (!s.daemon) return;
    s.stopping = true;
    {
        std::lock_guard lock(s.trackMutex);
        s.sweeperStop = true;
    }
    s.sweepWake.notify_all();
    if (s.sweeper.joinable()) s.sweeper.join();
    // The workers finish what they hold and resume those connections before the daemon,
    // which refuses to stop with a connection suspended, is stopped.
    s.fast.stop();
    s.slowLane.stop();
    s.pictureLane.stop();
    MHD_stop_daemon(s.daemon);
    s.daemon = nullptr;
    {
        std::lock_guard lock(s.runMutex);
        s.running = false;
    }
    s.stopped.notify_all();
}

void HttpServer::wait() {
    std::unique_lock lock(impl_->runMutex);
    impl_->stopped.wait(lock, [&] { return !impl_->running; });
}

}  // namespace tolvane_server
