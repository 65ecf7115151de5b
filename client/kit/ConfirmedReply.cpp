/*
 * Sends a GET after the screen's own network check, header and before-request steps, then gives
 * the reply first to the confirmation block and after that to the screen's normal handling.
 */
#include "kit/ConfirmedReply.h"

#include <memory>
#include <string>
#include <utility>

#include "core/ReplyEnvelope.h"
#include "net/HttpRequest.h"

namespace ConfirmedReply {

void get(QVAFViewController& screen, std::string_view path, const foundation::Value& parameters,
         QVAFViewController::SuccessBlock success, QVAFViewController::FailureBlock failure,
         QVAFViewController::SuccessBlock confirmed) {
    // With no network nothing is sent and none of the three blocks runs.
    if (!screen.checkNetWorkAvaliabel()) return;
    net::HttpRequest request;
    request.method = "GET";
    request.url = std::string(path);
    request.parameters = parameters;
    screen.setUpHttpHeader(request);
    screen.beforeRequestAction();
    // Held weakly so that a request in flight does not keep a closed screen alive.
    std::weak_ptr<QVAFViewController> weak = std::static_pointer_cast<QVAFViewController>(screen.shared_from_this());
    net::HttpCallbacks callbacks;
    // `failure` is copied because the failure callback below captures it as well; the other two
    // blocks are used here alone and are moved.
    callbacks.success = [weak, success = std::move(success), failure,
                         confirmed = std::move(confirmed)](const net::HttpResponse& response) {
        if (confirmed && ReplyEnvelope(response.json).isSuccess()) confirmed(response.json);
        if (auto self = weak.lock()) self->analysisResponseObject(response.json, success, failure);
    };
    callbacks.failure = [weak, failure](const foundation::Error& error) {
        if (auto self = weak.lock()) self->failureResponseError(error, failure);
    };
    QVAFViewController::manager().send(std::move(request), std::move(callbacks));
}

}  // namespace ConfirmedReply
