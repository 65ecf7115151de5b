#pragma once
// The request engine most screens use: checks the network, keeps the network activity
// indicator counting, puts the session headers on the request, sends it on the shared
// client and hands the reply, parsed as JSON, to the caller's blocks on the main loop. It
// does not look inside the reply: testing the envelope is the caller's work.
//
// Offline, every operation shows the warning prompt "网络不给力". With a network block the
// block gets NO and nothing is sent; without one the request goes out all the same.
// Every block may be empty; an empty block is not called.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "net/HttpOperation.h"

class APIEngine {
  public:
    // YES when the network was found reachable and the request is going out.
    using onNetWorkExist = std::function<void(bool)>;
    // The reply parsed as JSON (a fragment too); nil when the body is not JSON.
    using onCompletion = std::function<void(const foundation::Value&)>;
    // The body's text as it came, for a caller that stores part of the reply as it is: run on
    // the transfer thread before the reply is parsed, the text lent for the call only.
    using onBodyText = std::function<void(std::string_view text)>;
    // The reply, the block's own to take apart (rows moved out rather than copied).
    using onTakenReply = std::function<void(foundation::Value& reply)>;
    // The parsed reply on the transfer thread, before it goes to the main loop: for a caller
    // that makes its records where the tree was just built (net::HttpRequest::workOnParsedJson).
    using onParsedReply = std::function<void(foundation::Value& reply)>;
    // A transport failure or a status outside 200-299.
    using onError = std::function<void(const foundation::Error&)>;
    // (finished operations, all operations) of a batch.
    using progressBlock = std::function<void(std::size_t, std::size_t)>;

    static constexpr const char* kOfflineWarning = "网络不给力";

    // Parameters in the query; nil parameters send the bare path.
    static void GET(std::string_view path, const foundation::Value& parameters, onNetWorkExist netWorkExist,
                    onCompletion completion, onError error);
    // The same GET for a caller that also stores the reply's own text: `readText` reads it
    // before the parse (an empty block reads nothing). The text waits for it in the app's
    // caches folder, not in memory beside the tree. `workOnReply` (may be empty) then works on
    // the parsed reply off the main loop, before `completion` hears what it left.
    static void GETWithText(std::string_view path, const foundation::Value& parameters, onNetWorkExist netWorkExist,
                            onBodyText readText, onParsedReply workOnReply, onTakenReply completion, onError error);
    // Parameters as a JSON body; nil parameters send an empty body.
    static void POST(std::string_view path, const foundation::Value& parameters, onNetWorkExist netWorkExist,
                     onCompletion completion, onError error);
    // A multipart POST: the parameters as text fields, then the JPEG bytes as the part
    // "image" ("picture.jpg", "image/jpeg"). The sent fraction is recorded under
    // "WRITENDATA" as the body goes out.
    static void POSTImage(std::string_view path, const foundation::Value& parameters,
                          const foundation::Bytes& imageUpload, onNetWorkExist netWorkExist, onCompletion completion,
                          onError error);
    static void PUT(std::string_view path, const foundation::Value& parameters, onNetWorkExist netWorkExist,
                    onCompletion completion, onError error);
    static void DELETE(std::string_view path, const foundation::Value& parameters, onNetWorkExist netWorkExist,
                       onCompletion completion, onError error);

    // A GET prepared but neither started nor queued, for QUEUE. It leaves the activity
    // indicator alone. nullptr offline with a network block, or when the request cannot
    // be built.
    static std::shared_ptr<net::HttpOperation> operationWithUrl(std::string_view path,
                                                                const foundation::Value& parameters,
                                                                onNetWorkExist netWorkExist, onCompletion completion,
                                                                onError error);
    // Runs prepared operations as a batch, at most 3 at once (fewer for fewer operations),
    // with the progress block after each and the completion after the last. An empty
    // batch completes on the next turn of the main loop.
    static void QUEUE(std::vector<std::shared_ptr<net::HttpOperation>> operations, onNetWorkExist netWorkExist,
                      progressBlock progress, std::function<void()> completion);
};
