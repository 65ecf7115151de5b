#include "net/internal/SpillFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>

#include "foundation/AppHome.h"

namespace net {

namespace {

// Allocates the first `bytes` of the spill file `fd` where later writes over them cannot run
// out of room: on the file systems that overwrite allocated blocks in place (not on those
// that copy on write). False, with the file left empty, elsewhere or when the room is not
// there (a full disk, a file size limit).
bool allocatesInPlace(int fd, std::size_t bytes) {
    constexpr long kExt4 = 0xEF53, kXfs = 0x58465342, kTmpfs = 0x01021994;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    const auto type = static_cast<long>(fs.f_type);
    if (type != kExt4 && type != kXfs && type != kTmpfs) return false;
    if (::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) == 0) return true;
    (void)!::ftruncate(fd, 0);
    return false;
}

}  // namespace

int openSpillFile(const std::filesystem::path& folder) {
    if (folder.empty() || !foundation::createPrivateDirectories(folder)) return -1;
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
#endif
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
    const bool inPlace = allocatesInPlace(fd, kKeptBytes);
    void* p = ::mmap(nullptr, kKeptBytes, inPlace ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close();
        return false;
    }
    mapped = p;
    if (inPlace) writable = static_cast<std::uint8_t*>(p);
    return true;
}

void SpillFile::close() {
    if (mapped) ::munmap(mapped, kKeptBytes);
    if (fd >= 0) ::close(fd);
    mapped = nullptr;
    writable = nullptr;
    fd = -1;
}

}  // namespace net
