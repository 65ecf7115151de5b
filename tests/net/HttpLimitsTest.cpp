// What a request may cost: connections, time and reply size.

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "foundation/Json.h"
#include "tests/net/NetTestSupport.h"

namespace tolvane::test {
namespace {

using foundation::Value;

// Swaps the fixture's client for one with the limits under test, sends whole groups of requests,
// and checks that each ended exactly once with a response.
class HttpLimitsTest : public NetTest {
  protected:
    // The base URL is set here, whatever the caller passed, so relative paths go to the fixture's
    // server. The assignment destroys the previous client, so call this only once its transfers
    // have ended: those still running would never report.
    void useClient(net::HttpClient::Settings settings) {
        settings.baseUrl = server.baseUrl();
        client = std::make_unique<net::HttpClient>(std::move(settings));
    }
    // Sends them all at once and waits for every one to end.
    std::vector<std::shared_ptr<Outcome>> sendAll(const std::vector<std::string>& urls) {
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (const auto& url : urls) {
            outcomes.push_back(std::make_shared<Outcome>());
            client->send({.url = url}, record(outcomes.back()));
        }
        // ASSERT macros need a void function, so a timeout here only records a failure. Outcomes
        // that never ended are still returned, and expectAllSucceeded then names them by index.
        EXPECT_TRUE(
            pump([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done(); }); },
                 120));
        return outcomes;
    }
    static void expectAllSucceeded(const std::vector<std::shared_ptr<Outcome>>& outcomes) {
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(outcomes[i]->calls, 1);
            // An outcome that never ended has neither response nor error, so the error is tested
            // before it is read for the message.
            EXPECT_TRUE(outcomes[i]->response) << (outcomes[i]->error ? outcomes[i]->error->description() : "");
        }
    }
};

StubReply slowly(double seconds) {
    StubReply reply = StubReply::json(Value{{"code", "00000"}});
    reply.delaySeconds = seconds;
    return reply;
}

