#pragma once
// Internal to the HTTP client: the file a reply's text waits in when it is read before its
// parse (HttpRequest::readBodyText), so that a long text is never in the heap.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace net {

// A file with no name in `folder` (the app's own, made private if missing), open for reading
// and writing; -1 when none can be made there. Where the file system has no unnamed files
// a file of an unguessable name is made and its name removed at once. No road (a failure, a
// cancel, the process killed) can leave it behind.
int openSpillFile(const std::filesystem::path& folder);

// The spill file an engine keeps between transfers, with a read-only mapping of its first
// kKeptBytes that stands as long as the file: a body that fits is written over the last one
// and read where it lies, with no file made, mapped, unmapped (on this machine a TLB
// shootdown across every CPU the app runs on) and closed per reply. Lent to one transfer
// at a time. A body past kKeptBytes, or a failed write, ends it: a long reply is not left
// lying on disk, and the next body starts a fresh file.
struct SpillFile {
    static constexpr std::size_t kKeptBytes = 1u << 20;
    int fd = -1;
    // kKeptBytes, read-only, past the file's end until written. Bodies are written with
    // pwrite, not through a writable mapping: a page the reader let go would fault back in
    // on every reply's write (on ext4 a fault of the file system's own each), and a store
    // through a mapping cannot report a full disk.
    void* mapped = nullptr;
    bool lent = false;

    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile() { close(); }

    // Makes the file and its mapping in `folder` when there is none; false when none could
    // be made.
    bool open(const std::filesystem::path& folder);
    void close();
};

}  // namespace net
