#pragma once
// The campus feed screen as the app runs it, for the benchmarks that go through its own
// paths: a fresh app home and database, a signed-in parent with one open class, the feed
// tab (`GGCircleViewController`) in the kit's navigation controller in the key window, and a
// stub server on 127.0.0.1 answering the user, feed and parent-meeting requests (and
// whatever else a benchmark adds). The class is open: one not yet opened has no feed to
// read, and its screen lies under the invitation picture. The main loop runs on a real
// clock and the background queue on its threads, as in the app.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bench/AppHome.h"
#include "bench/AppWindow.h"
#include "bench/BenchSupport.h"
#include "campus/GGCircleViewController.h"
#include "core/AppDatabase.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/KeychainAccess.h"
#include "foundation/test/NotificationCenterAccess.h"
#include "foundation/test/SharedInstances.h"
#include "foundation/test/UserDefaultsAccess.h"
#include "net/test/ReachabilityAccess.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Image.h"
#include "ui/Rendering.h"
#include "ui/Window.h"

namespace bench {

inline constexpr const char* kFeedRoute = "/status/list.do";

class FeedScreenScene {
  public:
    // `feedReply` answers every feed request; `more` adds routes before the screen opens.
    explicit FeedScreenScene(std::string feedReply, const std::function<void(tolvane::test::StubServer&)>& more = {}) {
        namespace fs = std::filesystem;
        // Shared instances made for an earlier scene (the API client among them) would
        // still talk to that scene's server, which is gone.
        foundation::BackgroundQueue::waitIdle();
        foundation::test::SharedInstances::reset();
        foundation::test::NotificationCenterAccess::removeAll(foundation::NotificationCenter::defaultCenter());
        foundation::test::UserDefaultsAccess::resetStandard();
        static int scenes = 0;
        useAppHome(benchDir() / ("scene" + std::to_string(++scenes)));
        tolvane::test::useServerBase(server.baseUrl());
        database = AppDatabase::initWithMigrations();

        const foundation::Value user = foundation::parseJson(
            R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
                "classObj":[{"id":"c1","name":"初一(1)班","isActive":1}],
                "student":[{"id":"s1","name":"刘小明","classObj":{"id":"c1","name":"初一(1)班"}}]})");
        SessionStore::setStoredUser(user);
        server.on("GET", "/user/myInfo.do",
                  tolvane::test::StubReply::json(foundation::Value{{"code", "00000"}, {"user", user}}));
        server.on("GET", kFeedRoute,
                  tolvane::test::StubReply::text(std::move(feedReply), 200, "application/json; charset=utf-8"));
        // An open class's pull asks for its parent meetings too, for the banner over the rows.
        server.on("GET", "/pm/list.do", tolvane::test::StubReply::json(foundation::parseJson(R"({"code":"00000",
            "amountHisPM":3,"existsUnread":0,"willPMStatus":[{"id":"m3","title":"安全教育"}],
            "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王老师","role":1}}]})")));
        if (more) more(server);

        screen = ui::make<GGCircleViewController>();
        window = openAppWindow(screen).window;
        if (!waitFor([&] { return !screen->topics().empty(); })) {
            std::fprintf(stderr, "the feed screen did not load its first page\n");
            std::abort();
        }
        settle();
    }
    ~FeedScreenScene() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
    }

    // Pumps the main loop until `done` holds (false after 20 s).
    static bool waitFor(const std::function<bool()>& done) { return foundation::RunLoop::main().runUntil(done, 20.0); }
    // What is due now runs, and what the background queue holds ends.
    static void settle() {
        foundation::BackgroundQueue::waitIdle();
        foundation::RunLoop::main().runUntilIdle();
    }

    // The pull a person makes, answered, mapped, shown: returns when the rows of the new
    // reply are in the table (new topic records in place of the old).
    void pullAndWaitForRows() {
        const GGTopicItem* before = screen->topics().empty() ? nullptr : screen->topics().front().get();
        screen->pullingTableViewDidStartRefreshing(*screen->tableView());
        if (!waitFor([&] { return !screen->topics().empty() && screen->topics().front().get() != before; })) {
            std::fprintf(stderr, "the feed screen did not take the reply\n");
            std::abort();
        }
    }

    ui::Image frame() {
        window->layoutIfNeeded();
        return ui::renderView(*window, 2);
    }

    tolvane::test::StubServer server;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GGCircleViewController> screen;
};

}  // namespace bench
