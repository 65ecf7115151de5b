#pragma once

#include <chrono>
#include <exception>
#include <filesystem>

namespace tolvane_server {

// One server per data folder: takes the folder's lock file (kept for the server's life) and
// answers its descriptor. Throws with a message that names the folder when another server
// still holds it after kLockPatience, or the folder cannot be written.
inline constexpr std::chrono::seconds kLockPatience{3};
int lockDataFolder(const std::filesystem::path& dir);
void unlockDataFolder(int lock);

// Whether a failure means the disk (or the process's file-size limit) has no room left.
bool outOfSpace(const std::exception& error);

}  // namespace tolvane_server
