#include "tests/support/StubServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <set>
#include <thread>

#include "foundation/Json.h"
#include "foundation/Strings.h"

namespace tolvane::test {
namespace {

// cpp-httplib parses multipart bodies itself into a map keyed by name, losing their order
// and the raw bytes. Hiding the type from it (before it reads the body) keeps both.
constexpr const char* kHiddenContentType = "X-Stub-Hidden-Content-Type";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX only: a "+" stays a "+", so a client that forgets to encode one is seen doing it.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexDigit(s[i + 1]);
            int lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string lower(std::string_view s) { return foundation::toLower(s); }

// Parameters of a header value: `form-data; name="a"; filename="b"` -> {name: a, ...}.
std::map<std::string, std::string> headerParameters(std::string_view value) {
    std::map<std::string, std::string> params;
    for (const auto& piece : foundation::split(value, ";")) {
        std::string item = foundation::trim(piece);
        auto eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = lower(foundation::trim(item.substr(0, eq)));
        std::string val = foundation::trim(item.substr(eq + 1));
        if (val.size() >= 2 && val.front() == '"' && val.back() == '"') val = val.substr(1, val.size() - 2);
        params[key] = val;
    }
    return params;
}

// cpp-httplib drops header lines whose value is empty, so "sent empty" and "not sent"
// would look alike. The server therefore listens through a small relay that keeps each
// request's head as it arrived, then hands the bytes on to cpp-httplib unchanged.
class Relay {
  public:
    struct Connection {
        int clientPort = 0;
        std::mutex mutex;
        std::deque<std::string> heads;  // request heads not yet served, in order
    };

    explicit Relay(int targetPort) : targetPort_(targetPort) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr = loopback(0);
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 128) != 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            return;
        }
        port_ = localPort(listenFd_);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~Relay() { stop(); }

