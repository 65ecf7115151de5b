/*
 * Formats an Error as text, leaving out its userInfo.
 */
#include "foundation/Error.h"

#include <fmt/format.h>

namespace foundation {

// A default-constructed Error gives " 0: ", not an empty string.
std::string Error::description() const { return fmt::format("{} {}: {}", domain, code, message); }

}  // namespace foundation
