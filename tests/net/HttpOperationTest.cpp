/*
 * Runs prepared HTTP operations against a stub server and checks when they send, in what order
 * their blocks run and how they end. The client's prepare builds the request, a queue starts it,
 * and its success or failure block runs before the operation counts as finished and its completion
 * block is called. Batches go through runBatch, on its own queue or on one the caller passes, with
 * progress after each operation and one completion at the end. Most tests append to a list of
 * events or count calls while pumping the main loop, since the blocks need that loop to run.
 */
#include <fmt/format.h>

#include "tests/net/NetTestSupport.h"
#include "tests/support/ReplyGate.h"

namespace tolvane::test {
namespace {

using foundation::Value;
using net::HttpClient;
using net::HttpOperation;

class HttpOperationTest : public NetTest {
  protected:
    void SetUp() override {
        StubReply slow = StubReply::json(Value{{"code", "00000"}});
        // Long enough for the requests of a batch to overlap, so that a batch running too many at
        // once would show in the server's peak.
        slow.delaySeconds = 0.2;
        server.on("GET", "/slow", slow);
        server.on("GET", "/broken", StubReply::text("down", 500));
    }
};

TEST_F(HttpOperationTest, PreparedOperationSendsOnlyWhenStartedAndFinishesAfterItsBlock) {
    server.on("GET", "/op", StubReply::json(Value{{"code", "00000"}}));
    client->setHeader("accessToken", "before");
    std::vector<std::string> events;
    net::HttpCallbacks callbacks;
    // Declared before the success block, which captures it by reference, and filled by prepare
    // below. That is sound because the block cannot run until the queue has started the operation.
    std::shared_ptr<HttpOperation> op;
    callbacks.success = [&](const net::HttpResponse& r) {
        events.push_back("success " + r.json["code"].str());
        EXPECT_FALSE(op->isFinished());
    };
    op = client->prepare({.url = "op", .parameters = Value{{"page", 2}}}, std::move(callbacks)).value();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->url(), server.url("op?page=2"));
    op->setCompletionBlock([&] { events.push_back("completion"); });
    // Headers are taken when the request is built, not when it is sent.
    client->setHeader("accessToken", "after");

