#pragma once
// How a request fails: a foundation::Error in one of the domains below, handed to the
// failure block; nothing throws. What the server said travels in the error's userInfo and
// is read back with the accessors here.

#include <string>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"

namespace net {

// The server answered with a status outside 200-299 (code = status; the reply body kept).
inline constexpr const char* kDomainHttp = "http";
// The transfer failed (code = libcurl's error number).
inline constexpr const char* kDomainTransport = "transport";
// The request was cancelled before it ended (code 0).
inline constexpr const char* kDomainCancelled = "cancelled";
// The request could not be built (bad URL, header, method or parameters that cannot be
// encoded; code 0). Nothing was sent.
inline constexpr const char* kDomainRequest = "request";

// The userInfo keys of a request failure.
inline constexpr const char* kStatusKey = "status";
inline constexpr const char* kBodyKey = "body";

// The HTTP status when a reply head arrived, else 0.
long httpStatus(const foundation::Error& error);
// The reply body of an HTTP failure (a server may explain itself there); empty otherwise.
// Lives as long as the error.
const foundation::Bytes& replyBody(const foundation::Error& error);
bool isCancelled(const foundation::Error& error);

// kDomainHttp: "HTTP status <status>", with the status and the body.
foundation::Error httpError(long status, foundation::Bytes body);
// kDomainTransport with libcurl's code and text; `status` when a reply head arrived.
foundation::Error transportError(long code, std::string message, long status = 0);
foundation::Error cancelledError();
foundation::Error requestError(std::string message);

}  // namespace net
