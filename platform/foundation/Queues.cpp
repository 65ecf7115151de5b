#include "foundation/Queues.h"

#include <fmt/core.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "foundation/Futex.h"
#include "foundation/RunLoop.h"

namespace foundation {

namespace {

using Job = std::function<void()>;

// A job that keeps adding jobs stops runPending() here instead of hanging the test.
constexpr std::size_t kPendingCap = 100000;

// The global queue: a few worker threads started on first use, or, in manual mode, a
// list that the test runs by hand. Destroyed at exit: queued jobs are dropped, running
// ones finish, the workers are joined.
class GlobalQueue {
  public:
    ~GlobalQueue() {
        std::deque<Job> dropped;
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(jobs_);
            workers.swap(workers_);
            wakeWord_.fetch_add(1, std::memory_order_relaxed);
        }
        futex::wake(wakeWord_, INT_MAX);
        for (auto& worker : workers) worker.join();
        std::deque<Job> droppedPending;
        {
            std::lock_guard lock(mutex_);
            droppedPending.swap(pending_);
        }
    }

    void dispatch(Job job) {
        if (!job) return;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (manual_) {
                pending_.push_back(std::move(job));
                return;
            }
            jobs_.push_back(std::move(job));
            startWorkersLocked();
            // A sleeper already woken looks at the line before it sleeps again.
            if (sleepers_ > wakesUnseen_) {
                ++wakesUnseen_;
                wakeWord_.fetch_add(1, std::memory_order_relaxed);
                wake = true;
            }
        }
        if (wake) futex::wake(wakeWord_, 1);
    }

    void setManual(bool manual) {
        {
            std::lock_guard lock(mutex_);
            manual_ = manual;
            if (manual || pending_.empty()) return;
            // Nothing is lost when a test hands its waiting jobs back to the threads.
            for (auto& job : pending_) jobs_.push_back(std::move(job));
            pending_.clear();
            startWorkersLocked();
            wakesUnseen_ = sleepers_;
            wakeWord_.fetch_add(1, std::memory_order_relaxed);
        }
        futex::wake(wakeWord_, INT_MAX);
    }

    bool isManual() const {
        std::lock_guard lock(mutex_);
        return manual_;
    }

    std::size_t runPending() {
        std::size_t ran = 0;
        for (;;) {
            Job job;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) break;
                job = std::move(pending_.front());
                pending_.pop_front();
            }
            job();
            if (++ran == kPendingCap) {
                fmt::print(stderr, "BackgroundQueue: {} jobs in one step; the rest waits\n", ran);
                break;
            }
        }
        return ran;
    }

    std::size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && active_ == 0; });
    }

    void dropPending() {
        std::deque<Job> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }

  private:
    void startWorkersLocked() {
        if (!workers_.empty()) return;
        // The workers decode pictures, whose work memory comes in blocks of megabytes. The
        // allocator's own rule moves its threshold up after the first such block is freed and
        // then keeps each worker's heap grown past it: a list of progressive pictures decoded
        // one at a time left four workers' heaps holding some 25 MiB more than the largest
        // decode. A fixed threshold gives each large block its own mapping, returned to the
        // system when it is freed.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = std::clamp(cores, 2u, 4u);
        for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
    }

    void work() {
        // Named, so that a thread's wake-ups and CPU can be told apart from the others'.
        pthread_setname_np(pthread_self(), "tolvane-queue");
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!stopping_ && jobs_.empty()) {
                // Read under the lock: a job added from here on changes the word, so the
                // wait below returns at once instead of missing it.
                const std::uint32_t seen = wakeWord_.load(std::memory_order_relaxed);
                ++sleepers_;
                lock.unlock();
                futex::wait(wakeWord_, seen);
                lock.lock();
                --sleepers_;
                if (wakesUnseen_ > 0) --wakesUnseen_;
            }
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            ++active_;
            lock.unlock();
            job();
            job = nullptr;  // what the job held goes before it counts as done
            lock.lock();
            --active_;
            if (jobs_.empty() && active_ == 0) idle_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    // Idle workers sleep on this word, each job wakes one (foundation/Futex.h says why not a
    // condition variable).
    std::atomic<std::uint32_t> wakeWord_{0};
    std::size_t sleepers_ = 0;     // workers asleep or on their way to sleep
    std::size_t wakesUnseen_ = 0;  // wakes sent that no sleeper has come back from yet
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<Job> pending_;
    std::vector<std::thread> workers_;
    std::size_t active_ = 0;
    bool manual_ = false;
    bool stopping_ = false;
};

