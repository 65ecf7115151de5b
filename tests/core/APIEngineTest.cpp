// The request engine against a stub server: headers built from the stored session on
// every request, the network check and the activity count, the serializations, the reply
// parsing, the failure road and batches.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/APIClient.h"
#include "core/APIEngine.h"
#include "core/ImageUploadForm.h"
#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "net/HttpErrors.h"
#include "net/NetworkActivity.h"
#include "tests/core/ServerTest.h"
#include "tests/support/ReplyGate.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// What one request delivered. An engaged reply counts as done even when the value inside is empty
// or null, so a body that fails to parse still ends the wait; network keeps the arguments of the
// network block in call order.
struct Outcome {
    std::optional<Value> reply;
    std::optional<foundation::Error> error;
    std::vector<bool> network;
    bool done() const { return reply || error; }
};

// Answers two routes for the tests below. Stub paths start with a slash while the engine is given
// them without one; a path that has no route, such as nowhere.do, ends in the error block.
class APIEngineTest : public tolvane::test::ServerTest {
  protected:
    APIEngineTest() {
        server.on("GET", "/user/myInfo.do", StubReply::json(Value{{"code", "00000"}}));
        server.on("POST", "/topic/praise.do", StubReply::json(Value{{"code", "00000"}}));
    }

    // GET through the engine and wait for the reply.
    Outcome get(std::string_view path, const Value& parameters = {}) {
        // The three callbacks write into this local by reference, so the pump has to see a reply
        // or an error before it is handed back.
        Outcome out;
        APIEngine::GET(
            path, parameters, [&](bool ok) { out.network.push_back(ok); }, [&](const Value& v) { out.reply = v; },
            [&](const foundation::Error& e) { out.error = e; });
        EXPECT_TRUE(pump([&] { return out.done(); }));
        return out;
    }

    // No prompt and a prompt of another kind both give nullopt, so comparing with a text checks
    // the kind and the wording together.
    static std::optional<std::string> lastWarning() {
        const auto* record = widgets::ProgressPrompt::lastAppPrompt();
        if (!record || record->kind != widgets::AppPromptKind::Warning) return std::nullopt;
        return record->text;
    }
};

TEST_F(APIEngineTest, HeadersFollowTheStoredSessionOnEveryRequest) {
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<std::string> token;
    };
    // The steps build on one another and must stay in this order: nothing resets the session
    // between them. A token of nullopt expects the header to be absent, not empty. The former
    // install's token has no stored user beside it, so it must not be sent; the screen road step
    // checks that building headers with an empty token leaves none on the engine's next request.
    const std::vector<Step> steps{
        {"fresh start", [] {}, std::nullopt},
        // The keychain outlived a reinstall that wiped the defaults.
        {"token of a former install", [] { SessionStore::setAccessToken("old"); }, std::nullopt},
        {"signed in",
         [] {
             EXPECT_TRUE(SessionStore::storeSignIn(
                 foundation::Value{{"user", foundation::Value{{"uId", 7}}}, {"accessToken", "tok-1"}}));
         },
         "tok-1"},
        {"logged out", [] { SessionStore::logout(); }, std::nullopt},
        {"the screen road ran signed out", [] { (void)APIClient::sessionHeaders(true); }, std::nullopt},
        {"another user",
         [] {
             // The user id is 7 again and just the token differs, so seeing tok-2 shows that the
             // header is read afresh and not kept from the first sign-in.
             EXPECT_TRUE(SessionStore::storeSignIn(
                 foundation::Value{{"user", foundation::Value{{"uId", 7}}}, {"accessToken", "tok-2"}}));
         },
         "tok-2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        get("user/myInfo.do");
        const RecordedRequest r = server.lastRequest();
        EXPECT_EQ(r.header("accessToken"), step.token);
        EXPECT_EQ(r.header("channel"), "elseiOS");
    }
    // The screen road's own headers: an empty token while signed out.
    SessionStore::logout();
    net::HeaderList kit = APIClient::sessionHeaders(true);
    // Stops here on a wrong size, since the next line indexes the list. Unlike the engine's
    // requests, this list carries accessToken with an empty value instead of leaving it out.
    ASSERT_EQ(kit.size(), 2u);
    EXPECT_EQ(kit[0], (net::Header{"accessToken", std::string()}));
}

