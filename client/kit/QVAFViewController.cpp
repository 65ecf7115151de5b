/*
 * Sends a screen's requests and sorts what comes back into the caller's blocks and the error
 * prompts. The plain methods meet in send(), the multipart post builds its own request, and
 * operationWithUrl() prepares operations that queue() later runs as a batch. They all take their
 * callbacks from replyCallbacks(), which leads a reply to analysisResponseObject() and an error to
 * failureResponseError(). The shared state is isRequesting_, raised by beforeRequestAction() and
 * lowered once an answer is handled.
 */
#include "kit/QVAFViewController.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/GGUtil.h"
#include "core/ReplyEnvelope.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpErrors.h"

using foundation::Value;

namespace {

// A transfer report as the fraction the caller's block hears, on the main loop, while the
// screen is alive. Reports without a known total are dropped; the fraction never leaves 0..1.
net::ProgressBlock fractionReporter(std::weak_ptr<QVAFViewController> screen, QVAFViewController::ProgressBlock block) {
    // An empty block gives an empty reporter, so the lambda below never calls an empty function.
    if (!block) return {};
    return
        [screen = std::move(screen), block = std::move(block)](std::int64_t, std::int64_t done, std::int64_t expected) {
            if (expected <= 0) return;
            // 512 of 2048 bytes gives 0.25; a count that runs past the expected total is held at
            // 1.
            const float fraction = std::clamp(static_cast<float>(done) / static_cast<float>(expected), 0.0f, 1.0f);
            // The block is copied rather than moved, because the reporter can be called many
            // times.
            foundation::dispatchAsyncMain([screen, block, fraction] {
                // Held for the call: the block may be the last to let the screen go.
                auto alive = screen.lock();
                if (!alive) return;
                block(fraction);
            });
        };
}

foundation::Error envelopeError() {
    return {QVAFViewController::kEnvelopeErrorDomain, 0, QVAFViewController::kMalformedReplyTitle};
}

}  // namespace

QVAFViewController::~QVAFViewController() = default;

APIClient& QVAFViewController::manager() { return APIClient::sharedClient(); }

void QVAFViewController::initParams() {
    QVCompoundViewController::initParams();
    // An empty dictionary, not nil, as settings such as the share limit are stored in it by key.
    // Calling initParams() again drops whatever was stored.
    kQVDictionary_ = Value(foundation::Dictionary{});
}

net::HeaderList QVAFViewController::httpHeaderDictionary() const { return APIClient::sessionHeaders(true); }

bool QVAFViewController::checkNetWorkAvaliabel() {
    // The prompt is shown here, so callers only have to return on false.
    if (GGUtil::checkNetworkConnection()) return true;
    showErrorPromt(kOfflineTitle);
    return false;
}

void QVAFViewController::setUpHttpHeader(net::HttpRequest& request) const {
    // The list is a temporary returned by value, so its headers can be moved out. They are
    // appended to those the request already has, and a subclass's override of
    // httpHeaderDictionary() is respected.
    for (auto& header : httpHeaderDictionary()) request.headers.push_back(std::move(header));
}

// A flag, not a count: with two requests out, the first answer already lowers it.
void QVAFViewController::beforeRequestAction() { isRequesting_ = true; }

void QVAFViewController::showErrorPromt(const std::string& title) {
    showPromtWithErrorTitle(title, std::nullopt, ui::Image(), kPromtDuration);
}

// --- Sending ---

