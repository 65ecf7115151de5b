#pragma once
// Test side of the status-bar banner (its record is read through StatusBarBanner itself).

#include "widgets/StatusBarBanner.h"

namespace widgets::test {

struct StatusBarBannerAccess {
    // No banner, no records; a pending dismissal does nothing.
    static void reset() { StatusBarBanner::reset(); }
};

}  // namespace widgets::test
