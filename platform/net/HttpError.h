#pragma once
// Why a request failed. A failure is a value handed to the failure block; nothing throws.

#include <string>

#include "foundation/Value.h"

namespace net {

struct HttpError {
    // kDomainHttp: the server answered with a status outside 200-299 (code = status).
    // kDomainTransport: the transfer failed (code = libcurl's error number).
    // kDomainCancelled: the request was cancelled before it ended (code 0).
    // kDomainRequest: the request could not be built (bad URL, header, method or
    // parameters that cannot be encoded; code 0). Nothing was sent.
    static constexpr const char* kDomainHttp = "http";
    static constexpr const char* kDomainTransport = "transport";
    static constexpr const char* kDomainCancelled = "cancelled";
    static constexpr const char* kDomainRequest = "request";

    std::string domain;
    long code = 0;
    // The HTTP status when a reply head arrived, else 0.
    long status = 0;
    // libcurl's text for transport failures, a short description otherwise.
    std::string message;
    // The reply body of an HTTP failure (a server may explain itself there).
    foundation::Bytes body;

    bool isCancelled() const { return domain == kDomainCancelled; }
    // "<domain> <code>: <message>", for logs and "%@".
    std::string description() const;
};

}  // namespace net
