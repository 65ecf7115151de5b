// The contacts screens of the real client against the real sample server: the demo
// teacher opens the class address book (the seeded classes list), goes to the discussion
// groups, opens a group's chat, pages back through its history and sends a message; and
// creates a discussion group from the chooser and lands in its chat. From the me page the
// teacher opens the list of the users they follow, follows a teacher found by name, and
// finds them in the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "Server.h"
#include "contacts/GGContactGroupCell.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGRecommendCell.h"
#include "contacts/GGRecommendViewController.h"
#include "contacts/GGSearchTeacherViewController.h"
#include "core/AppDatabase.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/QVNavigationController.h"
#include "me/GGMyViewController.h"
#include "net/HttpClient.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;

constexpr const char* kContactsEndToEndTeacherPhone = "13800000003";
constexpr const char* kContactsEndToEndPassword = "demo1234";

class ContactsEndToEndTest : public tolvane::test::AppScreenTest {
  protected:
    ContactsEndToEndTest() {
        server = tolvane::test::startDemoServer(tempDir() / "server");
        database = AppDatabase::initWithMigrations();
        signIn();
    }

    void signIn() {
        net::HttpRequest login;
        login.method = "POST";
        login.url = server->baseUrl() + "user/login.do";
        login.parameters = Value{{"phone", kContactsEndToEndTeacherPhone},
                                 {"password", kContactsEndToEndPassword},
                                 {"imei", "e2e"},
                                 {"source", 1}};
        Value reply = tolvane::test::sendAndWait(std::move(login),
                                                 [this](const std::function<bool()>& done) { return pump(done); });
        ASSERT_TRUE(SessionStore::storeSignIn(reply));
    }

    bool waitFor(const std::function<bool()>& done) {
        return pump([&] {
            ui::test::finishAnimations();
            settle();
            return done();
        });
    }

    // The address book as the me page opens it: pushed on a navigation stack.
    std::shared_ptr<GGContactViewController> openAddressBook() {
        auto root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        auto book = ui::make<GGContactViewController>();
        book->setContactType(GGContactViewController::kAddressBook);
        book->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(book, false);
        settle();
        return book;
    }

    std::unique_ptr<tolvane_server::Server> server;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(ContactsEndToEndTest, TheTeacherChatsInAGroupFromTheAddressBook) {
    auto book = openAddressBook();
    ASSERT_TRUE(waitFor([&] { return book->groups().size() == 2; }));
    std::vector<std::string> classes;
    for (const auto& g : book->groups()) classes.push_back(g->contactGroupName.str());
    EXPECT_EQ(classes, (std::vector<std::string>{"初一(3)班", "初二(1)班"}));

    // The discussion-group row leads to the teacher's groups.
    ASSERT_TRUE(waitFor([&] { return book->tableView()->numberOfRowsInSection(0) == 1; }));
    ui::test::selectRow(*book->tableView(), {0, 0});
    std::shared_ptr<GGGroupListViewController> list;
    ASSERT_TRUE(waitFor([&] {
        list = std::dynamic_pointer_cast<GGGroupListViewController>(nav->topViewController());
        return list && !list->isLoading() && list->groups().size() == 2;
    }));

    // The committee's chat: the newest ten, then the four older ones above them.
    std::size_t committee = 0;
    while (list->groups()[committee]->groupName.str() != "初一(3)班家委会") ++committee;
    ui::test::selectRow(*list->tableView(), {0, static_cast<int>(committee)});
    std::shared_ptr<GGGroupChatViewController> chat;
    ASSERT_TRUE(waitFor([&] {
        chat = std::dynamic_pointer_cast<GGGroupChatViewController>(nav->topViewController());
        return chat && chat->messages() && chat->messages()->size() == 10 && !chat->isLoadingHistory();
    }));
    EXPECT_EQ(chat->messages()->back()->content.str(), "家委会讨论第14条：运动会的准备工作。");
    ui::test::scrollTo(*chat->tableView(), {0, 0});
    ASSERT_TRUE(waitFor([&] { return chat->messages()->size() == 14 && !chat->isLoadingHistory(); }));
    EXPECT_EQ(chat->messages()->front()->content.str(), "家委会讨论第1条：运动会的准备工作。");

    // A message goes out and comes back on the right.
    ASSERT_TRUE(ui::test::typeText(*chat->textView()->internalTextView(), "运动会见！"));
    ui::test::tap(chat->sendButton());
    ASSERT_TRUE(waitFor([&] { return chat->messages()->size() == 15; }));
    EXPECT_EQ(chat->messages()->back()->content.str(), "运动会见！");
    EXPECT_EQ(chat->messages()->back()->uId, SessionStore::currentUser()->userId);
    EXPECT_EQ(chat->textView()->text(), "");
}

TEST_F(ContactsEndToEndTest, ATeacherCreatesAGroupFromTheChooserAndLandsInItsChat) {
    auto root = ui::make<ui::ViewController>();
    nav = showInNavigation(root);
    auto list = ui::make<GGGroupListViewController>();
    nav->pushViewController(list, false);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->groups().size() == 2; }));

    ui::test::tap(list->navigationItem()->rightBarButtonItem()->customView());
    std::shared_ptr<GGContactViewController> chooser;
    ASSERT_TRUE(waitFor([&] {
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(list->presentedViewController());
        chooser =
            presented ? std::dynamic_pointer_cast<GGContactViewController>(presented->topViewController()) : nullptr;
        return chooser && chooser->groups().size() == 2;
    }));
    EXPECT_EQ(chooser->contactType(), GGContactViewController::kCreateGroup);
    ui::test::selectRow(*chooser->tableView(), {1, 0});  // open the first class
    auto heading = std::dynamic_pointer_cast<GGContactGroupCell>(chooser->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(heading);
    ui::test::tap(heading->checkButton.lock());  // tick the whole class
    ASSERT_TRUE(ui::test::typeText(*chooser->groupNameTextFiled(), "运动会筹备"));
    ui::test::tap(chooser->navigationItem()->rightBarButtonItem()->customView());

    std::shared_ptr<GGGroupChatViewController> chat;
    ASSERT_TRUE(waitFor([&] {
        chat = std::dynamic_pointer_cast<GGGroupChatViewController>(nav->topViewController());
        return chat != nullptr;
    }));
    EXPECT_EQ(chat->group()->groupName.str(), "运动会筹备");
    EXPECT_EQ(list->groups().size(), 3u);
    EXPECT_FALSE(list->presentedViewController());
}

