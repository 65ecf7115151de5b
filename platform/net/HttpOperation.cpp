#include "net/HttpOperation.h"

#include "net/HttpEngine.h"

namespace net {

HttpOperation::HttpOperation(std::shared_ptr<HttpEngine> engine, std::shared_ptr<const PreparedRequest> request,
                             HttpCallbacks callbacks)
    : engine_(std::move(engine)), request_(std::move(request)), callbacks_(std::move(callbacks)) {}

const std::string& HttpOperation::method() const { return request_->method; }
const std::string& HttpOperation::url() const { return request_->url; }

void HttpOperation::cancel() {
    if (isCancelled() || isFinished()) return;
    foundation::Operation::cancel();
    if (task_) {
        task_->cancel();
        return;
    }
    if (!isExecuting()) {
        // Not started: a queue will finish it without running main(), so it fails now,
        // before it finishes.
        error_ = cancelledError();
        auto failure = std::move(callbacks_.failure);
        callbacks_ = {};
        if (failure) failure(*error_);
    }
}

void HttpOperation::main() {
    // The task's blocks keep the operation alive until it ends, also when no queue
    // holds it.
    auto self = std::static_pointer_cast<HttpOperation>(shared_from_this());
    HttpCallbacks callbacks;
    callbacks.success = [self](HttpResponse& response) {
        self->response_ = response;
        if (self->callbacks_.success) self->callbacks_.success(response);
        self->ended();
    };
    callbacks.failure = [self](const foundation::Error& error) {
        self->error_ = error;
        if (self->callbacks_.failure) self->callbacks_.failure(error);
        self->ended();
    };
    callbacks.uploadProgress = callbacks_.uploadProgress;
    callbacks.downloadProgress = callbacks_.downloadProgress;
    task_ = std::make_shared<HttpTask>(request_, std::move(callbacks), engine_);
    engine_->submit(task_);
}

void HttpOperation::ended() {
    task_.reset();
    callbacks_ = {};
    finish();
}

}  // namespace net
