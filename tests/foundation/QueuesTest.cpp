#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/test/RunLoopAccess.h"

namespace foundation {
namespace {

class QueuesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        foundation::test::RunLoopAccess::reset();
        loop().useManualClock();
        BackgroundQueue::setManual(true);
    }
    void TearDown() override {
        BackgroundQueue::runPending();
        BackgroundQueue::setManual(false);
        BackgroundQueue::waitIdle();
        foundation::test::RunLoopAccess::reset();
    }
    static RunLoop& loop() { return RunLoop::main(); }
};

TEST_F(QueuesTest, ManualModeRunsJobsOnlyWhenTheTestSteps) {
    std::vector<std::string> log;
    std::thread::id jobThread;
    dispatchAsyncGlobal([&] {
        log.push_back("job 1");
        jobThread = std::this_thread::get_id();
        dispatchAsyncGlobal([&] { log.push_back("added by job 1"); });
        dispatchAsyncMain([&] { log.push_back("result on main"); });
    });
    dispatchAsyncGlobal([&] { log.push_back("job 2"); });
    EXPECT_EQ(BackgroundQueue::pendingCount(), 2u);
    loop().runUntilIdle();
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(BackgroundQueue::runPending(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"job 1", "job 2", "added by job 1"}));
    EXPECT_EQ(jobThread, std::this_thread::get_id());
    EXPECT_EQ(BackgroundQueue::pendingCount(), 0u);

    loop().runUntilIdle();
    EXPECT_EQ(log.back(), "result on main");
}

// The suites that run the real threads end in "Threads": the thread sanitizer's run picks
// them out by that mark.
class QueuesThreads : public QueuesTest {};

TEST_F(QueuesThreads, ThreadPoolRunsJobsOffTheMainThread) {
    std::atomic<int> waited{0};
    dispatchAsyncGlobal([&] { ++waited; });  // queued in manual mode, kept when it ends
    BackgroundQueue::setManual(false);

    std::thread::id jobThread;
    int result = 0;
    dispatchAsyncGlobal([&] {
        jobThread = std::this_thread::get_id();
        dispatchAsyncMain([&] { result = 42; });
    });
    EXPECT_TRUE(loop().runUntil([&] { return result == 42; }, 10));
    EXPECT_NE(jobThread, std::this_thread::get_id());

    std::atomic<int> count{0};
    for (int i = 0; i < 50; ++i) dispatchAsyncGlobal([&] { ++count; });
    BackgroundQueue::waitIdle();
    EXPECT_EQ(count, 50);
    EXPECT_EQ(waited, 1);
}

// Jobs that arrive just as the workers go back to sleep: a chain where each job is sent from
// the main loop as the one before hands its result back (its worker is then on its way to
// sleep), and jobs sent from other threads at the same time. None may wait unnoticed while
// every worker sleeps.
TEST_F(QueuesThreads, JobsSentAsTheWorkersGoToSleepEachRun) {
    BackgroundQueue::setManual(false);
    constexpr int kChain = 400;
    constexpr int kSenders = 3;
    constexpr int kPerSender = 300;
    int chained = 0;
    std::atomic<int> sent{0};
    std::function<void()> next = [&] {
        dispatchAsyncGlobal([&] {
            dispatchAsyncMain([&] {
                if (++chained < kChain) next();
            });
        });
    };
    next();
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerSender; ++i) {
                dispatchAsyncGlobal([&] { ++sent; });
                if ((i + t) % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(loop().runUntil([&] { return chained == kChain && sent == kSenders * kPerSender; }, 20))
        << chained << " chained, " << sent << " sent";
}

// The main loop sleeps with nothing due (the clock is the test's), so a wake lost between its
// last look and its sleep would hold it until the watchdog stops it. Another thread posts each
// task the moment the last one has run, as the loop heads back to sleep.
TEST_F(QueuesThreads, TasksPostedAsTheMainLoopGoesToSleepEachWakeIt) {
    constexpr int kRounds = 2000;
    std::atomic<int> ran{0};
    std::atomic<bool> done{false}, timedOut{false};
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            loop().post([&] { ++ran; });
            while (ran.load() <= i && !timedOut.load()) std::this_thread::yield();
        }
        loop().post([&] { loop().stop(); });
    });
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load()) {
            timedOut = true;
            loop().stop();
        }
    });
    loop().run();
    done = true;
    poster.join();
    watchdog.join();
    EXPECT_FALSE(timedOut.load()) << ran.load() << " of " << kRounds << " ran";
    EXPECT_EQ(ran.load(), kRounds);
}

