#include "core/RecordAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOLVANE_RECORD_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TOLVANE_RECORD_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TOLVANE_RECORD_POISON(p, n) ((void)(p), (void)(n))
#define TOLVANE_RECORD_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace models::detail {

namespace {

// A block is aligned to its size, so a record finds its block from its own address.
constexpr std::size_t kRecordBlockBytes = 16 * 1024;
static_assert(kMaxRecordBytes * 4 <= kRecordBlockBytes);

struct RecordBlock {
    // The records made in it and not yet let go, and one more while it is its thread's block
    // to make records in.
    std::atomic<std::size_t> holds{1};
    std::size_t used = 0;  // bytes taken from its start; its thread's alone

    static RecordBlock* make() {
        void* memory = std::aligned_alloc(kRecordBlockBytes, kRecordBlockBytes);
        if (!memory) throw std::bad_alloc();
        auto* block = new (memory) RecordBlock;
        block->used = sizeof(RecordBlock);
        return block;
    }
    static RecordBlock* of(void* record) {
        return reinterpret_cast<RecordBlock*>(reinterpret_cast<std::uintptr_t>(record) & ~(kRecordBlockBytes - 1));
    }
    void release() noexcept {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        TOLVANE_RECORD_UNPOISON(this, kRecordBlockBytes);
        this->~RecordBlock();
        std::free(this);
    }
};

// The block this thread makes records in; let go of when the thread ends.
struct CurrentBlock {
    RecordBlock* block = nullptr;
    ~CurrentBlock() {
        if (block) std::exchange(block, nullptr)->release();
    }
};
thread_local CurrentBlock threadRecordBlock;

}  // namespace

void* allocateRecord(std::size_t bytes, std::size_t align) {
    RecordBlock* block = threadRecordBlock.block;
    std::size_t at = 0;
    if (block) {
        at = (block->used + align - 1) & ~(align - 1);
        if (at + bytes > kRecordBlockBytes) {
            threadRecordBlock.block = nullptr;
            block->release();
            block = nullptr;
        }
    }
    if (!block) {
        block = threadRecordBlock.block = RecordBlock::make();
        at = (block->used + align - 1) & ~(align - 1);
    }
    block->used = at + bytes;
    block->holds.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<char*>(block) + at;
}

void releaseRecord(void* record, std::size_t bytes) noexcept {
    // What is let go stays unreadable, so that a record read after it has gone is caught
    // under the sanitizer as a heap record would be.
    TOLVANE_RECORD_POISON(record, bytes);
    RecordBlock::of(record)->release();
}

}  // namespace models::detail
