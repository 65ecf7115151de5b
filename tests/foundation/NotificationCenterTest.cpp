/*
 * Drives a NotificationCenter through registration, posting and removal, recording what each
 * handler saw in a log or a counter. An observer is added with a name, an optional sender and a
 * handler, and stays registered through the ObserverToken returned, so the tests hold tokens in
 * locals even where they never read them. Delivery order, sender filtering and changes made from
 * inside a handler are checked against exact logs. The later tests cover token lifetime against
 * the centre's, the shared default centre, and posting from several threads while observers come
 * and go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "foundation/test/SharedInstances.h"

namespace foundation {
namespace {

struct Sender : Object {};

using Log = std::vector<std::string>;

TEST(NotificationCenterTest, DeliversInRegistrationOrderToMatchingNames) {
    NotificationCenter center;
    Log log;
    auto a1 =
        center.addObserver("A", [&](const Notification& n) { log.push_back("a1 " + n.userInfo["k"].description()); });
    // An empty name matches every post, yet this observer is not part of the count for "A" below,
    // which stays at 2.
    auto all = center.addObserver("", [&](const Notification& n) { log.push_back("all " + n.name); });
    auto b = center.addObserver("B", [&](const Notification&) { log.push_back("b"); });
    auto a2 = center.addObserver("A", [&](const Notification&) { log.push_back("a2"); });
    EXPECT_EQ(center.observerCount("A"), 2u);

    center.post("A", Value(), Value(Dictionary{{"k", Value(7)}}));
    center.post("B");
    center.post("C");
    EXPECT_EQ(log, (Log{"a1 7", "all A", "a2", "all B", "b", "all C"}));
}

TEST(NotificationCenterTest, ObjectFilterMatchesTheSameSenderOnly) {
    NotificationCenter center;
    auto x = std::make_shared<Sender>();
    auto y = std::make_shared<Sender>();
    Log log;
    auto fromX = center.addObserver("N", Value(x), [&](const Notification&) { log.push_back("x"); });
    auto fromAny = center.addObserver("N", [&](const Notification&) { log.push_back("any"); });
    // The sender need not be an object: a text filter matches a post carrying a separately built
    // Value of the same text.
    auto fromText = center.addObserver("N", Value("s"), [&](const Notification&) { log.push_back("text"); });

    center.post("N", Value(x));
    center.post("N", Value(y));
    center.post("N");
    center.post("N", Value("s"));
    // By post: x gives "x", "any"; y gives "any"; no sender gives "any"; the text gives "any",
    // "text".
    EXPECT_EQ(log, (Log{"x", "any", "any", "any", "any", "text"}));
}

TEST(NotificationCenterTest, ChangesDuringDeliveryTakeEffectAtOnce) {
    NotificationCenter center;
    Log log;
    // Declared ahead of the handlers, which capture them by reference and reset or assign them
    // during delivery.
    ObserverToken second;
    ObserverToken addedLater;
    ObserverToken self;
    auto first = center.addObserver("N", [&](const Notification&) {
        log.push_back("first");
        second.reset();
        if (!addedLater.active()) {
            addedLater = center.addObserver("N", [&](const Notification&) { log.push_back("added"); });
        }
    });
    second = center.addObserver("N", [&](const Notification&) { log.push_back("second"); });
    auto captured = std::make_shared<std::string>("self");
    self = center.addObserver("N", [&, captured](const Notification&) {
        self.reset();  // drops this very handler while it runs
        // Reads the capture after the token is gone, so the centre has to keep a running handler
        // alive until it returns.
        log.push_back(*captured);
    });
    auto last = center.addObserver("N", [&](const Notification&) { log.push_back("last"); });

    center.post("N");
    // A removed observer is skipped within the same post, while one added during it waits for the
    // next.
    EXPECT_EQ(log, (Log{"first", "self", "last"}));
    log.clear();
    center.post("N");
    EXPECT_EQ(log, (Log{"first", "last", "added"}));
    // Only the local pointer is left, so the removed handler and its captures were really
    // destroyed.
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(NotificationCenterTest, TokensMoveAndMayOutliveTheCentre) {
    auto center = std::make_unique<NotificationCenter>();
    int calls = 0;
    ObserverToken moved;
    {
        auto token = center->addObserver("N", [&](const Notification&) { ++calls; });
        moved = std::move(token);
        // The moved-from token is inactive, so its end of scope leaves the observer registered.
        EXPECT_FALSE(token.active());
    }
    center->post("N");
    EXPECT_EQ(calls, 1);

    // Assigning over an active token removes the observer it held.
    moved = center->addObserver("M", [&](const Notification&) { calls += 10; });
    center->post("N");
    center->post("M");
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(center->observerCount("N"), 0u);

    // The centre goes first; the token still reports active until reset, which must cope with the
    // centre being gone.
    center.reset();
    EXPECT_TRUE(moved.active());
    moved.reset();
    EXPECT_FALSE(moved.active());
    auto outliving = NotificationCenter().addObserver("N", [](const Notification&) {});
}

TEST(NotificationCenterTest, DefaultCentreForgetsObserversOnTestReset) {
    int calls = 0;
    auto token = NotificationCenter::defaultCenter().addObserver("NotificationCenterTest.reset",
                                                                 [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("NotificationCenterTest.reset");
    // The token is still held here, so it is the reset, not the token, that stops the second post
    // from being counted.
    foundation::test::SharedInstances::reset();
    NotificationCenter::defaultCenter().post("NotificationCenterTest.reset");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterThreads, PostingAndChangingObserversDoNotRace) {
    NotificationCenter center;
    // Atomic because the handler runs on all three posting threads.
    std::atomic<int> delivered{0};
    auto steady = center.addObserver("N", [&](const Notification&) { ++delivered; });
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) center.post("N");
        });
    }
    for (int i = 0; i < 2000; ++i) {
        // The token dies at the end of each pass, so every pass both adds and removes an observer
        // during the posts.
        auto churn = center.addObserver("N", [&](const Notification&) {});
    }
    for (auto& poster : posters) poster.join();
    // 3 threads times 2000 posts: the steady observer is neither missed nor called twice while the
    // list changes around it.
    EXPECT_EQ(delivered, 6000);
    EXPECT_EQ(center.observerCount("N"), 1u);
}

}  // namespace
}  // namespace foundation
