#pragma once
// Where the records of a reply live: topics, their authors, images and replies are made by
// the thousand on one thread and let go a page at a time, often on another. They are carved
// out of the platform's shared blocks (foundation/Blocks.h) instead of one heap allocation
// each. A record kept long keeps its block (a few pages of records) with it.
//
//     auto topic = models::makeRecord<GGTopicItem>();   // a std::shared_ptr<GGTopicItem>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/MutableList.h"
#include "foundation/Blocks.h"

namespace models {

template <class T>
struct RecordAllocator {
    using value_type = T;

    RecordAllocator() noexcept = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(sizeof(T) <= foundation::blocks::kMaxPieceBytes, "too large for a record block");
        if (n != 1) throw std::bad_array_new_length();
        return static_cast<T*>(foundation::blocks::carve(sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { foundation::blocks::release(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const RecordAllocator&, const RecordAllocator<U>&) noexcept {
        return true;
    }
};

template <class T, class... Args>
std::shared_ptr<T> makeRecord(Args&&... args) {
    return std::allocate_shared<T>(RecordAllocator<T>(), std::forward<Args>(args)...);
}

// A record's list as makeMutableList makes it; its elements' array is the heap's.
template <class T>
MutableList<T> makeRecordList() {
    return makeRecord<std::vector<std::shared_ptr<T>>>();
}

}  // namespace models