    // Closes every connection and joins the relay's threads; connection() still answers.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;  // a second stop() closes nothing
        std::vector<std::thread> pumps;
        {
            std::lock_guard lock(mutex_);
            pumps.swap(pumps_);
        }
        for (auto& t : pumps) t.join();
    }

    int port() const { return port_; }

    int openConnections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }
    int peakConnections() const {
        std::lock_guard lock(mutex_);
        return peakConnections_;
    }

    // The connection whose upstream side has this port (cpp-httplib's remote port).
    std::shared_ptr<Connection> connection(int upstreamPort) {
        std::lock_guard lock(mutex_);
        auto it = byUpstreamPort_.find(upstreamPort);
        return it == byUpstreamPort_.end() ? nullptr : it->second;
    }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        return addr;
    }
    static int localPort(int fd) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return ntohs(addr.sin_port);
    }
    static int peerPort(int fd) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return ntohs(addr.sin_port);
    }
    static bool writeAll(int fd, const char* data, std::size_t n) {
        while (n > 0) {
            ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            data += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }

    void acceptLoop() {
        for (;;) {
            int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;
            }
            int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in target = loopback(targetPort_);
            if (::connect(upstream, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
                ::close(upstream);
                ::close(client);
                continue;
            }
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto conn = std::make_shared<Connection>();
            conn->clientPort = peerPort(client);
            const int upstreamPort = localPort(upstream);
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(upstream);
                ::close(client);
                return;
            }
            byUpstreamPort_[upstreamPort] = conn;
            peakConnections_ = std::max(peakConnections_, ++connections_);
            open_.insert(client);
            open_.insert(upstream);
            auto pending = std::make_shared<std::atomic<int>>(2);
            auto done = [this, client, upstream, upstreamPort, pending] {
                if (--*pending != 0) return;
                std::lock_guard lock(mutex_);
                open_.erase(client);
                open_.erase(upstream);
                byUpstreamPort_.erase(upstreamPort);
                ::close(client);
                ::close(upstream);
            };
            pumps_.emplace_back([this, client, upstream, conn, done] {
                pumpRequests(client, upstream, *conn);
                {
                    // The client's side has closed (or the relay is stopping).
                    std::lock_guard lock(mutex_);
                    --connections_;
                }
                done();
            });
            pumps_.emplace_back([client, upstream, done] {
                char buffer[64 * 1024];
                for (;;) {
                    ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0 || !writeAll(client, buffer, static_cast<std::size_t>(n))) break;
                }
                ::shutdown(client, SHUT_WR);
                done();
            });
        }
    }

    // Client to server: notes each request head before passing its bytes on.
    static void pumpRequests(int client, int upstream, Connection& conn) {
        std::string pending;
        std::size_t bodyLeft = 0;
        bool lost = false;  // a framing we do not follow (chunked): stop noting heads
        char buffer[64 * 1024];
        for (;;) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (!lost) {
                pending.append(buffer, static_cast<std::size_t>(n));
                for (;;) {
                    if (bodyLeft > 0) {
                        std::size_t take = std::min(bodyLeft, pending.size());
                        pending.erase(0, take);
                        bodyLeft -= take;
                        if (bodyLeft > 0) break;
                    }
                    auto end = pending.find("\r\n\r\n");
                    if (end == std::string::npos) break;
                    std::string head = pending.substr(0, end);
                    pending.erase(0, end + 4);
                    bodyLeft = 0;
                    for (const auto& line : foundation::split(head, "\r\n")) {
                        auto colon = line.find(':');
                        if (colon == std::string::npos) continue;
                        std::string name = lower(foundation::trim(line.substr(0, colon)));
                        std::string value = foundation::trim(line.substr(colon + 1));
                        if (name == "content-length") bodyLeft = std::strtoull(value.c_str(), nullptr, 10);
                        if (name == "transfer-encoding") lost = true;
                    }
                    {
                        std::lock_guard lock(conn.mutex);
                        conn.heads.push_back(std::move(head));
                    }
                    if (lost) break;
                }
            }
            if (!writeAll(upstream, buffer, static_cast<std::size_t>(n))) break;
        }
        ::shutdown(upstream, SHUT_WR);
    }

    int targetPort_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    int connections_ = 0;
    int peakConnections_ = 0;
    std::set<int> open_;
    std::map<int, std::shared_ptr<Connection>> byUpstreamPort_;
    std::vector<std::thread> pumps_;
};

struct Route {
    std::optional<StubReply> reply;
    StubServer::Handler handler;
};

}  // namespace

struct StubServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::unique_ptr<Relay> relay;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Route> routes;
    Handler fallback;
    std::vector<RecordedRequest> requests;
    int inFlight = 0;
    int peak = 0;

    void serve(const httplib::Request& req, httplib::Response& res);
    RecordedRequest record(const httplib::Request& req) const;
};

RecordedRequest StubServer::Impl::record(const httplib::Request& req) const {
    RecordedRequest r;
    r.method = req.method;
    r.remotePort = req.remote_port;
    std::string target = req.target;
    std::optional<std::string> head;
    if (auto conn = relay ? relay->connection(req.remote_port) : nullptr) {
        std::lock_guard lock(conn->mutex);
        r.remotePort = conn->clientPort;
        if (!conn->heads.empty()) {
            head = std::move(conn->heads.front());
            conn->heads.pop_front();
        }
    }
    std::string contentType;
    if (head) {
        auto lines = foundation::split(*head, "\r\n");
        auto words = foundation::split(lines.empty() ? std::string() : lines.front(), " ");
        if (words.size() >= 2) target = words[1];
        for (std::size_t i = 1; i < lines.size(); ++i) {
            auto colon = lines[i].find(':');
            if (colon == std::string::npos) continue;
            std::string name = lines[i].substr(0, colon);
            std::string value = foundation::trim(lines[i].substr(colon + 1));
            if (lower(name) == "content-type") contentType = value;
            r.headers.emplace_back(std::move(name), std::move(value));
        }
    } else {
        for (const auto& [name, value] : req.headers) {
            std::string shown = lower(name) == lower(kHiddenContentType) ? "Content-Type" : name;
            if (lower(shown) == "content-type") contentType = value;
            r.headers.emplace_back(shown, value);
        }
    }
    std::string_view t = target;
    auto q = t.find('?');
    r.path = std::string(t.substr(0, q));
    if (q != std::string_view::npos) {
        r.hasQuery = true;
        r.rawQuery = std::string(t.substr(q + 1));
        if (!r.rawQuery.empty()) {
            for (const auto& item : foundation::split(r.rawQuery, "&")) {
                auto eq = item.find('=');
                if (eq == std::string::npos) {
                    r.query.emplace_back(percentDecode(item), std::nullopt);
                } else {
                    r.query.emplace_back(percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1)));
                }
            }
        }
    }
    r.body = req.body;
    r.json = foundation::parseJson(r.body);
    if (foundation::startsWith(lower(contentType), "multipart/form-data")) {
        if (auto parts = parseMultipart(r.body, contentType)) r.parts = std::move(*parts);
    }
    return r;
}