    // Gives a request that must not come 0.2 seconds to appear: preparing alone sends nothing.
    EXPECT_FALSE(server.waitForRequests(1, 0.2));
    auto queue = std::make_shared<foundation::OperationQueue>(1);
    queue->addOperation(op);
    ASSERT_TRUE(pump([&] { return op->isFinished(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"success 00000", "completion"}));
    ASSERT_TRUE(op->response());
    EXPECT_EQ(op->response()->status, 200);
    EXPECT_EQ(server.lastRequest().header("accessToken"), "before");
    EXPECT_EQ(server.lastRequest().queryValue("page"), "2");
}

TEST_F(HttpOperationTest, BatchRunsAtMostThreeAtOnceAndCompletesLast) {
    // Five operations exceed the batch's width of three, while two stay below it.
    for (std::size_t count : {5u, 2u}) {
        SCOPED_TRACE(count);
        // The checks below are for this round alone: the second allows a peak of 2, though the
        // first may have reached 3.
        server.clearRequests();
        std::vector<std::string> events;
        std::vector<std::shared_ptr<HttpOperation>> ops;
        for (std::size_t i = 0; i < count; ++i) {
            net::HttpCallbacks callbacks;
            callbacks.success = [&events, i](const net::HttpResponse&) { events.push_back(fmt::format("op{}", i)); };
            ops.push_back(
                client->prepare({.url = "slow", .parameters = Value{{"i", i}}}, std::move(callbacks)).value());
        }
        int completions = 0;
        std::size_t completedWith = 0;
        HttpClient::runBatch(
            ops,
            [&](std::size_t finished, std::size_t total) {
                events.push_back(fmt::format("progress {}/{}", finished, total));
            },
            [&](const std::vector<std::shared_ptr<HttpOperation>>& done) {
                ++completions;
                completedWith = done.size();
                events.push_back("complete");
            });
        ASSERT_TRUE(pump([&] { return completions > 0; }));
        // Lets anything still queued on the main loop run, so a second completion call would be
        // counted.
        foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(completedWith, count);
        EXPECT_LE(server.peakInFlight(), static_cast<int>(std::min<std::size_t>(count, 3)));
        EXPECT_EQ(server.requestCount(), count);
        // Each operation's block, then the batch's progress for it; the completion last.
        ASSERT_EQ(events.size(), 2 * count + 1);
        // For two operations the events are op, progress 1/2, op, progress 2/2, complete. Which
        // operation ends first is left open; only the pairing and the rising count are fixed.
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_TRUE(events[2 * k].starts_with("op")) << events[2 * k];
            EXPECT_EQ(events[2 * k + 1], fmt::format("progress {}/{}", k + 1, count));
        }
        EXPECT_EQ(events.back(), "complete");
    }
}

TEST_F(HttpOperationTest, BatchOnTheCallersQueueCountsFailuresAndCancelledOperations) {
    // Held until the queue has all it may run under way.
    auto gate = std::make_shared<ReplyGate>();
    ReplyGate::Opener opener{gate};
    server.on("GET", "/held", [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply::json(Value{{"code", "00000"}});
    });
    std::vector<std::shared_ptr<HttpOperation>> ops;
    int failures = 0;
    net::HttpCallbacks counting;
    counting.failure = [&](const foundation::Error&) { ++failures; };
    for (int i = 0; i < 4; ++i) ops.push_back(client->prepare({.url = "held"}, counting).value());
    ops.push_back(client->prepare({.url = "broken"}, counting).value());
    auto skipped = client->prepare({.url = "held", .parameters = Value{{"skipped", 1}}}, counting).value();
    ops.push_back(skipped);
    skipped->cancel();  // before it starts: fails at once and is never sent
    // Checked before the main loop is pumped: cancelling an operation that has not started calls
    // its failure block within cancel itself.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(net::isCancelled(*skipped->error()));

    auto queue = std::make_shared<foundation::OperationQueue>(3);
    std::size_t lastProgress = 0;
    bool complete = false;
    HttpClient::runBatch(
        ops, [&](std::size_t finished, std::size_t) { lastProgress = finished; }, [&](const auto&) { complete = true; },
        queue);
    // The gate opens only once three requests have reached the server, so three operations are
    // certain to overlap and the peak below can be checked as exactly 3. With free-running replies
    // it might stay lower.
    ASSERT_TRUE(pump([&] {
        if (server.requestCount() >= 3) gate->release();
        return complete;
    }));
    EXPECT_EQ(queue->peakConcurrency(), 3);
    // All six count toward progress: four held, one broken and the one cancelled beforehand.
    EXPECT_EQ(lastProgress, 6u);
    // One failure from the cancelled operation and one from the 500 reply, which is at index 4
    // behind the four held ones.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(net::httpStatus(*ops[4]->error()), 500);
    EXPECT_EQ(server.requestCount(), 5u);
    for (const auto& r : server.requests()) EXPECT_FALSE(r.queryValue("skipped"));
}

TEST_F(HttpOperationTest, EmptyBatchCompletesOnTheNextTurnWithoutProgress) {
    int completions = 0;
    int progress = 0;
    HttpClient::runBatch(
        {}, [&](std::size_t, std::size_t) { ++progress; },
        [&](const auto& ops) {
            EXPECT_TRUE(ops.empty());
            ++completions;
        });
    // Even with nothing to do, the completion is not called from inside runBatch, so the caller's
    // code after the call runs first.
    EXPECT_EQ(completions, 0);
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpOperationTest, CancellingARunningOperationFailsItThenFinishesIt) {
    StubReply stuck = StubReply::json(Value{{"code", "00000"}});
    stuck.delaySeconds = 30;
    server.on("GET", "/stuck", stuck);
    std::vector<std::string> events;
    net::HttpCallbacks callbacks;
    callbacks.failure = [&](const foundation::Error& e) { events.push_back(e.domain); };
    auto op = client->prepare({.url = "stuck"}, callbacks).value();
    op->setCompletionBlock([&] { events.push_back("completion"); });
    foundation::OperationQueue queue(1);
    queue.addOperation(op);
    // Cancelling only after the server has the request makes this a transfer under way, unlike the
    // batch test, where the operation was cancelled before it started.
    ASSERT_TRUE(server.waitForRequests(1));
    op->cancel();
    ASSERT_TRUE(pump([&] { return op->isFinished(); }));
    // The failure block runs once, with the cancelled domain, and the completion block follows it,
    // the same order as after a success.
    EXPECT_EQ(events, (std::vector<std::string>{net::kDomainCancelled, "completion"}));
}

}  // namespace
}  // namespace tolvane::test
