#pragma once
// Writing data into a folder that is kept out of the device's backup.
//
// The platform's "excluded from backup" mark is, on this system, the cache-directory tag
// that Linux backup tools honour: a file "CACHEDIR.TAG" with the standard signature in the
// marked folder (a plain file is marked with the extended attribute
// "user.xdg.robots.backup" = "false"). On system 5.0.1 the older mark is the extended
// attribute "user.com.apple.MobileBackup" holding the one byte 1.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

// Marks an existing item as excluded from backup, by the device's system version: 5.1 and
// later the platform's mark, exactly 5.0.1 the older attribute, anything lower nothing
// (false). False also for a missing item or when the mark cannot be set.
bool addSkipBackupAttributeToItemAtURL(const std::filesystem::path& item);

// Writes `data` to folder/fileName: makes the folder (with its parents) when missing, marks
// the folder as excluded from backup (a failed mark stops the save unless the system is
// 5.0 or older) and writes, atomically when asked. A file name that is empty or holds "/",
// ".." or a NUL byte is refused before anything is touched. Returns whether the file was
// written.
bool saveToPath(std::span<const std::uint8_t> data, const std::filesystem::path& folder, std::string_view fileName,
                bool atomically);
