#pragma once
// Test side of the app home.

#include <filesystem>

#include "foundation/AppHome.h"

namespace foundation::test {

struct AppHomeAccess {
    // Points the home somewhere else (made if missing). Empty: back to the default.
    static void setRoot(const std::filesystem::path& root) { AppHome::setRoot(root); }
};

}  // namespace foundation::test
