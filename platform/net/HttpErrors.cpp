/*
 * Builds the errors of a failed request and reads them back: status and body travel in userInfo
 * under the same two keys the accessors look up.
 */
#include "net/HttpErrors.h"

#include <fmt/format.h>

namespace net {

long httpStatus(const foundation::Error& error) { return static_cast<long>(error.userInfo[kStatusKey].integerValue()); }

const foundation::Bytes& replyBody(const foundation::Error& error) {
    // A reference is returned, so the fallback for an error without a body has to outlive the
    // call.
    static const foundation::Bytes none;
    const foundation::Bytes* body = error.userInfo[kBodyKey].asBytes();
    return body ? *body : none;
}

bool isCancelled(const foundation::Error& error) { return error.is(kDomainCancelled); }

foundation::Error httpError(long status, foundation::Bytes body) {
    foundation::Value info;
    info.set(kStatusKey, status);
    info.set(kBodyKey, std::move(body));
    return {kDomainHttp, status, fmt::format("HTTP status {}", status), std::move(info)};
}

foundation::Error transportError(long code, std::string message, long status) {
    foundation::Value info;
    // Without a reply head the key stays absent, and httpStatus() then reads 0.
    if (status > 0) info.set(kStatusKey, status);
    return {kDomainTransport, code, std::move(message), std::move(info)};
}

foundation::Error cancelledError() { return {kDomainCancelled, 0, "cancelled"}; }

foundation::Error requestError(std::string message) { return {kDomainRequest, 0, std::move(message)}; }

}  // namespace net
