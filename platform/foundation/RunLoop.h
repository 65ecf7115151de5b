#pragma once
// The one main run loop. All UI work, every request completion and every timer runs on it.
// Its clock is injectable: steady time in the app, a manual clock in tests, where
// advance(seconds) fires what falls due in order, so a 60-second countdown takes
// microseconds.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/ValueDecl.h"

namespace foundation {

// Far enough in the future to pause a timer (seconds on the loop's clock).
inline constexpr double kDistantFuture = 1.0e15;

class Timer;
namespace test {
struct RunLoopAccess;
struct SharedInstances;
}  // namespace test

class RunLoop {
  public:
    using Task = std::function<void()>;

    static RunLoop& main();

    // Thread-safe: the task runs on the loop after those posted before it.
    void post(Task task);
    // Runs once `seconds` from now on the loop's clock (0 or less: after posted tasks).
    // The returned id can cancel it.
    std::uint64_t postAfter(double seconds, Task task);
    void cancel(std::uint64_t id);

    // Seconds on the loop's clock (monotonic).
    double now() const;

    // --- Clock control ---
    // Switches to the manual clock: time stands still until advance().
    void useManualClock();
    bool isManualClock() const;
    // Manual clock: moves time forward, firing due timers and delayed tasks in their order,
    // each at its own due time, and running posted tasks in between. Steady clock: runs
    // the loop for that much real time.
    void advance(double seconds);

    // Runs posted tasks and due timers until nothing more is ready now. Returns the number
    // of tasks run. A loop that keeps re-posting stops after a large cap.
    std::size_t runUntilIdle();
    // Runs the loop (waiting for work from other threads) until the predicate holds or
    // `realTimeCapSeconds` of real time have passed. In manual mode time does not move by
    // itself. Returns the predicate's last answer.
    bool runUntil(const std::function<bool()>& predicate, double realTimeCapSeconds = 10.0);
    // The application's loop: runs until stop().
    void run();
    void stop();

    // What run() sleeps on when nothing is ready. By default the loop's own condition
    // variable; an on-screen window installs itself so that one thread waits for both its
    // input events and the loop's work, and an idle app sleeps in one place.
    class Waiter {
      public:
        virtual ~Waiter() = default;
        // On the loop's thread, with no posted task waiting: sleeps until wake() or its own
        // events, at most `seconds` (the next timer or delayed task; nullopt when none is
        // scheduled or the clock is manual), then returns so the loop runs what came.
        virtual void wait(std::optional<double> seconds) = 0;
        // From any thread, also with the loop's locks held: work was posted or scheduled,
        // or stop() was asked. A wait() under way or about to start must return soon. Must
        // not call back into the loop.
        virtual void wake() = 0;
    };
    // Installs the waiter that run() uses (nullptr: back to the loop's own). Once this
    // returns, the previous waiter is no longer woken. Call on the loop's thread, not
    // while run() is inside a wait().
    void setWaiter(Waiter* waiter);

    // Wall time ("now") in seconds since 1970: the real time, or under the manual clock a
    // fixed start (setWallTime) that moves with advance().
    double wallTime() const;
    void setWallTime(double secondsSince1970);
    // IANA time zone id for calendar work. Unless set: $TZ when it names a zone, else the
    // desktop's own (the zone /etc/localtime links to, or the one ICU finds on the host),
    // else "UTC".
    std::string timeZone() const;
    void setTimeZone(std::string zoneId);

    // Used by Timer.
    void addTimer(const std::shared_ptr<Timer>& timer);
    void removeTimer(const Timer* timer);
    void timerFireDateChanged();

    struct Impl;
    ~RunLoop();

  private:
    friend struct test::RunLoopAccess;
    RunLoop();
    // Drops every task and timer, back to a steady clock with real wall time.
    static void reset();
    // The file that says the desktop's zone (default /etc/localtime; reset puts it back).
    static void setDesktopZoneFile(std::filesystem::path path);
    std::unique_ptr<Impl> impl_;
};

// Convenience forms of the platform's queue calls.
void dispatchAsyncMain(RunLoop::Task task);
std::uint64_t dispatchAfter(double seconds, RunLoop::Task task);
// performSelector:afterDelay: with a weak target: nothing runs when the target is gone.
template <class T>
std::uint64_t performAfterDelay(const std::shared_ptr<T>& target, double seconds,
                                std::type_identity_t<std::function<void(T&)>> fn) {
    std::weak_ptr<T> weak = target;
    return dispatchAfter(seconds, [weak, fn = std::move(fn)] {
        if (auto strong = weak.lock()) fn(*strong);
    });
}

// A timer on the main loop. The loop keeps a valid timer alive; invalidate() releases it.
// Targets are captured weakly by the caller's block (see scheduled with a target).
class Timer : public Object {
  public:
    using Block = std::function<void(Timer&)>;

    // Scheduled on the main loop: first fire after `interval`.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
    // Same with a weak target: the timer invalidates itself when the target is gone.
    template <class T>
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, const std::shared_ptr<T>& target,
                                            std::type_identity_t<std::function<void(T&, Timer&)>> fn) {
        std::weak_ptr<T> weak = target;
        return scheduled(interval, repeats, [weak, fn = std::move(fn)](Timer& t) {
            auto strong = weak.lock();
            if (!strong) {
                t.invalidate();
                return;
            }
            fn(*strong, t);
        });
    }

    void invalidate();
    bool isValid() const { return valid_; }
    // Runs the block now; a one-shot timer is then invalidated. The schedule of a
    // repeating timer is unchanged.
    void fire();
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // On the loop's clock; kDistantFuture pauses, RunLoop::main().now() resumes.
    double fireDate() const { return fireDate_; }
    void setFireDate(double date);

    // Used by the loop.
    void fireFromLoop();

    Timer(double interval, bool repeats, Block block);

  private:
    friend struct RunLoop::Impl;
    double interval_;
    bool repeats_;
    Block block_;
    double fireDate_ = 0;
    bool valid_ = true;
    // Scheduling order: breaks ties with delayed tasks due at the same instant.
    std::uint64_t order_ = 0;
    // Set while the block runs, so a nested pump never fires the same timer again.
    bool firing_ = false;
};

// Shared instances made on first use register a reset here; only the test library runs
// them (test::SharedInstances::reset()). Callbacks stay registered and run in registration
// order on every reset, so register once (behind a once flag) and make the callback safe to
// run any number of times.
void registerTestReset(std::function<void()> reset);

class RegisteredResets {
    friend struct test::SharedInstances;
    static void runAll();
};

}  // namespace foundation
