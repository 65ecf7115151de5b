// The me tab's lists whose rows say how long ago something was sent show it anew when the
// user comes back to them from another screen.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "me/GGMessageViewController.h"
#include "me/GGMyShareViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/ShownAgain.h"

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

TEST_F(MeRowTimesTest, RowTimesAreNewWhenTheListShowsAgain) {
    const tolvane::test::RowTimeCase cases[] = {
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

}  // namespace
