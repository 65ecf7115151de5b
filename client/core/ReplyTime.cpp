#include "core/ReplyTime.h"

#include "core/GGUtil.h"
#include "foundation/Value.h"

namespace reply_time {

std::optional<foundation::Date> date(const foundation::Value& milliseconds) {
    // 9999-12-31T23:59:59.999Z
    constexpr double kLast = 253402300799999.0;
    if (!milliseconds.isInteger() && !milliseconds.isDouble()) return std::nullopt;
    const double ms = milliseconds.doubleValue();
    if (!(ms >= 1000 && ms <= kLast)) return std::nullopt;
    return foundation::Date{static_cast<double>(static_cast<long long>(ms) / 1000)};
}

std::string text(const foundation::Value& milliseconds) {
    const std::optional<foundation::Date> when = date(milliseconds);
    return when ? GGUtil::timeToText(*when) : std::string();
}

}  // namespace reply_time
