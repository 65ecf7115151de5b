#include "foundation/Blocks.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOLVANE_BLOCK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TOLVANE_BLOCK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TOLVANE_BLOCK_POISON(p, n) ((void)(p), (void)(n))
#define TOLVANE_BLOCK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace foundation::blocks {

namespace {

// A block is aligned to its size, so a piece finds its block from its own address.
constexpr std::size_t kBlockBytes = 16 * 1024;
static_assert(kMaxPieceBytes * 4 <= kBlockBytes);

// Blocks are cut from runs of kRunBlocks, each run one allocation of the C++ aligned
// allocator (where whatever counts the program's heap sees it). One aligned allocation a
// block cost glibc about twice the block: it takes the size and the alignment over and
// leaves the rest free between blocks, too small for most else, so a reply's tree held some
// 1.5 times its heap bytes resident. A run loses at most one block's alignment. Runs of
// eight held a reply's tree at 2.1 times its size resident, as runs of sixteen did, where runs
// of four lost 2.3 to their alignment; and a run this size fits the heap a reply's pieces
// and its store write have just given back (runs of sixteen left a 100 KB reply's tree
// beside that heap, at 3.8 to 4 times its size).
constexpr std::size_t kRunBlocks = 8;
constexpr std::size_t kRunBytes = kRunBlocks * kBlockBytes;

struct Block;

// A run and which of its blocks are out; kept by the pool, under its lock.
struct Run {
    std::byte* base = nullptr;
    std::uint32_t out = 0;    // bit i: block i is held by a thread or its pieces
    Run* prevFree = nullptr;  // in the pool's list of runs with a block to give
    Run* nextFree = nullptr;
    bool listed = false;
};
static_assert(kRunBlocks <= 32);

// Every thread's blocks come from here, and go back here from whichever thread lets the last
// piece go. A run with a free block gives it before a new run is made, and a run goes back to
// the heap as soon as none of its blocks is out: no spare run stands between a reply and the
// heap. One lock, taken once a block (a block is hundreds of pieces).
class Pool {
  public:
    // A free block and, in `from`, the run it is cut from.
    void* take(Run*& from) {
        std::lock_guard lock(mutex_);
        Run* run = free_;
        if (!run) {
            run = makeRun();
            list(run);
        }
        const auto index = static_cast<std::size_t>(std::countr_one(run->out));
        run->out |= std::uint32_t{1} << index;
        if (run->out == kAllOut) unlist(run);
        std::byte* block = run->base + index * kBlockBytes;
        TOLVANE_BLOCK_UNPOISON(block, kBlockBytes);
        from = run;
        return block;
    }
    // `block` must be wholly let go; `run` is the one it came from.
    void give(Run* run, void* block) noexcept {
        TOLVANE_BLOCK_POISON(block, kBlockBytes);
        std::lock_guard lock(mutex_);
        const auto index = static_cast<std::size_t>((static_cast<std::byte*>(block) - run->base) / kBlockBytes);
        run->out &= ~(std::uint32_t{1} << index);
        if (run->out != 0) {
            if (!run->listed) list(run);
            return;
        }
        unlist(run);
        TOLVANE_BLOCK_UNPOISON(run->base, kRunBytes);
        ::operator delete (run->base, std::align_val_t{kBlockBytes});
        delete run;
    }

  private:
    static constexpr std::uint32_t kAllOut =
        kRunBlocks == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << kRunBlocks) - 1;

    static Run* makeRun() {
        void* memory = ::operator new (kRunBytes, std::align_val_t{kBlockBytes}, std::nothrow);
        if (!memory) throw std::bad_alloc();
        auto* run = new (std::nothrow) Run;
        if (!run) {
            ::operator delete (memory, std::align_val_t{kBlockBytes});
            throw std::bad_alloc();
        }
        run->base = static_cast<std::byte*>(memory);
        // What no thread holds stays unreadable, as memory the heap has taken back would.
        TOLVANE_BLOCK_POISON(memory, kRunBytes);
        return run;
    }
    void list(Run* run) noexcept {
        run->listed = true;
        run->prevFree = nullptr;
        run->nextFree = free_;
        if (free_) free_->prevFree = run;
        free_ = run;
    }
    void unlist(Run* run) noexcept {
        if (!run->listed) return;
        run->listed = false;
        if (run->prevFree) run->prevFree->nextFree = run->nextFree;
        else free_ = run->nextFree;
        if (run->nextFree) run->nextFree->prevFree = run->prevFree;
        run->prevFree = run->nextFree = nullptr;
    }

