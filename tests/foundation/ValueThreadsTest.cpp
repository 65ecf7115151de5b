// A text from a reply is read on whichever thread holds a copy of it: the first str() on a
// text whose characters sit in its block piece makes the string it answers, and threads
// asking at once must all get the same one. Copies of one tree go on several threads at
// once, and exactly one of them frees each node. The thread sanitizer's run picks the suite
// by its name; the address sanitizer's tells a node freed twice, too early or never.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Blocks.h"
#include "foundation/Value.h"

namespace foundation {
namespace {

TEST(ValueThreads, FirstStrOnASharedBlockTextMakesOneString) {
    constexpr int kThreads = 6;
    for (int round = 0; round < 40; ++round) {
        const std::string expected = "a title long enough to need the heap as a string " + std::to_string(round);
        Value text(Value::InBlock{}, expected);
        std::vector<const std::string*> seen(kThreads, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread holds its own copy, as records mapped on different queues do, and
            // lets it go when done.
            threads.emplace_back([&, t, copy = text] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                const std::string& s = copy.str();
                EXPECT_EQ(s, expected);
                EXPECT_EQ(copy.view(), expected);
                seen[t] = &s;
            });
        }
        for (std::thread& t : threads) t.join();
        for (const std::string* s : seen) EXPECT_EQ(s, &text.str());
    }
}

// A reader hands out a key or a short text to thousands of records from references it took
// in one go. Each copy must be a real reference: let go before or after the copies' source,
// on another thread, the last one frees the node (the address sanitizer tells a node freed
// under a copy, or one never freed), and a container handed out so is copied before a write.
TEST(ValueThreads, BulkCopiesAreRealReferences) {
    const std::vector<Value> values = {Value(Value::InBlock{}, "ok"), Value(std::string(40, 'l')), Value(7), Value(),
                                       Value(Array{Value(1), Value("two")})};
    for (const Value& original : values) {
        SCOPED_TRACE(original.description());
        std::vector<Value> early, late;
        {
            BulkCopies<Value> copies(original);
            for (int i = 0; i < 100; ++i) (i % 2 ? early : late).push_back(copies.copy());
            // Moved as a table that grows moves it, keeping what it took.
            BulkCopies<Value> moved(std::move(copies));
            for (int i = 0; i < 100; ++i) late.push_back(moved.copy());
            early.clear();
        }
        for (const Value& v : late) EXPECT_EQ(v, original);
        if (original.isString()) {
            EXPECT_EQ(late.back().view().data(), original.view().data());
        }
        if (original.isArray()) {
            late.front().append(Value(3));
            EXPECT_EQ(original.count(), 2u);
            EXPECT_EQ(late.back().count(), 2u);
        }
        std::thread([late = std::move(late)]() mutable { late.clear(); }).join();
    }
    for (const SharedString& key : {SharedString("title"), SharedString()}) {
        std::vector<SharedString> kept;
        std::thread user;
        {
            BulkCopies<SharedString> copies{SharedString(key)};
            for (int i = 0; i < 50; ++i) kept.push_back(copies.copy());
            user = std::thread([held = copies.copy(), key] { EXPECT_EQ(held, key); });
        }
        user.join();
        for (const SharedString& k : kept) EXPECT_TRUE(k.sameAs(kept.front()) && k == key);
    }
}

// A tree of the reader's kinds and of the heap's, each node shared between several owners.
Value sharedTree(int round) {
    Value texts(Array{});
    Value rows(Value::InBlock{}, Array{});
    for (int i = 0; i < 24; ++i) {
        Value text(Value::InBlock{}, "row " + std::to_string(round) + "." + std::to_string(i));
        texts.append(text);
        Dictionary entries;
        entries.emplace("text", text);
        entries.emplace("name", Value("heap text " + std::to_string(i)));
        entries.emplace("number", i);
        rows.mutableArray().push_back(Value(Value::InBlock{}, std::move(entries)));
    }
    return Value{{"rows", rows}, {"texts", texts}, {"again", rows}};
}

TEST(ValueThreads, CopiesOfATreeLetGoOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    for (int round = 0; round < 40; ++round) {
        Value tree = sharedTree(round);
        // One text outlives every copy of the tree, as a field a record took from a reply.
        const Value kept = tree["rows"][7]["text"];
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&ready, copy = tree]() mutable {
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                EXPECT_EQ(copy["texts"].count(), 24u);
                copy = Value();
            });
        }
        tree = Value();
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(kept.str(), "row " + std::to_string(round) + ".7");
    }
}

// A page's texts are carved on the reading thread and let go on another inside a batch, as
// a record lets go of what it holds, while the reader goes on carving from the same blocks
// and the blocks let go are carved from again. Every piece must stay whole until its own
// release, and every block be freed or kept for reuse once, with batches nested and, every
// other round, one end too many.
TEST(ValueThreads, TextsLetGoInBatchesWhileTheirBlocksAreCarvedFrom) {
    constexpr int kRounds = 30;
    constexpr int kTexts = 2000;  // several blocks a round
    auto textOf = [](int round, int i) { return "text " + std::to_string(round) + "." + std::to_string(i); };
    std::vector<Value> kept;
    std::thread reader([&] {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<Value> page;
            for (int i = 0; i < kTexts; ++i) page.emplace_back(Value::InBlock{}, textOf(round, i));
            kept.push_back(page[static_cast<std::size_t>(round)]);
            std::thread([&] {
                blocks::beginBatch();
                for (int i = 0; i < kTexts; ++i) {
                    if (i == kTexts / 3) blocks::beginBatch();
                    if (i == kTexts / 2) blocks::endBatch();
                    page[static_cast<std::size_t>(i)] = Value();
                }
                if (round % 2 == 0) blocks::endBatch();
                blocks::endBatch();
            }).join();
        }
    });
    reader.join();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(kRounds));
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(kept[static_cast<std::size_t>(round)].view(), textOf(round, round));
    std::thread([&] { kept.clear(); }).join();
}

// Blocks are cut from runs that every thread shares, and go back to them from whichever
// thread lets their last piece go: here several threads carve pages of texts at once and let
// each page go on another thread, last text first, each keeping one text of a page long, so
// that runs stay partly held, get blocks back out of order and give them to another thread
// again. Every text must stay whole until its own release: a block handed out twice, or taken
// back while a piece of it is held, shows here (and under the address sanitizer, any read of
// a block given back).
TEST(ValueThreads, BlocksGoBackToSharedRunsOutOfOrderAndAreCarvedAgain) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    constexpr int kTexts = 3000;  // some dozens of blocks a page
    auto textOf = [](int t, int round, int i) {
        return std::to_string(t) + "." + std::to_string(round) + "." + std::to_string(i) +
               std::string(static_cast<std::size_t>(i % 40), 'p');
    };
    auto keptAt = [](int round) { return static_cast<std::size_t>(round * 997 % kTexts); };
    std::vector<std::vector<Value>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<Value> page;
                for (int i = 0; i < kTexts; ++i) page.emplace_back(Value::InBlock{}, textOf(t, round, i));
                kept[static_cast<std::size_t>(t)].push_back(page[keptAt(round)]);
                for (int i = 0; i < kTexts; i += 101)
                    EXPECT_EQ(page[static_cast<std::size_t>(i)].view(), textOf(t, round, i));
                std::thread([&page] {
                    while (!page.empty()) page.pop_back();
                }).join();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(kept[static_cast<std::size_t>(t)][static_cast<std::size_t>(round)].view(),
                      textOf(t, round, static_cast<int>(keptAt(round))));
    std::thread([&] { kept.clear(); }).join();
}

}  // namespace
}  // namespace foundation
