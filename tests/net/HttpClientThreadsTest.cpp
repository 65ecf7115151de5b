// The HTTP client's transfer thread and the main loop under load (the thread sanitizer's run
// picks the suite by its name): transfers of every outcome at once, each ending once on the
// main loop, a client destroyed while its transfers run, and a transfer thread that sleeps
// while it has nothing to do.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "tests/net/NetTestSupport.h"

namespace tolvane::test {
namespace {

using foundation::Value;

class HttpClientThreads : public NetTest {};

// How often the threads named `name` have gone to sleep and been woken so far; -1 when no
// thread of the process has that name.
long wakeUpsOfThread(const std::string& name) {
    long total = -1;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total = std::max(total, 0L) + std::stol(line.substr(24));
        }
    }
    return total;
}

// True when every thread named `name` is asleep (and at least one has that name).
bool threadsAsleep(const std::string& name) {
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the name in brackets, which may itself hold blanks.
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
        any = true;
    }
    return any;
}

TEST_F(HttpClientThreads, TransfersOfEveryOutcomeAtOnceEachEndOnceOnTheMainLoop) {
    const std::string padding(64 * 1024, 'p');
    server.on("GET", "/big", StubReply::json(Value{{"code", "00000"}, {"padding", padding}}));
    server.on("POST", "/upload", StubReply::json(Value{{"code", "00000"}}));
    StubReply slow = StubReply::json(Value{{"code", "00000"}});
    slow.delaySeconds = 30;
    server.on("GET", "/slow", slow);
    auto refused = std::make_unique<net::HttpClient>(
        net::HttpClient::Settings{.baseUrl = fmt::format("http://127.0.0.1:{}/", closedPort())});

    const auto mainThread = std::this_thread::get_id();
    int offMain = 0;
    int progressReports = 0;
    auto onMain = [&] {
        if (std::this_thread::get_id() != mainThread) ++offMain;
    };
    std::vector<std::shared_ptr<Outcome>> big, uploads, cancelled, failed;
    std::vector<std::shared_ptr<net::HttpTask>> slowTasks;
    const std::string photo(128 * 1024, 'j');
    for (int i = 0; i < 8; ++i) {
        auto outcome = std::make_shared<Outcome>();
        auto callbacks = record(outcome);
        callbacks.downloadProgress = [&](std::int64_t, std::int64_t, std::int64_t) {
            onMain();
            ++progressReports;
        };
        client->send({.url = "big", .parameters = Value{{"i", i}}}, std::move(callbacks));
        big.push_back(outcome);

        outcome = std::make_shared<Outcome>();
        callbacks = record(outcome);
        callbacks.uploadProgress = [&](std::int64_t, std::int64_t, std::int64_t) {
            onMain();
            ++progressReports;
        };
        net::HttpRequest upload{.method = "POST", .url = "upload"};
        upload.multipart.emplace();
        upload.multipart->appendFile("images", fmt::format("{}.jpg", i), "image/jpeg", photo);
        client->send(std::move(upload), std::move(callbacks));
        uploads.push_back(outcome);

        if (i < 4) {  // each holds a server thread until the test ends
            outcome = std::make_shared<Outcome>();
            slowTasks.push_back(client->send({.url = "slow", .parameters = Value{{"i", i}}}, record(outcome)));
            cancelled.push_back(outcome);
        }

        outcome = std::make_shared<Outcome>();
        refused->send({.url = "nothing"}, record(outcome));
        failed.push_back(outcome);
    }
    ASSERT_TRUE(server.waitForRequests(8));
    for (auto& task : slowTasks) task->cancel();

    auto all = [](const std::vector<std::shared_ptr<Outcome>>& v) {
        return std::all_of(v.begin(), v.end(), [](const auto& o) { return o->done(); });
    };
    ASSERT_TRUE(pump([&] { return all(big) && all(uploads) && all(cancelled) && all(failed); }, 2 * kPatience));
    foundation::RunLoop::main().runUntilIdle();

    for (const auto* group : {&big, &uploads, &cancelled, &failed}) {
        for (const auto& o : *group) {
            EXPECT_EQ(o->calls, 1);
            EXPECT_EQ(o->thread, mainThread);
        }
    }
    for (const auto& o : big) {
        ASSERT_TRUE(o->response);
        EXPECT_EQ(o->response->json["padding"].description().size(), padding.size());
    }
    for (const auto& o : uploads) EXPECT_TRUE(o->response);
    for (const auto& o : cancelled) {
        ASSERT_TRUE(o->error);
        EXPECT_TRUE(net::isCancelled(*o->error));
    }
    for (const auto& o : failed) EXPECT_TRUE(o->error);
    EXPECT_GT(progressReports, 0);
    EXPECT_EQ(offMain, 0);
}