    std::mutex mutex_;
    Run* free_ = nullptr;  // runs with a block to give, the latest to have one first
};

// Outlives every thread's blocks: made on first use, never destroyed (a thread's block may be
// let go after the statics).
Pool& pool() {
    static Pool* const instance = new Pool;
    return *instance;
}

// While a block is its thread's block to carve from, its count starts from kCarving rather
// than from what has been carved: the thread counts its pieces in a plain counter and settles
// with the block once, when it moves on (a lock-prefixed add per piece cost more than the
// carving itself). Pieces let go meanwhile on any thread take from kCarving, which no block
// can carve enough pieces to bring down to zero, so the block stays while it is carved from.
constexpr std::size_t kCarving = std::size_t{1} << 40;

struct Block {
    // kCarving while it is its thread's block, less the pieces let go since; once settled,
    // the pieces carved from it and not yet let go.
    std::atomic<std::size_t> holds{kCarving};
    std::size_t used = 0;  // bytes taken from its start; its thread's alone
    Run* run = nullptr;

    static Block* make() {
        Run* from = nullptr;
        void* memory = pool().take(from);
        auto* block = new (memory) Block;
        block->used = sizeof(Block);
        block->run = from;
        return block;
    }
    static Block* of(void* piece) {
        return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockBytes - 1));
    }
    // Lets go of `count` holds; the last one gives the block back to its run.
    void release(std::size_t count = 1) noexcept {
        if (holds.fetch_sub(count, std::memory_order_acq_rel) != count) return;
        Run* const from = run;
        this->~Block();
        pool().give(from, this);
    }
};

// The block this thread carves from and how many pieces it has carved from it; settled when
// the thread moves on to another block or ends.
struct CurrentBlock {
    Block* block = nullptr;
    std::size_t carved = 0;

    void retire() noexcept {
        // What stays held is what was carved and not let go; nothing left frees the block.
        std::exchange(block, nullptr)->release(kCarving - std::exchange(carved, 0));
    }
    ~CurrentBlock() {
        if (block) retire();
    }
};
thread_local CurrentBlock threadBlock;

// The pieces let go during a batch, by block: a record's pieces lie in a few blocks (its
// own, its texts' from the reply), so a handful of slots settle nearly all of them at once.
struct Drops {
    static constexpr std::size_t kSlots = 8;
    int depth = 0;
    Block* blocks[kSlots] = {};
    std::size_t counts[kSlots] = {};

    void drop(Block* block) noexcept {
        const std::size_t slot = (reinterpret_cast<std::uintptr_t>(block) / kBlockBytes) % kSlots;
        if (blocks[slot] == block) {
            ++counts[slot];
            return;
        }
        if (blocks[slot]) blocks[slot]->release(counts[slot]);
        blocks[slot] = block;
        counts[slot] = 1;
    }
    void settle() noexcept {
        for (std::size_t slot = 0; slot < kSlots; ++slot) {
            if (Block* block = std::exchange(blocks[slot], nullptr)) block->release(counts[slot]);
        }
    }
};
thread_local Drops drops;

}  // namespace

void* carve(std::size_t bytes, std::size_t align) {
    CurrentBlock& current = threadBlock;
    Block* block = current.block;
    std::size_t at = 0;
    if (block) {
        at = (block->used + align - 1) & ~(align - 1);
        if (at + bytes > kBlockBytes) {
            current.retire();
            block = nullptr;
        }
    }
    if (!block) {
        block = current.block = Block::make();
        at = (block->used + align - 1) & ~(align - 1);
    }
    block->used = at + bytes;
    ++current.carved;
    return reinterpret_cast<char*>(block) + at;
}

void release(void* piece, std::size_t bytes) noexcept {
    // What is let go stays unreadable, so that a piece read after it has gone is caught
    // under the sanitizer as a heap allocation would be.
    TOLVANE_BLOCK_POISON(piece, bytes);
    Drops& pending = drops;
    if (pending.depth > 0) {
        pending.drop(Block::of(piece));
        return;
    }
    Block::of(piece)->release();
}

void beginBatch() noexcept { ++drops.depth; }

void endBatch() noexcept {
    Drops& pending = drops;
    if (pending.depth == 0) return;
    if (--pending.depth == 0) pending.settle();
}

}  // namespace foundation::blocks
