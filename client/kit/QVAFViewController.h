#pragma once
// The base of every kit screen that talks to the server. Its request methods check the
// network, put the session headers on the request, send it on the shared client and, when
// the reply comes back, test the reply envelope and show the failure prompts themselves,
// so a screen's success block only acts on the reply:
//
//   offline                      "网络不给力" for 2 s; nothing sent, no block called
//   transport failure, non-2xx   "请求出错，请重试!" for 2 s; the failure block
//   envelope with code "00000"   the screen's spinner is hidden; the success block, with
//                                or without a `desc`
//   envelope with another code   its `desc` (or "服务器错误代码:<code>") for 2 s; the
//   and a `desc` key             success block all the same: it must not assume a payload
//   anything else                "不可用的返回数据格式，请联系开发人员!" for 2 s; the failure
//                                block with an error of kEnvelopeErrorDomain
//
// A success takes away only a spinner that was up when its request was sent: another
// request's failure prompt, or the spinner of a request sent later, stays.
//
// The blocks run on the main loop and hold the screen weakly: a screen released before its
// reply arrives sees nothing, neither the reply nor progress nor a batch's progress and
// completion. isRequesting() is true from sending until the first reply or
// failure of this screen has been handled.
//
// Headers: every request carries `accessToken` (the stored token, or "" when signed out)
// and `channel`, built from the session as of sending; nothing is left on the shared client.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/APIClient.h"
#include "core/ReplyEnvelope.h"
#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "kit/QVCompoundViewController.h"
#include "net/HttpClient.h"
#include "net/HttpOperation.h"
#include "net/HttpRequest.h"
#include "net/MultipartForm.h"
#include "sharing/ShareActions.h"
#include "sharing/ShareType.h"
#include "ui/Image.h"

class QVAFViewController : public QVCompoundViewController, public ShareActions<QVAFViewController> {
  public:
    // The reply after the envelope check: always a dictionary.
    using SuccessBlock = std::function<void(const foundation::Value& reply)>;
    using FailureBlock = std::function<void(const foundation::Error& error)>;
    // Fills the multipart form (fields and file parts) before the request goes out.
    using BodyBlock = std::function<void(net::MultipartForm& form)>;
    // The fraction of bytes transferred so far, 0 to 1.
    using ProgressBlock = std::function<void(float fraction)>;
    using QueueProgressBlock = net::HttpClient::BatchProgress;
    using QueueCompleteBlock = net::HttpClient::BatchCompletion;

    static constexpr const char* kOfflineTitle = "网络不给力";
    static constexpr const char* kFailureTitle = "请求出错，请重试!";
    static constexpr const char* kMalformedReplyTitle = "不可用的返回数据格式，请联系开发人员!";
    // fmt pattern of the refusal text when the envelope has no `desc`.
    static constexpr const char* kServerCodeFormat = ReplyEnvelope::kServerCodeFormat;
    static constexpr double kPromtDuration = 2;
    // The failure of a reply that is no envelope (code 0, the reply's status when known).
    static constexpr const char* kEnvelopeErrorDomain = "envelope";

    using QVCompoundViewController::QVCompoundViewController;
    ~QVAFViewController() override;

    // --- Share actions (ShareActions; the rest in QVAFViewController+Share.cpp) ---
    // Texts for WeChat, QQ and the editor are cut to maxShareContent() UTF-16 units (100
    // unless set), kept in kQVDictionary; the editor starts with the text, a space and the
    // link. The limit is stored before the sheet opens.
    static constexpr const char* MAXSHARECONTENTIDENTIFIER = "MAXSHARECONTENTIDENTIFIER";
    // The stored limit; 100, then stored, when none is.
    int maxShareContent();
    void setMaxShareContentIndentifier(int limit);
    // For composers that copy a new post to a microblog: true at once when authorised, else
    // the authorisation's answer; false for any other target. An empty block is not called.
    void checkAuthorizeWithType(ShareType type, std::function<void(bool)> completeBlock);
    // The direct post without the editor (the link is not sent: put it into the text).
    void synShareToSinaWeiBoWithContent(const std::string& content, const ui::Image& image,
                                        const std::string& urlString);
    void synShareToTencentWeiBoWithContent(const std::string& content, const ui::Image& image,
                                           const std::string& urlString);
    void synShareWithType(ShareType type, const std::string& content, const ui::Image& image,
                          const std::string& urlString);

