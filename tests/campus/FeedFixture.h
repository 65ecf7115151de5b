#pragma once
// The campus feed's tests: a stub server, the app's database, the background queue stepped
// by hand, and helpers to sign a user in, open the feed in a mode and wait for its replies.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campus/GGCircleViewController.h"
#include "core/AppDatabase.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "net/NetworkActivity.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationBar.h"
#include "widgets/ProgressPrompt.h"

namespace campus_test {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

inline constexpr const char* kFeed = "/status/list.do";
inline constexpr const char* kBy = "/status/listByCId_SchId.do";
inline constexpr const char* kBulletin = "/status/master/topics.do";
inline constexpr const char* kMyInfo = "/user/myInfo.do";

// A parent with one joined class (not active, so no banner) in school 7.
inline const char* kParent = R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
    "classObj":[{"id":"c1","name":"初一(1)班","isActive":0}],
    "student":[{"id":"s1","name":"刘小明","classObj":{"id":"c1","name":"初一(1)班"}}]})";

inline std::string topicsJson(int from, int count, int source = 0) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        const int id = from + i;
        if (i) out += ",";
        out += fmt::format(R"({{"id":"t{}","title":"话题{}","type":0,"source":{},"updateTime":{},)"
                           R"("time":1400000000000,"user":{{"uId":"a{}","name":"作者{}","role":1}}}})",
                           id, id, source, 1000 - id, id, id);
    }
    return out + "]";
}

inline StubReply page(const std::string& rows, const char* key = "status") {
    return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","{}":{}}})", key, rows)));
}

class FeedTest : public tolvane::test::AppScreenTest {
  protected:
    FeedTest() {
        tolvane::test::useServerBase(server.baseUrl());
        foundation::BackgroundQueue::setManual(true);
        database = AppDatabase::initWithMigrations();
        services::AnalyticsReporter::shared().reset();
        // The app's green bar, as the root screen sets it, for the pictures.
        barsBefore_ = ui::NavigationBar::appearance().backgroundImages;
        ui::NavigationBar::appearance().backgroundImages[ui::BarMetrics::Default] =
            GGUtil::imageWithColor(ui::Color::rgb255(56, 204, 158));
    }
    ~FeedTest() override {
        ui::NavigationBar::appearance().backgroundImages = barsBefore_;
        foundation::BackgroundQueue::setManual(false);
    }

    void signIn(const char* user) {
        SessionStore::setStoredUser(parseJson(user));
        server.on("GET", kMyInfo, StubReply::json(Value{{"code", "00000"}, {"user", parseJson(user)}}));
    }
    std::shared_ptr<GGCircleViewController> openTab() {
        screen = ui::make<GGCircleViewController>();
        nav = showInNavigation(screen);
        return screen;
    }
    std::shared_ptr<GGCircleViewController> openPushed(const std::function<void(GGCircleViewController&)>& mode) {
        screen = ui::make<GGCircleViewController>();
        mode(*screen);
        nav = showInNavigation(screen);
        return screen;
    }
    // Waits until `n` requests of the path have been answered and handled: the server
    // having a request says nothing of its reply, which a loaded machine may read much later.
    void waitFor(const std::string& path, std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] {
            return server.requestsTo(path).size() >= n && net::NetworkActivity::shared().count() == 0 &&
                   !spinnerShows();
        }));
        foundation::BackgroundQueue::runPending();
        settle();
    }
    bool spinnerShows() const {
        auto prompt =
            screen && screen->isViewLoaded() ? widgets::ProgressPrompt::promptForView(*screen->view()) : nullptr;
        return prompt && prompt->isVisible();
    }
    std::vector<std::string> rowTitles() const {
        std::vector<std::string> titles;
        for (auto& t : screen->topics()) titles.push_back(t->topicTitle.description());
        return titles;
    }
    static std::optional<std::string> q(const RecordedRequest& r, const char* name) {
        for (const auto& [key, value] : r.query)
            if (key == name) return value.value_or("");
        return std::nullopt;
    }

    decltype(ui::NavigationBar::appearance().backgroundImages) barsBefore_;
    tolvane::test::StubServer server;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<GGCircleViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

}  // namespace campus_test
