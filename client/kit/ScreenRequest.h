#pragma once
// How a screen sends a request and hears its reply: one form for every screen.
//
//   ScreenRequest::post(kPath, parameters).spinner().submitFromBarItem()
//       .send(*this, [weak](ReplyEnvelope& reply) { ... });
//
// - The reply is judged here, once, for every screen: a reply whose code is "00000" goes to
//   the success block; any other code shows its `desc` (or "服务器错误代码:<code>") in the
//   warning prompt (not when `quietRefusal`) and goes to the refusal block, or, for a screen
//   that takes no refusal itself, to the failure block as a refusal; a reply that is no
//   envelope (not JSON, `{}`, a list, a bare value) shows "不可用的返回数据格式，请联系开发
//   人员!" and goes to the failure block. So a load that did not bring what was asked always
//   ends in its failure block, never in a success with nothing in it.
// - `spinner` puts the progress prompt over the screen's view until the request ends,
//   however it ends (offline, a failed transfer, a reply). `submitFromBarItem` keeps the bar's
//   submit item off until then, so a second tap sends nothing.
// - The blocks are heard only while the screen lives, unless `heardAfterClose` (a reply whose
//   effect outlives the screen: a prompt, the stored user). A reply of a session that has ended
//   meanwhile (a sign-out, another account) is never heard as a reply.
// - `onEnd` hears every end first; `onFailure` hears an offline network, a failed or cancelled
//   transfer, a reply that is no envelope, a refusal nobody else takes and a reply of a
//   session that has ended, with which of them it was and the app's words for it when it
//   asks (a screen that says so itself says `tellUntold`: never a transport's own text).
//
// A screen built on the kit's request controller (QVAFViewController) sends on its own road:
// its prompts (offline, failed transfer, a refusal's text, a malformed reply) are the road's.
// There `heardAfterClose` holds for a GET only: a success is heard after the screen closed.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/ReplyEnvelope.h"
#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "ui/ViewController.h"

namespace net {
class MultipartForm;
}  // namespace net
struct ScreenRequestState;

class ScreenRequest {
  public:
    enum class Method { Get, Post, PostImage, Prepared };
    using Success = std::function<void(ReplyEnvelope& reply)>;
    using Refusal = std::function<void(const ReplyEnvelope& reply)>;
    using Ended = std::function<void()>;
    // A success's list as it stands in the reply's text, for a caller that stores it as it
    // came: read on the transfer thread before the reply is parsed into a tree, lent for the
    // call only, and only of a reply the app takes whole as a success with that list, while
    // the session the request was sent in still holds (a logout waits for the call to end).
    using ListTextReader = std::function<void(std::string_view list)>;
    // A success's list where the reply was parsed, on the transfer thread, before it is heard:
    // for a caller that makes its records there, from rows it moves out of the list, rather
    // than on a queue of its own after the reply was heard (another thread's wake and another
    // turn of the main loop). What it leaves is what the success block hears. It may run for a
    // reply a session that ended meanwhile will not hear.
    using ListWorker = std::function<void(foundation::Value& list)>;
    // Why a request ended without a reply to hear.
    struct Failure {
        enum class Kind { Offline, Transfer, Cancelled, NoEnvelope, Refused, SessionEnded };
        Kind kind;
        // What a person is told of it, in the app's words: "网络不给力", "请求出错，请重试!",
        // the malformed reply's words or a refusal's text; empty for a request cancelled or
        // of a session that ended.
        std::string words;
        // Whether the words have been shown already (by the engine, the kit's road or here).
        bool told = false;

        // A request cancelled, or of a session that ended, says nothing of what it asked for.
        bool saysNothing() const { return kind == Kind::Cancelled || kind == Kind::SessionEnded; }
        // Shows the words in the warning prompt unless they were shown already.
        void tellUntold() const;
    };
    using FailureBlock = std::function<void(const Failure& failure)>;

    static ScreenRequest get(std::string path, foundation::Value parameters = {}) {
        return ScreenRequest(Method::Get, std::move(path), std::move(parameters));
    }
    static ScreenRequest post(std::string path, foundation::Value parameters = {}) {
        return ScreenRequest(Method::Post, std::move(path), std::move(parameters));
    }
    // A multipart POST: the parameters as text fields, then `jpeg` as the part "image". It
    // goes on the engine's road on every screen (the kit road has no such form).
    static ScreenRequest postImage(std::string path, foundation::Value parameters, foundation::Bytes jpeg) {
        ScreenRequest request(Method::PostImage, std::move(path), std::move(parameters));
        request.image_ = std::move(jpeg);
        return request;
    }

    // A request built elsewhere (a multipart form of photos), sent as it is on the shared
    // client; the envelope and the ends are the helper's as for any other.
    static ScreenRequest prepared(net::HttpRequest request) {
        ScreenRequest sent(Method::Prepared, request.url, {});
        sent.prepared_ = std::make_shared<net::HttpRequest>(std::move(request));
        return sent;
    }