    // --- Requests ---
    static APIClient& manager();
    // Then creates kQVDictionary, empty.
    void initParams() override;
    // {accessToken: the stored token or "", channel: the launch channel}, as of now.
    virtual net::HeaderList httpHeaderDictionary() const;
    // True when the network is up; else the "网络不给力" prompt and false.
    bool checkNetWorkAvaliabel();
    // At most this many operations of a batch run at once.
    virtual long maxConcurrent() const { return 3; }
    // Puts httpHeaderDictionary() on the request.
    void setUpHttpHeader(net::HttpRequest& request) const;
    void beforeRequestAction();

    // GET: the parameters (a dictionary or nil) in the query string.
    void get(std::string_view path, const foundation::Value& parameters, SuccessBlock success, FailureBlock failure);
    // POST: the parameters as a JSON body.
    void post(std::string_view path, const foundation::Value& parameters, SuccessBlock success, FailureBlock failure);
    // Multipart POST: the parameters as plain fields, then what `body` appends. The progress
    // blocks hear fractions on the main loop, only while the total is known.
    void post(std::string_view path, const foundation::Value& parameters, BodyBlock body, SuccessBlock success,
              FailureBlock failure, ProgressBlock uploadProgress, ProgressBlock downloadProgress);
    // PUT: the parameters as a JSON body.
    void put(std::string_view path, const foundation::Value& parameters, SuccessBlock success, FailureBlock failure);
    // DELETE: the parameters in the query string.
    void deleteRequest(std::string_view path, const foundation::Value& parameters, SuccessBlock success,
                       FailureBlock failure);

    // Runs prepared operations as a batch on a new queue of min(max(maxConcurrent(), 1),
    // count) at once; the blocks are the client's own, heard while the screen is alive.
    // Each operation's reply goes through the envelope check and the failure road as usual.
    void queue(std::vector<std::shared_ptr<net::HttpOperation>> operations, QueueProgressBlock queueProgress,
               QueueCompleteBlock complete);
    // Prepares one request of this road (method "GET", "POST" ...) without sending it, for
    // queue(). No network check here. nullptr when the request cannot be built.
    std::shared_ptr<net::HttpOperation> operationWithUrl(std::string_view path, std::string_view requestMethod,
                                                         const foundation::Value& parameters, SuccessBlock success,
                                                         FailureBlock failure, ProgressBlock uploadProgress,
                                                         ProgressBlock downloadProgress);

    // The envelope check of a reply (raw bytes are parsed as JSON first). A reply that is
    // no envelope shows its prompt, then goes to `failure` when there is one.
    // `sentAtShow` is the screen prompt's shownCount() when the request went out; a
    // success hides a spinner only when it was put up by then.
    void analysisResponseObject(const foundation::Value& reply, const SuccessBlock& block,
                                const FailureBlock& failure = {},
                                unsigned long sentAtShow = std::numeric_limits<unsigned long>::max());
    // The failure road: the "请求出错，请重试!" prompt (not for a cancelled request), then
    // the block.
    void failureResponseError(const foundation::Error& error, const FailureBlock& block);

    bool isRequesting() const { return isRequesting_; }
    void setIsRequesting(bool requesting) { isRequesting_ = requesting; }
    foundation::Value& kQVDictionary() { return kQVDictionary_; }
    const foundation::Value& kQVDictionary() const { return kQVDictionary_; }
    void setKQVDictionary(foundation::Value dictionary) { kQVDictionary_ = std::move(dictionary); }

  private:
    friend class ShareActions<QVAFViewController>;
    int shareContentLimit() { return maxShareContent(); }
    static const char* editorSeparator() { return " "; }
    void prepareShareSheet() { setMaxShareContentIndentifier(maxShareContent()); }
    void send(std::string method, std::string_view path, const foundation::Value& parameters, SuccessBlock success,
              FailureBlock failure);
    net::HttpCallbacks replyCallbacks(SuccessBlock success, FailureBlock failure, ProgressBlock uploadProgress,
                                      ProgressBlock downloadProgress);
    void showErrorPromt(const std::string& title);

    bool isRequesting_ = false;
    foundation::Value kQVDictionary_;
};
