// The discussion-group settings: what the creator and another member may do, the one
// update that saves the name and the members, the dissolution it may cause, leaving, and
// the rows' second lines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/GGGroupChatItem.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGSetupGroupCell.h"
#include "contacts/GGSetupGroupViewController.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "kit/GGLoadingView.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

constexpr const char* kGetPath = "/groupChat/get.do";
constexpr const char* kUpdatePath = "/groupChat/update.do";
constexpr const char* kExitPath = "/groupChat/exit.do";

// Four members, two teachers and two students, with t1 as the creator. The students differ on
// purpose: s1 has a mother with an id and s2 has no parent, which gives their rows different
// second lines.
const char* kSetupGroupDetail = R"({"code":"00000","groupChat":{"createUId":"t1","name":"三班家委",
    "teacher":[{"uId":"t1","name":"李","role":1,"compName":"实验小学"},{"uId":"t2","name":"王","role":5}],
    "student":[{"sId":"s1","name":"小明","mother":{"pId":"m1"}},{"sId":"s2","name":"小红"}]}})";

// The name starts as "-", so a delegate that was never called can be told from one that was given
// an empty name.
struct Renamed : GGSetupGroupViewControllerDelegate {
    void didUpdateGroupInformation(const std::string& name) override { this->name = name; }
    std::string name = "-";
};

class GGSetupGroupViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGSetupGroupViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        // The usual reply for the group. A test that needs another one registers it for the same
        // path before it opens the screen.
        server.on("GET", kGetPath, StubReply::json(parseJson(kSetupGroupDetail)));
    }

    // The settings on top of the group list and the chat, as the app stacks them.
    std::shared_ptr<GGSetupGroupViewController> open(const char* me, bool loads = true) {
        // The user is stored before the screen is made, because the same group looks different to
        // its creator and to another member.
        SessionStore::setStoredUser(Value{{"uId", me}, {"role", 1}, {"name", "我"}});
        list = ui::make<GGGroupListViewController>();
        nav = showInNavigation(list);
        auto chat = ui::make<ui::ViewController>();
        nav->pushViewController(chat, false);
        auto screen = ui::make<GGSetupGroupViewController>();
        // The item carries only the id and the name; the creator and the members come with the
        // reply to the get request.
        screen->setGroupItem(GGGroupChatItem::createByParamters(parseJson(R"({"id":"g1","name":"三班家委"})")));
        screen->setDelegate(renamed);
        nav->pushViewController(screen, false);
        settle();
        // With loads false the caller does its own waiting. When the load is meant to fail,
        // waitIdle would look for members that never come.
        if (loads) waitIdle(*screen);
        return screen;
    }
    // Waits first for the members and then for the network to fall quiet. Not being busy is not
    // enough by itself, since that also holds after a load that brought nobody. Settling inside
    // the second condition lets the work that a reply starts run before the count is read again.
    void waitIdle(GGSetupGroupViewController& screen) {
        pump([&] { return !screen.isBusy() && !screen.members().empty(); }, 5);
        ASSERT_TRUE(pump([] {
            settle();
            return net::NetworkActivity::shared().count() == 0;
        }));
        settle();
    }
    // Returns once the path has been asked and its reply has been worked through, so the screen
    // changes it causes can be checked. The count covers the whole test, so this only waits
    // properly for the first request to a path.
    void waitForRequest(const std::string& path) {
        ASSERT_TRUE(pump([&] { return server.requestCount(path) > 0; }));
        ASSERT_TRUE(pump([] {
            settle();
            return net::NetworkActivity::shared().count() == 0;
        }));
        settle();
        advance(1);
    }
    // Null if the table gives no cell for the row or a cell of another class.
    std::shared_ptr<GGSetupGroupCell> row(GGSetupGroupViewController& screen, int section, int r) {
        return std::dynamic_pointer_cast<GGSetupGroupCell>(screen.tableView()->cellForRowAtIndexPath({section, r}));
    }
    // A section's separator lines as laid out, a row a character: "|" shown, "-" hidden.
    std::string lines(GGSetupGroupViewController& screen, int section) {
        std::string out;
        for (int r = 0; r < screen.tableView()->numberOfRowsInSection(section); ++r) {
            // The cell holds its line weakly. A line that is gone gives "?", so it cannot pass for
            // a hidden one.
            auto line = row(screen, section, r)->separatorView.lock();
            out += !line ? "?" : line->isHidden() ? "-" : "|";
        }
        return out;
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGGroupListViewController> list;
    std::shared_ptr<Renamed> renamed = std::make_shared<Renamed>();
};

