#pragma once
// A scripted HTTP server on 127.0.0.1 (a free port) for tests. It answers each
// (method, path) with a canned reply or a handler, 404 otherwise, and records every
// request it receives. Safe to read from the test thread while it serves.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"

namespace tolvane::test {

struct RecordedPart {
    std::string name;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    std::string bytes;
};

struct RecordedRequest {
    std::string method;
    std::string path;       // without the query, percent-encoding kept
    std::string rawQuery;   // as sent, without "?"; empty when none
    bool hasQuery = false;  // a "?" was sent
    // Decoded, in the order sent; a name without "=" has no value.
    std::vector<std::pair<std::string, std::optional<std::string>>> query;
    // In the order sent, names and values as sent (values without surrounding blanks).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    foundation::Value json;           // the body parsed as JSON; nil when it is not JSON
    std::vector<RecordedPart> parts;  // multipart/form-data bodies, in order
    int remotePort = 0;               // the client's side of the connection (same port: reused)

    // nullopt: absent; "": sent with an empty value. Names compare without case.
    std::optional<std::string> header(std::string_view name) const;
    // First value of a query name (nullopt when absent or valueless).
    std::optional<std::string> queryValue(std::string_view name) const;
};

struct StubReply {
    int status = 200;
    std::string body{};
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Wait this long (real time) before answering.
    double delaySeconds = 0;
    // Declare the whole body's length but send only this many bytes, then close.
    std::optional<std::size_t> truncateAfter{};
    // Send the body one byte at a time, this long (real time) apart.
    std::optional<double> tricklePauseSeconds{};
    // Send the body in chunks (Transfer-Encoding: chunked), its length declared nowhere.
    bool chunked = false;

    static StubReply json(const foundation::Value& value, int status = 200);
    static StubReply text(std::string body, int status = 200, std::string contentType = "text/plain; charset=utf-8");
};

class StubServer {
  public:
    using Handler = std::function<StubReply(const RecordedRequest&)>;

    StubServer();
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    int port() const { return port_; }
    // cpp-httplib's own port, without the relay that keeps each request head as sent
    // (benchmarks): requests are still recorded, but a header sent empty is not seen.
    int directPort() const { return directPort_; }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;
    // baseUrl() + path (path without a leading "/").
    std::string url(std::string_view path) const;

    // `path` is the request path with its leading "/" ("/user/info.do").
    void on(std::string method, std::string path, StubReply reply);
    void on(std::string method, std::string path, Handler handler);
    // For requests no route matches (default: 404, empty body).
    void setFallback(Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // The requests to one path (as recorded: without the query), in the order they came.
    std::vector<RecordedRequest> requestsTo(std::string_view path) const;
    std::size_t requestCount(std::string_view path) const;
    // The latest request (to `path`); an empty record when none came.
    RecordedRequest lastRequest() const;
    RecordedRequest lastRequestTo(std::string_view path) const;
    // Waits (real time) until at least n requests arrived; false on time-out.
    bool waitForRequests(std::size_t n, double timeoutSeconds = 10) const;
    // The most requests that were being answered at the same time.
    int peakInFlight() const;
    // Client connections to port() open now, and the most that were open at once (a
    // connection counts until the client closes it).
    int openConnections() const;
    int peakConnections() const;
    void clearRequests();

    // Parses a multipart/form-data body with the boundary of its Content-Type header
    // value; nullopt when it is malformed. Exposed for tests of the parser itself.
    static std::optional<std::vector<RecordedPart>> parseMultipart(const std::string& body,
                                                                   const std::string& contentType);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    int directPort_ = 0;
};

}  // namespace tolvane::test