// Two clients, each with as many replies under way as its host allows: every request goes
// out with its own header lines and every reply comes back whole and as its own, read as
// JSON, as text, or before its parse (on the second client through the spill file the
// engine keeps, or one of its own while another transfer has that one), or taken apart where
// it was parsed, the part taken handed to the block by the worker.
TEST_F(HttpClientThreads, RepliesUnderWayAtOnceOnTwoClientsEachArriveWholeAndTheirOwn) {
    auto bodyFor = [](int i) {
        std::string s(150 * 1024, ' ');
        for (std::size_t k = 0; k < s.size(); ++k)
            s[k] = static_cast<char>('a' + (k * 7 + static_cast<std::size_t>(i) * 13) % 26);
        return s;
    };
    auto indexOf = [](const RecordedRequest& r) {
        const auto index = r.header("X-Index");
        return index && r.header("X-Also") == "also " + *index ? std::stoi(*index) : -1;
    };
    // The first replies wait until both clients have all the transfers their host allows
    // under way, however long a loaded machine takes to send them.
    // What the server's threads and the transfer threads touch is their own (held by the jobs,
    // not the test's locals): a test that gives up while they still run frees nothing of theirs.
    constexpr int kAtOnce = 12;
    auto arrived = std::make_shared<std::atomic<int>>(0);
    auto slowly = [arrived](StubReply reply) {
        ++*arrived;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
        while (*arrived < kAtOnce && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return reply;
    };
    server.on("GET", "/json", [slowly, bodyFor, indexOf](const RecordedRequest& r) {
        return slowly(StubReply::json(Value{{"padding", bodyFor(indexOf(r))}}));
    });
    server.on("GET", "/text", [slowly, bodyFor, indexOf](const RecordedRequest& r) {
        return slowly(StubReply::text(bodyFor(indexOf(r))));
    });
    auto second = std::make_unique<net::HttpClient>(
        net::HttpClient::Settings{.baseUrl = server.baseUrl(), .spillFolder = foundation::AppHome::caches() / "spill"});

    enum class Kind { Json, Text, ReadFirst, Worked };
    struct Sent {
        int i;
        Kind kind;
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
        std::string readFirst{};
        Value taken{};
    };
    std::vector<std::shared_ptr<Sent>> sent;
    for (int i = 0; i < 24; ++i) {
        static constexpr Kind kKinds[] = {Kind::Json, Kind::Text, Kind::ReadFirst, Kind::Worked};
        auto s = std::make_shared<Sent>(Sent{i, kKinds[i % 4]});
        net::HttpRequest request{.url = s->kind == Kind::Text ? "text" : "json",
                                 .headers = {{"X-Index", std::to_string(i)}, {"X-Also", "also " + std::to_string(i)}}};
        request.parseJson = s->kind != Kind::Text;
        if (s->kind == Kind::ReadFirst) request.readBodyText = [at = s](std::string_view t) { at->readFirst = t; };
        if (s->kind == Kind::Worked) {
            request.workOnParsedJson = [at = s](Value& json) {
                at->taken = std::exchange(json.mutableDictionary().find("padding")->second, Value());
            };
        }
        (i % 2 ? *second : *client).send(std::move(request), record(s->outcome));
        sent.push_back(std::move(s));
    }
    ASSERT_TRUE(
        pump([&] { return std::all_of(sent.begin(), sent.end(), [](const auto& s) { return s->outcome->done(); }); },
             2 * kPatience));
    EXPECT_EQ(server.peakInFlight(), kAtOnce);
    for (const auto& s : sent) {
        SCOPED_TRACE(s->i);
        ASSERT_TRUE(s->outcome->response) << s->outcome->error->description();
        const std::string expected = bodyFor(s->i);
        if (s->kind == Kind::Text) {
            EXPECT_TRUE(text(s->outcome->response->body) == expected);
        } else if (s->kind == Kind::Worked) {
            EXPECT_TRUE(s->taken == Value(expected));
            EXPECT_TRUE(s->outcome->response->json["padding"].isNil());
        } else {
            EXPECT_TRUE(s->outcome->response->json["padding"] == Value(expected));
        }
        if (s->kind == Kind::ReadFirst) {
            EXPECT_TRUE(s->readFirst == foundation::toJson(Value{{"padding", expected}}).value());
        }
    }
}

TEST_F(HttpClientThreads, AnIdleTransferThreadSleepsUntilTheNextRequestWakesIt) {
    server.on("GET", "/ping", StubReply::json(Value{{"code", "00000"}}));
    ASSERT_TRUE(send({.url = "ping"})->response.has_value());
    // The thread goes back to its wait once it has handed the reply over, however long a
    // busy machine takes to let it: asleep, and not woken again between two looks.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
    long before = -1;
    for (long last = -2; before != last || !threadsAsleep("tolvane-http");) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the transfer thread never went to sleep";
        last = before;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        before = wakeUpsOfThread("tolvane-http");
    }
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(wakeUpsOfThread("tolvane-http"), before);
    // And work that comes still wakes it.
    EXPECT_TRUE(send({.url = "ping"})->response.has_value());
}

