// The circle lists whose rows say how long ago something was written (my circles, a
// circle's posts, a post's replies, the circles to join) show it anew when the user comes
// back to them from another screen.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGGetMoreCircleViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainViewController.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/QVViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ShownAgain.h"
#include "tests/support/StubServer.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Finders.h"

namespace {

using foundation::parseJson;
using tolvane::test::StubReply;

// A circle to join whose latest reply came at `{}`.
constexpr const char* kMoreCircles = R"({{"code":"00000","desc":"","moreCircleList":[{{"circleId":"m1",
    "circleName":"家庭教育","newReplayTitle":"周末读什么书","replayCount":2,"postCount":3,"userCount":2,
    "hasEnter":0,"circleUpdateTime":{}}}],"hotTeacherCircleList":[]}})";

struct Stub {
    const char* method;
    const char* path;
    const char* reply;  // {} takes the row's time in milliseconds
};
struct Case {
    const char* screen;
    const char* rowText;  // what the row shows whatever its time
    std::vector<Stub> stubs;
    std::function<std::shared_ptr<ui::ViewController>()> make;
};
// The lists, each shown from canned replies, the last one's row written at {}.
std::vector<Case> circleRowCases() {
    return {
        {"my circles",
         "周末读什么书",
         {{"GET", "/circle/myCircleList.do",
           R"({{"code":"00000","desc":"","hasMore":0,"focusPicList":[],"myCircleList":[{{"circleId":"c1",
           "circleName":"家庭教育","type":1,"newReplayTitle":"周末读什么书","circleUpdateTime":{},
           "userCount":3,"postCount":5,"replayCount":7}}]}})"}},
         [] { return QVViewController::controller<GGGroupMainViewController>(); }},
        {"a circle's posts",
         "周末读什么书",
         {{"GET", "/circle/circleDetail.do",
           R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育","hasEnter":1}}}})"},
          {"GET", "/circle/postList.do",
           R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育","type":2,"hasEnter":1,
           "postCount":1,"userCount":30}},"postList":[{{"circlePostId":"p1","title":"周末读什么书",
           "authorName":"家长","type":8,"replayCount":3,"updateTime":{}}}]}})"}},
         [] {
             auto screen = QVViewController::controller<GGGroup2ListViewController>();
             screen->setCircleId("c1");
             return screen;
         }},
        {"a post's replies",
         "第1楼的回复",
         {{"GET", "/circle/postDetail.do",
           R"({{"code":"00000","desc":"","circlePost":{{"circlePostId":"p1","authorId":"a1","inCircle":1,
           "praised":0,"title":"周末读什么书","content":"推荐几本书","authorName":"王老师",
           "time":1400000000000,"praiseCount":0,"replayCount":1,"viewCount":4,"type":8,"circleId":"c1",
           "authorRole":1}},"experts":[]}})"},
          {"GET", "/circle/replyList.do",
           R"({{"code":"00000","desc":"","replayCount":1,"expertReplayCount":0,"authorReplayCount":0,
           "replyList":[{{"id":"r1","content":"第1楼的回复","authorName":"家长1","index":1,"time":{},
           "authorRole":0}}]}})"}},
         [] {
             auto screen = QVViewController::controller<GGGroupDetailViewController>();
             screen->setArticleId("p1");
             return screen;
         }},
        {"more circles",
         "家庭教育",
         {{"GET", "/circle/moreCircleList.do", kMoreCircles}},
         [] { return ui::make<GGGetMoreCircleViewController>(); }},
        {"more circles from the tab",
         "家庭教育",
         {{"GET", "/circle/moreCircleList.do", kMoreCircles}},
         [] { return ui::make<ZJGetMoreCircleViewController>(); }},
    };
}

class CircleRowTimesTest : public tolvane::test::ShownAgain<tolvane::test::AppScreenTest> {
  protected:
    CircleRowTimesTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(parseJson(R"({"uId":"345","userName":"张爸爸","role":1})"));
        // The circle's intro has been seen.
        foundation::UserDefaults::standard().setBool("c1345", true);
    }

    tolvane::test::StubServer server;
};

TEST_F(CircleRowTimesTest, RowTimesAreNewWhenTheListShowsAgain) {
    const auto cases = circleRowCases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        server.clearRequests();
        for (const auto& stub : c.stubs)
            server.on(stub.method, stub.path,
                      StubReply::json(parseJson(fmt::format(fmt::runtime(stub.reply), twoMinutesAgoMillis()))));
        auto nav = showInNavigation(c.make());
        const std::string last = c.stubs.back().path;
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(last) >= 1;
        }));
        // Some of these screens send on the kit's road, which no activity count follows: wait
        // for the row the reply makes.
        ASSERT_TRUE(pump([] {
            settle();
            return ui::test::findByTextContaining("2分钟前") != nullptr;
        }));
        advance(0.5);
        settle();
        expectRowTimeRenewedOnReturn(nav);
    }
}

// A row whose time came of the wrong kind, or not at all, shows no time: never 1970-01-01.
TEST_F(CircleRowTimesTest, ATimeOfTheWrongKindShowsNoTime) {
    for (const auto& c : circleRowCases()) {
        for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
            SCOPED_TRACE(std::string(c.screen) + ", a time of " + kind);
            server.clearRequests();
            for (const auto& stub : c.stubs)
                server.on(stub.method, stub.path,
                          StubReply::json(parseJson(fmt::format(fmt::runtime(stub.reply), *foundation::toJson(time)))));
            auto nav = showInNavigation(c.make());
            const std::string last = c.stubs.back().path;
            ASSERT_TRUE(pump([&] {
                settle();
                return server.requestCount(last) >= 1 && ui::test::findByTextContaining(c.rowText) != nullptr;
            }));
            advance(0.5);
            settle();
            tolvane::test::expectNoWrongKindShown(ui::test::shownTexts());
        }
    }
}

}  // namespace
