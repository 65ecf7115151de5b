#pragma once
// A successful reply: any status from 200 to 299.

#include "foundation/ValueDecl.h"

namespace net {

struct HttpResponse {
    long status = 0;
    // The reply's bytes; empty once they were parsed into `json` (a large reply would
    // otherwise be held twice). A caller that stores the text as it came reads it before the
    // parse (HttpRequest::readBodyText).
    foundation::Bytes body;
    // The body parsed as JSON (any value, fragments too) on the transfer thread; nil when
    // the body is empty, is not JSON, or the request asked for no parsing.
    foundation::Value json;
};

}  // namespace net
