#pragma once
// Where the records of a reply live: topics, their authors, images and replies are made by
// the thousand on one thread and let go a page at a time, often on another. They are carved
// out of the platform's shared blocks (foundation/Blocks.h) instead of one heap allocation
// each. A record kept long keeps its block (a few pages of records) with it.
//
//     auto topic = models::makeRecord<GGTopicItem>();   // a std::shared_ptr<GGTopicItem>

#include <memory>
#include <utility>

#include "core/MutableList.h"
#include "foundation/Blocks.h"

namespace models {

// A record is one piece of a block; one too large for a piece is the heap's.
template <class T>
using RecordAllocator = foundation::blocks::Allocator<T>;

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
    // With its counts beside it: one too large would quietly be the heap's.
    static_assert(sizeof(detail::Held<T>) + 4 * sizeof(void*) <= foundation::blocks::kMaxPieceBytes,
                  "too large for a record block");
    auto held = std::allocate_shared<detail::Held<T>>(RecordAllocator<detail::Held<T>>(), std::forward<Args>(args)...);
    T* const record = &held->record;
    return std::shared_ptr<T>(std::move(held), record);
}

// A record's list as makeMutableList makes it, carved as the records are.
template <class T>
MutableList<T> makeRecordList() {
    return makeRecord<typename MutableList<T>::element_type>();
}

}  // namespace models
