#pragma once
// Test side of the keychain.

#include <filesystem>

#include "foundation/Keychain.h"

namespace foundation::test {

struct KeychainAccess {
    // Points the shared keychain at another file. Empty: back to the default.
    static void setFile(const std::filesystem::path& file) { Keychain::setFile(file); }
};

}  // namespace foundation::test