TEST_F(QueuesThreads, SerialQueueRunsOneJobAtATimeInOrderOnThePool) {
    BackgroundQueue::setManual(false);
    SerialQueue queue("serial.test");
    // Owned by the jobs too: on a machine too busy for the wait they go on after the test.
    struct Seen {
        std::vector<int> order;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
    };
    auto seen = std::make_shared<Seen>();
    for (int i = 0; i < 300; ++i) {
        queue.async([seen, i] {
            if (seen->inside.fetch_add(1) != 0) seen->overlapped = true;
            seen->order.push_back(i);
            std::this_thread::yield();
            seen->inside.fetch_sub(1);
        });
        dispatchAsyncGlobal([] { std::this_thread::yield(); });  // keep the other workers busy
    }
    auto done = std::make_shared<bool>(false);
    queue.async([done] { dispatchAsyncMain([done] { *done = true; }); });
    ASSERT_TRUE(loop().runUntil([&] { return *done; }, 120));
    EXPECT_FALSE(seen->overlapped);
    ASSERT_EQ(seen->order.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(seen->order[i], i);
}

TEST_F(QueuesTest, SerialQueueInManualModeKeepsOrderAndOutlivesItsObject) {
    std::vector<std::string> log;
    {
        SerialQueue gone("gone");
        gone.async([&] { log.push_back("a1"); });
        gone.async([&] { log.push_back("a2"); });
        gone.async([&] { log.push_back("a3"); });
    }
    SerialQueue other("other");
    other.async([&] { log.push_back("b1"); });
    EXPECT_TRUE(log.empty());
    BackgroundQueue::runPending();
    ASSERT_EQ(log.size(), 4u);
    auto at = [&](const char* name) { return std::find(log.begin(), log.end(), name); };
    EXPECT_LT(at("a1"), at("a2"));
    EXPECT_LT(at("a2"), at("a3"));
    EXPECT_NE(at("b1"), log.end());
}

// Work that ends later on the loop, as a transfer does.
class DelayedOperation : public Operation {
  public:
    DelayedOperation(double seconds, int& running, int& mostRunning)
        : seconds_(seconds), running_(running), mostRunning_(mostRunning) {}

  protected:
    void main() override {
        mostRunning_ = std::max(mostRunning_, ++running_);
        std::weak_ptr<Object> weak = weak_from_this();
        dispatchAfter(seconds_, [this, weak] {
            if (weak.expired()) return;
            --running_;
            finish();
        });
    }

  private:
    double seconds_;
    int& running_;
    int& mostRunning_;
};

TEST_F(QueuesTest, OperationQueueRunsAtMostItsMaximumAndCompletesAll) {
    auto queue = std::make_shared<OperationQueue>(3);
    int running = 0;
    int mostRunning = 0;
    std::vector<int> completed;
    std::vector<std::weak_ptr<Operation>> watch;
    {
        std::vector<std::shared_ptr<Operation>> ops;
        const double seconds[] = {0.5, 0.2, 0.4, 0.1, 0.3};
        for (int i = 0; i < 5; ++i) {
            auto op = std::make_shared<DelayedOperation>(seconds[i], running, mostRunning);
            op->setCompletionBlock([&completed, i] { completed.push_back(i); });
            ops.push_back(op);
            watch.push_back(op);
        }
        queue->addOperations(ops);
        EXPECT_EQ(running, 3);
        EXPECT_EQ(queue->operationCount(), 5u);
        EXPECT_TRUE(ops[2]->isExecuting());
        EXPECT_FALSE(ops[3]->isExecuting());
    }  // only the queue holds them now

    loop().advance(0.2);  // op 1 ends at 0.2, op 3 starts and ends at 0.3
    EXPECT_EQ(completed, (std::vector<int>{1}));
    loop().advance(2);
    EXPECT_EQ(completed, (std::vector<int>{1, 3, 2, 0, 4}));
    EXPECT_EQ(mostRunning, 3);
    EXPECT_EQ(queue->peakConcurrency(), 3);
    EXPECT_EQ(queue->operationCount(), 0u);
    for (const auto& op : watch) EXPECT_TRUE(op.expired());
}

TEST_F(QueuesTest, CancelledWaitingOperationFinishesWithoutRunning) {
    OperationQueue queue(1);
    int running = 0;
    int mostRunning = 0;
    auto blocker = std::make_shared<DelayedOperation>(1.0, running, mostRunning);
    bool ran = false;
    bool completed = false;
    auto waiting = std::make_shared<BlockOperation>([&] { ran = true; });
    waiting->setCompletionBlock([&] { completed = true; });
    queue.addOperation(blocker);
    queue.addOperation(waiting);
    waiting->cancel();
    loop().advance(2);
    EXPECT_TRUE(blocker->isFinished());
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(completed);
    EXPECT_FALSE(ran);
}

TEST_F(QueuesTest, ManyBlockOperationsChainWithoutNesting) {
    // Each one finishes inside start(); a queue that recursed per operation would run
    // out of stack long before the end.
    OperationQueue queue(1);
    std::vector<int> order;
    std::vector<std::shared_ptr<Operation>> ops;
    for (int i = 0; i < 20000; ++i) {
        ops.push_back(std::make_shared<BlockOperation>([&order, i] { order.push_back(i); }));
    }
    queue.addOperations(ops);
    ASSERT_EQ(order.size(), ops.size());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(queue.peakConcurrency(), 1);
    EXPECT_EQ(queue.operationCount(), 0u);
}

}  // namespace
}  // namespace foundation
