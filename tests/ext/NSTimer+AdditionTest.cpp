// Timers paused and resumed through their next fire date.

#include <gtest/gtest.h>

#include <memory>

#include "ext/NSTimer+Addition.h"
#include "foundation/RunLoop.h"
#include "tests/support/TestFixture.h"

namespace {

class NSTimerAdditionTest : public tolvane::test::TolvaneTest {};

TEST_F(NSTimerAdditionTest, TimersPauseAndResumeByTheirNextFireDate) {
    auto& loop = foundation::RunLoop::main();
    int fires = 0;
    auto timer = foundation::Timer::scheduled(5, true, [&](foundation::Timer&) { ++fires; });

    // Pausing only moves the fire date; the timer stays scheduled. In the 60 that pass, a period
    // of 5 would otherwise have fired it twelve times.
    pauseTimer(*timer);
    EXPECT_EQ(timer->fireDate(), foundation::kDistantFuture);
    loop.advance(60);
    EXPECT_EQ(fires, 0);

    resumeTimer(*timer);
    // Runs what is due without advancing the clock, which shows that resuming needs no waiting.
    loop.runUntilIdle();
    EXPECT_EQ(fires, 1) << "at once";
    loop.advance(5);
    EXPECT_EQ(fires, 2) << "then every period";

    resumeTimerAfterTimeInterval(*timer, 2);
    // Stops just short of the delay of 2, so an early fire would show.
    loop.advance(1.9);
    EXPECT_EQ(fires, 2);
    loop.advance(0.1);
    EXPECT_EQ(fires, 3);

    timer->invalidate();
    // Read after invalidating, as the value the three calls must leave untouched.
    const double date = timer->fireDate();
    resumeTimer(*timer);
    pauseTimer(*timer);
    resumeTimerAfterTimeInterval(*timer, 1);
    EXPECT_EQ(timer->fireDate(), date) << "an invalidated timer is left alone";
    loop.advance(10);
    EXPECT_EQ(fires, 3);
}

}  // namespace