void StubServer::Impl::serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded = record(req);
    Route route;
    Handler fallbackHandler;
    {
        std::lock_guard lock(mutex);
        requests.push_back(recorded);
        ++inFlight;
        peak = std::max(peak, inFlight);
        auto it = routes.find({recorded.method == "HEAD" ? "GET" : recorded.method, recorded.path});
        if (it != routes.end()) route = it->second;
        else fallbackHandler = fallback;
    }
    changed.notify_all();

    StubReply reply;
    if (route.handler) reply = route.handler(recorded);
    else if (route.reply) reply = *route.reply;
    else if (fallbackHandler) reply = fallbackHandler(recorded);
    else reply = StubReply::text("", 404);

    if (reply.delaySeconds > 0) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stopping; });
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.tricklePauseSeconds && !reply.body.empty()) {
        auto body = std::make_shared<std::string>(std::move(reply.body));
        const auto pause = std::chrono::duration<double>(*reply.tricklePauseSeconds);
        res.set_content_provider(body->size(), reply.contentType,
                                 [this, body, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (!sink.write(body->data() + offset, 1)) return false;
                                     std::unique_lock lock(mutex);
                                     return !changed.wait_for(lock, pause, [this] { return stopping; });
                                 });
    } else if (reply.chunked) {
        auto body = std::make_shared<std::string>(std::move(reply.body));
        res.set_chunked_content_provider(reply.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, std::min<std::size_t>(4096, body->size() - offset));
        });
    } else if (reply.truncateAfter && *reply.truncateAfter < reply.body.size()) {
        auto body = std::make_shared<std::string>(std::move(reply.body));
        std::size_t sendOnly = *reply.truncateAfter;
        res.set_content_provider(body->size(), reply.contentType,
                                 [body, sendOnly](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(body->data(), sendOnly);
                                     return false;  // closes the connection mid-body
                                 });
    } else {
        res.set_content(reply.body, reply.contentType);
    }
    {
        std::lock_guard lock(mutex);
        --inFlight;
    }
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (lower(n) == lower(name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (const auto& [n, v] : query) {
        if (n == name) return v;
    }
    return std::nullopt;
}

StubReply StubReply::json(const foundation::Value& value, int status) {
    StubReply reply;
    reply.status = status;
    reply.body = foundation::toJson(value).value_or("");
    return reply;
}

StubReply StubReply::text(std::string body, int status, std::string contentType) {
    StubReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

StubServer::StubServer() : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    auto& server = impl->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);  // no 40 ms Nagle/delayed-ACK stalls on loopback
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request is ours to shape before routing (see kHiddenContentType).
        auto& headers = const_cast<httplib::Request&>(req).headers;
        auto it = headers.find("Content-Type");
        if (it != headers.end() && foundation::startsWith(lower(it->second), "multipart/")) {
            std::string value = it->second;
            headers.erase(it);
            headers.emplace(kHiddenContentType, value);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);
    const int innerPort = server.bind_to_any_port("127.0.0.1");
    if (innerPort <= 0) {
        ADD_FAILURE() << "the stub server cannot bind to 127.0.0.1";
        return;
    }
    // Made before the server's threads, which read it (the bound socket already takes
    // connections).
    impl->relay = std::make_unique<Relay>(innerPort);
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs; a quick test could otherwise leave
    // the loop waiting forever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    directPort_ = innerPort;
    port_ = impl->relay->port();
    if (port_ <= 0) ADD_FAILURE() << "the stub server cannot bind to 127.0.0.1";
}

