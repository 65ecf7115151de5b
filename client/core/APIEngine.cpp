/*
 * Sends the app's requests: each road checks the network, attaches the session headers, wraps the
 * caller's blocks and hands the result to the shared APIClient. Requests sent at once raise the
 * network activity count in checkNetwork and lower it in their end block, so those two places have
 * to stay in step. Batched work takes another path: operationWithUrl prepares an operation without
 * starting it, QUEUE runs a list of them, and neither touches the count.
 */
#include "core/APIEngine.h"

#include "core/APIClient.h"
#include "core/GGUtil.h"
#include "core/ImageUploadForm.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "net/NetworkActivity.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

// checkNetwork and callbacks have to get the same value for one request, or the count is raised
// without being lowered, or the reverse.
enum class Indicator { Counted, Untouched };

// The network check every operation starts with. Answers whether to go on; offline with
// a network block the block has heard NO and nothing more happens.
bool checkNetwork(const APIEngine::onNetWorkExist& netWorkExist, Indicator indicator) {
    if (GGUtil::checkNetworkConnection()) {
        if (indicator == Indicator::Counted) {
            auto& activity = net::NetworkActivity::shared();
            activity.setEnabled(true);
            activity.increment();
        }
        if (netWorkExist) netWorkExist(true);
        return true;
    }
    // The warning shows whether or not the caller gave a network block.
    widgets::ProgressPrompt::showWarning(APIEngine::kOfflineWarning);
    // After this stop neither completion nor error runs, so a caller that shows a spinner has to
    // clear it in its network block.
    if (netWorkExist) {
        netWorkExist(false);
        return false;
    }
    // Without a network block the request goes out even though the check failed, and its own end
    // blocks report the outcome.
    return true;
}

net::HttpCallbacks callbacks(APIEngine::onCompletion completion, APIEngine::onError error, Indicator indicator) {
    const bool counted = indicator == Indicator::Counted;
    net::HttpCallbacks blocks;
    // A request sent offline without a network block never raised the count, yet lowers
    // it like any other; the count stops at zero.
    blocks.success = [completion = std::move(completion), counted](const net::HttpResponse& response) {
        // Lowered before the caller's block runs, so a follow-up request sent from that block
        // takes the count from 1 to 0 and back to 1, not up to 2.
        if (counted) net::NetworkActivity::shared().decrement();
        // Success means only that a reply came; a refusal by the server also arrives here, with
        // its code inside the JSON. The test is needed because calling an empty std::function
        // throws.
        if (completion) completion(response.json);
    };
    blocks.failure = [error = std::move(error), counted](const foundation::Error& failure) {
        if (counted) net::NetworkActivity::shared().decrement();
        if (error) error(failure);
    };
    return blocks;
}

net::HttpRequest request(std::string method, std::string_view path, Value parameters) {
    net::HttpRequest r;
    r.method = std::move(method);
    r.url = std::string(path);
    // The headers are read now, not when the request starts: a prepared operation keeps the token
    // of the moment it was made. Signed out, no accessToken is sent.
    r.headers = APIClient::sessionHeaders();
    r.parameters = std::move(parameters);
    return r;
}

// Used by the GET roads only; POST, PUT and DELETE pass nil parameters on as they are.
Value orEmptyDictionary(const Value& parameters) {
    return parameters.isNil() ? Value(foundation::Dictionary{}) : parameters;
}

void send(net::HttpRequest r, APIEngine::onNetWorkExist netWorkExist, APIEngine::onCompletion completion,
          APIEngine::onError error, net::ProgressBlock uploadProgress = {}) {
    // The caller has already built the request, but it is dropped here unsent when the check says
    // stop.
    if (!checkNetwork(netWorkExist, Indicator::Counted)) return;
    net::HttpCallbacks blocks = callbacks(std::move(completion), std::move(error), Indicator::Counted);
    blocks.uploadProgress = std::move(uploadProgress);
    APIClient::sharedClient().send(std::move(r), std::move(blocks));
}

}  // namespace

void APIEngine::GET(std::string_view path, const Value& parameters, onNetWorkExist netWorkExist,
                    onCompletion completion, onError error) {
    send(request("GET", path, orEmptyDictionary(parameters)), std::move(netWorkExist), std::move(completion),
         std::move(error));
}