GlobalQueue& globalQueue() {
    static GlobalQueue queue;
    static std::once_flag registered;
    // A test's leftover manual jobs must not run in the next test. The mode itself is the
    // fixture's choice and stays.
    std::call_once(registered, [] { registerTestReset([] { globalQueue().dropPending(); }); });
    return queue;
}

}  // namespace

void dispatchAsyncGlobal(std::function<void()> job) { globalQueue().dispatch(std::move(job)); }

void BackgroundQueue::setManual(bool manual) { globalQueue().setManual(manual); }
bool BackgroundQueue::isManual() { return globalQueue().isManual(); }
std::size_t BackgroundQueue::runPending() { return globalQueue().runPending(); }
std::size_t BackgroundQueue::pendingCount() { return globalQueue().pendingCount(); }
void BackgroundQueue::waitIdle() { globalQueue().waitIdle(); }

// --- SerialQueue ---

namespace {

struct SerialState {
    std::mutex mutex;
    std::deque<Job> jobs;
    bool scheduled = false;  // a runner is on the global queue
};

// Runs one job, then hands the rest back to the global queue, so a busy serial queue
// takes turns with other work. The runner holds the state: queued jobs still run after
// the SerialQueue object is gone, as with the platform's queues.
void scheduleRunner(std::shared_ptr<SerialState> state) {
    dispatchAsyncGlobal([state = std::move(state)] {
        Job job;
        {
            std::lock_guard lock(state->mutex);
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        job();
        job = nullptr;
        bool more = false;
        {
            std::lock_guard lock(state->mutex);
            more = !state->jobs.empty();
            if (!more) state->scheduled = false;
        }
        if (more) scheduleRunner(state);
    });
}

}  // namespace

struct SerialQueue::State : SerialState {};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(std::function<void()> job) {
    if (!job) return;
    bool start = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
        if (!state_->scheduled) start = state_->scheduled = true;
    }
    if (start) scheduleRunner(state_);
}

// --- Operation ---

void Operation::cancel() { cancelled_ = true; }

void Operation::start() {
    if (executing_ || finished_) return;
    if (cancelled_) {
        finish();
        return;
    }
    executing_ = true;
    main();
}

void Operation::finish() {
    if (finished_) return;
    // A completion or the queue may drop the last reference to this operation.
    auto keepAlive = weak_from_this().lock();
    executing_ = false;
    finished_ = true;
    // Blocks run once and are released, which also breaks a block that holds the operation.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    auto handlers = std::move(queueHandlers_);
    queueHandlers_.clear();
    if (completion) completion();
    for (auto& handler : handlers) {
        if (handler) handler();
    }
}

void BlockOperation::main() {
    if (block_) block_();
    finish();
}

// --- OperationQueue ---

OperationQueue::OperationQueue(int maxConcurrent) : max_(maxConcurrent < 1 ? 1 : maxConcurrent) {}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
    if (!op || op->isFinished()) return;
    waiting_.push_back(std::move(op));
    startNext();
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& ops) {
    for (const auto& op : ops) {
        if (op && !op->isFinished()) waiting_.push_back(op);
    }
    startNext();
}

void OperationQueue::startNext() {
    // An operation that finishes inside start() comes back here; the outer call carries
    // on with the loop instead of nesting one level per operation.
    if (starting_) return;
    starting_ = true;
    while (running_ < max_ && !waiting_.empty()) {
        auto op = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        peak_ = std::max(peak_, running_);
        active_.push_back(op);
        std::weak_ptr<bool> alive = alive_;
        Operation* raw = op.get();
        op->setFinishedHandler([this, alive, raw] {
            if (alive.expired()) return;
            auto found =
                std::find_if(active_.begin(), active_.end(), [raw](const auto& held) { return held.get() == raw; });
            // Released after this handler returns; finish() keeps the operation alive.
            std::shared_ptr<Operation> done;
            if (found != active_.end()) {
                done = std::move(*found);
                active_.erase(found);
            }
            --running_;
            startNext();
        });
        std::weak_ptr<bool> self = alive_;
        op->start();
        // A completion may have destroyed this queue.
        if (self.expired()) return;
    }
    starting_ = false;
}

}  // namespace foundation
