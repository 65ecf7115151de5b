#pragma once
// A model's list field: absent (null pointer) until something is put in it, then one
// list shared by everyone who holds it, so a screen that appends to a record's list
// changes the record's list.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "foundation/Blocks.h"

namespace models {

// Where a list keeps its elements. A reply's lists are short (a topic's few images, its
// latest replies) and made by the thousand on the transfer thread, then let go a page at a
// time on another: a short one is carved from the thread's block, next to the records it
// lists, instead of a heap allocation freed into another thread's arena. A list that grows
// past kCarvedBytes (a screen appending to it) moves to the heap; the size alone tells which
// one holds an array, so letting it go needs nothing stored.
template <class T>
struct ListAllocator {
    using value_type = T;
    static constexpr std::size_t kCarvedBytes = 256;
    static_assert(kCarvedBytes <= foundation::blocks::kMaxPieceBytes);

    ListAllocator() noexcept = default;
    template <class U>
    ListAllocator(const ListAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > kCarvedBytes / sizeof(T)) return std::allocator<T>().allocate(n);
        return static_cast<T*>(foundation::blocks::carve(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n > kCarvedBytes / sizeof(T)) return std::allocator<T>().deallocate(p, n);
        foundation::blocks::release(p, n * sizeof(T));
    }

    template <class U>
    friend bool operator==(const ListAllocator&, const ListAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace models

template <class T>
using MutableList = std::shared_ptr<std::vector<std::shared_ptr<T>, models::ListAllocator<std::shared_ptr<T>>>>;

template <class T>
MutableList<T> makeMutableList() {
    return std::make_shared<typename MutableList<T>::element_type>();
}

namespace models {

// The elements of `list` as a plain vector, none for an absent list: for a screen that keeps
// or passes on a copy of them.
template <class T>
std::vector<std::shared_ptr<T>> elementsOf(const MutableList<T>& list) {
    if (!list) return {};
    return std::vector<std::shared_ptr<T>>(list->begin(), list->end());
}

}  // namespace models
