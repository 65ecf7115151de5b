#include "foundation/RunLoop.h"

#include <fmt/core.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Futex.h"

namespace foundation {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A re-posting task or a zero-interval chain stops here instead of hanging the caller.
constexpr std::size_t kTaskCap = 100000;
// Due times are sums of doubles (0.1 + 0.1 + 0.1 ...); within this they count as "now".
constexpr double kEpsilon = 1e-9;
// The platform clamps a non-positive timer interval to this.
constexpr double kMinimumInterval = 0.0001;
// How long runUntil sleeps at most before asking its predicate again.
constexpr double kWaitSlice = 0.005;
// A sleeping loop wakes at least this often, which also keeps far dates out of the
// time_point arithmetic.
constexpr double kLongestSleep = 3600;
// Where nothing names the desktop's zone, the C library's own clock runs on UTC too.
constexpr const char* kDefaultTimeZone = "UTC";
constexpr const char* kDesktopZoneFile = "/etc/localtime";

// One sequence for delayed-task ids and timer scheduling order, so equal due times run
// in the order they were scheduled.
std::atomic<std::uint64_t> gSequence{0};
std::uint64_t nextSequence() { return ++gSequence; }

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::int64_t steadyTicks() { return SteadyClock::now().time_since_epoch().count(); }

bool isKnownZone(const std::string& name) {
    if (name.empty()) return false;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    return zone && *zone != icu::TimeZone::getUnknown();
}

// The zone a path into the zone database names ("/usr/share/zoneinfo/Europe/Berlin",
// "../usr/share/zoneinfo/posix/Asia/Tokyo"); empty when it names none ICU knows.
std::string zoneNamedByPath(const std::string& path) {
    constexpr std::string_view kDatabase = "zoneinfo/";
    const std::size_t at = path.rfind(kDatabase);
    if (at == std::string::npos) return {};
    std::string name = path.substr(at + kDatabase.size());
    for (const std::string_view variant : {"posix/", "right/"}) {
        if (name.starts_with(variant)) name.erase(0, variant.size());
    }
    return isKnownZone(name) ? name : std::string();
}

// $TZ when it names a zone ICU knows ("Europe/Berlin", ":UTC", a path into the zone
// database); empty otherwise.
std::string zoneFromEnvironment() {
    const char* tz = std::getenv("TZ");
    if (tz == nullptr) return {};
    std::string name = tz;
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    if (!name.empty() && name.front() == '/') return zoneNamedByPath(name);
    return isKnownZone(name) ? name : std::string();
}

// The desktop's own zone: the one its zone file links to (following a few links, as
// /etc/localtime may lead through another), else the one ICU finds on the host; empty when
// neither is a zone ICU knows.
std::string zoneOfTheDesktop(const std::filesystem::path& zoneFile) {
    std::filesystem::path at = zoneFile;
    for (int hops = 0; hops < 8; ++hops) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error) break;
        if (std::string name = zoneNamedByPath(target.string()); !name.empty()) return name;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (!host || *host == icu::TimeZone::getUnknown()) return {};
    icu::UnicodeString id;
    host->getID(id);
    std::string name;
    id.toUTF8String(name);
    return isKnownZone(name) ? name : std::string();
}

struct ResetRegistry {
    std::mutex mutex;
    std::vector<std::function<void()>> callbacks;
};

ResetRegistry& resetRegistry() {
    // Never destroyed: shared instances may register from anywhere, also late at exit.
    static auto* registry = new ResetRegistry;
    return *registry;
}

}  // namespace

struct RunLoop::Impl {
    using DelayKey = std::pair<double, std::uint64_t>;  // due time, sequence (= id)

    // One unit of work taken off the loop: a task or a timer to fire.
    struct Item {
        Task task;
        std::shared_ptr<Timer> timer;
        double due = 0;
    };

    // Clock state is read from any thread without the mutex.
    std::atomic<std::int64_t> startTicks{steadyTicks()};
    std::atomic<bool> manual{false};
    std::atomic<double> manualNow{0};

