#include "foundation/Blocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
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

struct Block {
    // The pieces carved from it and not yet let go, and one more while it is its thread's
    // block to carve from.
    std::atomic<std::size_t> holds{1};
    std::size_t used = 0;  // bytes taken from its start; its thread's alone

    static Block* make() {
        void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
        if (!memory) throw std::bad_alloc();
        auto* block = new (memory) Block;
        block->used = sizeof(Block);
        return block;
    }
    static Block* of(void* piece) {
        return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(piece) & ~(kBlockBytes - 1));
    }
    void release() noexcept {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        TOLVANE_BLOCK_UNPOISON(this, kBlockBytes);
        this->~Block();
        std::free(this);
    }
};

// The block this thread carves from; let go of when the thread ends.
struct CurrentBlock {
    Block* block = nullptr;
    ~CurrentBlock() {
        if (block) std::exchange(block, nullptr)->release();
    }
};
thread_local CurrentBlock threadBlock;

}  // namespace

void* carve(std::size_t bytes, std::size_t align) {
    Block* block = threadBlock.block;
    std::size_t at = 0;
    if (block) {
        at = (block->used + align - 1) & ~(align - 1);
        if (at + bytes > kBlockBytes) {
            threadBlock.block = nullptr;
            block->release();
            block = nullptr;
        }
    }
    if (!block) {
        block = threadBlock.block = Block::make();
        at = (block->used + align - 1) & ~(align - 1);
    }
    block->used = at + bytes;
    block->holds.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<char*>(block) + at;
}

void release(void* piece, std::size_t bytes) noexcept {
    // What is let go stays unreadable, so that a piece read after it has gone is caught
    // under the sanitizer as a heap allocation would be.
    TOLVANE_BLOCK_POISON(piece, bytes);
    Block::of(piece)->release();
}

}  // namespace foundation::blocks
