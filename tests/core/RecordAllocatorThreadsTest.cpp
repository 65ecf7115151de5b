// Records carved out of shared blocks (the feed's topics and what they hold) outlive the
// thread that made them and the records made beside them, and go on whichever thread lets
// them go last. The thread sanitizer's run picks the suite by its name; the address
// sanitizer's tells a block freed under a living record, or one never freed.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/RecordAllocator.h"
#include "foundation/Value.h"

namespace {

struct ThreadsRecord {
    explicit ThreadsRecord(int n) : number(n), text("record " + std::to_string(n) + std::string(40, '.')) {}
    int number;
    std::string text;
    std::shared_ptr<ThreadsRecord> inner;
};

// Each record holds one made after it, as a topic holds its author.
std::vector<std::shared_ptr<ThreadsRecord>> threadsPage(int first, int count) {
    std::vector<std::shared_ptr<ThreadsRecord>> page;
    for (int i = first; i < first + count; ++i) {
        page.push_back(models::makeRecord<ThreadsRecord>(i));
        page.back()->inner = models::makeRecord<ThreadsRecord>(-i);
    }
    return page;
}

TEST(RecordAllocatorThreads, RecordsOutliveTheirThreadAndTheirNeighbours) {
    // Enough records to fill several blocks.
    constexpr int kRecords = 2000;
    std::vector<std::shared_ptr<ThreadsRecord>> page;
    MutableList<ThreadsRecord> list;
    std::thread([&] {
        page = threadsPage(0, kRecords);
        list = models::makeRecordList<ThreadsRecord>();
        list->push_back(page[kRecords / 2]);
    }).join();

    // Of every record only its inner one is kept, and one record through a list.
    std::vector<std::shared_ptr<ThreadsRecord>> kept;
    for (const auto& record : page) kept.push_back(record->inner);
    page.clear();

    // A new page is made while the old one's last records go on another thread.
    std::vector<std::shared_ptr<ThreadsRecord>> next;
    std::thread maker([&] { next = threadsPage(kRecords, kRecords); });
    std::thread releaser([&] {
        for (int i = 0; i < kRecords; ++i) {
            EXPECT_EQ(kept[i]->number, -i);
            EXPECT_EQ(kept[i]->text, "record " + std::to_string(-i) + std::string(40, '.'));
        }
        kept.clear();
    });
    maker.join();
    releaser.join();

    EXPECT_EQ(list->front()->inner->number, -kRecords / 2);
    list.reset();
    ASSERT_EQ(next.size(), static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) {
        EXPECT_EQ(next[i]->number, kRecords + i);
        EXPECT_EQ(next[i]->inner->text, "record " + std::to_string(-kRecords - i) + std::string(40, '.'));
    }
}

TEST(RecordAllocatorThreads, RecordsLetGoElsewhereWhileTheirBlockIsStillCarvedFrom) {
    // Each round's first record goes on another thread at once, often the only one of its
    // block let go so far; the maker goes on carving from that block, and its kept records
    // must stay whole. A block freed under them, or never freed, shows under the sanitizer.
    std::vector<std::shared_ptr<ThreadsRecord>> kept;
    std::thread([&] {
        for (int round = 0; round < 40; ++round) {
            auto gone = models::makeRecord<ThreadsRecord>(round);
            std::thread([record = std::move(gone)]() mutable { record.reset(); }).join();
            kept.push_back(models::makeRecord<ThreadsRecord>(-round));
        }
    }).join();
    for (int round = 0; round < 40; ++round) {
        EXPECT_EQ(kept[round]->number, -round);
        EXPECT_EQ(kept[round]->text, "record " + std::to_string(-round) + std::string(40, '.'));
    }
    // The last of them go on a thread of their own, after the maker has ended.
    std::thread([&] { kept.clear(); }).join();
}

// A record's list is made on the transfer thread at the size its reply gives; a screen may
// append to it later on the main thread, past what its first array holds, and copy it out,
// and the last holder lets it go on a third. Sizes on both sides of the largest array carved
// from a block.
TEST(RecordAllocatorThreads, RecordListsGrowPastTheirFirstSizeOnAnotherThread) {
    constexpr std::size_t kCarvedMost = models::kListCarvedBytes / sizeof(std::shared_ptr<ThreadsRecord>);
    for (const std::size_t made : {std::size_t{1}, kCarvedMost - 1, kCarvedMost, kCarvedMost + 1}) {
        SCOPED_TRACE(made);
        MutableList<ThreadsRecord> list;
        std::thread([&] {
            list = models::makeRecordList<ThreadsRecord>();
            list->reserve(made);
            for (std::size_t i = 0; i < made; ++i)
                list->push_back(models::makeRecord<ThreadsRecord>(static_cast<int>(i)));
        }).join();
        const std::size_t grown = made + kCarvedMost + 2;
        for (std::size_t i = made; i < grown; ++i)
            list->push_back(models::makeRecord<ThreadsRecord>(static_cast<int>(i)));
        const auto copied = models::elementsOf(list);
        ASSERT_EQ(copied.size(), grown);
        for (std::size_t i = 0; i < grown; ++i) {
            EXPECT_EQ(copied[i], (*list)[i]);
            EXPECT_EQ(copied[i]->number, static_cast<int>(i));
        }
        list->resize(made / 2);
        list->shrink_to_fit();
        std::thread([holder = std::move(list)]() mutable { holder.reset(); }).join();
        EXPECT_EQ(copied.back()->text, "record " + std::to_string(grown - 1) + std::string(40, '.'));
    }
    EXPECT_TRUE(models::elementsOf(MutableList<ThreadsRecord>()).empty());
}

// A record of the client's object kind, as the feed's are: what a page does with it (a
// value that holds it, the cast back, a weak reference from a cell) must see the record the
// pointer shows and let it go once, with its last owner, on whichever thread that is.
struct ObjectRecord : foundation::Object {
    explicit ObjectRecord(std::atomic<int>& gone) : gone(gone) {}
    ~ObjectRecord() override { gone.fetch_add(1); }
    std::atomic<int>& gone;
    int number = 0;
};

TEST(RecordAllocatorThreads, ObjectRecordsGoOnceWithTheirLastOwner) {
    std::atomic<int> gone{0};
    std::vector<std::shared_ptr<ObjectRecord>> page;
    std::thread([&] {
        for (int i = 0; i < 100; ++i) {
            page.push_back(models::makeRecord<ObjectRecord>(gone));
            page.back()->number = i;
        }
    }).join();
    const foundation::Value held(page[7]);
    std::weak_ptr<ObjectRecord> watched = page[9];
    ASSERT_EQ(held.as<ObjectRecord>(), page[7]);
    EXPECT_EQ(held.as<ObjectRecord>()->number, 7);
    EXPECT_EQ(page[9].use_count(), 1);
    std::thread([&] { page.clear(); }).join();
    EXPECT_EQ(gone.load(), 99);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(held.as<ObjectRecord>()->number, 7);
}

}  // namespace