void APIEngine::GETWithText(std::string_view path, const Value& parameters, onNetWorkExist netWorkExist,
                            onBodyText readText, onParsedReply workOnReply, onTakenReply completion, onError error) {
    if (!checkNetwork(netWorkExist, Indicator::Counted)) return;
    net::HttpRequest r = request("GET", path, orEmptyDictionary(parameters));
    r.readBodyText = std::move(readText);
    r.workOnParsedJson = std::move(workOnReply);
    // Only the failure block of this set is kept. The success block is replaced below, so it has
    // to lower the count itself.
    net::HttpCallbacks blocks = callbacks({}, std::move(error), Indicator::Counted);
    // The response is not const here, so the completion can take the JSON out instead of copying
    // it. APIClient's wrapper reads the code and message before calling this block, so it does not
    // depend on what is left.
    blocks.success = [completion = std::move(completion)](net::HttpResponse& response) {
        net::NetworkActivity::shared().decrement();
        if (completion) completion(response.json);
    };
    APIClient::sharedClient().send(std::move(r), std::move(blocks));
}

void APIEngine::POST(std::string_view path, const Value& parameters, onNetWorkExist netWorkExist,
                     onCompletion completion, onError error) {
    send(request("POST", path, parameters), std::move(netWorkExist), std::move(completion), std::move(error));
}

void APIEngine::POSTImage(std::string_view path, const Value& parameters, const foundation::Bytes& imageUpload,
                          onNetWorkExist netWorkExist, onCompletion completion, onError error) {
    net::HttpRequest r = request("POST", path, parameters);
    net::MultipartForm form;
    // The file name and type are fixed whatever the bytes hold, so the caller has to pass JPEG
    // data.
    form.appendFile("image", "picture.jpg", "image/jpeg", imageUpload);
    r.multipart = std::move(form);
    // The only road with upload progress, which goes to ImageUploadForm's recorder and not to the
    // caller.
    send(std::move(r), std::move(netWorkExist), std::move(completion), std::move(error),
         ImageUploadForm::progressRecorder());
}

void APIEngine::PUT(std::string_view path, const Value& parameters, onNetWorkExist netWorkExist,
                    onCompletion completion, onError error) {
    send(request("PUT", path, parameters), std::move(netWorkExist), std::move(completion), std::move(error));
}

void APIEngine::DELETE(std::string_view path, const Value& parameters, onNetWorkExist netWorkExist,
                       onCompletion completion, onError error) {
    send(request("DELETE", path, parameters), std::move(netWorkExist), std::move(completion), std::move(error));
}

std::shared_ptr<net::HttpOperation> APIEngine::operationWithUrl(std::string_view path, const Value& parameters,
                                                                onNetWorkExist netWorkExist, onCompletion completion,
                                                                onError error) {
    // Null comes back when the check stops the call and also when prepare fails, where valueOr
    // drops the reason; test the result before queueing it.
    if (!checkNetwork(netWorkExist, Indicator::Untouched)) return nullptr;
    return APIClient::sharedClient()
        .prepare(request("GET", path, orEmptyDictionary(parameters)),
                 callbacks(std::move(completion), std::move(error), Indicator::Untouched))
        .valueOr(nullptr);
}

void APIEngine::QUEUE(std::vector<std::shared_ptr<net::HttpOperation>> operations, onNetWorkExist netWorkExist,
                      progressBlock progress, std::function<void()> completion) {
    // Checked again because the network may have gone since the operations were prepared. A stop
    // here leaves them unstarted, and the completion does not run.
    if (!checkNetwork(netWorkExist, Indicator::Untouched)) return;
    net::HttpClient::runBatch(
        std::move(operations),
        [progress = std::move(progress)](std::size_t finished, std::size_t total) {
            // Counts operations, not bytes: 2 and 5 mean two of five have finished.
            if (progress) progress(finished, total);
        },
        [completion = std::move(completion)](const std::vector<std::shared_ptr<net::HttpOperation>>&) {
            // The finished operations are not passed on; each reply has gone to the blocks given
            // to operationWithUrl.
            if (completion) completion();
        });
}
