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
#include "foundation/ValueDecl.h"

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

namespace detail {

// A record as the block holds it. The pointer handed out points into it, so a record's
// weak link to itself (foundation::Object's enable_shared_from_this) is left unset: nothing
// asks a record for shared_from_this, and the link costs a locked add on its count when the
// record is made and keeps the count off its single-owner path when the record goes.
//
// Its members go in one batch of the blocks' (foundation::blocks::beginBatch): a record's
// fields, lists and the records it holds are pieces of a few blocks, settled with each
// block once. The batch opens in the destructor's body, before any member goes, and ends
// with the member declared first, which goes last.
template <class T>
struct Held {
    template <class... Args>
    explicit Held(Args&&... args) : record(std::forward<Args>(args)...) {}
    ~Held() { foundation::blocks::beginBatch(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    struct BatchEnd {
        ~BatchEnd() { foundation::blocks::endBatch(); }
    };
    [[no_unique_address]] BatchEnd batchEnd;
    T record;
};

}  // namespace detail

template <class T, class... Args>
std::shared_ptr<T> makeRecord(Args&&... args) {
    auto held = std::allocate_shared<detail::Held<T>>(RecordAllocator<detail::Held<T>>(), std::forward<Args>(args)...);
    T* const record = &held->record;
    return std::shared_ptr<T>(std::move(held), record);
}

// Starts bringing in what a record's members hold, for a record's destructor to call before
// its members go: a page of records is let go on another thread than the one that made it,
// so each member's node is a cache miss, and asked for together the misses overlap instead of
// coming one after another. A record made by makeRecord has its counts just before it.
inline void prefetchHeld(const foundation::Value& v) noexcept { v.prefetchNode(); }
template <class T>
void prefetchHeld(const std::shared_ptr<T>& p) noexcept {
    if (!p) return;
    const char* at = reinterpret_cast<const char*>(p.get());
    __builtin_prefetch(at - sizeof(void*));
    __builtin_prefetch(at);
}
template <class... Members>
void prefetchMembers(const Members&... members) noexcept {
    (prefetchHeld(members), ...);
}

// A record's list as makeMutableList makes it, carved as the records are.
template <class T>
MutableList<T> makeRecordList() {
    return makeRecord<typename MutableList<T>::element_type>();
}

}  // namespace models
