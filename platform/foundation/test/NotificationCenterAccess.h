#pragma once
// Test side of the notification centre.

#include "foundation/NotificationCenter.h"

namespace foundation::test {

struct NotificationCenterAccess {
    // Forgets every observer of `center`; their tokens then remove nothing.
    static void removeAll(NotificationCenter& center) { center.removeAll(); }
};

}  // namespace foundation::test
