#pragma once
// Internal to the HTTP client: where the bytes of one reply are kept as libcurl hands them
// over, and how they are lent for reading once it has all come.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"

namespace net {

struct SpillFile;

class ReplyBody {
  public:
    // Small pieces, as libcurl hands the body over: the reader frees each once passed, so
    // while the tree grows at most one piece of the text is held beside it (with pieces of
    // 1 MiB a reply of up to that size was held whole, peaking at 3.3 times its size).
    static constexpr std::size_t kPiece = 16u << 10;

    // The stage a body bound for the spill file is gathered in: libcurl hands the body over
    // 16 KB at a time, whatever it read at once, and each read takes one write to the file,
    // not one per piece. A body the stage holds whole (a page of the feed, whose declared
    // length sizes the stage) is lent from it and never written: written and read back
    // through the mapping, it was held twice, the stage in the heap beside the file's pages,
    // and paid the write, the faults and the pages' release. The stage stays below malloc's
    // mapping threshold, so that letting it go never unmaps.
    static constexpr std::size_t kStagedBytes = 120u << 10;

    ReplyBody() = default;
    ReplyBody(const ReplyBody&) = delete;
    ReplyBody& operator=(const ReplyBody&) = delete;
    ~ReplyBody() { dropSpill(); }

    // A reply to be read as JSON arrives in pieces, which the reader releases as it builds
    // the tree, so that the text and the tree are not both held whole; any other reply is
    // one run of bytes.
    void keepInPieces() { inPieces_ = true; }
    bool inPieces() const { return inPieces_; }
    // Writes the body to the spill file `fd` as it arrives: a file with no name, so that no
    // path (a failure, a cancel, the process killed) leaves it behind. `kept`: the engine's
    // kept file, lent for this body and given back, not closed, when done with it; null: a
    // file of the body's own, closed with it. A negative `fd` leaves the body in memory.
    void spillInto(int fd, SpillFile* kept);
    // The length the reply declares, which sizes what the body is kept in.
    void expect(std::size_t declared);

    // Adds the next bytes; false when they could not be kept.
    bool keep(const std::uint8_t* bytes, std::size_t n);
    std::size_t size() const { return receivedBytes_; }
    // The spill file failed and its bytes could not be read back.
    bool unkept() const { return unkept_; }

    // The pieces of a body kept in pieces, for the reader to release as it goes.
    std::vector<foundation::Bytes>& pieces() { return pieces_; }
    // The whole body as one run of bytes.
    foundation::Bytes take();

    // The whole body lent for reading: mapped from the spill file (outside the heap), the
    // stage itself when the body never outgrew it, or the pieces joined.
    struct Lent {
        void* mapped = nullptr;
        std::size_t mappedSize = 0;
        bool ownsMapping = true;  // false: a view into the kept spill file's standing mapping
        std::size_t dropped = 0;  // bytes from the mapping's start whose pages were let go
        foundation::Bytes held;
        Lent() = default;
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        ~Lent();
        std::string_view text() const {
            if (mapped) return {static_cast<const char*>(mapped), mappedSize};
            return {reinterpret_cast<const char*>(held.data()), held.size()};
        }
        // Lets the mapped pages before `passed` go from the process, in stretches of at least
        // kLetGoBytes and a kLetGoCalls-th of the body, and the whole of it once passed: read
        // where they lie, they would stay resident beside the tree built from them. The file
        // keeps them, so a later read finds them again. Each call stops every CPU the app
        // runs on, so a few large stretches a body; only a body past the stage is mapped.
        static constexpr std::size_t kLetGoBytes = 64u << 10;
        static constexpr std::size_t kLetGoCalls = 4;
        void letGo(std::size_t passed);
        // The body as the response's own bytes: copied out of a mapping, moved when held.
        foundation::Bytes take() {
            if (!mapped) return std::move(held);
            const std::string_view t = text();
            return foundation::Bytes(t.begin(), t.end());
        }
    };
    void lend(Lent& out);

  private:
    void keepInMemory(const std::uint8_t* bytes, std::size_t n);
    bool spillBytes(const std::uint8_t* bytes, std::size_t n);
    // The staged bytes into the file; on failure they stay staged.
    bool writeStaged();
    // What the file holds back into memory, and the file let go; false when it could not
    // be read.
    bool unspill();
    void dropSpill();

    bool inPieces_ = false;
    foundation::Bytes received_;
    std::vector<foundation::Bytes> pieces_;
    std::size_t receivedBytes_ = 0;
    std::size_t receivedInMemory_ = 0;  // of the pieces
    std::size_t declaredBytes_ = 0;     // 0: not declared

    // -1: the body is in memory.
    int spill_ = -1;
    SpillFile* kept_ = nullptr;  // the engine's kept file, when spill_ is it
    bool spillFailed_ = false;   // a write to the spill file failed
    bool unkept_ = false;

    foundation::Bytes staged_;  // the last bytes kept, not yet in the spill file
};

}  // namespace net
