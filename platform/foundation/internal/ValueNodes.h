#pragma once
// Inside a Value's node: how it was made and how its last owner lets it go, its kinds (a
// heap object, or a text carved with its characters from a block). For the value's own
// sources and the few that look into a node; everything else holds a Value by
// foundation/ValueDecl.h alone.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/ValueDecl.h"

namespace foundation {

namespace detail {

// A node that Values and keys share, past its count of owners (detail::RefCounted, which
// foundation/ValueDecl.h holds for copies to add to): the last owner frees it. Atomic,
// since a tree is built on one thread and read or copied on others. The count's top bits,
// set once before the node is shared and never again, tell how the node was made: carved
// from a block (foundation/Blocks.h) rather than made on the heap, which the last owner
// gives back there, and, for a text, whether its characters follow the node in its piece
// (detail::BlockText) rather than sit in a std::string.
struct Node : RefCounted {
    static constexpr std::size_t kInBlock = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
    static constexpr std::size_t kBlockText = kInBlock >> 1;
    static constexpr std::size_t kFlags = kInBlock | kBlockText;
    // True when the caller was the last owner. An owner that finds the count at one is the
    // only one: a new owner is only ever made from an existing one, so no other thread can
    // raise it meanwhile, and the node goes without the locked subtraction. That matters when
    // a page of cold nodes is let go: the plain load lets the next node's miss start before
    // this one has ended, where a locked instruction would wait for it. The flags are set
    // before a node is shared and never change, so they need no care here.
    // `owners` is how many of them the caller lets go at once.
    bool release(std::size_t owners = 1) noexcept {
        if ((refs.load(std::memory_order_acquire) & ~kFlags) == owners) return true;
        return (refs.fetch_sub(owners, std::memory_order_acq_rel) & ~kFlags) == owners;
    }
    bool shared() const noexcept { return (refs.load(std::memory_order_acquire) & ~kFlags) > 1; }
    // For an owner that hands out copies by the thousand (foundation::BulkCopies): takes n
    // references in one add, and gives back the ones it did not hand out in one subtraction.
    // The owner keeps a reference of its own through both, so giving back never frees.
    void retainMany(std::size_t n) noexcept { refs.fetch_add(n, std::memory_order_relaxed); }
    void releaseUnused(std::size_t n) noexcept { refs.fetch_sub(n, std::memory_order_release); }
    bool inBlock() const noexcept { return (refs.load(std::memory_order_relaxed) & kInBlock) != 0; }
    bool blockText() const noexcept { return (refs.load(std::memory_order_relaxed) & kBlockText) != 0; }
    void markInBlock() noexcept { refs.store(1 | kInBlock, std::memory_order_relaxed); }
    void markBlockText() noexcept { refs.store(1 | kInBlock | kBlockText, std::memory_order_relaxed); }
};

// Every node is a Node: a Value holds it by its count alone.
inline Node* nodeOf(RefCounted* node) noexcept { return static_cast<Node*>(node); }
inline const Node* nodeOf(const RefCounted* node) noexcept { return static_cast<const Node*>(node); }

template <class T>
struct Shared final : Node {
    template <class... Args>
    explicit Shared(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

// A text a reader made: its characters, NUL-terminated, follow this header in the same
// piece of a block, so that making one is a carve and letting it go a count, with no heap
// allocation on either thread. The std::string that Value::str() answers is made from them
// on its first call only, once whichever thread calls first, and goes with the node.
struct BlockText final : Node {
    explicit BlockText(std::uint32_t n) noexcept : size(n) {}
    ~BlockText() { delete made.load(std::memory_order_acquire); }
    BlockText(const BlockText&) = delete;
    BlockText& operator=(const BlockText&) = delete;

    static constexpr std::size_t bytesFor(std::size_t n) noexcept { return sizeof(BlockText) + n + 1; }
    char* chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    std::string_view view() const noexcept { return {chars(), size}; }

    std::atomic<std::string*> made{nullptr};
    std::uint32_t size;
};

// The characters of a string value's node, of either kind, without making anything.
inline std::string_view textOf(const RefCounted* node) noexcept {
    if (nodeOf(node)->blockText()) return static_cast<const BlockText*>(node)->view();
    return static_cast<const Shared<std::string>*>(node)->value;
}

}  // namespace detail

}  // namespace foundation