net::HttpCallbacks QVAFViewController::replyCallbacks(SuccessBlock success, FailureBlock failure,
                                                      ProgressBlock uploadProgress, ProgressBlock downloadProgress) {
    // The screen must be owned by a shared_ptr. Otherwise this pointer is empty and every callback
    // below returns without doing anything.
    std::weak_ptr<QVAFViewController> weak = std::static_pointer_cast<QVAFViewController>(weak_from_this().lock());
    // Taken when the callbacks are built. If the count is 3 here and another prompt makes it 4
    // before the reply, hideSpinnerShownBy(3) leaves the newer one alone. Without a prompt view
    // the count is 0.
    const unsigned long sentAtShow = promt() ? promt()->shownCount() : 0;
    net::HttpCallbacks callbacks;
    callbacks.success = [weak, success, failure, sentAtShow](const net::HttpResponse& response) {
        auto screen = weak.lock();
        if (!screen) return;
        // With no success block the reply is not examined: only the flag is lowered, with no
        // envelope check, no prompt and no call to `failure`.
        if (!success) {
            screen->isRequesting_ = false;
            return;
        }
        screen->analysisResponseObject(response.json, success, failure, sentAtShow);
    };
    callbacks.failure = [weak, failure](const foundation::Error& error) {
        auto screen = weak.lock();
        if (!screen) return;
        // Likewise, a request without a failure block shows no prompt for a transport error.
        if (!failure) {
            screen->isRequesting_ = false;
            return;
        }
        screen->failureResponseError(error, failure);
    };
    callbacks.uploadProgress = fractionReporter(weak, std::move(uploadProgress));
    callbacks.downloadProgress = fractionReporter(weak, std::move(downloadProgress));
    return callbacks;
}

void QVAFViewController::send(std::string method, std::string_view path, const Value& parameters, SuccessBlock success,
                              FailureBlock failure) {
    // Checked before the flag is raised, so an offline call leaves isRequesting_ as it was.
    if (!checkNetWorkAvaliabel()) return;
    net::HttpRequest request;
    request.method = std::move(method);
    request.url = std::string(path);
    request.parameters = parameters;
    setUpHttpHeader(request);
    // Raised before the request is handed over, so that an answer, however early, lowers it
    // afterwards and not before.
    beforeRequestAction();
    manager().send(std::move(request), replyCallbacks(std::move(success), std::move(failure), nullptr, nullptr));
}

void QVAFViewController::get(std::string_view path, const Value& parameters, SuccessBlock success,
                             FailureBlock failure) {
    send("GET", path, parameters, std::move(success), std::move(failure));
}

void QVAFViewController::post(std::string_view path, const Value& parameters, SuccessBlock success,
                              FailureBlock failure) {
    send("POST", path, parameters, std::move(success), std::move(failure));
}

void QVAFViewController::put(std::string_view path, const Value& parameters, SuccessBlock success,
                             FailureBlock failure) {
    send("PUT", path, parameters, std::move(success), std::move(failure));
}

void QVAFViewController::deleteRequest(std::string_view path, const Value& parameters, SuccessBlock success,
                                       FailureBlock failure) {
    send("DELETE", path, parameters, std::move(success), std::move(failure));
}

void QVAFViewController::post(std::string_view path, const Value& parameters, BodyBlock body, SuccessBlock success,
                              FailureBlock failure, ProgressBlock uploadProgress, ProgressBlock downloadProgress) {
    if (!checkNetWorkAvaliabel()) return;
    net::HttpRequest request;
    request.method = "POST";
    request.url = std::string(path);
    request.parameters = parameters;
    net::MultipartForm form;
    // Runs at once, inside this call, and only when the network check has passed.
    if (body) body(form);
    // Attached even when `body` is empty, so the request still carries a form.
    request.multipart = std::move(form);
    setUpHttpHeader(request);
    beforeRequestAction();
    manager().send(std::move(request), replyCallbacks(std::move(success), std::move(failure), std::move(uploadProgress),
                                                      std::move(downloadProgress)));
}

std::shared_ptr<net::HttpOperation> QVAFViewController::operationWithUrl(
    std::string_view path, std::string_view requestMethod, const Value& parameters, SuccessBlock success,
    FailureBlock failure, ProgressBlock uploadProgress, ProgressBlock downloadProgress) {
    APIClient& client = manager();
    const auto url = client.resolve(path);
    // One of two ways to get nullptr: the path does not resolve, or the client cannot prepare the
    // request and valueOr() below supplies it. queue() drops such entries.
    if (!url) return nullptr;
    net::HttpRequest request;
    request.method = std::string(requestMethod);
    request.url = *url;
    request.parameters = parameters;
    // The headers are fixed here, so they carry the session as of this call. isRequesting_ is not
    // touched, since nothing is sent until queue() runs.
    setUpHttpHeader(request);
    return client
        .prepare(std::move(request), replyCallbacks(std::move(success), std::move(failure), std::move(uploadProgress),
                                                    std::move(downloadProgress)))
        .valueOr(nullptr);
}

