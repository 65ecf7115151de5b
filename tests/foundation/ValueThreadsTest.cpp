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

}  // namespace
}  // namespace foundation