    mutable std::mutex mutex;
    // The loop sleeps on this word and wakeAll() moves it (foundation/Futex.h says why not a
    // condition variable).
    std::atomic<std::uint32_t> wakeWord{0};
    std::atomic<int> sleepers{0};
    std::deque<Task> posted;
    std::map<DelayKey, Task> delayed;
    std::unordered_map<std::uint64_t, double> delayedDue;
    std::vector<std::shared_ptr<Timer>> timers;
    bool stopRequested = false;

    // Guarded apart from `mutex`, so that wakeAll() may run with or without it held.
    std::mutex waiterMutex;
    Waiter* waiter = nullptr;

    bool wallSet = false;
    double wallBase = 0;
    double wallSetAt = 0;
    std::string zone;
    std::string defaultZone;
    std::filesystem::path desktopZoneFile = kDesktopZoneFile;

    double steadyNow() const {
        const auto elapsed = SteadyClock::duration(steadyTicks() - startTicks.load());
        return std::chrono::duration<double>(elapsed).count();
    }
    double now() const { return manual.load() ? manualNow.load() : steadyNow(); }

    // Steady time point of a loop-clock date, no further than kLongestSleep ahead.
    SteadyClock::time_point steadyPointOf(double date) const {
        const double ahead = std::clamp(date - steadyNow(), 0.0, kLongestSleep);
        return SteadyClock::now() +
               std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(ahead));
    }

    static bool earlier(double dateA, std::uint64_t orderA, double dateB, std::uint64_t orderB) {
        return dateA < dateB || (dateA == dateB && orderA < orderB);
    }

    // Under the mutex: the earliest timer that may fire (due or not).
    Timer* earliestTimer() const {
        Timer* best = nullptr;
        for (const auto& timer : timers) {
            if (!timer->valid_ || timer->firing_) continue;
            if (best == nullptr || earlier(timer->fireDate_, timer->order_, best->fireDate_, best->order_)) {
                best = timer.get();
            }
        }
        return best;
    }

    // Under the mutex: the date of the next delayed task or timer, if any.
    std::optional<double> nextDueDate() const {
        std::optional<double> next;
        if (!delayed.empty()) next = delayed.begin()->first.first;
        if (const Timer* timer = earliestTimer()) {
            if (!next || timer->fireDate_ < *next) next = timer->fireDate_;
        }
        return next;
    }

    // Under the mutex: takes the earliest delayed task or timer due at or before `limit`.
    bool takeDue(double limit, Item& out) {
        const double edge = limit + kEpsilon;
        auto task = delayed.begin();
        const bool taskDue = task != delayed.end() && task->first.first <= edge;
        Timer* timer = earliestTimer();
        const bool timerDue = timer != nullptr && timer->fireDate_ <= edge;
        if (taskDue && (!timerDue || earlier(task->first.first, task->first.second, timer->fireDate_, timer->order_))) {
            out.due = task->first.first;
            out.task = std::move(task->second);
            delayedDue.erase(task->first.second);
            delayed.erase(task);
            return true;
        }
        if (timerDue) {
            out.due = timer->fireDate_;
            for (const auto& held : timers) {
                if (held.get() == timer) out.timer = held;
            }
            return true;
        }
        return false;
    }

    // Posted tasks first, then what is due at `limit`. Runs the work outside the mutex.
    bool runOne(double limit) {
        Item item;
        {
            std::lock_guard lock(mutex);
            if (!posted.empty()) {
                item.task = std::move(posted.front());
                posted.pop_front();
            } else if (!takeDue(limit, item)) {
                return false;
            }
        }
        execute(item);
        return true;
    }

    static void execute(Item& item) {
        if (item.task) {
            item.task();
        } else if (item.timer) {
            item.timer->fireFromLoop();
        }
    }

    // A change made outside the mutex (a timer's date): passing through the mutex orders it
    // before or after a sleeper's look, so that the sleeper either sees it or is woken.
    void changed() {
        { std::lock_guard lock(mutex); }
        wakeAll();
    }

    // Sleeps until wakeAll() or `until`, whichever comes first, or less. The caller holds
    // `lock` and has just found nothing to do under it; it holds it again on return and looks
    // again. A change made from here on under the mutex comes with a wake that moves the word
    // after it was read, so the sleep below ends at once instead of missing it.
    void sleep(std::unique_lock<std::mutex>& lock, std::optional<SteadyClock::time_point> until) {
        const std::uint32_t seen = wakeWord.load();
        sleepers.fetch_add(1);
        lock.unlock();
        timespec left{};
        bool sleeps = true;
        if (until) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*until - SteadyClock::now()).count();
            sleeps = ns > 0;
            left.tv_sec = static_cast<time_t>(ns / 1000000000);
            left.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        if (sleeps) futex::wait(wakeWord, seen, until ? &left : nullptr);
        sleepers.fetch_sub(1);
        lock.lock();
    }

    // Wakes whoever sleeps for the loop: runUntil and run() on the word, or an installed
    // waiter.
    void wakeAll() {
        wakeWord.fetch_add(1);
        if (sleepers.load() > 0) futex::wake(wakeWord, INT_MAX);
        std::lock_guard lock(waiterMutex);
        if (waiter != nullptr) waiter->wake();
    }

    Waiter* currentWaiter() {
        std::lock_guard lock(waiterMutex);
        return waiter;
    }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Never destroyed: background threads and late destructors may still post at exit.
    static auto* loop = new RunLoop;
    return *loop;
}

