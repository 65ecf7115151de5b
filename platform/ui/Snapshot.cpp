/*
 * Turns a view and a free-form name into a PNG file in a folder chosen by the environment, and
 * does nothing when that variable is unset or empty.
 */
#include "ui/Snapshot.h"

#include <cstdlib>
#include <filesystem>

#include "ui/Rendering.h"

namespace ui {

bool writeSnapshot(View& view, const std::string& name) {
    const char* dir = std::getenv("TOLVANE_SNAPSHOT_DIR");
    if (!dir || !*dir) return false;
    // The name never leaves the folder: only plain characters survive.
    std::string safe;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        safe += ok ? c : '_';
    }
    // "a/b" has become "a_b" by now; an empty name or one of dots alone, such as "..", falls back
    // to "snapshot".
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "snapshot";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return renderViewToPng(view, (std::filesystem::path(dir) / (safe + ".png")).string());
}

}  // namespace ui