TEST_F(HttpLimitsTest, ManyRequestsToOneHostShareTheAllowedConnectionsAndAllSucceed) {
    struct Case {
        const char* name;
        net::HttpClient::Settings settings;
        int limit;
    };
    // The first case reads its limit from default-constructed settings, so it follows a change of
    // the default. In the last, six connections per host are allowed but only one in all, so the
    // smaller total must win.
    const std::vector<Case> cases = {
        {"defaults", {}, static_cast<int>(net::HttpClient::Settings{}.maxConnectionsPerHost)},
        {"two per host", {.maxConnectionsPerHost = 2}, 2},
        {"one in all", {.maxConnectionsPerHost = 6, .maxConnections = 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server, so that connections of the previous case do not count.
        StubServer host;
        host.on("GET", "/slow", slowly(0.02));
        // These settings carry no base URL, which is why the requests below use the absolute
        // address that host.url gives.
        client = std::make_unique<net::HttpClient>(c.settings);
        auto outcomes = sendAll(std::vector<std::string>(120, host.url("slow")));
        expectAllSucceeded(outcomes);
        EXPECT_EQ(host.requestCount(), 120u);
        // Reaching the limit is not required, since quick replies may need fewer connections. The
        // lower bound shows that connections were counted at all; with a limit of 1 the two checks
        // together demand exactly one.
        EXPECT_LE(host.peakConnections(), c.limit);
        EXPECT_GE(host.peakConnections(), 1);
    }
}

TEST_F(HttpLimitsTest, TheTotalLimitHoldsAcrossHosts) {
    StubServer other;
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    // Runs on the threads of both servers, so the two counters are atomic and shared: neither
    // server alone could see the total across hosts.
    auto counted = [&](const RecordedRequest&) {
        const int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak without losing a higher value from another thread. If seen is 2 and
        // threads arrive with 3 and 4, and 4 is stored first, the exchange for 3 fails, reloads
        // seen as 4, and the loop ends.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Counted down before the reply leaves. Otherwise the client could receive it and start
        // its next request while this one still counted, and the peak could read 5 under a limit
        // of 4.
        --inFlight;
        return StubReply::json(Value{{"code", "00000"}});
    };
    server.on("GET", "/c", counted);
    other.on("GET", "/c", counted);
    // Two hosts at three connections each could reach six, so the total of four is the limit that
    // binds. The requests alternate between the hosts, thirty to each.
    useClient({.maxConnectionsPerHost = 3, .maxConnections = 4});
    std::vector<std::string> urls;
    for (int i = 0; i < 60; ++i) urls.push_back((i % 2 ? other : server).url("c"));
    expectAllSucceeded(sendAll(urls));
    EXPECT_LE(peak.load(), 4);
    EXPECT_LE(server.peakInFlight(), 3);
    EXPECT_LE(other.peakInFlight(), 3);
    EXPECT_EQ(server.requestCount() + other.requestCount(), 60u);
}

TEST_F(HttpLimitsTest, TimeInLineCountsTowardNoTimeLimitAndALineCanBeLeft) {
    // Four half-second replies one after another take longer than the limit of each.
    useClient({.requestTimeoutSeconds = 1.5, .maxConnectionsPerHost = 1});
    server.on("GET", "/half", slowly(0.5));
    // On a single connection the fourth reply ends after about 2 seconds, past the limit of 1.5,
    // so it succeeds only if its clock starts when it leaves the line.
    expectAllSucceeded(sendAll(std::vector<std::string>(4, "half")));
    // Proves that the four really stood in line and did not run side by side.
    EXPECT_EQ(server.peakConnections(), 1);

    // A request cancelled while it waits ends at once and is never sent.
    server.on("GET", "/stuck", slowly(30));
    server.on("GET", "/queued", StubReply::json(Value{{"code", "00000"}}));
    auto first = std::make_shared<Outcome>();
    auto waiting = std::make_shared<Outcome>();
    auto running = client->send({.url = "stuck"}, record(first));
    auto queued = client->send({.url = "queued"}, record(waiting));
    // Four half-second requests came before, so the fifth is the stuck one. Once it has arrived it
    // holds the only connection, and the queued request is certain to be waiting when it is
    // cancelled.
    ASSERT_TRUE(server.waitForRequests(5));
    queued->cancel();
    ASSERT_TRUE(pump([&] { return waiting->done(); }));
    ASSERT_TRUE(waiting->error);
    EXPECT_TRUE(net::isCancelled(*waiting->error));
    EXPECT_FALSE(first->done());
    running->cancel();
    ASSERT_TRUE(pump([&] { return first->done(); }));
    // Looked at only after the running request has ended and given up the connection, so a
    // cancelled request left in the line would have had its chance to go out.
    auto paths = server.requests();
    EXPECT_TRUE(std::none_of(paths.begin(), paths.end(), [](const auto& r) { return r.path == "/queued"; }));
}

TEST_F(HttpLimitsTest, ARequestEndsAsATimeOutWhenItStallsOrTricklesPastItsLimit) {
    StubReply trickle = StubReply::json(Value{{"text", std::string(200, 'x')}});
    trickle.tricklePauseSeconds = 0.05;  // ten seconds for the whole body
    server.on("GET", "/trickle", trickle);
    server.on("GET", "/silent", slowly(5));
    struct Case {
        const char* name;
        net::HttpClient::Settings settings;
        const char* path;
    };
    // Each case leaves one rule to end the request. The silent path sends nothing for 5 seconds,
    // past the idle limit of 1. The trickle sends something every 0.05 seconds, so it never counts
    // as idle, and only the limit of 1 second on the whole request can stop it.
    const std::vector<Case> cases = {
        {"idle rule", {.idleTimeoutSeconds = 1}, "silent"},
        {"whole-request limit", {.idleTimeoutSeconds = 60, .requestTimeoutSeconds = 1}, "trickle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useClient(c.settings);
        auto outcome = send({.url = c.path});
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, net::kDomainTransport);
        // Both rules must end in the same libcurl code, so a caller can recognise a timeout
        // without knowing which limit was hit.
        EXPECT_EQ(outcome->error->code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_FALSE(outcome->error->message.empty());
    }
}

TEST_F(HttpLimitsTest, JsonRepliesHaveTheirOwnLowerCapAndFailReadably) {
    useClient({.maxBodyBytes = 100000, .maxJsonBodyBytes = 1000});
    // 300 quoted items of six characters, 299 commas and two brackets make at least 2101 bytes:
    // above the JSON cap of 1000 and below the raw cap of 100000.
    foundation::Array items(300, Value("item"));
    const std::string big = foundation::toJson(Value(items)).value();
    ASSERT_GT(big.size(), 1000u);
    server.on("GET", "/big.json", StubReply::text(big, 200, "application/json"));
    server.on("GET", "/big-error.json", StubReply::text(big, 500, "application/json"));
    StubReply undeclared = StubReply::text(big, 200, "application/json");
    undeclared.chunked = true;
    server.on("GET", "/big-chunked.json", undeclared);

    // Refused from the declared length, or while counting when none is declared.
    for (const char* path : {"big.json", "big-error.json", "big-chunked.json"}) {
        SCOPED_TRACE(path);
        auto refused = send({.url = path});
        ASSERT_TRUE(refused->error);
        // The size refusal takes precedence over the status: even the 500 reply fails in the
        // transport domain and not as an HTTP error.
        EXPECT_EQ(refused->error->domain, net::kDomainTransport);
        EXPECT_EQ(refused->error->message, "reply body larger than 1000 bytes");
        EXPECT_FALSE(refused->response);
    }

    // The same bytes fetched raw are within the raw cap.
    auto raw = send({.url = "big.json", .parseJson = false});
    ASSERT_TRUE(raw->response);
    EXPECT_EQ(text(raw->response->body), big);
    EXPECT_TRUE(raw->response->json.isNil());

    // Within the cap the reply parses as before, and its text is let go once parsed.
    useClient({.maxJsonBodyBytes = big.size()});
    for (const char* path : {"big.json", "big-chunked.json"}) {
        SCOPED_TRACE(path);
        auto parsed = send({.url = path});
        ASSERT_TRUE(parsed->response);
        EXPECT_EQ(parsed->response->json, Value(items));
        EXPECT_TRUE(parsed->response->body.empty());
    }
}

// A reply large enough for the streaming reader arrives in pieces, which the reader lets go
// as it builds the tree; a reply that turns out not to be JSON (here only at its very end)
// still reaches its blocks whole.
TEST_F(HttpLimitsTest, LargeJsonRepliesAreReadFromTheirPiecesAndOtherBodiesStayWhole) {
    foundation::Array items(400000, Value("item"));
    const std::string big = foundation::toJson(Value(items)).value();
    // Below this size the test would pass without exercising the streaming reader, so it stops
    // here if the threshold is ever raised past the body.
    ASSERT_GT(big.size(), foundation::kJsonIndexedReadBytes);
    const std::string notJson = big + "x";
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "declared");
        for (const auto& [path, body, status] :
             {std::tuple{"/big.json", big, 200}, std::tuple{"/not.json", notJson, 200},
              std::tuple{"/error.json", notJson, 500}}) {
            StubReply reply = StubReply::text(body, status, "application/json");
            reply.chunked = chunked;
            server.on("GET", path, reply);
        }
        auto parsed = send({.url = "big.json"});
        ASSERT_TRUE(parsed->response);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two trees of 400000 items.
        EXPECT_TRUE(parsed->response->json == Value(items));
        EXPECT_TRUE(parsed->response->body.empty());

        auto kept = send({.url = "not.json"});
        // A 200 reply that does not parse is still a success: the tree is nil and the body holds
        // every byte, including those the reader had already gone through.
        ASSERT_TRUE(kept->response);
        EXPECT_TRUE(kept->response->json.isNil());
        EXPECT_EQ(text(kept->response->body), notJson);

        // With status 500 the same bytes arrive through the failure block, so the body is taken
        // from the error.
        auto failed = send({.url = "error.json"});
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(text(net::replyBody(*failed->error)), notJson);
    }
}

TEST_F(HttpLimitsTest, RedirectsAreFailuresAndTheSessionNeverReachesTheNamedHost) {
    StubServer elsewhere;
    elsewhere.on("GET", "/landing", StubReply::json(Value{{"code", "00000"}}));
    // The target is a second server that would answer, so a followed redirect would show up as a
    // success and as a request counted there.
    server.on("GET", "/moved",
              StubReply{.status = 302, .body = "", .headers = {{"Location", elsewhere.url("landing")}}});
    client->setHeader("accessToken", "secret-token");
    auto outcome = send({.url = "moved"});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, net::kDomainHttp);
    EXPECT_EQ(net::httpStatus(*outcome->error), 302);
    // No request at all arrived there, so the accessToken header cannot have been passed on
    // either.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

}  // namespace
}  // namespace tolvane::test
