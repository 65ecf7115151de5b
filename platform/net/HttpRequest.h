#pragma once
// What a caller asks the HTTP client to send. The client turns it into bytes on the wire
// when the request is sent (HttpClient::send) or prepared (HttpClient::prepare).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"
#include "net/MultipartForm.h"

namespace net {

// A header line to send (a value, possibly empty) or to suppress (nullopt): the absent
// form also removes a header the client or the transport would otherwise add.
using Header = std::pair<std::string, std::optional<std::string>>;
using HeaderList = std::vector<Header>;

struct HttpRequest {
    // Upper-case token. GET, HEAD and DELETE carry the parameters in the query string;
    // every other method carries them in the body.
    std::string method = "GET";
    // Absolute ("http://host/x") or relative to the client's base URL ("user/info.do").
    std::string url{};
    // Applied over the client's own headers, in order; a later entry for the same name
    // (compared without case) replaces the earlier one.
    HeaderList headers{};
    // A dictionary, or nil (null counts as nil). See FormEncoding.h for how nested values
    // travel in a query or a form. In a body method without a form the dictionary (or an
    // array) goes as UTF-8 JSON; nil gives an empty body.
    foundation::Value parameters{};
    // Set: a multipart/form-data body: the parameters as plain fields first, then the
    // form's parts in order.
    std::optional<MultipartForm> multipart{};
    // Parse a 2xx body as JSON on the transfer thread (HttpResponse::json). Image fetches
    // turn it off.
    bool parseJson = true;
    // For a caller that stores part of a 2xx reply as it came instead of writing the tree out
    // again: run on the transfer thread with the whole body's text, once, before it is parsed
    // (parseJson requests only; not for a request cancelled by then). The text is only lent:
    // it is gone when the block returns. While it arrives it is written to an unnamed file in
    // the client's spill folder (HttpClient::Settings), so that the text is never held in
    // memory beside the tree; without a folder, or when the file cannot be written, it is
    // held in memory instead.
    std::function<void(std::string_view text)> readBodyText{};
    // For a caller that makes its records from a 2xx reply off the main loop, while the tree
    // just parsed is still in the transfer thread's cache, instead of handing the tree to a
    // queue of its own (another thread woken, another wake of the main loop): run on the
    // transfer thread with the parsed reply, once, after the parse (and after readBodyText)
    // and before the reply is handed to the main loop; not for a body that did not parse
    // (nil). A cancel that comes too late to stop the reply does not stop this either, so a
    // reply heard has always been worked on. What it leaves in the tree is what the callbacks
    // get: it may move parts out, and hands what it made of them on itself.
    std::function<void(foundation::Value& json)> workOnParsedJson{};
};

}  // namespace net
