#pragma once
// A model's list field: absent (null pointer) until something is put in it, then one
// list shared by everyone who holds it, so a screen that appends to a record's list
// changes the record's list.

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/Blocks.h"

namespace models {

// Where a list keeps its elements. A reply's lists are short (a topic's few images, its
// latest replies) and made by the thousand on the transfer thread, then let go a page at a
// time on another: a short one is carved from the thread's block, next to the records it
// lists, instead of a heap allocation freed into another thread's arena. A list that grows
// past kListCarvedBytes (a screen appending to it) moves to the heap.
inline constexpr std::size_t kListCarvedBytes = 256;
template <class T>
using ListAllocator = foundation::blocks::Allocator<T, kListCarvedBytes>;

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
