// The class member list: the title and the class id sent, the parents' states, which rows
// open a page, and the invitation of a family.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/GGContactCell.h"
#include "contacts/GGInviteViewController.h"
#include "contacts/GGMemberListViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/ShownText.h"
#include "me/GGMyViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Checks the list of a class's pupils and their parents against a stub server. The fixture signs
// in a user, builds a class from JSON, opens the screen and returns once its first load is over,
// so tests start from a finished list. From there they read rows, select them or ask for an
// invitation, and look at which screen ends up on top. The four pupils are chosen for their
// differences: both parents present, the signed-in user as mother, no pupil id, and no parents at
// all.
const char* kStudents = R"({"code":"00000","students":[
    {"sId":"s1","name":"小明","father":{"uId":"p1"},"mother":{"uId":"p2"}},
    {"sId":"s2","name":"小红","mother":{"uId":"me"}},
    {"name":"无名"},
    {"sId":"s4","name":"小刚"}]})";

class GGMemberListViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The id "me" matters: it is the mother's id of the second pupil, which makes that row the
    // user's own family. Role 2 adds a title to the user's name in invitations.
    GGMemberListViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 2}});
    }
    // Opens the screen and waits for its load, so callers can read members() at once. The count
    // starts again after clearRequests(), so 1 then means the next screen's own request. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    std::shared_ptr<GGMemberListViewController> open(const char* classJson) {
        auto screen = ui::make<GGMemberListViewController>();
        screen->setClassItem(GGClassItem::createByParamters(parseJson(classJson)));
        nav = showInNavigation(screen);
        EXPECT_TRUE(server.waitForRequests(1));
        pump([&] { return !screen->isLoading(); });
        settle();
        return screen;
    }
    std::shared_ptr<GGContactCell> row(GGMemberListViewController& screen, int r) {
        return std::dynamic_pointer_cast<GGContactCell>(screen.tableView()->cellForRowAtIndexPath({0, r}));
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGMemberListViewControllerTest, TheClassTitlesTheListAndItsIdIsSentEvenWhenMissing) {
    server.on("GET", "/contacts/student/list.do", StubReply::json(parseJson(kStudents)));
    auto screen = open(R"({"id":"c9","name":"三年级二班"})");
    EXPECT_EQ(screen->navigationItem()->title(), "三年级二班家长");
    EXPECT_EQ(server.requests().back().queryValue("classObjId"), "c9");
    ASSERT_EQ(screen->members().size(), 4u);
    // Row 0 has a father and a mother with ids and counts as both joined; row 3 has neither and
    // counts as not joined.
    EXPECT_EQ(row(*screen, 0)->subLabel.lock()->text(), "爸妈已加入");
    EXPECT_EQ(row(*screen, 3)->subLabel.lock()->text(), "爸妈未加入");
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), 57);
    snapshot("contacts_member_list");

    // Without this the request of the first screen would already satisfy the wait in the second
    // open().
    server.clearRequests();
    server.on("GET", "/contacts/student/list.do", StubReply::json(parseJson(R"({"code":"00000","students":[]})")));
    auto bare = open(R"({"name":"一班"})");
    // A class without an id does not stop the load: the request still goes out, and the screen
    // ends idle with an empty list.
    EXPECT_EQ(server.requests().back().queryValue("classObjId"), "");
    EXPECT_TRUE(bare->members().empty());
}

// A class with no pupil to show says so, as the other lists do; one with pupils says nothing
// of it.
TEST_F(GGMemberListViewControllerTest, AClassWithNoParentsSaysItsListIsEmpty) {
    server.on("GET", "/contacts/student/list.do", StubReply::json(parseJson(R"({"code":"00000","students":[]})")));
    auto empty = open(R"({"id":"c7","name":"初二(3)班"})");
    EXPECT_TRUE(ui::test::isTextShown(GGMemberListViewController::kEmptyText));
    snapshot("contacts_member_list_empty");

    // The same screen with pupils is the other half of the rule: the words depend on the list
    // being empty, not on the load being over.
    server.on("GET", "/contacts/student/list.do", StubReply::json(parseJson(kStudents)));
    auto full = open(R"({"id":"c9","name":"三年级二班"})");
    EXPECT_FALSE(ui::test::isTextShown(GGMemberListViewController::kEmptyText));
}

TEST_F(GGMemberListViewControllerTest, RowsOpenOtherFamiliesAndTheInviteButtonInvitesOne) {
    server.on("GET", "/contacts/student/list.do", StubReply::json(parseJson(kStudents)));
    auto screen = open(R"({"id":"c9","name":"三年级二班"})");
    // This pupil's mother has the id "me", so the row is the user's own and the list stays on top.
    ui::test::selectRow(*screen->tableView(), {0, 1});
    settle();
    EXPECT_EQ(nav->topViewController(), screen) << "the user's own child opens nothing";
    // This pupil has a name but no sId, so there is no page to open and a prompt says so.
    ui::test::selectRow(*screen->tableView(), {0, 2});
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "用户信息有误");
    ui::test::selectRow(*screen->tableView(), {0, 0});
    settle();
    advance(1);
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(shownText(page->sid()), "s1");
    // Goes back without an animation, so the member list is on top again before the invitation
    // pushes its own screen.
    nav->popViewController(false);
    settle();

    // Calls what the row's button calls, with the pupil whose parents have not joined.
    screen->clickInviteButtonWithIndexPath({0, 3}, screen->members()[3]);
    settle();
    advance(1);
    auto invite = std::dynamic_pointer_cast<GGInviteViewController>(nav->topViewController());
    ASSERT_TRUE(invite);
    // The person invited is the pupil's name with 家长 after it: 小刚 becomes 小刚家长.
    EXPECT_EQ(invite->beInviteUser(), "小刚家长");
}

// What is sent carries names as they came; only the screen shows them isolated. A message
// never takes the isolation's marks out to another phone.
TEST_F(GGMemberListViewControllerTest, AnInvitationSendsNamesAsTheyCameAndShowsThemIsolated) {
    // The child's name is in right-to-left letters and the user's name below begins with a mark
    // that reverses the direction of what follows. Left alone on screen, either could reorder the
    // Chinese words around it. Both are written as escapes, so the source itself stays readable.
    const std::string child = "\u05D3\u05D5\u05D3";
    const std::string me = "\u202Eabc";
    SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 2}, {"name", me}});
    server.on("GET", "/contacts/student/list.do",
              StubReply::json(Value{{"code", "00000"},
                                    {"students", Value(foundation::Array{Value{{"sId", "s9"}, {"name", child}}})}}));
    auto screen = open(R"({"id":"c9","name":"三年级二班"})");
    screen->clickInviteButtonWithIndexPath({0, 0}, screen->members()[0]);
    settle();
    advance(1);
    auto invite = std::dynamic_pointer_cast<GGInviteViewController>(nav->topViewController());
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->beInviteUser(), child + "家长");
    // The user's name goes out with its direction mark untouched, and role 2 puts 级长 after it. An
    // exact comparison shows that no other mark has slipped in.
    EXPECT_EQ(invite->kitText(), child + "家长,您好!我是" + me + "级长," + GGInviteViewController::kPitch);
    EXPECT_TRUE(invite->messageText().starts_with(child + "家长,您好!我是" + me + "级长,"));
    // The isolating pair encloses the child's name alone; 家长 and the rest of the caption stay
    // outside it.
    EXPECT_EQ(invite->beInvitePersonLabel()->text(), "邀请\u2068" + child + "\u2069家长加入");
}

}  // namespace
