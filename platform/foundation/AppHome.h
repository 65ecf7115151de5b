#pragma once
// The app's home folders: $TOLVANE_HOME (default ~/.local/share/tolvane) with Documents/,
// Library/Preferences/ and Library/Caches/. Names handed in by callers are checked: a name
// with "/", "..", or a NUL byte is refused, so no caller can reach outside its folder.
//
// The home is private to its user, as the phone's sandbox is to its app: folders are made
// 0700 and files written 0600, whatever the process's umask. The home and its three
// folders lose any group or other permission they had when they are handed out.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace foundation {
namespace test {
struct AppHomeAccess;
}

class AppHome {
  public:
    static std::filesystem::path root();
    // Where root() is, without making it or looking at it: for a caller that keeps a file
    // of the home open and finds out from the file's name when the home went away.
    static std::filesystem::path rootLocation();
    static std::filesystem::path documents();
    static std::filesystem::path preferences();
    static std::filesystem::path caches();

    // True for a plain file name: not empty, not "." or "..", no "/", no NUL, no "..".
    static bool isSafeFileName(std::string_view name);
    // documents()/name, or nullopt when the name is not safe.
    static std::optional<std::filesystem::path> documentPath(std::string_view name);

    // Removes, anywhere in the home, what interrupted atomic writes left behind (see
    // removeStaleTempFiles below). Answers how many files went.
    static std::size_t removeStaleTempFiles();

  private:
    friend struct test::AppHomeAccess;
    // Points the home somewhere else (made if missing). Empty: back to the default.
    static void setRoot(const std::filesystem::path& root);
};

// Makes `dir` and every missing folder above it; each folder made here is 0700 whatever
// the umask, folders that exist keep their mode. True when `dir` is a folder afterwards.
bool createPrivateDirectories(const std::filesystem::path& dir);

// Writes via a temporary file ".<name>.tmp-XXXXXX" in the same folder, fsync, rename: a
// reader never sees a half-written file. `mode` is applied to the file before the rename,
// whatever the umask. The first write into a folder in this process first removes the
// stale temporary files that killed writes left there. False on failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600);
// Writes in place (or appends with `append`), for files that are only ever added to. The
// file ends with `mode` whatever the umask, also when it existed. False on failure.
bool writeFile(const std::filesystem::path& path, std::string_view bytes, bool append = false, unsigned mode = 0600);
std::optional<std::string> readFile(const std::filesystem::path& path);
// All of `bytes` to the open file `fd`, going on after an interrupted write. False on failure.
bool writeAll(int fd, std::string_view bytes);

// Removes the temporary files a writeFileAtomically of `file` left when its process died
// between making and renaming them: exactly the names ".<name>.tmp-XXXXXX" beside `file`,
// and only those no writer holds (a writer keeps its temporary file locked until the
// rename). Answers how many went.
std::size_t removeStaleTempFiles(const std::filesystem::path& file);

}  // namespace foundation