void QVAFViewController::queue(std::vector<std::shared_ptr<net::HttpOperation>> operations,
                               QueueProgressBlock queueProgress, QueueCompleteBlock complete) {
    if (!checkNetWorkAvaliabel()) return;
    beforeRequestAction();
    // operationWithUrl() answers nullptr for a request it cannot build, so its results can be
    // passed in unchecked.
    std::erase(operations, nullptr);
    if (operations.empty()) {
        // Nothing will answer: the screen is not left waiting.
        isRequesting_ = false;
        return;
    }
    // With maxConcurrent() at 3, five operations give 3 and two give 2; a maxConcurrent() of 0 is
    // raised to 1. The list is not empty here, so the limit is at least 1.
    const long limit = std::min<long>(std::max<long>(maxConcurrent(), 1), static_cast<long>(operations.size()));
    auto batchQueue = std::make_shared<foundation::OperationQueue>(static_cast<int>(limit));
    // The batch's blocks, like each reply's, are heard only while the screen is alive.
    std::weak_ptr<QVAFViewController> weak = std::static_pointer_cast<QVAFViewController>(weak_from_this().lock());
    QueueProgressBlock progress;
    // Wrapped only when there is a block; otherwise the client gets an empty function, not a
    // wrapper that would call one.
    if (queueProgress) {
        progress = [weak, queueProgress = std::move(queueProgress)](std::size_t finished, std::size_t total) {
            auto screen = weak.lock();
            if (!screen) return;
            queueProgress(finished, total);
        };
    }
    QueueCompleteBlock completion;
    if (complete) {
        completion = [weak,
                      complete = std::move(complete)](const std::vector<std::shared_ptr<net::HttpOperation>>& ops) {
            auto screen = weak.lock();
            if (!screen) return;
            complete(ops);
        };
    }
    net::HttpClient::runBatch(std::move(operations), std::move(progress), std::move(completion), std::move(batchQueue));
}

// --- Replies ---

void QVAFViewController::analysisResponseObject(const Value& reply, const SuccessBlock& block,
                                                const FailureBlock& failure, unsigned long sentAtShow) {
    // Lowered before any block runs: a block that sends the next request raises the flag again,
    // and lowering it afterwards would lose that.
    isRequesting_ = false;
    Value envelope = reply;
    // Raw bytes are viewed as text without a copy, which is enough as the view is only needed
    // while parsing. Any other value is taken as already parsed.
    if (const auto* bytes = reply.asBytes()) {
        envelope = foundation::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    // `desc` is the words of a refusal: a success needs none, a refusal without the key is no
    // envelope.
    if (const ReplyEnvelope checked(envelope);
        checked.isEnvelope() && (checked.isSuccess() || !envelope["desc"].isNil())) {
        // A success code without `desc` gets here, as does another code with one; another code
        // without `desc` falls through to the malformed prompt below.
        if (checked.isSuccess()) {
            // Hidden before the block runs, so a prompt the block shows stays up.
            if (auto screenPromt = promt()) screenPromt->hideSpinnerShownBy(sentAtShow);
        } else {
            showErrorPromt(checked.refusalText());
        }
        // Runs for a refusal too, after its prompt, so the block has to look at the code before it
        // reads a payload.
        if (block) block(envelope);
        return;
    }
    showErrorPromt(kMalformedReplyTitle);
    if (failure) failure(envelopeError());
}

void QVAFViewController::failureResponseError(const foundation::Error& error, const FailureBlock& block) {
    // Lowered first for the same reason as in analysisResponseObject(): the block may send again.
    isRequesting_ = false;
    // A request cancelled because the session ended (logout) is nothing to retry.
    if (!net::isCancelled(error)) showErrorPromt(kFailureTitle);
    // A cancelled request skips only the prompt; its block still hears the error.
    if (block) block(error);
}
