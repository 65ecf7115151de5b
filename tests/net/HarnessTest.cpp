/*
 * Tests the support that the network tests stand on: the state a NetTest starts in, and the stub
 * server's handling of unknown routes and multipart bodies. The clock is manual, so delayed work
 * runs when a test advances the main loop and not as real time passes.
 */
#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "net/Reachability.h"
#include "tests/net/NetTestSupport.h"

namespace tolvane::test {
namespace {

class HarnessTest : public NetTest {};

TEST_F(HarnessTest, FixtureGivesEachTestAFreshControlledWorld) {
    auto& loop = foundation::RunLoop::main();
    EXPECT_TRUE(loop.isManualClock());
    EXPECT_EQ(loop.wallTime(), kFixedWallTime);
    EXPECT_EQ(loop.timeZone(), "Asia/Shanghai");
    EXPECT_TRUE(foundation::BackgroundQueue::isManual());
    EXPECT_TRUE(net::Reachability::internet()->reachable);
    EXPECT_EQ(foundation::AppHome::root(), home());
    EXPECT_TRUE(std::filesystem::is_directory(snapshotDir()));

    bool fired = false;
    foundation::dispatchAfter(60, [&] { fired = true; });
    // Due at 60: still waiting at 59.9, run when the last 0.1 makes it full.
    loop.advance(59.9);
    EXPECT_FALSE(fired);
    loop.advance(0.1);
    EXPECT_TRUE(fired);
}

TEST_F(HarnessTest, StubAnswersUnknownRoutesThroughTheFallbackAndRejectsBrokenForms) {
    // 418 and the echoed path show that the fallback answered; a route without one gives 404.
    server.setFallback([](const RecordedRequest& r) { return StubReply::text("fallback " + r.path, 418); });
    auto outcome = send({.url = "nowhere.do"});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(net::httpStatus(*outcome->error), 418);
    EXPECT_EQ(text(net::replyBody(*outcome->error)), "fallback /nowhere.do");

    const std::string type = "multipart/form-data; boundary=B";
    auto ok =
        StubServer::parseMultipart("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n", type);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ((*ok)[0].bytes, "1");
    // In turn: nothing at all, a part without a name, a body without its closing boundary, and
    // text that has no boundary.
    for (const char* broken :
         {"", "--B\r\n\r\n1\r\n--B--\r\n", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1", "garbage"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(StubServer::parseMultipart(broken, type));
    }
    // The body is well formed here, but the type names no boundary to split it by.
    EXPECT_FALSE(StubServer::parseMultipart("--B--\r\n", "multipart/form-data"));
}

}  // namespace
}  // namespace tolvane::test
