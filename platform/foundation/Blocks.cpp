#include "foundation/Blocks.h"

#include <atomic>
#include <cstdint>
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

    static Block* make() {
        // Through the C++ allocator, where whatever counts the program's heap sees them.
        void* memory = ::operator new (kBlockBytes, std::align_val_t{kBlockBytes}, std::nothrow);
        if (!memory) throw std::bad_alloc();
        auto* block = new (memory) Block;
        block->used = sizeof(Block);
        return block;
    }
    static Block* of(void* piece) {
        return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockBytes - 1));
    }
    // Lets go of `count` holds; the last one frees the block.
    void release(std::size_t count = 1) noexcept {
        if (holds.fetch_sub(count, std::memory_order_acq_rel) != count) return;
        TOLVANE_BLOCK_UNPOISON(this, kBlockBytes);
        this->~Block();
        ::operator delete (this, std::align_val_t{kBlockBytes});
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
