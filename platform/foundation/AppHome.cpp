#include "foundation/AppHome.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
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
// which every caller already treats as a value.
fs::path ensureDirectory(fs::path dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

}  // namespace

fs::path AppHome::root() {
    {
        std::lock_guard lock(rootMutex());
        if (!rootOverride().empty()) return ensureDirectory(rootOverride());
    }
    if (const char* env = std::getenv("TOLVANE_HOME"); env && *env) return ensureDirectory(env);
    return ensureDirectory(userHome() / ".local" / "share" / "tolvane");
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

bool writeFileAtomically(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.empty() || !path.has_filename()) return false;
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The temporary file sits next to the target so rename() never crosses a file system.
    std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;

    bool ok = true;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe, so a failure here is
    // not reported.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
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