void RunLoop::reset() {
    Impl& d = *main().impl_;
    // Dropped work is destroyed after the mutex is released: a destructor may post again.
    std::deque<Task> posted;
    std::map<Impl::DelayKey, Task> delayed;
    std::vector<std::shared_ptr<Timer>> timers;
    {
        std::lock_guard lock(d.mutex);
        posted.swap(d.posted);
        delayed.swap(d.delayed);
        timers.swap(d.timers);
        d.delayedDue.clear();
        d.manual = false;
        d.manualNow = 0;
        d.startTicks = steadyTicks();
        d.wallSet = false;
        d.zone.clear();
        d.defaultZone.clear();
        d.desktopZoneFile = kDesktopZoneFile;
        d.stopRequested = false;
    }
    for (const auto& timer : timers) timer->invalidate();
    d.wakeAll();
    // A test that ended inside run() leaves no waiter behind for the next one.
    std::lock_guard lock(d.waiterMutex);
    d.waiter = nullptr;
}

void RunLoop::post(Task task) {
    if (!task) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->posted.push_back(std::move(task));
    }
    impl_->wakeAll();
}

std::uint64_t RunLoop::postAfter(double seconds, Task task) {
    if (!task) return 0;
    if (!(seconds > 0)) seconds = 0;  // NaN too
    const std::uint64_t id = nextSequence();
    const double due = now() + seconds;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->delayed.emplace(Impl::DelayKey{due, id}, std::move(task));
        impl_->delayedDue.emplace(id, due);
    }
    impl_->wakeAll();
    return id;
}

void RunLoop::cancel(std::uint64_t id) {
    Task dropped;
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->delayedDue.find(id);
    if (found == impl_->delayedDue.end()) return;
    auto task = impl_->delayed.find(Impl::DelayKey{found->second, id});
    if (task != impl_->delayed.end()) {
        dropped = std::move(task->second);
        impl_->delayed.erase(task);
    }
    impl_->delayedDue.erase(found);
}

double RunLoop::now() const { return impl_->now(); }

void RunLoop::useManualClock() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->manual) return;
    // Time carries on from where the steady clock stood, so scheduled work keeps its place.
    const double current = impl_->steadyNow();
    impl_->manualNow = current;
    if (!impl_->wallSet) {
        impl_->wallSet = true;
        impl_->wallBase = systemNow();
        impl_->wallSetAt = current;
    }
    impl_->manual = true;
}

