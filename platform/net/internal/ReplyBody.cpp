/*
 * Gathers a reply's body as it arrives and hands it over whole at the end. With a spill file the
 * bytes pass through a staging buffer into the file; without one they go to memory, as a single
 * buffer or as pieces. When the file fails, unspill() moves the body back into memory and
 * collecting goes on there. File offsets are worked out from receivedBytes_, which keep() raises
 * only after the new bytes are stored. take() gives up the bytes in memory, while lend() can also
 * give a mapping of the file.
 */
#include "net/internal/ReplyBody.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/internal/SpillFile.h"

namespace net {

namespace {

// At `at`: a kept spill file may hold an earlier body's bytes at and past it.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t n, std::size_t at) {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, bytes, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure; retrying it could loop forever.
        if (put <= 0) return false;
        bytes += put;
        at += static_cast<std::size_t>(put);
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void ReplyBody::spillInto(int fd, SpillFile* kept) {
    spill_ = fd;
    kept_ = fd >= 0 ? kept : nullptr;
}

void ReplyBody::expect(std::size_t declared) {
    declaredBytes_ = declared;
    if (!inPieces_) received_.reserve(declared);
}

bool ReplyBody::keep(const std::uint8_t* bytes, std::size_t n) {
    if (spill_ >= 0 && !spillBytes(bytes, n)) {
        // The disk is full (or the file went bad): what it holds comes back into memory
        // and the rest of the body stays there.
        spillFailed_ = true;
        if (!unspill()) return false;
    }
    // Not an else: after a successful unspill() spill_ is -1, and the bytes that failed to spill
    // are stored here.
    if (spill_ < 0) keepInMemory(bytes, n);
    receivedBytes_ += n;
    return true;
}

void ReplyBody::keepInMemory(const std::uint8_t* bytes, std::size_t n) {
    if (!inPieces_) {
        received_.insert(received_.end(), bytes, bytes + n);
        return;
    }
    std::size_t have = receivedInMemory_;
    while (n > 0) {
        // A piece is filled only up to its reserved capacity, so it never reallocates and copies
        // what it holds.
        if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity()) {
            // The last piece of a declared length is cut to what remains.
            const std::size_t want = declaredBytes_ > have ? declaredBytes_ - have : kPiece;
            pieces_.emplace_back().reserve(std::min(want, kPiece));
        }
        foundation::Bytes& last = pieces_.back();
        const std::size_t take = std::min(n, last.capacity() - last.size());
        last.insert(last.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        have += take;
    }
    receivedInMemory_ = have;
}

bool ReplyBody::spillBytes(const std::uint8_t* bytes, std::size_t n) {
    if (staged_.capacity() == 0) {
        const std::size_t rest = declaredBytes_ > receivedBytes_ ? declaredBytes_ - receivedBytes_ : kStagedBytes;
        staged_.reserve(std::min(rest, kStagedBytes));
    }
    // With a capacity of 64, 50 bytes staged and 20 arriving, the 50 are written and the 20
    // staged. A chunk of 100 would go straight to the file, at receivedBytes_, because the staging
    // buffer has just been emptied.
    if (staged_.size() + n > staged_.capacity()) {
        if (!writeStaged()) return false;
        if (n > staged_.capacity()) return writeAll(spill_, bytes, n, receivedBytes_);
    }
    staged_.insert(staged_.end(), bytes, bytes + n);
    return true;
}

bool ReplyBody::writeStaged() {
    if (staged_.empty()) return true;
    if (!writeAll(spill_, staged_.data(), staged_.size(), receivedBytes_ - staged_.size())) return false;
    // Cleared only after the whole write succeeded: on failure unspill() still finds these bytes
    // here.
    staged_.clear();
    return true;
}

bool ReplyBody::unspill() {
    const int fd = spill_;
    // The staged bytes are the tail of the body, so the file is relied on only for what comes
    // before them, even if a failed write got part of them there.
    const std::size_t inFile = receivedBytes_ - staged_.size();
    std::vector<std::uint8_t> chunk(kPiece);
    std::size_t at = 0;
    bool ok = true;
    while (ok && at < inFile) {
        const ssize_t got = ::pread(fd, chunk.data(), std::min(kPiece, inFile - at), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ends before the bytes it should hold, which is a failure too.
        ok = got > 0;
        if (ok) {
            keepInMemory(chunk.data(), static_cast<std::size_t>(got));
            at += static_cast<std::size_t>(got);
        }
    }
    dropSpill();
    if (ok) keepInMemory(staged_.data(), staged_.size());
    foundation::Bytes().swap(staged_);
    unkept_ = !ok;
    return ok;
}

void ReplyBody::dropSpill() {
    // Clearing spill_ first makes a second call do nothing.
    const int fd = std::exchange(spill_, -1);
    if (fd < 0) return;
    SpillFile* const kept = std::exchange(kept_, nullptr);
    if (!kept) {
        ::close(fd);
        return;
    }
    kept->lent = false;
    if (spillFailed_ || receivedBytes_ > SpillFile::kKeptBytes) kept->close();
}

foundation::Bytes ReplyBody::take() {
    if (!inPieces_) return std::move(received_);
    foundation::Bytes out;
    if (pieces_.size() == 1) {
        out = std::move(pieces_.front());
    } else {
        out.reserve(receivedBytes_);
        for (foundation::Bytes& piece : pieces_) {
            out.insert(out.end(), piece.begin(), piece.end());
            // Each piece is freed as soon as it is copied, so the pieces and the joined body are
            // not both held in full.
            foundation::Bytes().swap(piece);
        }
    }
    pieces_.clear();
    return out;
}

void ReplyBody::lend(Lent& out) {
    if (spill_ >= 0 && receivedBytes_ > 0 && staged_.size() == receivedBytes_) {
        // Nothing of it reached the file: the file goes back unwritten.
        dropSpill();
        out.held = std::move(staged_);
        return;
    }
    if (spill_ >= 0) {
        if (!writeStaged()) {
            spillFailed_ = true;
            // If the file cannot be read back, `out` stays empty and unkept_ is set; otherwise
            // spill_ is now -1 and the body leaves through take() below.
            if (!unspill()) return;
        }
        foundation::Bytes().swap(staged_);
    }
    // mmap() refuses a length of zero, so an empty body goes to take().
    if (spill_ >= 0 && receivedBytes_ > 0) {
        if (kept_ && receivedBytes_ <= SpillFile::kKeptBytes) {
            out.mapped = kept_->mapped;
            out.mappedSize = receivedBytes_;
            // The mapping belongs to the kept file, so the destructor must not unmap it.
            out.ownsMapping = false;
            return;
        }
        void* p = ::mmap(nullptr, receivedBytes_, PROT_READ, MAP_PRIVATE, spill_, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, receivedBytes_, MADV_SEQUENTIAL);
            out.mapped = p;
            out.mappedSize = receivedBytes_;
            return;
        }
        if (!unspill()) return;
    }
    out.held = take();
}

ReplyBody::Lent::~Lent() {
    if (mapped && ownsMapping) ::munmap(mapped, mappedSize);
}

void ReplyBody::Lent::letGo(std::size_t passed) {
    static const auto kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Each call is a TLB shootdown on every CPU the app's threads run on: a few large
    // stretches a body, not one per read step, and the rest once the reader is through.
    const std::size_t stretch = std::max(kLetGoBytes, mappedSize / kLetGoCalls) / kPage * kPage;
    // With a stretch of 1 MiB, 2.5 MiB passed gives 2 MiB, and only what lies past `dropped` is
    // released. Both ends stay multiples of the page size, as madvise() needs for its start. At
    // the end of the body a last partial page stays mapped in.
    const std::size_t upTo = passed >= mappedSize ? mappedSize / kPage * kPage : passed / stretch * stretch;
    if (!mapped || upTo <= dropped) return;
    ::madvise(static_cast<char*>(mapped) + dropped, upTo - dropped, MADV_DONTNEED);
    dropped = upTo;
}

}  // namespace net