StubServer::~StubServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    // Closed first so the server's kept-alive connections end; freed only once the
    // server's handlers, which read it, are done.
    if (impl_->relay) impl_->relay->stop();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->relay.reset();
}

std::string StubServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string StubServer::url(std::string_view path) const { return baseUrl() + std::string(path); }

void StubServer::on(std::string method, std::string path, StubReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = Route{std::move(reply), nullptr};
}

void StubServer::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = Route{std::nullopt, std::move(handler)};
}

void StubServer::setFallback(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

std::vector<RecordedRequest> StubServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t StubServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

std::vector<RecordedRequest> StubServer::requestsTo(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

std::size_t StubServer::requestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<std::size_t>(
        std::count_if(impl_->requests.begin(), impl_->requests.end(), [&](const auto& r) { return r.path == path; }));
}

RecordedRequest StubServer::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.empty() ? RecordedRequest{} : impl_->requests.back();
}

RecordedRequest StubServer::lastRequestTo(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    for (auto it = impl_->requests.rbegin(); it != impl_->requests.rend(); ++it)
        if (it->path == path) return *it;
    return {};
}

bool StubServer::waitForRequests(std::size_t n, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return impl_->requests.size() >= n; });
}

int StubServer::peakInFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peak;
}

int StubServer::openConnections() const { return impl_->relay ? impl_->relay->openConnections() : 0; }

int StubServer::peakConnections() const { return impl_->relay ? impl_->relay->peakConnections() : 0; }

void StubServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
    impl_->peak = impl_->inFlight;
}

std::optional<std::vector<RecordedPart>> StubServer::parseMultipart(const std::string& body,
                                                                    const std::string& contentType) {
    auto params = headerParameters(contentType);
    auto b = params.find("boundary");
    if (b == params.end() || b->second.empty()) return std::nullopt;
    const std::string delimiter = "--" + b->second;
    const std::string separator = "\r\n" + delimiter;

    std::size_t pos;
    if (body.compare(0, delimiter.size(), delimiter) == 0) {
        pos = delimiter.size();
    } else {
        pos = body.find(separator);  // after a preamble
        if (pos == std::string::npos) return std::nullopt;
        pos += separator.size();
    }
    std::vector<RecordedPart> parts;
    for (;;) {
        if (body.compare(pos, 2, "--") == 0) return parts;  // closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
        pos += 2;
        auto headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) return std::nullopt;
        RecordedPart part;
        bool disposition = false;
        for (const auto& line : foundation::split(std::string_view(body).substr(pos, headEnd - pos), "\r\n")) {
            auto colon = line.find(':');
            if (colon == std::string::npos) return std::nullopt;
            std::string name = lower(foundation::trim(line.substr(0, colon)));
            std::string value = foundation::trim(line.substr(colon + 1));
            if (name == "content-disposition") {
                auto p = headerParameters(value);
                if (!p.contains("name")) return std::nullopt;
                disposition = true;
                part.name = p["name"];
                if (auto f = p.find("filename"); f != p.end()) part.fileName = f->second;
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        if (!disposition) return std::nullopt;
        std::size_t contentStart = headEnd + 4;
        auto contentEnd = body.find(separator, contentStart);
        if (contentEnd == std::string::npos) return std::nullopt;
        part.bytes = body.substr(contentStart, contentEnd - contentStart);
        parts.push_back(std::move(part));
        pos = contentEnd + separator.size();
    }
}

}  // namespace tolvane::test
