#pragma once
// Where the records of a reply live: topics, their authors, images and replies are made by
// the thousand on one thread and let go a page at a time, often on another. They are carved
// in order out of shared blocks instead of one heap allocation each: making one costs a bump
// and a count, letting one go a count, and a block goes back to the heap when the last record
// made in it has gone, on whichever thread that is. A record kept long keeps its block (a few
// pages of records) with it.
//
//     auto topic = models::makeRecord<GGTopicItem>();   // a std::shared_ptr<GGTopicItem>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/MutableList.h"

namespace models {

namespace detail {

// The largest single record a block takes; the records and lists of the models are far
// smaller.
inline constexpr std::size_t kMaxRecordBytes = 2048;

void* allocateRecord(std::size_t bytes, std::size_t align);
void releaseRecord(void* record, std::size_t bytes) noexcept;

}  // namespace detail

template <class T>
struct RecordAllocator {
    using value_type = T;

    RecordAllocator() noexcept = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(sizeof(T) <= detail::kMaxRecordBytes, "too large for a record block");
        if (n != 1) throw std::bad_array_new_length();
        return static_cast<T*>(detail::allocateRecord(sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { detail::releaseRecord(p, n * sizeof(T)); }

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
