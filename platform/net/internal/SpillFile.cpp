/*
 * Makes nameless files for reply text and keeps one open beside a shared read-only mapping, with
 * both standing after a successful open and neither after a failed one.
 */
#include "net/internal/SpillFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "foundation/AppHome.h"

namespace net {

int openSpillFile(const std::filesystem::path& folder) {
    if (folder.empty() || !foundation::createPrivateDirectories(folder)) return -1;
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
#endif
    // Also reached when the O_TMPFILE open fails at run time. mkostemp writes the chosen name over
    // the X's, so it needs a writable string.
    std::string name = (folder / ".reply-XXXXXX").native();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::unlink(name.c_str());
    return fd;
}

bool SpillFile::open(const std::filesystem::path& folder) {
    if (fd >= 0) return true;
    fd = openSpillFile(folder);
    if (fd < 0) return false;
    // Shared, so that it shows what later bodies write over the file.
    void* p = ::mmap(nullptr, kKeptBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        // mapped is still null here, so this only closes the descriptor and resets fd, and a later
        // call starts afresh.
        close();
        return false;
    }
    mapped = p;
    return true;
}

void SpillFile::close() {
    if (mapped) ::munmap(mapped, kKeptBytes);
    if (fd >= 0) ::close(fd);
    mapped = nullptr;
    fd = -1;
}

}  // namespace net