TEST_F(APIEngineTest, OfflineWithANetworkBlockSendsNothing) {
    setNetworkReachable(false);
    std::vector<bool> network;
    bool called = false;
    APIEngine::GET(
        "user/myInfo.do", {}, [&](bool ok) { network.push_back(ok); }, [&](const Value&) { called = true; },
        [&](const foundation::Error&) { called = true; });
    // Checked without pumping: the network block has to run with false before GET returns, and the
    // warning has to be up by then too.
    EXPECT_EQ(network, std::vector<bool>{false});
    EXPECT_EQ(lastWarning(), "网络不给力");
    EXPECT_EQ(net::NetworkActivity::shared().count(), 0);

    // A request sent afterwards is the first the server sees.
    setNetworkReachable(true);
    get("user/myInfo.do", Value{{"after", 1}});
    // Silence cannot be waited for, so a second, marked request serves as proof: had the offline
    // one been sent, the count would be 2.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest().queryValue("after"), "1");
    // Read last, after get() has pumped the loop, so a late callback of the refused request would
    // show as well.
    EXPECT_FALSE(called);
}

// With nullptr as the network block the caller cannot be told, so the engine shows the warning and
// sends anyway. The stub server still answers, because setNetworkReachable changes what the check
// reports and not the connection.
TEST_F(APIEngineTest, OfflineWithoutANetworkBlockStillSendsWithoutCounting) {
    setNetworkReachable(false);
    Outcome out;
    APIEngine::POST(
        "topic/praise.do", Value{{"id", 7}}, nullptr, [&](const Value& v) { out.reply = v; }, nullptr);
    EXPECT_EQ(lastWarning(), "网络不给力");
    EXPECT_EQ(net::NetworkActivity::shared().count(), 0);
    ASSERT_TRUE(pump([&] { return out.done(); }));
    EXPECT_EQ((*out.reply)["code"], Value("00000"));
    EXPECT_EQ(net::NetworkActivity::shared().count(), 0);  // lowered, but never below zero
}

TEST_F(APIEngineTest, TheActivityCountCoversEachRequestInFlight) {
    auto& activity = net::NetworkActivity::shared();
    // Each request gets just one of the two result blocks, so both being done means that a
    // succeeded and b failed. The count must therefore be lowered on either road.
    Outcome a, b;
    APIEngine::GET(
        "user/myInfo.do", {}, [](bool) {}, [&](const Value& v) { a.reply = v; }, nullptr);
    APIEngine::GET(
        "nowhere.do", {}, [](bool) {}, nullptr, [&](const foundation::Error& e) { b.error = e; });
    EXPECT_TRUE(activity.isEnabled());
    // Read before the pump, so the count has to go up when the request is made and not when its
    // reply comes in.
    EXPECT_EQ(activity.count(), 2);
    ASSERT_TRUE(pump([&] { return a.done() && b.done(); }));
    EXPECT_EQ(activity.count(), 0);
}

TEST_F(APIEngineTest, ParametersTravelAsTheMethodWants) {
    server.setFallback([](const RecordedRequest&) { return StubReply::json(Value{{"code", "00000"}}); });
    // Sends one request, waits for its success block and returns what the server recorded.
    // Requests go one at a time, so lastRequest() is the one just sent.
    auto run = [&](auto&& send) {
        bool done = false;
        send([&](const Value&) { done = true; });
        EXPECT_TRUE(pump([&] { return done; }));
        return server.lastRequest();
    };

    RecordedRequest r = run([](auto done) { APIEngine::GET("a.do", {}, nullptr, done, nullptr); });
    EXPECT_EQ(r.path, "/a.do");
    // Empty parameters leave the query out altogether; likewise an empty POST below has an empty
    // body, not an empty JSON object.
    EXPECT_FALSE(r.hasQuery);

    r = run([](auto done) { APIEngine::GET("a.do", Value{{"classObjId", "c 1"}}, nullptr, done, nullptr); });
    EXPECT_EQ(r.queryValue("classObjId"), "c 1");

    r = run([](auto done) { APIEngine::POST("b.do", {}, nullptr, done, nullptr); });
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "");

    r = run([](auto done) { APIEngine::POST("b.do", Value{{"n", 1}, {"t", "中"}}, nullptr, done, nullptr); });
    EXPECT_EQ(r.json, (Value{{"n", 1}, {"t", "中"}}));
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");

    r = run([](auto done) { APIEngine::PUT("c.do", Value{{"k", "v"}}, nullptr, done, nullptr); });
    EXPECT_EQ(r.method, "PUT");
    EXPECT_EQ(r.json, (Value{{"k", "v"}}));
    EXPECT_EQ(r.header("channel"), "elseiOS");

    // DELETE carries its parameters in the query as GET does, so the number 3 arrives as the text
    // "3"; POST and PUT keep the types in a JSON body.
    r = run([](auto done) { APIEngine::DELETE("d.do", Value{{"id", 3}}, nullptr, done, nullptr); });
    EXPECT_EQ(r.method, "DELETE");
    EXPECT_EQ(r.queryValue("id"), "3");
}

