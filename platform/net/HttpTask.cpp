#include "net/HttpTask.h"

#include "net/HttpEngine.h"

namespace net {

HttpTask::HttpTask(std::shared_ptr<const PreparedRequest> request, HttpCallbacks callbacks,
                   std::weak_ptr<HttpEngine> engine)
    : request_(std::move(request)),
      callbacks_(std::move(callbacks)),
      engine_(std::move(engine)),
      wantsUpload_(static_cast<bool>(callbacks_.uploadProgress)),
      wantsDownload_(static_cast<bool>(callbacks_.downloadProgress)) {}

const std::string& HttpTask::method() const { return request_->method; }
const std::string& HttpTask::url() const { return request_->url; }

void HttpTask::cancel() {
    if (finished_ || cancelled_.exchange(true)) return;
    // The transfer thread answers with the cancelled failure, unless the reply beat it.
    if (auto engine = engine_.lock()) {
        engine->cancel(shared_from_this());
    }
}

void HttpTask::deliverSuccess(HttpResponse& response) {
    if (finished_) return;
    finished_ = true;
    // Let go of the blocks before and after the call: they may hold what holds us.
    auto callbacks = std::move(callbacks_);
    callbacks_ = {};
    if (callbacks.success) callbacks.success(response);
}

void HttpTask::deliverFailure(const foundation::Error& error) {
    if (finished_) return;
    finished_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_ = {};
    if (callbacks.failure) callbacks.failure(error);
}

void HttpTask::abandon() {
    auto callbacks = std::move(callbacks_);
    callbacks_ = {};
}

void HttpTask::deliverUploadProgress(std::int64_t bytes, std::int64_t total, std::int64_t expected) {
    if (finished_ || cancelled_.load() || !callbacks_.uploadProgress) return;
    auto block = callbacks_.uploadProgress;  // the block may cancel the task
    block(bytes, total, expected);
}

void HttpTask::deliverDownloadProgress(std::int64_t bytes, std::int64_t total, std::int64_t expected) {
    if (finished_ || cancelled_.load() || !callbacks_.downloadProgress) return;
    auto block = callbacks_.downloadProgress;
    block(bytes, total, expected);
}

}  // namespace net