bool RunLoop::isManualClock() const { return impl_->manual; }

void RunLoop::advance(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    if (!impl_->manual) {
        runUntil([] { return false; }, seconds);
        return;
    }
    const double target = impl_->manualNow.load() + seconds;
    runUntilIdle();
    std::size_t sameInstant = 0;
    for (;;) {
        Impl::Item item;
        {
            std::lock_guard lock(impl_->mutex);
            if (!impl_->takeDue(target, item)) break;
        }
        const double current = impl_->manualNow.load();
        if (item.due > current) {
            // Within kEpsilon past the target still counts as the target instant.
            impl_->manualNow = std::min(item.due, target);
            sameInstant = 0;
        }
        Impl::execute(item);
        runUntilIdle();
        if (item.due <= current && ++sameInstant > kTaskCap) {
            fmt::print(stderr, "RunLoop: work keeps falling due at one instant; advance stops\n");
            break;
        }
    }
    if (impl_->manualNow.load() < target) impl_->manualNow = target;
    runUntilIdle();
}

std::size_t RunLoop::runUntilIdle() {
    // Under the steady clock only what is due when the pump starts runs now; the rest
    // waits for the next pump, so a short repeating timer cannot keep it busy forever.
    const double limit = now();
    std::size_t ran = 0;
    while (ran < kTaskCap && impl_->runOne(limit)) ++ran;
    if (ran == kTaskCap) {
        fmt::print(stderr, "RunLoop: {} tasks in one pump; the rest waits\n", kTaskCap);
    }
    return ran;
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realTimeCapSeconds) {
    if (!(realTimeCapSeconds > 0)) realTimeCapSeconds = 0;
    realTimeCapSeconds = std::min(realTimeCapSeconds, kLongestSleep * 24);
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(realTimeCapSeconds));
    for (;;) {
        if (predicate && predicate()) return true;
        runUntilIdle();
        if (predicate && predicate()) return true;
        if (SteadyClock::now() >= deadline) return false;

        std::unique_lock lock(impl_->mutex);
        if (!impl_->posted.empty()) continue;
        auto wakeAt = std::min(deadline, SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                                  std::chrono::duration<double>(kWaitSlice)));
        if (!impl_->manual) {
            if (auto due = impl_->nextDueDate()) wakeAt = std::min(wakeAt, impl_->steadyPointOf(*due));
        }
        impl_->sleep(lock, wakeAt);
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(impl_->mutex);
        if (impl_->stopRequested) break;
        if (!impl_->posted.empty()) continue;
        std::optional<double> due = impl_->manual ? std::nullopt : impl_->nextDueDate();
        if (Waiter* waiter = impl_->currentWaiter()) {
            // Work posted from here on wakes the waiter, so nothing is missed between
            // the unlock and its sleep.
            lock.unlock();
            std::optional<double> seconds;
            if (due) seconds = std::clamp(*due - impl_->steadyNow(), 0.0, kLongestSleep);
            waiter->wait(seconds);
            continue;
        }
        std::optional<SteadyClock::time_point> until;
        if (due) until = impl_->steadyPointOf(*due);
        impl_->sleep(lock, until);
    }
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = false;
}

void RunLoop::setWaiter(Waiter* waiter) {
    std::lock_guard lock(impl_->waiterMutex);
    impl_->waiter = waiter;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopRequested = true;
    }
    impl_->wakeAll();
}

double RunLoop::wallTime() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->wallSet) return systemNow();
    return impl_->wallBase + (impl_->now() - impl_->wallSetAt);
}

void RunLoop::setWallTime(double secondsSince1970) {
    std::lock_guard lock(impl_->mutex);
    impl_->wallSet = true;
    impl_->wallBase = secondsSince1970;
    impl_->wallSetAt = impl_->now();
}

