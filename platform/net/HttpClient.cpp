#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "net/FormEncoding.h"
#include "net/HttpEngine.h"

namespace net {
namespace {

constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";
// libcurl takes no URL longer than this (neither to parse nor as a transfer's address): a
// longer one written by hand would pass here and fail only on the wire.
constexpr std::size_t kLongestUrlBytes = 8'000'000;

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(c); });
}

// No byte that could end the header line or hide inside it.
bool isHeaderValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

bool sameName(std::string_view a, std::string_view b) { return foundation::toLower(a) == foundation::toLower(b); }

void putHeader(HeaderList& list, std::string_view name, std::optional<std::string> value) {
    for (auto& entry : list) {
        if (sameName(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    list.emplace_back(std::string(name), std::move(value));
}

bool hasHeader(const HeaderList& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const Header& h) { return sameName(h.first, name); });
}

bool carriesQuery(std::string_view method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

struct UrlHandle {
    CURLU* h = nullptr;
    // A copy of `from` (parsing a URL again costs more than copying its parts); a new,
    // empty one when there is none.
    explicit UrlHandle(CURLU* from = nullptr) : h(from ? curl_url_dup(from) : curl_url()) {}
    ~UrlHandle() { curl_url_cleanup(h); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;
};

std::optional<std::string> getUrl(CURLU* h) {
    char* text = nullptr;
    if (curl_url_get(h, CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string url(text);
    curl_free(text);
    return url;
}

// Resolves `url` into `handle`, which holds the base URL (or nothing); false when the result
// is not an http(s) URL.
bool resolveInto(CURLU* handle, std::string_view url) {
    if (!handle || url.find('\0') != std::string_view::npos) return false;
    if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return false;
    std::string s = foundation::toLower(scheme);
    curl_free(scheme);
    return s == "http" || s == "https";
}

// libcurl keeps one group of connections per host name and port: "host:port".
std::string hostKeyOf(CURLU* h) {
    std::string key;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) key = foundation::toLower(host);
    if (curl_url_get(h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port) {
        key += ':';
        key += port;
    }
    curl_free(host);
    curl_free(port);
    return key;
}

// A relative path that resolves by being put after the base's folder, as it stands: letters,
// digits and "-._~/" only, no empty, "." or ".." step, not from the root.
bool isPlainPath(std::string_view url) {
    if (url.empty() || url.front() == '/') return false;
    std::size_t stepStart = 0;
    for (std::size_t i = 0; i <= url.size(); ++i) {
        if (i == url.size() || url[i] == '/') {
            const std::string_view step = url.substr(stepStart, i - stepStart);
            if (step.empty() || step == "." || step == "..") return false;
            stepStart = i + 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(url[i]);
        const bool plain = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (!plain) return false;
    }
    return true;
}

// A host libcurl keeps as written: lower-case letters, digits, '-' and '.' in labels that are
// not empty, and not a number libcurl would rewrite as a dotted quad ("127.1", "0x7f.0.0.1")
// unless it is one already in its own form.
bool isPlainHost(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
        return false;
    bool onlyNumberChars = true;  // each label could be read as a number (decimal, octal, hex)
    for (const char ch : host) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!plain) return false;
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == 'x' || c == '.')) onlyNumberChars = false;
    }
    if (!onlyNumberChars) return true;
    // Four decimal parts of 0-255 without a leading zero: the form libcurl writes.
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) return false;
        int value = 0;
        for (const char d : part) {
            if (d < '0' || d > '9') return false;
            value = value * 10 + (d - '0');
        }
        if (value > 255 || ++parts > 4) return false;
        start = end + 1;
    }
    return parts == 4;
}

// An absolute URL libcurl would hand back exactly as written, with no query, fragment,
// user or default port: "http(s)://<plain host>[:port]/<plain path>". Its "host:port" into
// `hostKey`. Resolving and rebuilding such a URL through libcurl cost more than the rest of
// a GET's set-up; any other URL takes that road.
bool isPlainAbsoluteUrl(std::string_view url, std::string& hostKey) {
    std::string_view defaultPort;
    if (url.starts_with("http://")) {
        url.remove_prefix(7);
        defaultPort = "80";
    } else if (url.starts_with("https://")) {
        url.remove_prefix(8);
        defaultPort = "443";
    } else {
        return false;
    }
    const std::size_t slash = url.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view authority = url.substr(0, slash);
    const std::string_view path = url.substr(slash + 1);
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    std::string_view port = defaultPort;
    if (colon != std::string_view::npos) {
        port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.front() == '0' || port == defaultPort) return false;
        long value = 0;
        for (const char d : port) {
            if (d < '0' || d > '9') return false;
            value = value * 10 + (d - '0');
        }
        if (value > 65535) return false;
    }
    if (!isPlainHost(host) || !isPlainPath(path)) return false;
    hostKey.reserve(host.size() + 1 + port.size());
    hostKey = host;
    hostKey += ':';
    hostKey += port;
    return true;
}