// The creator has the add row in section 0 and the members in section 1. Anyone else has no add
// row, so the members move up to section 0, and the same person is found under another index path.
TEST_F(GGSetupGroupViewControllerTest, TheCreatorEditsAndAnyoneElseOnlyLooks) {
    auto creator = open("t1");
    EXPECT_TRUE(creator->isCreator());
    auto table = creator->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1) << "the add row";
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    EXPECT_EQ(creator->numLabel()->text(), "4");
    EXPECT_EQ(creator->exitGroupButton()->tag(), GGSetupGroupViewController::kDeleteTag);
    EXPECT_TRUE(creator->groupNameTextField()->isEnabled());
    EXPECT_TRUE(row(*creator, 1, 0)->removeButton.lock()->isHidden()) << "not on the creator's own row";
    EXPECT_FALSE(row(*creator, 1, 1)->removeButton.lock()->isHidden());
    // The second line depends on the kind of member: a student's row tells which parents have
    // joined, here the mother of s1 and nobody for s2, while a teacher's row shows the school.
    EXPECT_EQ(row(*creator, 1, 2)->jobLabel.lock()->text(), "妈妈已加入");
    EXPECT_EQ(row(*creator, 1, 3)->jobLabel.lock()->text(), "爸妈未加入");
    EXPECT_EQ(row(*creator, 1, 0)->jobLabel.lock()->text(), "实验小学");
    snapshot("contacts_group_settings_creator");

    // The same reply read by another user: t2 is not the createUId, so the button leaves the group
    // instead of deleting it and the name cannot be edited.
    auto member = open("t2");
    EXPECT_FALSE(member->isCreator());
    EXPECT_EQ(member->tableView()->numberOfSections(), 1);
    EXPECT_EQ(member->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(member->exitGroupButton()->tag(), GGSetupGroupViewController::kLeaveTag);
    EXPECT_FALSE(member->groupNameTextField()->isEnabled());
    // This is the row of t2, which does have a remove button when the creator looks at it.
    EXPECT_TRUE(row(*member, 0, 1)->removeButton.lock()->isHidden());
}

// Entries that name no one (no dictionary, no id that shows) are no members: no row with a
// remove button, and the count is of the members shown.
TEST_F(GGSetupGroupViewControllerTest, EntriesWithoutAnIdAreNoMembersAndNotCounted) {
    // Each list mixes two usable members with values of the wrong type, empty objects, entries
    // without an id, and ids that are blank or hold only a zero-width space. A bare "t3" or "s3"
    // does not count as an id either.
    server.on("GET", kGetPath, StubReply::json(parseJson(R"({"code":"00000","groupChat":{"createUId":"t1",
        "name":"三班家委",
        "teacher":[5,[],{"name":[]},{},{"uId":"t1","name":"李","role":1},{"uId":"  ","name":"空白号"},
                   {"uId":"t2","name":"王","role":5},{"name":"无号"},"t3",null,true],
        "student":[5,[],{"name":[]},{},{"sId":"s1","name":"小明"},{"sId":"\u200b","name":"零宽号"},
                   {"sId":"s2","name":"小红"},{"name":"无号"},"s3",null,{"sId":[]}]}})")));
    auto screen = open("t1");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 4);
    EXPECT_EQ(screen->numLabel()->text(), "4");
    std::vector<std::string> ids;
    for (const auto& m : screen->members()) ids.push_back(GGContactViewController::memberId(m.get()));
    // Teachers come before students, and each list keeps the order of the reply.
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "s1", "s2"}));
}

// A group that could not be had is no group without members: whatever came instead, after the
// kit's prompt the members' place says so (no count of nobody), and its button asks again.
TEST_F(GGSetupGroupViewControllerTest, AGroupThatCouldNotBeHadSaysSoAndATapAsksAgain) {
    // To the shared bad replies this adds one with a good code and a name but no createUId, which
    // has to be treated as a failed load too.
    auto cases = tolvane::test::hostileLoadReplies();
    cases.push_back(
        {"a group without its creator",
         StubReply::text(R"({"code":"00000","groupChat":{"name":"三班家委","teacher":[]}})", 200, "application/json")});
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Prompts are kept for the whole app, so those of the previous round must go before this
        // round's are looked at.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kGetPath, hostile.reply);
        // The server goes on counting through all the rounds, so a new request is recognised by
        // the count rising above this value.
        const auto asked = server.requestCount(kGetPath);
        auto screen = open("t1", false);
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kGetPath) > asked && !screen->isBusy();
        }));
        settle();
        const auto placeholders = GGLoadingView::allLoadingViewForView(screen->tableView());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_TRUE(screen->members().empty());
        // Empty text and not "0", since the number of members is unknown.
        EXPECT_EQ(screen->numLabel()->text(), "");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        if (std::string(hostile.name) == "a 500") snapshot("contacts_group_settings_failed");

        // The server has to answer properly before the button is tapped, because the tap sends the
        // new request at once. The next round puts its own bad reply in place again.
        server.on("GET", kGetPath, StubReply::json(parseJson(kSetupGroupDetail)));
        auto refresh = placeholders[0]->refreshButton();
        ASSERT_TRUE(refresh && !refresh->isHidden());
        ui::test::tap(refresh);
        waitIdle(*screen);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->tableView()).empty());
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 4);
        EXPECT_EQ(screen->numLabel()->text(), "4");
    }
}

