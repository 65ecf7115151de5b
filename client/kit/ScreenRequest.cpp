#include "kit/ScreenRequest.h"

#include <atomic>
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
    bool unwaited = false;
    bool spinner = false;
    bool ended = false;
    SubmitGuard::Release release = [] {};
    ScreenRequest::Success onSuccess;
    ScreenRequest::Refusal onRefusal;
    ScreenRequest::FailureBlock onFailure;
    ScreenRequest::Ended onEnd;
    std::function<bool(const ReplyEnvelope&)> wanted;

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
    void failed(ScreenRequest::Failure failure) {
        if (end() && onFailure) onFailure(failure);
    }
    void offline() { failed({ScreenRequest::Failure::Kind::Offline, QVAFViewController::kOfflineTitle, true}); }
    // A transfer that brought no reply; `told` when the road has said so already. The kit's
    // road says a reply that was no envelope as an error of its own domain.
    void failed(const foundation::Error& error, bool told) {
        using Kind = ScreenRequest::Failure::Kind;
        if (net::isCancelled(error)) return failed({Kind::Cancelled, {}, true});
        if (error.domain == QVAFViewController::kEnvelopeErrorDomain)
            return failed({Kind::NoEnvelope, QVAFViewController::kMalformedReplyTitle, true});
        // The transport's own text ("HTTP status 500", a socket's error) is never a person's.
        failed({Kind::Transfer, QVAFViewController::kFailureTitle, told});
    }
    // A reply as the transfer gave it: an envelope when it is a dictionary with a code.
    void heard(foundation::Value reply) {
        ReplyEnvelope envelope(std::move(reply));
        if (!envelope.isEnvelope()) {
            if (!end()) return;
            if (!SessionStore::isGeneration(generation)) return sessionEnded();
            malformed();
            return;
        }
        replied(envelope, false);
    }
    void malformed() {
        if (!unwaited) widgets::ProgressPrompt::showWarning(QVAFViewController::kMalformedReplyTitle);
        if (onFailure)
            onFailure({ScreenRequest::Failure::Kind::NoEnvelope, QVAFViewController::kMalformedReplyTitle, true});
    }
    bool bringsWanted(const ReplyEnvelope& envelope) const { return !wanted || wanted(envelope); }
    // The reply's envelope: success or refusal.
    void replied(ReplyEnvelope& envelope, bool refusalShown) {
        if (!end()) return;
        // A reply of a session that has ended carries nothing for this one: to the screen it
        // is a request that failed, so loading states still end.
        if (!SessionStore::isGeneration(generation)) return sessionEnded();
        if (envelope.isSuccess()) {
            if (!bringsWanted(envelope)) return malformed();
            if (onSuccess) onSuccess(envelope);
            return;
        }
        const bool told = refusalShown || !quietRefusal;
        if (!refusalShown && !quietRefusal) widgets::ProgressPrompt::showWarning(envelope.refusalText());
        if (onRefusal) onRefusal(envelope);
        else if (onFailure) onFailure({ScreenRequest::Failure::Kind::Refused, envelope.refusalText(), told});
    }
    void sessionEnded() {
        if (onFailure) onFailure(ScreenRequest::Failure{ScreenRequest::Failure::Kind::SessionEnded, {}, true});
    }
};

void ScreenRequest::sendForList(ui::ViewController& screen, std::string_view listKey, ListTextReader readListText,
                                ListWorker workOnList, Success onSuccess) {
    // A list load wants its list unless the screen asks for more: a success with no list
    // answered nothing, and must not be drawn as a list with nothing in it. A list the worker
    // takes its rows out of is known to have come where it was worked on.
    if (!wanted_) {
        if (workOnList) {
            auto came = std::make_shared<std::atomic<bool>>(false);
            workOnList = [work = std::move(workOnList), came](foundation::Value& list) {
                came->store(true);
                work(list);
            };
            wants([came](const ReplyEnvelope&) { return came->load(); });
        } else {
            wantsList(std::string(listKey));
        }
    }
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
            if (!isReachable) state->offline();
        },
        std::move(readText), std::move(workOnReply),
        [state](foundation::Value& reply) {
            // The reply is the block's own: rows are moved out of it, not copied.
            state->heard(std::move(reply));
        },
        [state](const foundation::Error& error) { state->failed(error, false); });
}

std::shared_ptr<ScreenRequestState> ScreenRequest::prepare(ui::ViewController& screen, Success onSuccess) {
    auto state = std::make_shared<ScreenRequestState>();
    state->screen = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    state->generation = SessionStore::generation();
    state->heardAfterClose = heardAfterClose_;
    state->quietRefusal = quietRefusal_;
    state->unwaited = unwaited_;
    state->spinner = spinner_;
    state->onSuccess = std::move(onSuccess);
    state->onRefusal = std::move(onRefusal_);
    state->onFailure = std::move(onFailure_);
    state->onEnd = std::move(onEnd_);
    state->wanted = std::move(wanted_);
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
        callbacks.failure = [state](const foundation::Error& error) { state->failed(error, false); };
        APIClient::sharedClient().send(std::move(*prepared_), std::move(callbacks));
        return;
    }
    auto* road = method_ == Method::PostImage || engineRoad_ ? nullptr : dynamic_cast<QVAFViewController*>(&screen);
    if (road) {
        // The road shows its own prompts and drops what comes after the screen closed.
        if (!road->checkNetWorkAvaliabel()) {
            state->offline();
            return;
        }
        auto success = [state](const foundation::Value& reply) {
            ReplyEnvelope envelope(reply);
            state->replied(envelope, true);
        };
        auto failure = [state](const foundation::Error& error) { state->failed(error, true); };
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
        // A multipart form goes on a kit screen's road only.
        state->failed({ScreenRequest::Failure::Kind::Transfer, QVAFViewController::kFailureTitle, false});
        return;
    }
    auto reachable = [state](bool isReachable) {
        if (!isReachable) state->offline();
    };
    auto completion = [state](const foundation::Value& reply) { state->heard(reply); };
    auto failure = [state](const foundation::Error& error) { state->failed(error, false); };
    switch (method_) {
        case Method::Get: APIEngine::GET(path_, parameters_, reachable, completion, failure); break;
        case Method::Post: APIEngine::POST(path_, parameters_, reachable, completion, failure); break;
        case Method::PostImage: APIEngine::POSTImage(path_, parameters_, image_, reachable, completion, failure); break;
        case Method::Prepared: break;
    }
}

void ScreenRequest::Failure::tellUntold() const {
    if (!told && !words.empty()) widgets::ProgressPrompt::showWarning(words);
}

std::shared_ptr<ui::ViewController> screenHolding(const ui::View& view) {
    for (auto r = view.nextResponder(); r; r = r->nextResponder())
        if (auto screen = std::dynamic_pointer_cast<ui::ViewController>(r)) return screen;
    return nullptr;
}