long millis(double seconds) { return seconds > 0 ? std::lround(seconds * 1000) : 0; }

}  // namespace

struct HttpClient::ParsedBase {
    UrlHandle url;
    // A plain path (isPlainPath) resolves to `folder` and the path, on `hostKey`'s
    // connections; libcurl would join and parse them again for every request. Empty when the
    // base resolves nothing.
    std::string folder;
    std::string hostKey;
};

HttpClient::HttpClient() : HttpClient(Settings{}) {}

HttpClient::HttpClient(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.baseUrl.empty()) {
        // A base that does not parse leaves the handle empty, as if there were none.
        base_ = std::make_unique<ParsedBase>();
        if (base_->url.h) curl_url_set(base_->url.h, CURLUPART_URL, settings_.baseUrl.c_str(), 0);
        // libcurl's own resolution of a one-letter path tells where the base's folder ends.
        UrlHandle probe(base_->url.h);
        std::optional<std::string> resolved;
        if (resolveInto(probe.h, "x")) resolved = getUrl(probe.h);
        if (resolved && resolved->ends_with("/x")) {
            resolved->pop_back();
            base_->folder = std::move(*resolved);
            base_->hostKey = hostKeyOf(probe.h);
        }
    }
    TransportSettings transport;
    transport.pinnedPublicKey = settings_.pinnedPublicKey;
    transport.connectTimeoutMs = millis(settings_.connectTimeoutSeconds);
    transport.idleTimeoutSeconds = std::max(1L, std::lround(settings_.idleTimeoutSeconds));
    transport.requestTimeoutMs = millis(settings_.requestTimeoutSeconds);
    transport.maxBodyBytes = settings_.maxBodyBytes;
    transport.maxJsonBodyBytes = settings_.maxJsonBodyBytes;
    transport.maxConnectionsPerHost = settings_.maxConnectionsPerHost;
    transport.maxConnections = settings_.maxConnections;
    transport.spillFolder = settings_.spillFolder;
    engine_ = std::make_shared<HttpEngine>(std::move(transport));
}

HttpClient::~HttpClient() = default;

void HttpClient::setHeader(std::string_view name, std::optional<std::string> value) {
    if (!value) {
        std::erase_if(headers_, [&](const Header& h) { return sameName(h.first, name); });
        return;
    }
    putHeader(headers_, name, std::move(value));
}