class ContactsFollowsEndToEndTest : public tolvane::test::EndToEndTest {};

TEST_F(ContactsFollowsEndToEndTest, TheTeacherFollowsATeacherFoundByNameAndSeesThemInTheFollowsList) {
    launch();
    logIn(kContactsEndToEndTeacherPhone, kContactsEndToEndPassword);
    ASSERT_TRUE(waitFor(tabsShown));
    ASSERT_TRUE(ui::test::tapTab(2));
    auto page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->teacher() && page->hasStudentsProfile(); }));

    // The follow count opens the follows list: the seed has the teacher follow two staff.
    ui::test::tap(page->hasStudentsProfile()->firstButton());
    std::shared_ptr<GGRecommendViewController> follows;
    ASSERT_TRUE(waitFor([&] {
        follows = std::dynamic_pointer_cast<GGRecommendViewController>(ui::test::visibleViewController());
        return follows && follows->users().size() == 2 && !follows->isLoading();
    })) << ::testing::PrintToString(ui::test::shownTexts());

    // The teacher search finds 周老师, not yet followed; the row's toggle follows them.
    auto search = ui::make<GGSearchTeacherViewController>();
    follows->navigationController()->pushViewController(search, false);
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == search; }));
    ui::test::typeText(*search->searchTextField(), "周");
    ui::test::tap(search->searchButton());
    ASSERT_TRUE(waitFor([&] { return search->recommends().size() == 1 && !search->isLoading(); }))
        << ::testing::PrintToString(ui::test::shownTexts());
    auto row = std::dynamic_pointer_cast<GGRecommendCell>(search->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isFollowShown());
    ui::test::tap(row->followStateButton.lock());
    ASSERT_TRUE(waitFor([&] { return search->recommends()[0]->isFollowed1.str() == "1"; }));

    // Back in the follows list, a refresh shows the new teacher.
    search->navigationController()->popViewController(false);
    follows->pullingTableViewDidStartRefreshing(*follows->tableView());
    ASSERT_TRUE(waitFor([&] { return follows->users().size() == 3 && !follows->isLoading(); }));
    const auto& users = follows->users();
    EXPECT_TRUE(std::any_of(users.begin(), users.end(),
                            [](const auto& u) { return u->userName().str().find("周") != std::string::npos; }));
}

}  // namespace
