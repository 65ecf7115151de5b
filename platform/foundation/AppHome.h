#pragma once
// The app's home folders: $TOLVANE_HOME (default ~/.local/share/tolvane) with Documents/,
// Library/Preferences/ and Library/Caches/. Names handed in by callers are checked: a name
// with "/", "..", or a NUL byte is refused, so no caller can reach outside its folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace foundation {
namespace test {
struct AppHomeAccess;
}

class AppHome {
  public:
    static std::filesystem::path root();
    static std::filesystem::path documents();
    static std::filesystem::path preferences();
    static std::filesystem::path caches();

    // True for a plain file name: not empty, not "." or "..", no "/", no NUL, no "..".
    static bool isSafeFileName(std::string_view name);
    // documents()/name, or nullopt when the name is not safe.
    static std::optional<std::filesystem::path> documentPath(std::string_view name);

  private:
    friend struct test::AppHomeAccess;
    // Points the home somewhere else (made if missing). Empty: back to the default.
    static void setRoot(const std::filesystem::path& root);
};

// Writes via a temporary file in the same folder, fsync, rename: a reader never sees a
// half-written file. `mode` is applied to the file before the rename. False on failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace foundation