std::optional<std::string> HttpClient::header(std::string_view name) const {
    for (const auto& [n, v] : headers_) {
        if (sameName(n, name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> HttpClient::resolve(std::string_view url) const {
    UrlHandle handle(base_ ? base_->url.h : nullptr);
    if (!resolveInto(handle.h, url)) return std::nullopt;
    return getUrl(handle.h);
}

foundation::Result<std::shared_ptr<const PreparedRequest>> HttpClient::build(HttpRequest& request) const {
    auto prepared = std::make_shared<PreparedRequest>();
    prepared->method = request.method;
    prepared->parseJson = request.parseJson;
    prepared->readBodyText = request.readBodyText;
    prepared->workOnParsedJson = request.workOnParsedJson;
    if (!isToken(request.method)) {
        return requestError("bad method");
    }
    const bool plainPath = base_ && !base_->folder.empty() && isPlainPath(request.url);
    const bool plainAbsolute = !plainPath && isPlainAbsoluteUrl(request.url, prepared->hostKey);
    const bool byHand = plainPath || plainAbsolute;
    // Made only for a URL libcurl resolves.
    std::optional<UrlHandle> handle;
    if (!byHand) {
        handle.emplace(base_ ? base_->url.h : nullptr);
        if (!resolveInto(handle->h, request.url)) return requestError("bad URL");
    }
    auto pairs = flattenParameters(request.parameters);
    if (!pairs) {
        return requestError("parameters cannot be encoded");
    }

    HeaderList headers = headers_;
    for (auto& [name, value] : request.headers) putHeader(headers, name, value);

    std::optional<std::string> contentType;
    std::string query;
    if (carriesQuery(request.method)) {
        if (request.multipart) {
            return requestError("a form needs a method with a body");
        }
        query = queryString(*pairs);
    } else if (request.multipart) {
        std::vector<std::pair<std::string, std::string>> fields;
        fields.reserve(pairs->size());
        for (auto& [name, value] : *pairs) fields.emplace_back(std::move(name), value.value_or(""));
        std::string boundary = request.multipart->makeBoundary(fields);
        auto body = request.multipart->encode(fields, boundary);
        if (!body) {
            return requestError("bad form part");
        }
        prepared->hasBody = true;
        prepared->body = std::move(*body);
        contentType = "multipart/form-data; boundary=" + boundary;
    } else {
        prepared->hasBody = true;
        if (!request.parameters.isNilOrNull()) {
            auto json = foundation::toJson(request.parameters, true);
            if (!json) {
                return requestError("parameters cannot be encoded");
            }
            prepared->body = std::move(*json);
            contentType = std::string(kJsonContentType);
        }
    }
    // A fragment never goes on the wire; the query is appended by hand because libcurl
    // would rewrite its percent-encoding in lower case.
    if (byHand) {
        const std::string_view front = plainPath ? std::string_view(base_->folder) : std::string_view();
        prepared->url.reserve(front.size() + request.url.size() + 1 + query.size());
        prepared->url = front;
        prepared->url += request.url;
        if (!query.empty()) {
            prepared->url += '?';
            prepared->url += query;
        }
        if (plainPath) prepared->hostKey = base_->hostKey;
    } else {
        curl_url_set(handle->h, CURLUPART_FRAGMENT, nullptr, 0);
        auto url = getUrl(handle->h);
        if (!url) {
            return requestError("bad URL");
        }
        if (!query.empty()) {
            char* existing = nullptr;
            bool hasQuery = curl_url_get(handle->h, CURLUPART_QUERY, &existing, 0) == CURLUE_OK && existing;
            curl_free(existing);
            *url += hasQuery ? '&' : '?';
            *url += query;
        }
        prepared->url = std::move(*url);
        prepared->hostKey = hostKeyOf(handle->h);
    }
    // Longer than libcurl takes, on either road and whatever made it long (the address or its
    // query): refused here rather than on the wire.
    if (prepared->url.size() > kLongestUrlBytes) return requestError("bad URL");

    if (prepared->hasBody && !hasHeader(headers, "Content-Type")) {
        // Without a type of ours libcurl would claim a urlencoded form.
        headers.emplace_back("Content-Type", contentType);
    }
    // Waiting for "100 Continue" only adds a round trip. libcurl asks for it only before a
    // body, so a request without one carries no header line to stop it.
    if (prepared->hasBody && !hasHeader(headers, "Expect")) headers.emplace_back("Expect", std::nullopt);

    for (const auto& [name, value] : headers) {
        if (!isToken(name) || (value && !isHeaderValue(*value))) {
            return requestError("bad header");
        }
        if (!value) {
            prepared->headerLines.push_back(name + ":");
        } else if (value->empty()) {
            prepared->headerLines.push_back(name + ";");
        } else {
            prepared->headerLines.push_back(name + ": " + *value);
        }
    }
    return std::shared_ptr<const PreparedRequest>(std::move(prepared));
}

std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, HttpCallbacks callbacks) {
    auto prepared = build(request);
    if (!prepared) {
        auto failed = std::make_shared<PreparedRequest>();
        failed->method = request.method;
        failed->url = request.url;
        auto task = std::make_shared<HttpTask>(failed, std::move(callbacks), std::weak_ptr<HttpEngine>());
        foundation::RunLoop::main().post([task, error = prepared.error()] { task->deliverFailure(error); });
        return task;
    }
    auto task = std::make_shared<HttpTask>(std::move(*prepared), std::move(callbacks), engine_);
    engine_->submit(task);
    return task;
}

foundation::Result<std::shared_ptr<HttpOperation>> HttpClient::prepare(HttpRequest request, HttpCallbacks callbacks) {
    auto prepared = build(request);
    if (!prepared) return prepared.error();
    return std::make_shared<HttpOperation>(engine_, std::move(*prepared), std::move(callbacks));
}

void HttpClient::runBatch(std::vector<std::shared_ptr<HttpOperation>> operations, BatchProgress progress,
                          BatchCompletion completion, std::shared_ptr<foundation::OperationQueue> queue) {
    std::erase(operations, nullptr);
    if (operations.empty()) {
        foundation::RunLoop::main().post([completion = std::move(completion)] {
            if (completion) completion({});
        });
        return;
    }
    if (!queue) {
        queue =
            std::make_shared<foundation::OperationQueue>(static_cast<int>(std::min<std::size_t>(operations.size(), 3)));
    }
    struct Batch {
        std::size_t finished = 0;
        std::size_t total = 0;
        BatchProgress progress;
        BatchCompletion completion;
        std::vector<std::shared_ptr<HttpOperation>> operations;
        std::shared_ptr<foundation::OperationQueue> queue;
    };
    auto batch = std::make_shared<Batch>();
    batch->total = operations.size();
    batch->progress = std::move(progress);
    batch->completion = std::move(completion);
    batch->operations = operations;
    batch->queue = queue;
    for (const auto& op : operations) {
        // Runs when the operation finishes, i.e. after its own block.
        op->setFinishedHandler([batch] {
            ++batch->finished;
            if (batch->progress) batch->progress(batch->finished, batch->total);
            if (batch->finished != batch->total) return;
            // Let go of the operations and the queue whatever the block does.
            auto ops = std::move(batch->operations);
            auto completion = std::move(batch->completion);
            batch->progress = nullptr;
            // The queue is still finishing this operation: let it go on a later turn.
            foundation::RunLoop::main().post([queue = std::move(batch->queue)] {});
            if (completion) completion(ops);
        });
    }
    std::vector<std::shared_ptr<foundation::Operation>> ops(operations.begin(), operations.end());
    queue->addOperations(ops);
}

}  // namespace net
