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
#include <memory>
#include <type_traits>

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

namespace detail {

// Whether an allocator carves: fixed for all of its kind, or chosen per allocator.
template <bool kChosen>
struct CarveChoice {
    bool inBlock = false;  // the heap unless asked
};
template <>
struct CarveChoice<false> {
    static constexpr bool inBlock = true;
};

}  // namespace detail

// The allocator of what is made by the thousand beside the blocks' other pieces: an array of
// up to kCarvedBytes is carved from this thread's block, a larger one is the heap's. The size
// alone tells which holds an array, so letting one go needs nothing stored. With kChosen each
// allocator carries the choice, made when it is made (the heap by default, and for a copy of
// a container: what copies one holds lives long); otherwise every one carves and the
// allocator is empty.
template <class T, std::size_t kCarvedBytes = kMaxPieceBytes, bool kChosen = false>
struct Allocator : detail::CarveChoice<kChosen> {
    static_assert(kCarvedBytes <= kMaxPieceBytes);
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::bool_constant<!kChosen>;
    template <class U>
    struct rebind {
        using other = Allocator<U, kCarvedBytes, kChosen>;
    };

    Allocator() noexcept = default;
    explicit Allocator(bool inBlock) noexcept requires kChosen { this->inBlock = inBlock; }
    template <class U>
    Allocator(const Allocator<U, kCarvedBytes, kChosen>& other) noexcept {
        if constexpr (kChosen) this->inBlock = other.inBlock;
    }
    Allocator select_on_container_copy_construction() const noexcept {
        if constexpr (kChosen) return {};
        else return *this;
    }

    T* allocate(std::size_t n) {
        if (carved(n)) return static_cast<T*>(carve(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (carved(n)) release(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    bool carved(std::size_t n) const noexcept { return this->inBlock && n <= kCarvedBytes / sizeof(T); }

    template <class U>
    friend bool operator==(const Allocator& a, const Allocator<U, kCarvedBytes, kChosen>& b) noexcept {
        return a.inBlock == b.inBlock;
    }
};

}  // namespace foundation::blocks
