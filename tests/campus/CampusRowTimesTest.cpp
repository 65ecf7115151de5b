// The campus lists whose rows say how long ago something was written (a topic's comments,
// an expert's answers, the answered questions) show it anew when the user comes back to
// them from another screen. The feed itself is held to the same in its own tests.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGExpertListViewController.h"
#include "campus/GGExpertsViewController.h"
#include "core/GGTopicItem.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/ShownAgain.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Finders.h"

namespace {

using namespace campus_test;

class CampusRowTimesTest : public tolvane::test::ShownAgain<FeedTest> {};

// The lists, each shown from one canned reply whose {} takes the row's time in milliseconds.
std::vector<tolvane::test::RowTimeCase> campusRowCases() {
    return {
        {"topic comments", "GET", "/topic/get.do",
         R"({{"code":"00000","status":{{"id":"t1","content":"今天的春游活动圆满结束","type":0,"canInteracts":"1",
         "time":1400000000000,"user":{{"uId":"a9","name":"王","role":5}},"praiseUsers":[],
         "replyMsg":[{{"id":"r1","content":"回复1","topicId":"t1","index":1,"uId":"a1","time":{},
                       "user":{{"uId":"a1","name":"家长1","role":0}}}}]}}}})",
         [] {
             auto detail = ui::make<GGCircleDetailViewController>();
             detail->setTopicId(Value("t1"));
             detail->setTopicItem(GGTopicItem::createByParameter(parseJson(R"({"id":"t1","content":"加载中..."})")));
             return detail;
         }},
        {"expert answers", "POST", "/question/replys.do",
         R"({{"code":"00000","replys":[{{"id":"r1","content":"第1条回答","createTime":{},"replyerId":"e1",
         "replyer":{{"uId":"e1","name":"周专家","role":6,"compName":"翎川心理中心"}}}}]}})",
         [] {
             auto detail = ui::make<GGExpertsViewController>();
             detail->setQuestionID("q1");
             detail->setQuestionContent("孩子不愿意写作业怎么办？");
             return detail;
         }},
        {"answered questions", "POST", "/question/paging.do",
         R"({{"code":"00000","questions":[{{"id":"a1","content":"第1个已答问题","replyTime":{},
         "replyer":{{"uId":"e1","name":"周专家","role":6}}}}]}})",
         [] {
             auto list = ui::make<GGExpertListViewController>();
             list->setIsTeacher(false);
             return list;
         }},
    };
}

TEST_F(CampusRowTimesTest, RowTimesAreNewWhenTheListShowsAgain) {
    const auto cases = campusRowCases();
    signIn(kParent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        server.on(c.method, c.path,
                  StubReply::json(parseJson(fmt::format(fmt::runtime(c.reply), twoMinutesAgoMillis()))));
        nav = showInNavigation(c.make());
        ASSERT_TRUE(pumpWithBackground([&] { return !server.requestsTo(c.path).empty(); }));
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        expectRowTimeRenewedOnReturn(nav);
        server.clearRequests();
    }
}

// A row whose time came of the wrong kind, or not at all, shows no time: never 1970-01-01.
TEST_F(CampusRowTimesTest, ATimeOfTheWrongKindShowsNoTime) {
    const auto cases = campusRowCases();
    const char* rowTexts[] = {"回复1", "第1条回答", "第1个已答问题"};
    signIn(kParent);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
            SCOPED_TRACE(std::string(cases[k].screen) + ", a time of " + kind);
            server.clearRequests();
            server.on(cases[k].method, cases[k].path,
                      StubReply::json(parseJson(fmt::format(fmt::runtime(cases[k].reply), *foundation::toJson(time)))));
            nav = showInNavigation(cases[k].make());
            ASSERT_TRUE(pumpWithBackground([&] { return !server.requestsTo(cases[k].path).empty(); }));
            ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
            settle();
            EXPECT_TRUE(ui::test::findByTextContaining(rowTexts[k])) << "the row is shown";
            tolvane::test::expectNoWrongKindShown(ui::test::shownTexts());
        }
    }
}

}  // namespace
