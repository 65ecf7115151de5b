// The me tab's lists whose rows say how long ago something was sent show it anew when the
// user comes back to them from another screen.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "me/GGMessageViewController.h"
#include "me/GGMyShareViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/ShownAgain.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

class MeRowTimesTest : public tolvane::test::ShownAgain<MeScreenTest> {
  protected:
    MeRowTimesTest() {
        signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
        nav = showInNavigation(ui::make<ui::ViewController>());
    }
    std::shared_ptr<QVNavigationController> nav;
};

// The lists, each shown from one canned reply whose {} takes the row's time in milliseconds.
std::vector<tolvane::test::RowTimeCase> meRowCases() {
    return {
        {"messages", "POST", "/message/paging.do",
         R"({{"code":"00000","messages":[{{"id":"1","type":1,"content":"明天见","time":{},
         "sender":{{"uId":"8","name":"赵亮","role":0}}}}]}})",
         [] { return ui::make<GGMessageViewController>(); }},
        {"my shares", "GET", "/status/listByUId.do",
         R"({{"code":"00000","status":[{{"id":"1","title":"分享1","time":{}}}]}})",
         [] {
             auto list = ui::make<GGMyShareViewController>();
             list->setUserType(3);
             list->setUserId(Value("12"));
             return list;
         }},
    };
}

TEST_F(MeRowTimesTest, RowTimesAreNewWhenTheListShowsAgain) {
    const auto cases = meRowCases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        server.clearRequests();
        answer(c.method, c.path, fmt::format(fmt::runtime(c.reply), twoMinutesAgoMillis()));
        auto screen = c.make();
        push(nav, screen);
        awaitRequests(1, screen->view());
        expectRowTimeRenewedOnReturn(nav);
        nav->popToRootViewController(false);
        settle();
    }
}

// A row whose time came of the wrong kind, or not at all, shows no time: never 1970-01-01.
TEST_F(MeRowTimesTest, ATimeOfTheWrongKindShowsNoTime) {
    const auto cases = meRowCases();
    const char* rowTexts[] = {"明天见", "分享1"};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
            SCOPED_TRACE(std::string(cases[k].screen) + ", a time of " + kind);
            server.clearRequests();
            answer(cases[k].method, cases[k].path,
                   fmt::format(fmt::runtime(cases[k].reply), *foundation::toJson(time)));
            auto screen = cases[k].make();
            push(nav, screen);
            awaitRequests(1, screen->view());
            EXPECT_TRUE(ui::test::findByTextContaining(rowTexts[k])) << "the row is shown";
            tolvane::test::expectNoWrongKindShown(ui::test::shownTexts());
            nav->popToRootViewController(false);
            settle();
        }
    }
}

}  // namespace
