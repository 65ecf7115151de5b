#include <fmt/format.h>

#include <cmath>

#include "sharing/NSDate+TimeInterval.h"

foundation::DateComponents componetsWithTimeInterval(double interval) {
    const foundation::Date now = foundation::Calendar::now();
    const foundation::Date then{now.secondsSince1970 + interval};
    return foundation::Calendar::difference(now, then);
}

std::string timeDescriptionOfTimeInterval(double interval) {
    if (!std::isfinite(interval)) interval = 0;
    // Rounded as a whole before it is split: rounding only the seconds left over would make
    // 59.6 s read "0:60".
    const double whole = std::round(interval);
    const foundation::DateComponents c = componetsWithTimeInterval(whole);
    const long h = c.hour;
    const long m = c.minute;
    const long s = std::lround(whole - static_cast<double>(h) * 3600 - static_cast<double>(m) * 60);
    if (h < 1) return fmt::format("{}:{:02}", m, s);
    return fmt::format("{}:{:02}:{:02}", h, m, s);
}
