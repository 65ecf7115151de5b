#pragma once
// Internal to the HTTP client: the libcurl multi handle and the one thread that drives it.
// Requests arrive already built (PreparedRequest) and wait in line while their host or
// the engine as a whole has as many transfers running as it allows; replies are read and
// parsed on the thread and handed to the main loop. Destroying the engine stops and joins
// the thread and drops unfinished requests without running their blocks.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/HttpTask.h"

namespace net {

class ReplyBody;
struct SpillFile;

struct PreparedRequest {
    std::string method;
    std::string url;  // absolute, query included
    // "host:port" (host in lower case), as libcurl groups connections: the line in front
    // of the transfers keeps each group within its limit.
    std::string hostKey;
    // Header lines in libcurl's forms: "Name: value", "Name;" (empty), "Name:" (removed).
    std::vector<std::string> headerLines;
    bool hasBody = false;
    std::string body;
    bool parseJson = true;
    std::function<void(std::string_view text)> readBodyText;        // see HttpRequest
    std::function<void(foundation::Value& json)> workOnParsedJson;  // see HttpRequest
};

struct TransportSettings {
    std::string pinnedPublicKey;  // CURLOPT_PINNEDPUBLICKEY; empty: no pinning
    long connectTimeoutMs = 30000;
    long idleTimeoutSeconds = 60;    // fails a transfer that moves no byte for this long
    long requestTimeoutMs = 300000;  // fails a transfer that runs longer; 0: no limit
    std::size_t maxBodyBytes = 64u << 20;
    std::size_t maxJsonBodyBytes = 16u << 20;  // replies to requests with parseJson
    std::size_t maxConnectionsPerHost = 6;     // at least 1
    std::size_t maxConnections = 16;           // at least 1
    // Where the text of a reply read before its parse waits (see HttpRequest::readBodyText);
    // empty: in memory.
    std::filesystem::path spillFolder;
};

class HttpEngine {
  public:
    explicit HttpEngine(TransportSettings settings);
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Any thread. The thread starts with the first request.
    void submit(std::shared_ptr<HttpTask> task);
    void cancel(const std::shared_ptr<HttpTask>& task);
    const TransportSettings& settings() const { return settings_; }

    struct Transfer;

  private:
    void run();
    // Starts waiting requests, oldest first, while their host and the engine have room.
    void startWaiting();
    void startTransfer(std::shared_ptr<HttpTask> task);
    // The options of an easy handle (CURL*) that are not the transfer's own.
    void setUpEasy(void* easy, const PreparedRequest& r);
    void endTransfer(Transfer* transfer, int curlCode);
    // Gives a body read before its parse a file to be written to.
    void lendSpillFile(ReplyBody& body);
    // Callers hold mutex_ and have just given the thread something to do; true when they
    // must wake it (wakeNow) once they let go of the lock.
    bool needsWakeLocked();
    void wakeNow();

    const TransportSettings settings_;
    void* multi_ = nullptr;  // CURLM*
    // Wakes the thread out of its poll: an eventfd, a write of 8 bytes to wake and a read
    // to settle, where libcurl's own wake-up is a socket pair (a send, then two reads).
    // -1: none could be made, libcurl's wake-up stands in.
    int wakeFd_ = -1;

    std::mutex mutex_;
    bool stopping_ = false;
    // The thread is in (or on its way into) its poll and nobody has woken it since: only
    // then does new work cost a wake. A thread busy with transfers finds the work when it
    // next takes the line, without one.
    bool sleeping_ = false;
    std::vector<std::shared_ptr<HttpTask>> incoming_;
    std::vector<std::shared_ptr<HttpTask>> cancels_;
    std::thread thread_;

    // Transfer thread only.
    std::unordered_map<const HttpTask*, std::unique_ptr<Transfer>> active_;
    std::unordered_map<std::string, std::size_t> activePerHost_;
    // Requests beyond the connection limits, in the order they were sent. Their time in
    // line counts toward no time-out.
    std::deque<std::shared_ptr<HttpTask>> waiting_;
    static constexpr std::size_t kIdleEasyHandles = 8;
    struct IdleEasy {
        void* easy;  // CURL*
        // Still set up for a GET by the engine (a GET that went through ends so): the next
        // GET sets only its own options. Otherwise reset.
        bool setForGet;
    };
    std::vector<IdleEasy> idleEasy_;
    std::unique_ptr<SpillFile> spill_;  // made with the first body read before its parse
};

}  // namespace net
