#pragma once
// Shared blocks for things made by the thousand on one thread and let go in bulk, often on
// another: the models' records, the nodes of a decoded reply. Each is carved in order out of
// its thread's current 16 KiB block instead of one heap allocation each: making one costs a
// bump and a count, letting one go a count, and a block goes back when the last piece carved
// from it has gone, on whichever thread that is. Blocks are cut from larger runs, one heap
// allocation each, that go back to the heap once none of their blocks is out. A piece kept
// long keeps its block (and that block's run) with it, so only what is made and let go in
// bulk belongs here.

#include <cstddef>

namespace foundation::blocks {

// The largest single piece a block gives; a record, a node or a small list is far smaller.
inline constexpr std::size_t kMaxPieceBytes = 2048;

// Takes `bytes` (at most kMaxPieceBytes) aligned to `align` from this thread's block.
void* carve(std::size_t bytes, std::size_t align);
// Lets go of a piece carve gave, on any thread; `bytes` as it was asked for.
void release(void* piece, std::size_t bytes) noexcept;

// Between these, what this thread lets go is counted against its block here and settled with
// the block once, when the outermost batch ends, instead of a locked subtraction a piece: for
// an owner that lets go of a record and the dozens of pieces it holds. Batches nest; an end
// without its beginning only settles early, which is always safe.
void beginBatch() noexcept;
void endBatch() noexcept;

}  // namespace foundation::blocks
