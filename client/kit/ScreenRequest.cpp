#include "kit/ScreenRequest.h"

#include <memory>

#include "core/APIClient.h"
#include "core/APIEngine.h"
#include "core/SessionStore.h"
#include "kit/ConfirmedReply.h"
#include "kit/QVAFViewController.h"
#include "kit/SubmitGuard.h"
#include "net/HttpErrors.h"
#include "widgets/ProgressPrompt.h"

// What the reply's blocks need, shared by the request's ends: only the first end counts.
struct ScreenRequestState {
    std::weak_ptr<ui::ViewController> screen;
    std::uint64_t generation = 0;
    bool heardAfterClose = false;
    bool quietRefusal = false;
    bool spinner = false;
    bool ended = false;
    SubmitGuard::Release release = [] {};
    ScreenRequest::Success onSuccess;
    ScreenRequest::Refusal onRefusal;
    ScreenRequest::FailureBlock onFailure;
    ScreenRequest::Ended onEnd;

    // Takes the prompt away and frees the submit item; answers whether the blocks are heard.
    bool end() {
        const bool first = !ended;
        ended = true;
        if (first) release();
        auto self = screen.lock();
        if (first && self && spinner) {
            if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
        }
        if (!first) return false;
        if (!self && !heardAfterClose) return false;
        if (onEnd) onEnd();
        return true;
    }
    void failed(ScreenRequest::Failure::Kind kind, std::string message = {}) {
        if (end() && onFailure) onFailure(ScreenRequest::Failure{kind, std::move(message)});
    }
    void failed(const foundation::Error& error) {
        failed(
            net::isCancelled(error) ? ScreenRequest::Failure::Kind::Cancelled : ScreenRequest::Failure::Kind::Transfer,
            error.message);
    }
    // A reply as the transfer gave it: an envelope when it is a dictionary.
    void heard(foundation::Value reply) {
        if (!reply.isDictionary()) {
            failed(ScreenRequest::Failure::Kind::NoEnvelope);
            return;
        }
        ReplyEnvelope envelope(std::move(reply));
        replied(envelope, false);
    }
    // The reply's envelope, already a dictionary: success or refusal.
    void replied(ReplyEnvelope& envelope, bool refusalShown) {
        if (!end()) return;
        // A reply of a session that has ended carries nothing for this one: to the screen it
        // is a request that failed, so loading states still end.
        if (!SessionStore::isGeneration(generation)) {
            if (onFailure) onFailure(ScreenRequest::Failure{ScreenRequest::Failure::Kind::SessionEnded, {}});
            return;
        }
        if (envelope.isSuccess()) {
            if (onSuccess) onSuccess(envelope);
            return;
        }
        if (!refusalShown && !quietRefusal) widgets::ProgressPrompt::showWarning(envelope.desc());
        if (onRefusal) onRefusal(envelope);
    }
};

void ScreenRequest::sendForList(ui::ViewController& screen, std::string_view listKey, ListTextReader readListText,
                                ListWorker workOnList, Success onSuccess) {
    auto state = prepare(screen, std::move(onSuccess));
    APIEngine::onBodyText readText;
    if (readListText) {
        // Only the session's own generation is captured: the state holds the screen's blocks,
        // which must not be let go on the transfer thread.
        readText = [read = std::move(readListText), key = std::string(listKey),
                    generation = state->generation](std::string_view text) {
            const auto list = ReplyEnvelope::successList(text, key);
            if (!list) return;
            // What a signed-out user was sent is never kept after the logout.
            const auto hold = SessionStore::holdGeneration(generation);
            if (!hold.owns_lock()) return;
            read(*list);
        };
    }
    APIEngine::onParsedReply workOnReply;
    if (workOnList) {
        workOnReply = [work = std::move(workOnList), key = std::string(listKey)](foundation::Value& reply) {
            if (foundation::Value* list = ReplyEnvelope::successList(reply, key)) work(*list);
        };
    }
    APIEngine::GETWithText(
        path_, parameters_,
        [state](bool isReachable) {
            if (!isReachable) state->failed(ScreenRequest::Failure::Kind::Offline);
        },
        std::move(readText), std::move(workOnReply),
        [state](foundation::Value& reply) {
            // The reply is the block's own: rows are moved out of it, not copied.
            state->heard(std::move(reply));
        },
        [state](const foundation::Error& error) { state->failed(error); });
}

