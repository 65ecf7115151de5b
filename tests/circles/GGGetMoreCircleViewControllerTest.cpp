// The second more-circles screen, which nothing in the app opens: it loads when its view
// loads, always shows both sections, and keeps parents out of the teachers' circles.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circles/GGGetMoreCircleViewController.h"
#include "circles/GGMoreCircleInformationCell.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// The screen is opened in a navigation controller against a stub server, its table is measured,
// and a row of the teachers' section is then selected by a user who may not enter. The reply has
// to be registered before the screen is created, because loading starts with the view. The
// fixture's open() returns once either list has entries, so the checks after it read a filled
// table.
constexpr const char* kPath = "/circle/moreCircleList.do";

class GGGetMoreCircleViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // Points the app's requests at the stub server before a test can create a screen.
    GGGetMoreCircleViewControllerTest() { tolvane::test::useServerBase(server.baseUrl()); }

    void open(const char* reply) {
        server.on("GET", kPath, StubReply::json(parseJson(reply)));
        screen = ui::make<GGGetMoreCircleViewController>();
        nav = showInNavigation(screen);
        // Either list is enough to go on, so a reply with both lists empty would run into the
        // pump's limit and fail. A failed ASSERT leaves only open(), not the test that called it.
        ASSERT_TRUE(pump([&] {
            settle();
            return !screen->moreCircle().empty() || !screen->moreTeacherCircle().empty();
        }));
        settle();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<GGGetMoreCircleViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGGetMoreCircleViewControllerTest, ShowsBothSectionsAndKeepsParentsOutOfTheTeachersCircles) {
    // The user is stored before the screen opens; role 0 is what gets the selection below refused.
    SessionStore::setStoredUser(Value{{"uId", Value("u9")}, {"role", Value(0)}});
    open(R"({"code":"00000","moreCircleList":[{"circleId":"m1","circleName":"家庭教育","replayCount":1}],
             "hotTeacherCircleList":[{"circleId":"t1","circleName":"初中数学教研"}]})");
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 152);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 152);
    // The cast checks the class of the row as well as its presence: either a missing row or
    // another kind of cell gives null.
    auto row = std::dynamic_pointer_cast<GGMoreCircleInformationCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->CircleTitleLabel()->text(), "家庭教育");

    ASSERT_TRUE(ui::test::selectRow(*table, {1, 0}));
    settle();
    // Guards the two reads below, which go straight through the pointer.
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->kind, widgets::AppPromptKind::Error);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "只有老师可进入");
    // The refusal is more than a message: nothing was pushed over the screen.
    EXPECT_EQ(nav->topViewController(), screen);
}

}  // namespace
