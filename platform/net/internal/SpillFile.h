#pragma once
// Internal to the HTTP client: the file a reply's text waits in when it is read before its
// parse (HttpRequest::readBodyText), so that the text is never in the heap.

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
    void* mapped = nullptr;  // kKeptBytes, past the file's end until written
    // The same mapping, when the file's kKeptBytes are allocated on a file system that
    // writes over allocated blocks in place: a body is copied into it, where a write to
    // the file could not fail for want of room (a store through the mapping cannot report
    // a full disk, it would kill the process). Null: bodies are written with pwrite.
    std::uint8_t* writable = nullptr;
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