    ScreenRequest& spinner() {
        spinner_ = true;
        return *this;
    }
    ScreenRequest& submitFromBarItem() {
        submitFromBarItem_ = true;
        return *this;
    }
    ScreenRequest& heardAfterClose() {
        heardAfterClose_ = true;
        return *this;
    }
    ScreenRequest& quietRefusal() {
        quietRefusal_ = true;
        return *this;
    }
    // A request no screen waits on (a badge's count, the banner beside a screen's own list):
    // on the request engine's road a reply that is no envelope says nothing, as the engine
    // says nothing of a reply it does not look into; the failure block still hears it. A
    // screen's own load is never one (its malformed reply is told).
    ScreenRequest& unwaited() {
        unwaited_ = true;
        return *this;
    }
    ScreenRequest& onRefusal(Refusal block) {
        onRefusal_ = std::move(block);
        return *this;
    }
    ScreenRequest& onFailure(Ended block) {
        if (block) onFailure_ = [block = std::move(block)](const Failure&) { block(); };
        return *this;
    }
    ScreenRequest& onFailure(FailureBlock block) {
        onFailure_ = std::move(block);
        return *this;
    }
    // The POST's body as a multipart form that `body` fills (photos, a JSON field), with the
    // fraction sent so far for `uploadProgress`. A kit screen's road only: elsewhere the
    // request fails as a transfer that could not be made.
    ScreenRequest& multipart(std::function<void(net::MultipartForm& form)> body,
                             std::function<void(float fraction)> uploadProgress = {}) {
        multipartBody_ = std::move(body);
        uploadProgress_ = std::move(uploadProgress);
        return *this;
    }
    // On the engine's road even from a kit screen: a step of a chain whose prompts the screen
    // keeps itself (an upload's determinate progress).
    ScreenRequest& engineRoad() {
        engineRoad_ = true;
        return *this;
    }
    ScreenRequest& onEnd(Ended block) {
        onEnd_ = std::move(block);
        return *this;
    }
    // What a load asks for: a success that `brings` says lacks it answered something else, and
    // ends as a reply that is no envelope would. `wantsList`: a list (an array) under `key`;
    // `wantsRecord`: a record (a dictionary) under `key` that carries its id under `idKey` (an
    // empty record is no record); given `expectedId`, that id must be it, as text.
    ScreenRequest& wants(std::function<bool(const ReplyEnvelope& reply)> brings) {
        wanted_ = std::move(brings);
        return *this;
    }
    ScreenRequest& wantsList(std::string key) {
        return wants([key = std::move(key)](const ReplyEnvelope& reply) { return reply.payload(key).isArray(); });
    }
    ScreenRequest& wantsRecord(std::string key, std::string idKey) {
        return wants([key = std::move(key), idKey = std::move(idKey)](const ReplyEnvelope& reply) {
            return reply.hasRecord(key, idKey);
        });
    }
    ScreenRequest& wantsRecord(std::string key, std::string idKey, std::string expectedId) {
        return wants([key = std::move(key), idKey = std::move(idKey), expectedId = std::move(expectedId)](
                         const ReplyEnvelope& reply) { return reply.hasRecord(key, idKey, expectedId); });
    }

    void send(ui::ViewController& screen, Success onSuccess);
    // A GET whose success carries a list under `listKey`, read off the main loop before the
    // reply is heard: as it stands in the text by `readListText`, then as a tree by
    // `workOnList` (either may be empty); on the engine's road on every screen. A success
    // without that list is no answer (as `wantsList`), unless the load says what it wants.
    void sendForList(ui::ViewController& screen, std::string_view listKey, ListTextReader readListText,
                     ListWorker workOnList, Success onSuccess);

  private:
    // The shared ends of one request: spinner up, submit item held, blocks set.
    std::shared_ptr<ScreenRequestState> prepare(ui::ViewController& screen, Success onSuccess);

    ScreenRequest(Method method, std::string path, foundation::Value parameters)
        : method_(method), path_(std::move(path)), parameters_(std::move(parameters)) {}

    Method method_;
    std::string path_;
    foundation::Value parameters_;
    foundation::Bytes image_;
    std::shared_ptr<net::HttpRequest> prepared_;
    std::function<void(net::MultipartForm&)> multipartBody_;
    std::function<void(float)> uploadProgress_;
    bool spinner_ = false;
    bool submitFromBarItem_ = false;
    bool heardAfterClose_ = false;
    bool quietRefusal_ = false;
    bool unwaited_ = false;
    bool engineRoad_ = false;
    Refusal onRefusal_;
    FailureBlock onFailure_;
    Ended onEnd_;
    std::function<bool(const ReplyEnvelope&)> wanted_;
};

// The screen whose view holds `view`, up the responder chain (a row or header sends for the
// screen that shows it); nullptr for a view on no screen.
std::shared_ptr<ui::ViewController> screenHolding(const ui::View& view);
