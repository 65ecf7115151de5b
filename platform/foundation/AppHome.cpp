#include "foundation/AppHome.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

fs::path& rootOverride() {
    static fs::path p;
    return p;
}

fs::path userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

// Folders are made on demand; a failure shows up later as a failed file operation,
// which every caller already treats as a value. A home made by an older build (0755) is
// closed here too: its files were readable by anyone who could list the folders.
fs::path ensureDirectory(fs::path dir) {
    createPrivateDirectories(dir);
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), st.st_mode & 07700);
    return dir;
}

// mkstemp's pattern, after ".<name>": the marker, then six letters or digits.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;

std::string tempFilePrefix(const fs::path& file) { return "." + file.filename().string() + std::string(kTempMarker); }

// The name of the file a temporary file of writeFileAtomically was made for; nullopt when
// `name` is not such a temporary file.
std::optional<std::string_view> tempFileTarget(std::string_view name) {
    constexpr std::size_t kTail = kTempMarker.size() + kTempRandomLength;
    if (name.size() < 2 + kTail || name.front() != '.') return std::nullopt;
    const std::string_view random = name.substr(name.size() - kTempRandomLength);
    const bool alphanumeric = std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    if (!alphanumeric || name.substr(name.size() - kTail, kTempMarker.size()) != kTempMarker) return std::nullopt;
    return name.substr(1, name.size() - 1 - kTail);
}

// True when `path` still names the file open as `fd`.
bool stillNamed(int fd, const char* path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Removes one temporary file unless a writer holds it. A writer locks its file right after
// making it and keeps the lock until the rename, so a file whose lock is free belongs to a
// writer that died. Where locks are not supported nothing is removed.
bool removeIfStale(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        stillNamed(fd, path.c_str())) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

fs::path AppHome::root() { return ensureDirectory(rootLocation()); }

fs::path AppHome::rootLocation() {
    {
        std::lock_guard lock(rootMutex());
        if (!rootOverride().empty()) return rootOverride();
    }
    if (const char* env = std::getenv("TOLVANE_HOME"); env && *env) return env;
    return userHome() / ".local" / "share" / "tolvane";
}

fs::path AppHome::documents() { return ensureDirectory(root() / "Documents"); }

fs::path AppHome::preferences() { return ensureDirectory(root() / "Library" / "Preferences"); }

fs::path AppHome::caches() { return ensureDirectory(root() / "Library" / "Caches"); }

void AppHome::setRoot(const fs::path& root) {
    std::lock_guard lock(rootMutex());
    rootOverride() = root;
    if (!root.empty()) ensureDirectory(root);
}

bool AppHome::isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.find("..") != std::string_view::npos) return false;
    return true;
}

std::optional<fs::path> AppHome::documentPath(std::string_view name) {
    if (!isSafeFileName(name)) return std::nullopt;
    return documents() / fs::path(std::string(name));
}

std::size_t AppHome::removeStaleTempFiles() {
    std::size_t removed = 0;
    std::error_code ec;
    // Symbolic links are neither followed into nor removed: the writer never makes one.
    for (fs::recursive_directory_iterator it(root(), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        const std::string entry = it->path().filename().string();
        if (tempFileTarget(entry) && removeIfStale(it->path())) ++removed;
    }
    return removed;
}

bool createPrivateDirectories(const fs::path& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !createPrivateDirectories(parent)) return false;
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // mkdir's mode passes through the umask; this one does not.
        ::chmod(dir.c_str(), 0700);
        return true;
    }
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t removeStaleTempFiles(const fs::path& file) {
    if (file.empty() || !file.has_filename()) return 0;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string name = file.filename().string();
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const auto target = tempFileTarget(entry);
        if (target && *target == name && removeIfStale(it->path())) ++removed;
    }
    return removed;
}

namespace {

// Temporary files outlive only a killed process, so one sweep of a folder per process finds
// them all; listing the folder on every write would cost the image cache a directory scan
// per picture.
// Never destroyed: a cache's destructor at exit still writes its record through here.
void sweepFolderOnce(const fs::path& dir) {
    static auto* mutex = new std::mutex;
    static auto* swept = new std::set<std::string>;
    std::error_code ec;
    const fs::path key = fs::absolute(dir, ec).lexically_normal();
    {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!swept->insert(key.string()).second) return;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (tempFileTarget(it->path().filename().string())) removeIfStale(it->path());
    }
}

}  // namespace

bool writeFileAtomically(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.empty() || !path.has_filename()) return false;
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    sweepFolderOnce(dir);
    // The temporary file sits next to the target so rename() never crosses a file system.
    // It is locked from the start until the rename, which tells a sweep that it is alive;
    // one swept in the moment before the lock took hold is given up for a new one.
    std::string tmpl;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        tmpl = (dir / (tempFilePrefix(path) + "XXXXXX")).string();
        fd = mkstemp(tmpl.data());
        if (fd < 0) return false;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0 && !stillNamed(fd, tmpl.c_str())) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    // Renamed while still open, so the lock lasts as long as the temporary name does.
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmpl.c_str());
    // fsync has already reported any write error close could.
    ::close(fd);
    if (!ok) return false;
    // Make the rename itself durable; the data is already safe, so a failure here is
    // not reported.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFile(const fs::path& path, std::string_view bytes, bool append, unsigned mode) {
    const mode_t m = static_cast<mode_t>(mode & 07777);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), m);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, m) == 0 && writeAll(fd, bytes);
    return (::close(fd) == 0) && ok;
}

std::optional<std::string> readFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace foundation