TEST_F(APIEngineTest, RepliesArriveParsedFragmentsIncluded) {
    struct Case {
        const char* body;
        Value expected;
    };
    // Bare fragments parse like whole documents. Text that is not JSON, and an empty body, reach
    // the success block as an empty Value and do not become errors.
    const std::vector<Case> cases{
        {"{\"code\":\"00000\",\"n\":1}", Value{{"code", "00000"}, {"n", 1}}},
        {"null", Value::null()},
        {"3", Value(3)},
        {"\"x\"", Value("x")},
        {"not json", Value()},
        {"", Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.on("GET", "/r.do", StubReply::text(c.body, 200, "application/json"));
        Outcome out = get("r.do");
        ASSERT_TRUE(out.reply);
        // The kind is compared on its own, so the check does not rest on how == treats values of
        // different kinds.
        EXPECT_EQ(out.reply->kind(), c.expected.kind());
        EXPECT_EQ(*out.reply, c.expected);
    }
}

TEST_F(APIEngineTest, AServerErrorGoesToTheErrorBlockEvenWithAnEnvelope) {
    // The body claims success while the status is 500: the status has to decide, and the envelope
    // must not reach the success block.
    server.on("GET", "/boom.do", StubReply::json(Value{{"code", "00000"}}, 500));
    Outcome out = get("boom.do");
    EXPECT_FALSE(out.reply);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(net::httpStatus(*out.error), 500);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt(), nullptr);  // no prompt of its own
}

TEST_F(APIEngineTest, POSTImageSendsTheParametersThenTheImageAndRecordsProgress) {
    server.on("POST", "/image/upload.do", StubReply::json(Value{{"code", "00000"}, {"url", "a.jpg"}}));
    auto& defaults = foundation::UserDefaults::standard();
    // Reset first, so that the 1.0 read at the end can come from this upload alone.
    defaults.setObject(ImageUploadForm::kProgressKey, 0.0);
    // 204,800 equal bytes, not a real picture: the form labels the part image/jpeg whatever the
    // data holds, and the bytes must arrive unchanged.
    const foundation::Bytes jpeg(200 * 1024, 0xAB);
    Outcome out;
    APIEngine::POSTImage(
        "image/upload.do", Value{{"type", "1"}}, jpeg, [](bool) {}, [&](const Value& v) { out.reply = v; }, nullptr);
    ASSERT_TRUE(pump([&] { return out.done(); }));
    const RecordedRequest r = server.lastRequest();
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].name, "type");
    EXPECT_EQ(r.parts[0].bytes, "1");
    EXPECT_FALSE(r.parts[0].fileName);
    EXPECT_EQ(r.parts[1].name, "image");
    EXPECT_EQ(r.parts[1].fileName, "picture.jpg");
    EXPECT_EQ(r.parts[1].contentType, "image/jpeg");
    EXPECT_EQ(r.parts[1].bytes, std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(r.header("channel"), "elseiOS");
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(ImageUploadForm::kProgressKey), 1.0);
}

TEST_F(APIEngineTest, TheProgressFractionIsTakenInSinglePrecision) {
    EXPECT_EQ(ImageUploadForm::progressFraction(250, 1000), 0.25);
    EXPECT_EQ(ImageUploadForm::progressFraction(1000, 1000), 1.0);
    // The order of the float steps matters, as the comparison is exact: 1 of 3 becomes about
    // 33.333336 in float and then 0.33333336, where plain double arithmetic would give 0.33333333.
    EXPECT_EQ(ImageUploadForm::progressFraction(1, 3), static_cast<double>(1.0f / 3.0f * 100.0f) / 100.0);
    // A total of zero or less has no fraction, so the result is nullopt and not a division.
    EXPECT_EQ(ImageUploadForm::progressFraction(5, 0), std::nullopt);
    EXPECT_EQ(ImageUploadForm::progressFraction(5, -1), std::nullopt);
}

class APIEngineQueueTest : public APIEngineTest {
  protected:
    APIEngineQueueTest() {
        // The handler holds its own shared_ptr to the gate. Members with initializers are set
        // before the constructor body runs, so gate exists here although it is declared further
        // down.
        server.on("GET", "/slow.do", [gate = gate](const RecordedRequest& r) {
            gate->wait();
            return StubReply::json(Value{{"n", r.queryValue("n").value_or("")}});
        });
    }