TEST_F(GGSetupGroupViewControllerTest, OnlyTheAddRowAndASectionsLastRowGoWithoutALine) {
    auto creator = open("t1");
    EXPECT_EQ(lines(*creator, 0), "-") << "the add row";
    // Four members: three rows with a line and the last one without.
    EXPECT_EQ(lines(*creator, 1), "|||-");
    // After a removal the rows are filled again from reused cells: the old last row's cell
    // gets its line back, the new last row loses it.
    creator->didClickRemovebutton(creator->members()[1], {1, 1});
    settle();
    EXPECT_EQ(lines(*creator, 1), "||-");

    // Without an add row the members are section 0, and the rule for the last row holds there as
    // well.
    auto member = open("t2");
    EXPECT_EQ(lines(*member, 0), "|||-");
}

TEST_F(GGSetupGroupViewControllerTest, SavingSendsTheNameAndMembersOnceAndReturnsToTheChat) {
    server.on("POST", kUpdatePath, StubReply::json(parseJson(R"({"code":"00000","groupChat":{"name":"新名字"}})")));
    auto screen = open("t1");
    int posted = 0;
    // Counts the notifications instead of only noting that one came, so a second one for the same
    // save would fail the test.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RELOAD_GROUP_LIST, [&](const foundation::Notification&) { ++posted; });
    // Takes out t2, the second teacher. The label drops from 4 to 3 at once, before anything is
    // saved.
    screen->didClickRemovebutton(screen->members()[1], {1, 1});
    EXPECT_EQ(screen->numLabel()->text(), "3");
    screen->groupNameTextField()->setText("新名字");
    screen->setupGroupAction();
    waitForRequest(kUpdatePath);
    const auto sent = server.lastRequestTo(kUpdatePath);
    EXPECT_EQ(sent.json["gId"].str(), "g1");
    EXPECT_EQ(sent.json["name"].str(), "新名字");
    // The members who remain are sent in full, split by kind: teachers in uId, with the creator
    // among them, and students in sId. The removed t2 is simply missing.
    EXPECT_EQ(sent.json["uId"], parseJson(R"(["t1"])"));
    EXPECT_EQ(sent.json["sId"], parseJson(R"(["s1","s2"])"));
    EXPECT_EQ(renamed->name, "新名字");
    EXPECT_EQ(posted, 1);
    EXPECT_NE(nav->topViewController(), screen) << "back on the chat";
}

TEST_F(GGSetupGroupViewControllerTest, LeavingOnlyTheCreatorAsksFirstAndADissolutionReturnsToTheList) {
    server.on("POST", kUpdatePath, StubReply::json(parseJson(R"({"code":"20120","desc":"讨论组已解散"})")));
    // The loop below takes members from the end until only the creator is left, three removals
    // from four. It passes row 1 each time, which exists as long as two members remain.
    auto screen = open("t1");
    while (screen->members().size() > 1) screen->didClickRemovebutton(screen->members().back(), {1, 1});
    screen->setupGroupAction();
    // With only the creator left, saving asks first; the update is awaited only after the alert
    // has been confirmed.
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "讨论组将被解散，您确定继续？");
    ui::test::pressAlertButton("继续");
    waitForRequest(kUpdatePath);
    EXPECT_EQ(server.lastRequestTo(kUpdatePath).json["uId"], parseJson(R"(["t1"])"));
    // Without students sId goes out as an empty list.
    EXPECT_EQ(server.lastRequestTo(kUpdatePath).json["sId"], parseJson("[]"));
    // The text shown is the desc that came with code 20120.
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "讨论组已解散");
    // The chat of a dissolved group is skipped, unlike after an ordinary save, which goes back to
    // it.
    EXPECT_EQ(nav->topViewController(), list);
}

// The two typed runs of ten fill the field exactly, and the twenty-first character is dropped. The
// limit counts characters and not bytes: these twenty take 60 bytes in UTF-8.
TEST_F(GGSetupGroupViewControllerTest, AnEmptyNameIsRefusedAndTheNameHoldsTwentyCharacters) {
    auto screen = open("t1");
    screen->groupNameTextField()->setText("");
    screen->setupGroupAction();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请填写讨论组名称");
    ui::test::typeText(*screen->groupNameTextField(), "一二三四五六七八九十");
    ui::test::typeText(*screen->groupNameTextField(), "一二三四五六七八九十");
    ui::test::typeText(*screen->groupNameTextField(), "多");
    EXPECT_EQ(screen->groupNameTextField()->text(), "一二三四五六七八九十一二三四五六七八九十");
}

// Leaving is a GET request, so the group's id is looked for in the query and not in a JSON body as
// with the update. Afterwards both the settings and the chat are gone from the stack's top.
TEST_F(GGSetupGroupViewControllerTest, AMemberLeavesAfterConfirmingAndReturnsToTheList) {
    server.on("GET", kExitPath, StubReply::json(parseJson(R"({"code":"00000"})")));
    auto screen = open("t2");
    screen->exitGroupButtonAction();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您确定退出此讨论组吗？");
    ui::test::pressAlertButton("退出");
    waitForRequest(kExitPath);
    EXPECT_EQ(server.lastRequestTo(kExitPath).queryValue("gId"), "g1");
    EXPECT_EQ(nav->topViewController(), list);
}

}  // namespace
