#include "core/ReplyTime.h"

#include <string>

#include "core/GGUtil.h"
#include "foundation/Value.h"

namespace reply_time {

std::optional<foundation::Date> date(const foundation::Value& milliseconds) {
    // 9999-12-31T23:59:59.999Z
    constexpr double kLast = 253402300799999.0;
    // A number, or a text of nothing but its digits ("1426643400000"): the readers of the
    // models take both, and anything else in a text ("yesterday", "") reads as 0.
    const bool digits = milliseconds.isString() && !milliseconds.str().empty() && milliseconds.str().size() <= 18 &&
                        milliseconds.str().find_first_not_of("0123456789") == std::string::npos;
    if (!milliseconds.isInteger() && !milliseconds.isDouble() && !digits) return std::nullopt;
    const double ms = milliseconds.doubleValue();
    if (!(ms >= 1000 && ms <= kLast)) return std::nullopt;
    return foundation::Date{static_cast<double>(static_cast<long long>(ms) / 1000)};
}

std::string text(const foundation::Value& milliseconds) {
    const std::optional<foundation::Date> when = date(milliseconds);
    return when ? GGUtil::timeToText(*when) : std::string();
}

}  // namespace reply_time
