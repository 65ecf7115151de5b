#pragma once
// The HTTP client: libcurl's multi interface driven by one transfer thread per client,
// which keeps connections open for reuse. Replies are read and parsed as JSON on that
// thread; every success, failure and progress block runs on the main loop.
//
// Use it from the main loop. The headers set on the client go with every later request
// until they are set again. Transfers verify the peer and host name over HTTPS and pin
// the server's public key when a pin is configured. A transfer fails when it cannot
// connect within the connect time-out, moves no byte for 60 seconds or runs longer than
// the request time-out (the last two as the same time-out failure). A client keeps within
// its connection limits (see Settings): requests beyond them wait in line (each host's in
// the order sent), and no time-out counts the time in line.
//
// Redirects are not followed: a 3xx reply is an HTTP failure (kDomainHttp), so the
// session headers never travel to a host a reply names. Destroying the client stops its
// thread: a request whose reply has not arrived yet then ends without running a block
// (a prepared operation keeps the transfer thread alive until it ends).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Queues.h"
#include "net/HttpErrors.h"
#include "net/HttpOperation.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "net/HttpTask.h"

namespace net {

class HttpEngine;

class HttpClient {
  public:
    struct Settings {
        // Relative request URLs resolve against it (RFC 3986), e.g. "http://host/api/".
        std::string baseUrl{};
        // CURLOPT_PINNEDPUBLICKEY form ("sha256//<base64>;..." or a PEM/DER file path).
        // Empty: no pinning. Plain-HTTP requests ignore it.
        std::string pinnedPublicKey{};
        double connectTimeoutSeconds = 30;
        double idleTimeoutSeconds = 60;
        // The whole request, from its first connection attempt to the last byte; 0: no
        // limit. Ends a reply that trickles in, which the idle rule never does.
        double requestTimeoutSeconds = 300;
        // A larger reply body fails the request (hostile or broken servers).
        std::size_t maxBodyBytes = 64u << 20;
        // The same for replies parsed as JSON (HttpRequest::parseJson), whose tree costs
        // about twice their size once parsed.
        std::size_t maxJsonBodyBytes = 16u << 20;
        // Connections open at once (at least 1 each), to one host (name and port) and in
        // all, idle ones kept for reuse included.
        std::size_t maxConnectionsPerHost = 6;
        std::size_t maxConnections = 16;
        // The folder where the text of a reply that is read before its parse waits, in an
        // unnamed file (HttpRequest::readBodyText); empty: such a text is held in memory.
        std::filesystem::path spillFolder{};
    };

    HttpClient();
    explicit HttpClient(Settings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const std::string& baseUrl() const { return settings_.baseUrl; }
    const Settings& settings() const { return settings_; }

    // A value (possibly empty) to send, or nullopt to stop sending the header.
    void setHeader(std::string_view name, std::optional<std::string> value);
    std::optional<std::string> header(std::string_view name) const;
    const HeaderList& headers() const { return headers_; }

    // The absolute URL of `url` against the base URL; nullopt when it is not a valid
    // http or https URL.
    std::optional<std::string> resolve(std::string_view url) const;

    // Sends now. A request that cannot be built fails (kDomainRequest) on the main loop.
    std::shared_ptr<HttpTask> send(HttpRequest request, HttpCallbacks callbacks);
    // Builds the request now, with the client's headers as they are now, and returns it as
    // an operation that is neither started nor queued; the kDomainRequest failure when it
    // cannot be built (no block runs then).
    foundation::Result<std::shared_ptr<HttpOperation>> prepare(HttpRequest request, HttpCallbacks callbacks);

    using BatchProgress = std::function<void(std::size_t finished, std::size_t total)>;
    using BatchCompletion = std::function<void(const std::vector<std::shared_ptr<HttpOperation>>& operations)>;
    // Runs prepared operations on `queue`, or on a new queue of at most min(count, 3) when
    // none is given. After each operation's own block: progress(finished, total); after
    // the last: completion once. An empty batch completes on the next turn of the main
    // loop. The queue and the operations are kept alive until the completion has run.
    static void runBatch(std::vector<std::shared_ptr<HttpOperation>> operations, BatchProgress progress,
                         BatchCompletion completion, std::shared_ptr<foundation::OperationQueue> queue = nullptr);

  private:
    foundation::Result<std::shared_ptr<const PreparedRequest>> build(HttpRequest& request) const;
    Settings settings_;
    // The base URL parsed once: each request starts from a copy of it.
    struct ParsedBase;
    std::unique_ptr<ParsedBase> base_;
    HeaderList headers_;
    std::shared_ptr<HttpEngine> engine_;
};

}  // namespace net