std::shared_ptr<ScreenRequestState> ScreenRequest::prepare(ui::ViewController& screen, Success onSuccess) {
    auto state = std::make_shared<ScreenRequestState>();
    state->screen = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    state->generation = SessionStore::generation();
    state->heardAfterClose = heardAfterClose_;
    state->quietRefusal = quietRefusal_;
    state->spinner = spinner_;
    state->onSuccess = std::move(onSuccess);
    state->onRefusal = std::move(onRefusal_);
    state->onFailure = std::move(onFailure_);
    state->onEnd = std::move(onEnd_);
    if (spinner_) {
        if (auto v = screen.view()) widgets::ProgressPrompt::showAddedTo(v, true);
    }
    if (submitFromBarItem_) state->release = SubmitGuard::holdSubmitItem(screen);
    return state;
}

void ScreenRequest::send(ui::ViewController& screen, Success onSuccess) {
    auto state = prepare(screen, std::move(onSuccess));

    if (method_ == Method::Prepared) {
        net::HttpCallbacks callbacks;
        callbacks.success = [state](net::HttpResponse& response) { state->heard(std::move(response.json)); };
        callbacks.failure = [state](const foundation::Error& error) { state->failed(error); };
        APIClient::sharedClient().send(std::move(*prepared_), std::move(callbacks));
        return;
    }
    auto* road = method_ == Method::PostImage || engineRoad_ ? nullptr : dynamic_cast<QVAFViewController*>(&screen);
    if (road) {
        // The road shows its own prompts and drops what comes after the screen closed.
        if (!road->checkNetWorkAvaliabel()) {
            state->failed(ScreenRequest::Failure::Kind::Offline);
            return;
        }
        auto success = [state](const foundation::Value& reply) {
            ReplyEnvelope envelope(reply);
            state->replied(envelope, true);
        };
        auto failure = [state](const foundation::Error& error) { state->failed(error); };
        if (multipartBody_) {
            road->post(path_, parameters_, multipartBody_, success, failure, uploadProgress_, nullptr);
            return;
        }
        if (heardAfterClose_ && method_ == Method::Get) {
            // The road drops what comes after the screen closed; its confirmed block does not.
            // A success reaches `success` twice then: only the first end counts.
            ConfirmedReply::get(*road, path_, parameters_, success, failure, success);
            return;
        }
        switch (method_) {
            case Method::Get: road->get(path_, parameters_, success, failure); break;
            case Method::Post: road->post(path_, parameters_, success, failure); break;
            case Method::PostImage:
            case Method::Prepared: break;
        }
        return;
    }

    if (multipartBody_) {
        state->failed(ScreenRequest::Failure::Kind::Transfer, "a multipart form goes on a kit screen's road only");
        return;
    }
    auto reachable = [state](bool isReachable) {
        if (!isReachable) state->failed(ScreenRequest::Failure::Kind::Offline);
    };
    auto completion = [state](const foundation::Value& reply) { state->heard(reply); };
    auto failure = [state](const foundation::Error& error) { state->failed(error); };
    switch (method_) {
        case Method::Get: APIEngine::GET(path_, parameters_, reachable, completion, failure); break;
        case Method::Post: APIEngine::POST(path_, parameters_, reachable, completion, failure); break;
        case Method::PostImage: APIEngine::POSTImage(path_, parameters_, image_, reachable, completion, failure); break;
        case Method::Prepared: break;
    }
}

std::shared_ptr<ui::ViewController> screenHolding(const ui::View& view) {
    for (auto r = view.nextResponder(); r; r = r->nextResponder())
        if (auto screen = std::dynamic_pointer_cast<ui::ViewController>(r)) return screen;
    return nullptr;
}