std::string RunLoop::timeZone() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->zone.empty()) return impl_->zone;
    if (impl_->defaultZone.empty()) {
        impl_->defaultZone = zoneFromEnvironment();
        if (impl_->defaultZone.empty()) impl_->defaultZone = zoneOfTheDesktop(impl_->desktopZoneFile);
        if (impl_->defaultZone.empty()) impl_->defaultZone = kDefaultTimeZone;
    }
    return impl_->defaultZone;
}

void RunLoop::setDesktopZoneFile(std::filesystem::path path) {
    Impl& d = *main().impl_;
    std::lock_guard lock(d.mutex);
    d.desktopZoneFile = std::move(path);
    d.defaultZone.clear();
}

void RunLoop::setTimeZone(std::string zoneId) {
    std::lock_guard lock(impl_->mutex);
    impl_->zone = std::move(zoneId);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer) return;
    {
        std::lock_guard lock(impl_->mutex);
        auto& timers = impl_->timers;
        if (std::find(timers.begin(), timers.end(), timer) == timers.end()) {
            timers.push_back(timer);
        }
    }
    impl_->wakeAll();
}

void RunLoop::removeTimer(const Timer* timer) {
    // Declared before the lock: the timer may die with this last reference, after unlocking.
    std::shared_ptr<Timer> removed;
    std::lock_guard lock(impl_->mutex);
    auto& timers = impl_->timers;
    auto found = std::find_if(timers.begin(), timers.end(), [timer](const auto& held) { return held.get() == timer; });
    if (found == timers.end()) return;
    removed = std::move(*found);
    timers.erase(found);
}

void RunLoop::timerFireDateChanged() { impl_->changed(); }

void dispatchAsyncMain(RunLoop::Task task) { RunLoop::main().post(std::move(task)); }

std::uint64_t dispatchAfter(double seconds, RunLoop::Task task) {
    return RunLoop::main().postAfter(seconds, std::move(task));
}

// --- Timer ---

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : kMinimumInterval), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    RunLoop& loop = RunLoop::main();
    timer->fireDate_ = loop.now() + timer->interval_;
    timer->order_ = nextSequence();
    loop.addTimer(timer);
    return timer;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // The block (and what it holds) goes now; when invalidated from inside the block, the
    // copy being run keeps it alive until it returns.
    Block released = std::move(block_);
    block_ = nullptr;
    RunLoop::main().removeTimer(this);
    // Nothing of *this is touched from here: the loop's reference may have been the last.
}

void Timer::fire() {
    if (!valid_ || firing_) return;
    auto keepAlive = weak_from_this().lock();
    Block block = block_;
    firing_ = true;
    if (block) block(*this);
    firing_ = false;
    if (!repeats_) invalidate();
}

void Timer::setFireDate(double date) {
    if (!valid_) return;
    fireDate_ = date;
    order_ = nextSequence();
    RunLoop::main().timerFireDateChanged();
}

void Timer::fireFromLoop() {
    if (!valid_ || firing_) return;
    auto keepAlive = weak_from_this().lock();
    if (repeats_) {
        // Set before the block runs, so a date the block sets wins. Fires missed while the
        // loop was busy are skipped, not run in a burst.
        double next = fireDate_ + interval_;
        const double now = RunLoop::main().now();
        if (next <= now) next += (std::floor((now - next) / interval_) + 1) * interval_;
        fireDate_ = next;
        order_ = nextSequence();
    }
    Block block = block_;
    firing_ = true;
    if (block) block(*this);
    firing_ = false;
    if (!repeats_) invalidate();
}

// --- Test resets ---

void registerTestReset(std::function<void()> reset) {
    if (!reset) return;
    auto& registry = resetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.callbacks.push_back(std::move(reset));
}

void RegisteredResets::runAll() {
    auto& registry = resetRegistry();
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(registry.mutex);
        callbacks = registry.callbacks;
    }
    for (const auto& reset : callbacks) reset();
}

}  // namespace foundation
