// The older contacts chooser: the count on its button, what a confirmation delivers and in
// which order, the class tick box, ticks that outlive a fresh list, and creating a
// discussion group with a name of at most ten units.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/GGContactsViewController.h"
#include "core/AppDatabase.h"
#include "core/SessionStore.h"
#include "core/TbContact.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

constexpr const char* kListPath = "/contacts/group/list.do";

// Teacher t1 teaches both classes.
const char* kClasses = R"({"code":"00000","group":[
    {"id":"c1","name":"一班","teacher":[{"uId":"t1","name":"王","role":1}],
     "student":[{"sId":"s1","name":"小明"},{"sId":"s2","name":"小红"},{"sId":"s1","name":"小明"}]},
    {"id":"c2","name":"二班","teacher":[{"uId":"t1","name":"王","role":1}],"student":[{"sId":"s3","name":"小刚"}]}]})";

struct Chosen : GGContactsViewControllerDelegate {
    void didSelectedMembers(const Students& s, const Teachers& t) override {
        ++calls;
        for (const auto& p : s) pupils.push_back(p->studnetId.str());
        for (const auto& u : t) teachers.push_back(u->userId.str());
    }
    void didSuccessCreateGroup(const std::shared_ptr<GGGroupChatItem>& g) override { created = g; }
    int calls = 0;
    std::vector<std::string> pupils, teachers;
    std::shared_ptr<GGGroupChatItem> created;
};

class GGContactsViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGContactsViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        database = AppDatabase::initWithMigrations();
        SessionStore::setStoredUser(parseJson(R"({"uId":"U","name":"李","role":1})"));
    }
    std::shared_ptr<GGContactsViewController> pushChooser() {
        auto screen = ui::make<GGContactsViewController>();
        screen->setContactType(GGContactsViewController::kChoosePostReaders);
        screen->setDelegate(chosen);
        screen->setFromPostViewForChooseTheMessagePeople(true);
        host = ui::make<ui::ViewController>();
        nav = showInNavigation(host);
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    void waitIdle(GGContactsViewController& screen, std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen.isLoading(); });
        settle();
    }
    static std::string rightTitle(GGContactsViewController& screen) {
        auto item = screen.navigationItem()->rightBarButtonItem();
        if (!item || !item->customView()) return "";
        return ui::test::textOf(*item->customView()).value_or("");
    }
    static void tapRight(GGContactsViewController& screen) {
        ui::test::tap(screen.navigationItem()->rightBarButtonItem()->customView());
        settle();
        advance(1);
    }

    tolvane::test::StubServer server;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<Chosen> chosen = std::make_shared<Chosen>();
};

TEST_F(GGContactsViewControllerTest, ChosenReadersGoInClassOrderEachPersonOnce) {
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    auto screen = pushChooser();
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "提醒谁参加");
    ASSERT_EQ(screen->groups().size(), 2u);
    EXPECT_EQ(screen->groups()[0]->contactMembers()->size(), 3u) << "a pupil listed twice is one row";
    EXPECT_TRUE(screen->isShowing(0));
    EXPECT_FALSE(screen->isShowing(1)) << "the first class opens expanded, the others collapsed";
    EXPECT_EQ(rightTitle(*screen), "选择");
    tapRight(*screen);
    EXPECT_EQ(chosen->calls, 0) << "nothing ticked: nothing happens";

    // Rows in the chooser do not tick; the check buttons do.
    ui::test::selectRow(*screen->tableView(), {0, 1});
    EXPECT_EQ(screen->getSelectedCount(), 0);
    for (int row : {1, 2, 3}) screen->didSelectMember(nullptr, {0, row});
    screen->didSelectedContactGroup(nullptr, {1, 0});
    EXPECT_EQ(rightTitle(*screen), "选择(5)");
    snapshot("contacts_older_chooser");

    tapRight(*screen);
    EXPECT_EQ(chosen->calls, 1);
    EXPECT_EQ(chosen->pupils, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(chosen->teachers, (std::vector<std::string>{"t1"})) << "a teacher ticked in two classes goes once";
    EXPECT_EQ(nav->topViewController(), host) << "the chooser pops";
}

TEST_F(GGContactsViewControllerTest, TheClassBoxTicksAllOrNoneAndTicksOutliveAFreshList) {
    auto me = SessionStore::currentUser();
    TbContact::saveLatestContactWithUserId(me->userId, Value(*foundation::toJson(parseJson(kClasses)["group"])));
    server.on("GET", kListPath, [](const tolvane::test::RecordedRequest&) {
        auto reply = StubReply::json(parseJson(kClasses));
        reply.delaySeconds = 0.3;
        return reply;
    });
    auto screen = pushChooser();
    ASSERT_EQ(screen->groups().size(), 2u) << "the cached classes show at once";
    screen->didSelectMember(nullptr, {0, 2});
    screen->didSelectedContactGroup(nullptr, {0, 0});
    EXPECT_EQ(screen->getSelectedCount(), 3) << "a class with an unticked member ticks all";
    screen->didSelectedContactGroup(nullptr, {0, 0});
    EXPECT_EQ(screen->getSelectedCount(), 0) << "a fully ticked class unticks all";
    screen->didSelectMember(nullptr, {0, 2});
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->getSelectedCount(), 1) << "ticks survive the fresh list";
    EXPECT_TRUE(screen->isChecked(0, screen->groups()[0]->contactMembers()->at(1)));
}

TEST_F(GGContactsViewControllerTest, CreatingAGroupNeedsANameOfAtMostTenUnits) {
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    server.on("POST", "/groupChat/create.do",
              StubReply::json(parseJson(R"({"code":"00000","groupChat":{"id":"g7","name":"春游","createUser":"U"}})")));
    auto screen = ui::make<GGContactsViewController>();
    screen->setContactType(GGContactsViewController::kCreateGroup);
    screen->setDelegate(chosen);
    host = ui::make<ui::ViewController>();
    showInNavigation(host);
    host->presentViewController(ui::make<QVNavigationController>(screen), false);
    settle();
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "创建讨论组");
    auto field = screen->groupNameTextFiled();
    ui::test::typeText(*field, "一二三四五六七八九十");
    ui::test::typeText(*field, "多");
    EXPECT_EQ(field->text(), "一二三四五六七八九十") << "the eleventh unit is refused";

    ui::test::selectRow(*screen->tableView(), {0, 2});
    EXPECT_EQ(rightTitle(*screen), "开始(1)") << "in this mode a row ticks";
    field->setText("");
    tapRight(*screen);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入讨论组名称");
    field->setText("春游");
    tapRight(*screen);
    ASSERT_TRUE(server.waitForRequests(2));
    pump([&] { return chosen->created != nullptr; }, 0.5);
    for (int i = 0; i < 5 && !chosen->created; ++i) {
        pump([] { return false; }, 0.1);
        settle();
        advance(1);
    }
    const auto sent = server.requests().back().json;
    EXPECT_EQ(sent["name"].str(), "春游");
    EXPECT_EQ(sent["sId"][0].str(), "s1");
    ASSERT_TRUE(chosen->created);
    EXPECT_EQ(chosen->created->groupId.str(), "g7");
}

}  // namespace
