#pragma once
// Test side of the main bundle.

#include <filesystem>

#include "foundation/Bundle.h"

namespace foundation::test {

struct BundleAccess {
    // Reads resources from another folder. Empty: back to the normal root.
    static void setRoot(const std::filesystem::path& root) { Bundle::setRoot(root); }
};

}  // namespace foundation::test