    struct Batch {
        std::vector<std::string> replies;
        std::vector<std::pair<std::size_t, std::size_t>> progress;
        int completions = 0;
    };

    // The replies are held until `heldUntil` requests are under way, however long a busy
    // machine takes to send them.
    void runBatch(std::size_t count, Batch& batch, std::size_t heldUntil) {
        std::vector<std::shared_ptr<net::HttpOperation>> ops;
        for (std::size_t i = 0; i < count; ++i) {
            auto op = APIEngine::operationWithUrl(
                "slow.do", Value{{"n", static_cast<long long>(i)}}, nullptr,
                [&batch](const Value& v) { batch.replies.push_back(v["n"].str()); }, nullptr);
            EXPECT_TRUE(op);
            // Preparing must not start anything; the request count of zero after the loop confirms
            // it from the server's side.
            EXPECT_FALSE(op->isExecuting());
            ops.push_back(op);
        }
        EXPECT_EQ(server.requestCount(), 0u);  // prepared, not sent
        APIEngine::QUEUE(
            ops, nullptr, [&batch](std::size_t done, std::size_t total) { batch.progress.emplace_back(done, total); },
            [&batch] { ++batch.completions; });
        EXPECT_TRUE(pump([&] {
            // heldUntil must not exceed what the engine runs at once. With 5 operations and 3,
            // three requests wait at the gate, the release lets them answer and the other two
            // follow; with 4 the gate would stay shut and the batch would not complete.
            if (server.requestCount() >= heldUntil) gate->release();
            return batch.completions > 0;
        }));
        EXPECT_EQ(net::NetworkActivity::shared().count(), 0);
    }

    std::shared_ptr<tolvane::test::ReplyGate> gate = std::make_shared<tolvane::test::ReplyGate>();
    // Declared after gate because it is built from it, and members are initialized in declaration
    // order.
    tolvane::test::ReplyGate::Opener opener{gate};
};

TEST_F(APIEngineQueueTest, FiveOperationsRunAtMostThreeAtOnce) {
    Batch batch;
    runBatch(5, batch, 3);
    EXPECT_EQ(batch.completions, 1);
    EXPECT_EQ(batch.replies.size(), 5u);
    ASSERT_EQ(batch.progress.size(), 5u);
    // Progress comes once per operation and ends at 5 of 5. The order of the replies is left
    // unchecked, since requests in flight together may finish in any order.
    EXPECT_EQ(batch.progress.back(), (std::pair<std::size_t, std::size_t>{5, 5}));
    // Exact on purpose: the gate holds three requests together, so a lower peak means too little
    // ran in parallel and a higher one that the limit broke.
    EXPECT_EQ(server.peakInFlight(), 3);
}

TEST_F(APIEngineQueueTest, TwoOperationsRunAtMostTwoAtOnce) {
    Batch batch;
    runBatch(2, batch, 2);
    EXPECT_EQ(batch.replies.size(), 2u);
    EXPECT_LE(server.peakInFlight(), 2);
}

TEST_F(APIEngineQueueTest, AnEmptyBatchCompletesAtOnce) {
    Batch batch;
    // With nothing to hold, the gate opens on the first check, and the completion has to come from
    // QUEUE itself without a progress call.
    runBatch(0, batch, 0);
    EXPECT_EQ(batch.completions, 1);
    EXPECT_TRUE(batch.progress.empty());
}

TEST_F(APIEngineQueueTest, OfflinePreparingAndQueueingStopAtTheNetworkBlock) {
    setNetworkReachable(false);
    std::vector<bool> network;
    auto op = APIEngine::operationWithUrl(
        "slow.do", {}, [&](bool ok) { network.push_back(ok); }, nullptr, nullptr);
    // Offline, a caller with a network block gets a null pointer in place of an operation and must
    // check for it before queueing.
    EXPECT_EQ(op, nullptr);
    bool completed = false;
    APIEngine::QUEUE(
        {}, [&](bool ok) { network.push_back(ok); }, nullptr, [&] { completed = true; });
    // Lets anything already posted to the main loop run, so a late completion would be caught
    // below. Online an empty batch completes; here the network block's false replaces the
    // completion.
    foundation::RunLoop::main().runUntilIdle();
    // One false from the preparing and one from the queueing, each call making its own check.
    EXPECT_EQ(network, (std::vector<bool>{false, false}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(lastWarning(), "网络不给力");
}

}  // namespace
