#pragma once
// Where a desktop keeps the person's pictures, found as `xdg-user-dir PICTURES` finds it:
// the XDG_PICTURES_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (default ~/.config),
// else the XDG_PICTURES_DIR variable of the environment, else ~/Pictures. The file's value
// is taken only in its two written forms, "$HOME/..." and an absolute path; a quoted
// relative path or anything else counts as not set. Empty when there is no home either.

#include <filesystem>

namespace services {

std::filesystem::path desktopPicturesFolder();

}  // namespace services