// Each request goes out from the block of the reply before it, while the transfer thread is
// on its way back to its wait (or already in it): none may sit unnoticed until something else
// wakes the thread. Half of them also cancel a request sent with them, so a cancel meets
// the thread at the same moments.
TEST_F(HttpClientThreads, RequestsSentAsTheTransferThreadGoesBackToItsWaitAreEachTaken) {
    server.on("GET", "/ping", StubReply::json(Value{{"code", "00000"}}));
    constexpr int kChain = 150;
    int answered = 0;
    int cancelled = 0;
    std::function<void()> next = [&] {
        net::HttpCallbacks callbacks;
        callbacks.success = [&](const net::HttpResponse&) {
            if (++answered < kChain) next();
        };
        callbacks.failure = [&](const foundation::Error& e) { ADD_FAILURE() << e.description(); };
        client->send({.url = "ping", .parameters = Value{{"i", answered}}}, std::move(callbacks));
        if (answered % 2 == 0) return;
        net::HttpCallbacks dropped;
        dropped.success = [&](const net::HttpResponse&) { ++cancelled; };  // too late to cancel
        dropped.failure = [&](const foundation::Error&) { ++cancelled; };
        client->send({.url = "ping", .parameters = Value{{"dropped", answered}}}, std::move(dropped))->cancel();
    };
    next();
    ASSERT_TRUE(pump([&] { return answered == kChain && cancelled == kChain / 2; }, 2 * kPatience))
        << answered << " answered, " << cancelled << " cancelled";
}

TEST_F(HttpClientThreads, AClientDestroyedWhileItsTransfersRunCallsNothing) {
    StubReply slow = StubReply::json(Value{{"code", "00000"}});
    slow.delaySeconds = 30;
    server.on("GET", "/slow", slow);
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 6; ++i) {
        auto outcome = std::make_shared<Outcome>();
        auto callbacks = record(outcome);
        callbacks.downloadProgress = [outcome](std::int64_t, std::int64_t, std::int64_t) { ++outcome->calls; };
        client->send({.url = "slow", .parameters = Value{{"i", i}}}, std::move(callbacks));
        outcomes.push_back(outcome);
    }
    ASSERT_TRUE(server.waitForRequests(6));
    client.reset();
    foundation::RunLoop::main().runUntil([] { return false; }, 0.05);
    for (const auto& o : outcomes) {
        EXPECT_FALSE(o->done());
        EXPECT_EQ(o.use_count(), 1);  // the blocks are gone too
    }
}

}  // namespace
}  // namespace tolvane::test
