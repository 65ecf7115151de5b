#pragma once
// One request handed to the transfer thread, and the blocks that hear how it ends. Every
// block runs on the main loop. Exactly one of success and failure runs, once, unless the
// client that sent the request is destroyed first (then none does).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/HttpErrors.h"
#include "net/HttpResponse.h"

namespace net {

// (bytes since the last report, bytes so far, bytes expected or -1 when unknown)
using ProgressBlock = std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected)>;

struct HttpCallbacks {
    // The response is the block's own: it may move the tree or the body out.
    std::function<void(HttpResponse&)> success{};
    std::function<void(const foundation::Error&)> failure{};
    ProgressBlock uploadProgress{};
    ProgressBlock downloadProgress{};
};

struct PreparedRequest;
class HttpEngine;

class HttpTask : public std::enable_shared_from_this<HttpTask> {
  public:
    HttpTask(std::shared_ptr<const PreparedRequest> request, HttpCallbacks callbacks, std::weak_ptr<HttpEngine> engine);
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // Main loop. Ends the request with a cancelled failure unless it already ended; a
    // reply that already arrived but whose block has not run yet still counts as ended.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // Its success or failure block has run.
    bool isFinished() const { return finished_; }
    const std::string& method() const;
    const std::string& url() const;

    // --- Used by the client and the transfer thread. ---
    const PreparedRequest& request() const { return *request_; }
    bool wantsUploadProgress() const { return wantsUpload_; }
    bool wantsDownloadProgress() const { return wantsDownload_; }
    // Main loop: runs the block of the outcome (once) and lets go of every block.
    void deliverSuccess(HttpResponse& response);
    void deliverFailure(const foundation::Error& error);
    // Main loop: the engine that would end the request is gone. Lets go of every block
    // without running one: a block may hold what holds this task, and nothing else would
    // ever break that circle.
    void abandon();
    void deliverUploadProgress(std::int64_t bytes, std::int64_t total, std::int64_t expected);
    void deliverDownloadProgress(std::int64_t bytes, std::int64_t total, std::int64_t expected);

  private:
    std::shared_ptr<const PreparedRequest> request_;
    HttpCallbacks callbacks_;
    std::weak_ptr<HttpEngine> engine_;
    const bool wantsUpload_;
    const bool wantsDownload_;
    std::atomic<bool> cancelled_{false};
    bool finished_ = false;  // main loop only
};

}  // namespace net
