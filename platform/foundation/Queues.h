#pragma once
// Work off the main loop. The global background queue is a small thread pool in the app
// and a queue that tests step by hand; each job hands its result back with
// dispatchAsyncMain. Operation queues limit how many operations run at once.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

namespace foundation {

// The global queue of default priority.
void dispatchAsyncGlobal(std::function<void()> job);

class BackgroundQueue {
  public:
    // Manual mode (tests): jobs wait until runPending() runs them on the calling thread.
    static void setManual(bool manual);
    static bool isManual();
    // Runs the jobs that are waiting, and those they add, in order. Returns how many ran.
    static std::size_t runPending();
    static std::size_t pendingCount();
    // Waits for the thread pool to be idle (threaded mode).
    static void waitIdle();
};

// Jobs run one at a time, in order, on the global queue.
class SerialQueue {
  public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    void async(std::function<void()> job);
    const std::string& label() const { return label_; }

  private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
};

// An operation whose work may end later (a transfer). Everything happens on the main loop:
// start() begins the work, finish() reports the end; the queue then starts the next one.
class Operation : public Object {
  public:
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }
    virtual void cancel();
    // Runs once after the operation finished, before the queue moves on.
    void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }
    void setFinishedHandler(std::function<void()> handler) { queueHandlers_.push_back(std::move(handler)); }

    // Called by the queue.
    void start();

  protected:
    virtual void main() = 0;  // begin the work; call finish() when it ends
    void finish();

  private:
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    std::function<void()> completion_;
    std::vector<std::function<void()>> queueHandlers_;
};

class BlockOperation : public Operation {
  public:
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

  protected:
    void main() override;

  private:
    std::function<void()> block_;
};

class OperationQueue : public Object {
  public:
    explicit OperationQueue(int maxConcurrent = 1);
    void setMaxConcurrentOperationCount(int n) { max_ = n < 1 ? 1 : n; }
    int maxConcurrentOperationCount() const { return max_; }
    void addOperation(std::shared_ptr<Operation> op);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& ops);
    std::size_t operationCount() const { return waiting_.size() + running_; }
    // The most that ever ran at once (observable by tests).
    int peakConcurrency() const { return peak_; }

  private:
    void startNext();
    int max_;
    int running_ = 0;
    int peak_ = 0;
    std::deque<std::shared_ptr<Operation>> waiting_;
    // The queue holds what runs until it finishes, as the platform's queue does.
    std::vector<std::shared_ptr<Operation>> active_;
    bool starting_ = false;
    // Expires with the queue: a late finish of one of its operations then does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// dispatch_once. A shared instance's registered reset starts it over by assigning a new one.
class Once {
  public:
    template <class F>
    void call(F&& f) {
        std::call_once(*flag_, std::forward<F>(f));
    }

  private:
    std::unique_ptr<std::once_flag> flag_ = std::make_unique<std::once_flag>();
};

}  // namespace foundation
