#pragma once
// What a caller asks the HTTP client to send. The client turns it into bytes on the wire
// when the request is sent (HttpClient::send) or prepared (HttpClient::prepare).

#include <optional>
#include <string>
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
    // Keep the body's bytes beside the parsed tree (HttpResponse::body), for a caller that
    // stores part of the reply as it came instead of writing the tree out again. The text
    // is then read whole rather than piece by piece, so ask it only of small replies.
    bool keepBody = false;
};

}  // namespace net
