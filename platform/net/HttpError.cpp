/*
 * Renders a failure as one line: domain, code, then message.
 */
#include "net/HttpError.h"

#include <fmt/format.h>

namespace net {

std::string HttpError::description() const { return fmt::format("{} {}: {}", domain, code, message); }

}  // namespace net
