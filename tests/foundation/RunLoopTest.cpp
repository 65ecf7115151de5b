/*
 * Tests the main run loop: delayed calls, timers, posted tasks, sleeping in a waiter, wall time,
 * time zone and reset. Most tests put the loop on a manual clock and move it with advance, so due
 * times are exact and no real time passes; a few go back to the steady clock or post from a second
 * thread. The loop is one object for the whole process, so the fixture resets it before and after
 * each test. The last test covers the registry of reset callbacks and needs no loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/test/RunLoopAccess.h"
#include "foundation/test/SharedInstances.h"

namespace foundation {
namespace {

class RunLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order matters: reset puts the loop back on the steady clock, so the manual clock
        // must be chosen after it, and the start time read last, from the clock the test will use.
        foundation::test::RunLoopAccess::reset();
        loop().useManualClock();
        start_ = loop().now();
    }
    // Drops whatever the test left scheduled. Those callbacks often refer to locals of the test
    // body, which are gone by now, so they must not run in a later test.
    void TearDown() override { foundation::test::RunLoopAccess::reset(); }

    static RunLoop& loop() { return RunLoop::main(); }
    // Loop time since the test began, in whole milliseconds, so sums of doubles compare.
    long elapsedMs() const { return std::lround((loop().now() - start_) * 1000); }

    // Loop time at the end of SetUp. The clock need not start at zero, so tests compare times
    // relative to this.
    double start_ = 0;
};

// Serves as the object that timers and delayed calls are bound to; ticks shows how many calls
// reached it while it was alive.
struct Target {
    int ticks = 0;
};

using RunLoopLog = std::vector<std::pair<std::string, long>>;

TEST_F(RunLoopTest, DelayedCallsRunInDueOrderEachAtItsOwnTime) {
    RunLoopLog log;
    // The name is copied into the returned callback because the parameter ends when record
    // returns. The log is held by reference and outlives all the callbacks run here.
    auto record = [&](std::string name) { return [&, name] { log.emplace_back(name, elapsedMs()); }; };
    dispatchAfter(2.0, record("late"));
    dispatchAfter(0.5, record("first of two"));
    dispatchAfter(0.5, record("second of two"));
    const auto cancelled = dispatchAfter(1.0, record("cancelled"));
    dispatchAfter(1.0, [&] {
        log.emplace_back("posts", elapsedMs());
        dispatchAsyncMain(record("posted at 1 s"));
    });
    // Scheduled before the plain post below but logged after it: posted tasks run ahead of delayed
    // calls that are due at the same moment.
    dispatchAfter(0, record("after 0 s"));
    dispatchAsyncMain(record("posted"));
    loop().cancel(cancelled);

    loop().advance(0.4);
    EXPECT_EQ(log, (RunLoopLog{{"posted", 0}, {"after 0 s", 0}}));

    // The clock stops at each due time on the way, so a callback sees its own time and not the end
    // of the step. The task posted at 1 s runs at 1 s too, before the call due at 2 s.
    loop().advance(3.0);
    EXPECT_EQ(log, (RunLoopLog{{"posted", 0},
                               {"after 0 s", 0},
                               {"first of two", 500},
                               {"second of two", 500},
                               {"posts", 1000},
                               {"posted at 1 s", 1000},
                               {"late", 2000}}));
    // After the last due call the clock still moves on to the end of the step: 0.4 + 3.0 s.
    EXPECT_EQ(elapsedMs(), 3400);
}

TEST_F(RunLoopTest, SmallStepsAddUpToTheDueTime) {
    int fired = 0;
    dispatchAfter(1.0, [&] { ++fired; });
    // Nine steps reach about 0.9 s. The loop has to allow for rounding at the tenth step, but not
    // so generously that the call already runs here.
    for (int i = 0; i < 9; ++i) loop().advance(0.1);
    EXPECT_EQ(fired, 0);
    loop().advance(0.1);  // ten times 0.1 is not exactly 1.0 in doubles
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerSecondOverAMinute) {
    std::vector<long> fires;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { fires.push_back(elapsedMs()); });
    loop().advance(60);
    ASSERT_EQ(fires.size(), 60u);
    // Each fire is exactly on a whole second, so the schedule counts from the first due time and
    // gathers no drift over 60 fires.
    for (std::size_t i = 0; i < fires.size(); ++i) EXPECT_EQ(fires[i], long(i + 1) * 1000);
    EXPECT_TRUE(timer->isValid());

    timer->invalidate();
    loop().advance(5);
    EXPECT_EQ(fires.size(), 60u);
}

TEST_F(RunLoopTest, OneShotTimerIsHeldByTheLoopUntilItFires) {
    int fired = 0;
    // The returned shared pointer is dropped at once and only a weak one is kept, so the timer can
    // survive this line only if the loop holds it.
    std::weak_ptr<Timer> weak = Timer::scheduled(0.25, false, [&](Timer&) { ++fired; });
    EXPECT_FALSE(weak.expired());
    loop().advance(0.2);
    EXPECT_EQ(fired, 0);
    loop().advance(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(weak.expired());
    loop().advance(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, DistantFuturePausesAndNowResumes) {
    std::vector<long> fires;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { fires.push_back(elapsedMs()); });
    loop().advance(2);
    // Pausing moves the next fire out of reach without invalidating the timer, which is why a new
    // date can start it again.
    timer->setFireDate(kDistantFuture);
    loop().advance(10);
    EXPECT_EQ(fires, (std::vector<long>{1000, 2000}));
    EXPECT_TRUE(timer->isValid());

    // By now 12 s have passed. A due date of now fires in runUntilIdle without moving the clock,
    // hence 12000, and the one-second interval then continues from there to 13000.
    timer->setFireDate(loop().now());
    loop().runUntilIdle();
    loop().advance(1.5);
    EXPECT_EQ(fires, (std::vector<long>{1000, 2000, 12000, 13000}));
}

TEST_F(RunLoopTest, LateRepeatingTimerSkipsMissedFiresInsteadOfBursting) {
    int fires = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++fires; });
    loop().advance(10.2);
    ASSERT_EQ(fires, 10);
    // Due 3.5 s ago, as after a long block elsewhere: one fire now, then back on its grid.
    timer->setFireDate(loop().now() - 3.5);
    loop().runUntilIdle();
    EXPECT_EQ(fires, 11);
    // At 10.2 s the due date was set to 6.7 s. The missed points 7.7, 8.7 and 9.7 are skipped, and
    // the next one still ahead is 10.7, half a second from now.
    EXPECT_NEAR(timer->fireDate(), loop().now() + 0.5, 1e-9);
    loop().advance(0.5);
    EXPECT_EQ(fires, 12);
}

TEST_F(RunLoopTest, InvalidateInsideTheBlockStopsAndReleasesTheTimer) {
    auto held = std::make_shared<int>(0);
    int fires = 0;
    std::weak_ptr<Timer> weak = Timer::scheduled(1.0, true, [&, held](Timer& self) {
        if (++fires == 3) self.invalidate();
        *held += 1;  // the block still runs to its end after invalidating
    });
    loop().advance(10);
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(*held, 3);
    EXPECT_TRUE(weak.expired());
    // The block held a copy of this pointer. A count of one shows that the block itself was
    // destroyed along with the timer, not just stopped.
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(RunLoopTest, TimerWithAGoneTargetInvalidatesItself) {
    auto target = std::make_shared<Target>();
    auto timer = Timer::scheduled<Target>(1.0, true, target, [](Target& t, Timer&) { ++t.ticks; });
    loop().advance(2);
    EXPECT_EQ(target->ticks, 2);
    std::weak_ptr<Target> watch = target;
    target.reset();
    EXPECT_TRUE(watch.expired());  // the timer does not keep its target alive
    // The fire due at 3 s finds its target gone and invalidates the timer instead of calling the
    // block.
    loop().advance(1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, PerformAfterDelayRunsOnlyWhileTheTargetLives) {
    auto live = std::make_shared<Target>();
    auto dead = std::make_shared<Target>();
    bool deadRan = false;
    performAfterDelay<Target>(live, 0.5, [](Target& t) { ++t.ticks; });
    performAfterDelay<Target>(dead, 0.5, [&](Target&) { deadRan = true; });
    // The scheduled call must not own its target either: the object dies on reset although the
    // call is still waiting.
    std::weak_ptr<Target> watch = dead;
    dead.reset();
    EXPECT_TRUE(watch.expired());
    loop().advance(1);
    EXPECT_EQ(live->ticks, 1);
    EXPECT_FALSE(deadRan);
}

TEST_F(RunLoopTest, FireRunsNowAndKeepsARepeatingSchedule) {
    int repeating = 0;
    int once = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++repeating; });
    auto oneShot = Timer::scheduled(5.0, false, [&](Timer&) { ++once; });
    const double due = timer->fireDate();
    loop().advance(0.5);
    timer->fire();
    oneShot->fire();
    EXPECT_EQ(repeating, 1);
    // The extra fire at 0.5 s leaves the due date at 1 s, so the next half second brings the
    // second, regular fire.
    EXPECT_EQ(timer->fireDate(), due);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(oneShot->isValid());
    loop().advance(0.5);
    EXPECT_EQ(repeating, 2);
    // Passes the 5 s at which the one-shot was due. Firing it by hand used up its only run, so the
    // count stays at one.
    loop().advance(10);
    EXPECT_EQ(once, 1);
}

TEST_F(RunLoopTest, NonPositiveIntervalIsClamped) {
    int fires = 0;
    auto timer = Timer::scheduled(0, true, [&](Timer&) { ++fires; });
    // A repeating timer with interval 0 would be due again at the same instant without end. With
    // 0.0001 s instead, an advance of 0.001 s gives ten fires.
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.0001);
    loop().advance(0.001);
    EXPECT_EQ(fires, 10);
    timer->invalidate();
}

TEST_F(RunLoopTest, RunawayRepostStopsTheCurrentPump) {
    std::size_t runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        dispatchAsyncMain(again);
    };
    dispatchAsyncMain(again);
    // There is always one more task waiting, so this returns only because the loop limits a single
    // pump. The result counts the tasks that ran.
    const std::size_t ran = loop().runUntilIdle();
    EXPECT_GT(ran, 0u);
    EXPECT_EQ(ran, runs);
    foundation::test::RunLoopAccess::reset();  // drops the last re-post, which refers to `again`
}

// Keeps the test with a real second thread in a suite whose name ends in Threads, the mark by
// which the thread sanitizer's run picks its tests.
class RunLoopThreads : public RunLoopTest {};

TEST_F(RunLoopThreads, RunUntilPicksUpPostsFromAnotherThread) {
    std::vector<int> order;
    // The worker only posts; the pushes happen on the thread that runs the loop, which is also the
    // one that reads the vector. So order needs no lock.
    std::thread worker([&order] {
        for (int i = 0; i < 100; ++i) dispatchAsyncMain([&order, i] { order.push_back(i); });
    });
    const double before = loop().now();
    EXPECT_TRUE(loop().runUntil([&] { return order.size() == 100; }, 10));
    worker.join();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(loop().now(), before);  // the manual clock never moves by itself
    // Gives up after 0.02 s although the manual clock stands still, so the time limit of runUntil
    // is measured in real time.
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.02));
}

TEST_F(RunLoopTest, SteadyClockFiresTimersWhileRunningUntil) {
    // Undoes the manual clock that SetUp chose.
    foundation::test::RunLoopAccess::reset();
    ASSERT_FALSE(loop().isManualClock());
    bool timerFired = false;
    bool delayedRan = false;
    auto timer = Timer::scheduled(0.01, false, [&](Timer&) { timerFired = true; });
    dispatchAfter(0.02, [&] { delayedRan = true; });
    EXPECT_TRUE(loop().runUntil([&] { return timerFired && delayedRan; }, 10));
}

// Stands in for the on-screen window: records how long run() lets it sleep, and plays
// the part of what arrives while it sleeps.
class ScriptedWaiter : public RunLoop::Waiter {
  public:
    void wait(std::optional<double> seconds) override {
        // Returns at once after noting the request, as if woken early. An empty optional stands
        // for a sleep without a limit.
        sleeps.push_back(seconds);
        if (whileAsleep) whileAsleep();
    }
    void wake() override { ++wakes; }
    std::vector<std::optional<double>> sleeps;
    std::function<void()> whileAsleep;
    int wakes = 0;
};

TEST_F(RunLoopTest, RunSleepsInTheInstalledWaiterUntilTheNextDueWork) {
    struct Case {
        const char* what;
        bool manualClock;
        std::optional<double> timerIn;
        // The longest sleep run() may ask for (nullopt: it must ask for none).
        std::optional<double> longestSleep;
    };
    const std::vector<Case> cases = {
        {"steady clock: until the timer", false, 2.0, 2.0},
        {"steady clock, nothing scheduled: no limit", false, std::nullopt, std::nullopt},
        {"manual clock: time does not pass by itself", true, 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::test::RunLoopAccess::reset();
        if (c.manualClock) loop().useManualClock();
        std::shared_ptr<Timer> timer;
        if (c.timerIn) timer = Timer::scheduled(*c.timerIn, false, [](Timer&) {});
        ScriptedWaiter waiter;
        bool ran = false;
        // Work that arrives in the first sleep (a click) must wake the waiter, then run.
        waiter.whileAsleep = [&] {
            waiter.whileAsleep = nullptr;
            dispatchAsyncMain([&] {
                ran = true;
                loop().stop();
            });
        };
        // The loop is given a bare pointer to a local, so the waiter has to be removed again
        // before this round of the loop ends.
        loop().setWaiter(&waiter);
        loop().run();
        loop().setWaiter(nullptr);

        EXPECT_TRUE(ran);
        // One sleep only: the work that arrived during it ran and stopped the loop before it could
        // ask for another.
        ASSERT_EQ(waiter.sleeps.size(), 1u);
        EXPECT_GT(waiter.wakes, 0);
        if (c.longestSleep) {
            ASSERT_TRUE(waiter.sleeps[0]);
            EXPECT_LE(*waiter.sleeps[0], *c.longestSleep);
            // Some real time passes between scheduling and sleeping, so the requested sleep may be
            // a little under 2 s; less than 1 s would mean it was not derived from the timer.
            EXPECT_GT(*waiter.sleeps[0], *c.longestSleep - 1);
        } else {
            EXPECT_FALSE(waiter.sleeps[0]);
        }
        // Removed, it hears of no more work.
        const int wakes = waiter.wakes;
        dispatchAsyncMain([] {});
        EXPECT_EQ(waiter.wakes, wakes);
        if (timer) timer->invalidate();
    }
    foundation::test::RunLoopAccess::reset();
}

TEST_F(RunLoopTest, WallTimeMovesWithTheManualClock) {
    const double real = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(loop().wallTime(), real, 60);  // starts from the real time
    const double before = loop().wallTime();
    loop().advance(3600);
    EXPECT_DOUBLE_EQ(loop().wallTime(), before + 3600);

    // Replaces the wall time but leaves it tied to the loop's clock, so the next advance adds its
    // 90.5 s to the new value.
    loop().setWallTime(1'400'000'000);
    loop().advance(90.5);
    EXPECT_DOUBLE_EQ(loop().wallTime(), 1'400'000'090.5);

    foundation::test::RunLoopAccess::reset();
    EXPECT_NEAR(loop().wallTime(), real, 60);
}

// Without a zone set, the app keeps the desktop's clock: $TZ when it names a zone, else the
// zone the desktop's zone file links to (as /etc/localtime does), never a zone of its own.
TEST_F(RunLoopTest, TimeZoneComesFromTheSettingThenTzThenTheDesktop) {
    const char* saved = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv or
    // unsetenv changes the variable.
    const std::optional<std::string> original = saved ? std::optional<std::string>(saved) : std::nullopt;
    std::string made = (std::filesystem::temp_directory_path() / "tolvane-zone-XXXXXX").string();
    // mkdtemp writes the generated name over the trailing XXXXXX, so it needs the string's own
    // writable buffer.
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const std::filesystem::path folder = made;
    // Removes the folder and its links when the test body is left, including by a failed ASSERT.
    struct Remove {
        std::filesystem::path folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{folder};
    const auto link = [&](const std::string& name, const std::string& target) {
        std::filesystem::create_symlink(target, folder / name);
        return folder / name;
    };
    const auto newYork = link("localtime", "/usr/share/zoneinfo/America/New_York");
    // Two things to strip here: the target is a relative path, and "posix/" is a subfolder of the
    // zone database, not part of the name Europe/Paris.
    const auto relative = link("relative", "../usr/share/zoneinfo/posix/Europe/Paris");
    // A link to a link, which must be followed until the target is a path in the zone database.
    const auto further = link("further", (folder / "relative").string());
    const auto utc = link("utc", "/usr/share/zoneinfo/Etc/UTC");
    struct Case {
        const char* tz;  // nullptr: unset
        std::filesystem::path desktop;
        const char* expected;
    };
    // An empty or unknown TZ falls back to the desktop's zone. A leading colon is dropped, so
    // ":UTC" gives "UTC", and a full path is cut down to the zone name after zoneinfo/.
    const Case cases[] = {
        {nullptr, newYork, "America/New_York"},
        {nullptr, relative, "Europe/Paris"},
        {nullptr, further, "Europe/Paris"},
        {nullptr, utc, "Etc/UTC"},
        {"", newYork, "America/New_York"},
        {"Not/AZone", newYork, "America/New_York"},
        {"Europe/Berlin", newYork, "Europe/Berlin"},
        {":UTC", newYork, "UTC"},
        {"/usr/share/zoneinfo/Asia/Tokyo", newYork, "Asia/Tokyo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.string());
        if (c.tz) {
            setenv("TZ", c.tz, 1);
        } else {
            unsetenv("TZ");
        }
        foundation::test::RunLoopAccess::reset();
        foundation::test::RunLoopAccess::setDesktopZoneFile(c.desktop);
        EXPECT_EQ(loop().timeZone(), c.expected) << (c.tz ? c.tz : "(unset)");
    }
    // TZ still names Tokyo from the last case, so this shows that a zone set on the loop outranks
    // the variable.
    loop().setTimeZone("Asia/Shanghai");
    EXPECT_EQ(loop().timeZone(), "Asia/Shanghai") << "a zone set wins";
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // case's zone.
    if (original) {
        setenv("TZ", original->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    foundation::test::RunLoopAccess::reset();
}

TEST_F(RunLoopTest, ResetDropsWorkAndGoesBackToTheSteadyClock) {
    bool ran = false;
    dispatchAsyncMain([&] { ran = true; });
    dispatchAfter(1, [&] { ran = true; });
    auto timer = Timer::scheduled(1, true, [&](Timer&) { ran = true; });
    foundation::test::RunLoopAccess::reset();
    EXPECT_FALSE(loop().isManualClock());
    EXPECT_FALSE(timer->isValid());
    loop().useManualClock();
    // Back on a manual clock, five seconds would run any of the three kinds of work that had
    // survived the reset.
    loop().advance(5);
    EXPECT_FALSE(ran);
}

TEST(TestResetRegistry, EveryRegisteredResetRunsOnEachResetInOrder) {
    // The registered callbacks capture nothing and stay for the life of the process, so they reach
    // the current test's vector through this pointer and do nothing while it is null.
    static std::vector<int>* calls = nullptr;
    // Registered once, as shared instances do; the callbacks stay for every later reset.
    static const bool registered = [] {
        registerTestReset([] {
            if (calls) calls->push_back(1);
        });
        registerTestReset([] {
            if (calls) calls->push_back(2);
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    std::vector<int> seen;
    calls = &seen;
    foundation::test::SharedInstances::reset();
    foundation::test::SharedInstances::reset();
    // Cleared before seen goes out of scope, because any later reset calls the same callbacks
    // again.
    calls = nullptr;
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2}));
}

}  // namespace
}  // namespace foundation
