// A text from a reply is read on whichever thread holds a copy of it: the first str() on a
// text whose characters sit in its block piece makes the string it answers, and threads
// asking at once must all get the same one. The thread sanitizer's run picks the suite by
// its name.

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

}  // namespace
}  // namespace foundation
