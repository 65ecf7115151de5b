// The older contacts chooser: the count on its button, what a confirmation delivers and in
// which order, the class tick box, ticks that outlive a fresh list, creating a discussion
// group with a name of at most ten units, and in its address-book mode the discussion
// groups' entry, the way to other classes and what an empty list says.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "contacts/GGContactsViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "core/GGUserItem.h"
#include "core/TbContact.h"
#include "me/GGModifyProfileViewController.h"
#include "net/NetworkActivity.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGChooseClassViewController.h"
#include "tests/contacts/AddressBookFixture.h"
#include "tests/support/ReplyGate.h"
#include "ui/AlertView.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using address_book_test::kCountPath;
using address_book_test::kListPath;
using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Teacher t1 teaches both classes.
const char* kClasses = R"({"code":"00000","group":[
    {"id":"c1","name":"一班","teacher":[{"uId":"t1","name":"王","role":1}],
     "student":[{"sId":"s1","name":"小明"},{"sId":"s2","name":"小红"},{"sId":"s1","name":"小明"}]},
    {"id":"c2","name":"二班","teacher":[{"uId":"t1","name":"王","role":1}],"student":[{"sId":"s3","name":"小刚"}]}]})";

// Tests here start with U signed in, because the constructor runs before the body. The
// address-book tests then sign in each case's own user over it through openAddressBook.
class GGContactsViewControllerTest : public address_book_test::AddressBookTest {
  protected:
    GGContactsViewControllerTest() { signIn(R"({"uId":"U","name":"李","role":1})"); }
    // Returns once the push has settled but without waiting for the class list, so a caller can
    // look at cached classes or at the loading state while the reply is held back. The host is the
    // root and the chooser stands above it, which is how a test can tell that a confirmation
    // popped the chooser.
    std::shared_ptr<GGContactsViewController> pushChooser() {
        auto screen = ui::make<GGContactsViewController>();
        // Mode, delegate and origin are all set before the push, so the screen has them by the
        // time it is first shown.
        screen->setContactType(GGContactsViewController::kChoosePostReaders);
        screen->setDelegate(chosen);
        screen->setFromPostViewForChooseTheMessagePeople(true);
        host = ui::make<ui::ViewController>();
        nav = showInNavigation(host);
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    // The address book of `user`, its classes and its discussion counts in.
    std::shared_ptr<GGContactsViewController> openAddressBook(const char* user) {
        // The sign-in comes before the screen is made, since the user's role, grades and class
        // fields are what the cases vary.
        signIn(user);
        auto screen = pushAddressBook<GGContactsViewController>();
        // Two requests: the class list and the discussion counts.
        waitIdle(*screen, 2);
        return screen;
    }
    // Runs an action expected to push a screen, keeps that screen and pops back to index 1, so the
    // screen under test must stand directly above the root. The returned pointer keeps the pushed
    // screen alive after it has left the stack. If the action pushes nothing, the result is the
    // screen under test itself, and the caller's cast to the expected class gives null.
    std::shared_ptr<ui::ViewController> pushedBy(const std::function<void()>& action) {
        action();
        settle();
        auto top = nav->topViewController();
        nav->popToViewController(nav->viewControllers()[1].get(), false);
        settle();
        return top;
    }
    // Waits for the requests first and for the loading flag second: a request that has reached the
    // server says nothing yet about its reply having been handled. The helper returns void because
    // a fatal assertion needs that, and such a failure leaves only this helper, not the calling
    // test.
    void waitIdle(GGContactsViewController& screen, std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen.isLoading(); });
        settle();
    }
    // Hides the base fixture's function of the same name and adds the settling, so the popped
    // screen, delivered choice or prompt is in place when the caller checks it.
    static void tapRight(GGContactsViewController& screen) {
        AddressBookTest::tapRight(screen);
        settle();
        advance(1);
    }
};

TEST_F(GGContactsViewControllerTest, ChosenReadersGoInClassOrderEachPersonOnce) {
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    auto screen = pushChooser();
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "提醒谁参加");
    ASSERT_EQ(screen->groups().size(), 2u);
    // One teacher and three pupil entries, of which s1 appears twice, leave t1, s1 and s2.
    EXPECT_EQ(screen->groups()[0]->contactMembers()->size(), 3u) << "a pupil listed twice is one row";
    EXPECT_TRUE(screen->isShowing(0));
    EXPECT_FALSE(screen->isShowing(1)) << "the first class opens expanded, the others collapsed";
    EXPECT_EQ(rightTitle(*screen), "选择");
    tapRight(*screen);
    EXPECT_EQ(chosen->calls, 0) << "nothing ticked: nothing happens";

    // Rows in the chooser do not tick; the check buttons do.
    ui::test::selectRow(*screen->tableView(), {0, 1});
    EXPECT_EQ(screen->getSelectedCount(), 0);
    // Row 0 of a section is the class itself, so its members start at row 1: these three are t1,
    // s1 and s2.
    for (int row : {1, 2, 3}) screen->didSelectMember(nullptr, {0, row});
    // Row 0 of section 1 is the second class, whose box ticks t1 and s3 together.
    screen->didSelectedContactGroup(nullptr, {1, 0});
    // The button counts ticks, not people: 3 in the first class and 2 in the second make 5, though
    // t1 is among them twice. The delivery below holds four people.
    EXPECT_EQ(rightTitle(*screen), "选择(5)");
    snapshot("contacts_older_chooser");

    tapRight(*screen);
    EXPECT_EQ(chosen->calls, 1);
    EXPECT_EQ(chosen->students, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(chosen->teachers, (std::vector<std::string>{"t1"})) << "a teacher ticked in two classes goes once";
    EXPECT_EQ(nav->topViewController(), host) << "the chooser pops";
}

// The reply is held back while ticks are set on the cached classes, then let through, so the same
// ticks can be checked against the list that replaces them.
TEST_F(GGContactsViewControllerTest, TheClassBoxTicksAllOrNoneAndTicksOutliveAFreshList) {
    auto me = SessionStore::currentUser();
    // The cache takes the group array alone, as JSON text, not the whole reply. It must be saved
    // under the signed-in user's id before the chooser opens.
    TbContact::saveLatestContactWithUserId(me->userId, Value(*foundation::toJson(parseJson(kClasses)["group"])));
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // The handler blocks until the gate is released, so whatever shows before that can only come
    // from the cache.
    server.on("GET", kListPath, [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(kClasses));
    });
    auto screen = pushChooser();
    ASSERT_EQ(screen->groups().size(), 2u) << "the cached classes show at once";
    // One of three is ticked first, so the class box is tried on a partly ticked class: it goes
    // from 1 to 3, and from 3 to 0 on the next press.
    screen->didSelectMember(nullptr, {0, 2});
    screen->didSelectedContactGroup(nullptr, {0, 0});
    EXPECT_EQ(screen->getSelectedCount(), 3) << "a class with an unticked member ticks all";
    screen->didSelectedContactGroup(nullptr, {0, 0});
    EXPECT_EQ(screen->getSelectedCount(), 0) << "a fully ticked class unticks all";
    // Leaves just s1 ticked before the fresh list lands, so the count afterwards has to be exactly
    // 1.
    screen->didSelectMember(nullptr, {0, 2});
    gate->release();
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->getSelectedCount(), 1) << "ticks survive the fresh list";
    // Member index 1 is table row 2, since the class takes row 0. The member is read from the list
    // as it stands after the reply, so the tick has to be found for the fresh entry of s1.
    EXPECT_TRUE(screen->isChecked(0, screen->groups()[0]->contactMembers()->at(1)));
}

// Follows one creation from the name field to the delegate: the length limit, the refusal of an
// empty name, the request sent and the group handed back.
TEST_F(GGContactsViewControllerTest, CreatingAGroupNeedsANameOfAtMostTenUnits) {
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    server.on("POST", "/groupChat/create.do",
              StubReply::json(parseJson(R"({"code":"00000","groupChat":{"id":"g7","name":"春游","createUser":"U"}})")));
    auto screen = ui::make<GGContactsViewController>();
    screen->setContactType(GGContactsViewController::kCreateGroup);
    screen->setDelegate(chosen);
    host = ui::make<ui::ViewController>();
    showInNavigation(host);
    // In this mode the chooser is presented as the root of its own navigation controller, not
    // pushed above the host.
    host->presentViewController(ui::make<QVNavigationController>(screen), false);
    settle();
    waitIdle(*screen, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "创建讨论组");
    auto field = screen->groupNameTextFiled();
    ui::test::typeText(*field, "一二三四五六七八九十");
    ui::test::typeText(*field, "多");
    EXPECT_EQ(field->text(), "一二三四五六七八九十") << "the eleventh unit is refused";
    // A pasted name too long is cut to ten units, not refused whole.
    field->setText("");
    ASSERT_TRUE(ui::test::paste(*field, "春游"));
    // Two units are already there and ten are pasted; of the twelve, the first ten stay, which
    // drops the last two pasted.
    ui::test::paste(*field, "一二三四五六七八九十");
    EXPECT_EQ(field->text(), "春游一二三四五六七八");

    // Row 2 is s1, the id expected first in the request below.
    ui::test::selectRow(*screen->tableView(), {0, 2});
    EXPECT_EQ(rightTitle(*screen), "开始(1)") << "in this mode a row ticks";
    // A member is ticked by now, so the missing name is the only thing left to stop the creation.
    field->setText("");
    tapRight(*screen);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入讨论组名称");
    field->setText("春游");
    tapRight(*screen);
    // The class list was the first request and the creation is the second. The tap with an empty
    // name must not have sent one, or the last request read below could be the wrong one.
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    // The delegate may hear of the group some time after the network goes quiet. The loop stops as
    // soon as it has, and after five rounds at most, so a group that never arrives fails the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 5 && !chosen->created; ++i) {
        settle();
        advance(1);
    }
    const auto sent = server.requests().back().json;
    EXPECT_EQ(sent["name"].str(), "春游");
    EXPECT_EQ(sent["sId"][0].str(), "s1");
    ASSERT_TRUE(chosen->created);
    // The id comes from the server's reply; the chooser only sent a name and members.
    EXPECT_EQ(chosen->created->groupId.str(), "g7");
}

// In a case a null forum text means that the table has no header, and a null badge means that the
// badge is hidden.
TEST_F(GGContactsViewControllerTest, TheAddressBookShowsTheDiscussionEntryByTheCountsAndTheRole) {
    // Besides the cases both address books share: a teacher without a joined class sees no
    // entry here, and a refused count changes nothing.
    const address_book_test::EntryCase own[] = {
        {"teacher of no class", R"({"uId":"U","role":1})", R"({"code":"00000","count":3,"messageCount":1})", nullptr,
         nullptr},
        {"counselor of no class", R"({"uId":"U","role":4})", R"({"code":"00000","count":1,"messageCount":0})",
         "1个讨论组", nullptr},
        {"refused counts", R"({"uId":"U","role":1,"classObj":[{"id":"c1"}]})", R"({"code":"50000"})", nullptr, nullptr},
    };
    std::vector<address_book_test::EntryCase> cases(std::begin(address_book_test::kEntryCases),
                                                    std::end(address_book_test::kEntryCases));
    cases.insert(cases.end(), std::begin(own), std::end(own));
    // Every case gets the same two classes from the server, so the list cannot be what decides on
    // the entry: the teacher of no class sees none although classes arrive.
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is replaced before the screen opens, because opening it is what asks for the
        // counts.
        server.on("GET", kCountPath, StubReply::json(parseJson(c.counts)));
        auto screen = openAddressBook(c.user);
        auto header = screen->tableView()->tableHeaderView();
        ASSERT_EQ(header != nullptr, c.forum != nullptr);
        if (!c.forum) continue;
        EXPECT_EQ(header, screen->headerView());
        EXPECT_EQ(screen->forumButton()->titleForState(ui::ControlState::Normal), c.forum);
        EXPECT_EQ(screen->bageImageView()->isHidden(), c.badge == nullptr);
        if (c.badge) {
            EXPECT_EQ(screen->groupMessageLabel()->text(), c.badge);
        }
    }

    // The entry leads to the discussion groups.
    server.on("GET", kCountPath, StubReply::json(parseJson(R"({"code":"00000","count":1,"messageCount":0})")));
    // This teacher has a joined class and one discussion group, which is enough for the entry to
    // show.
    auto screen = openAddressBook(R"({"uId":"U","role":1,"classObj":[{"id":"c1"}]})");
    ASSERT_TRUE(screen->tableView()->tableHeaderView());
    auto list =
        std::dynamic_pointer_cast<GGGroupListViewController>(pushedBy([&] { ui::test::tap(screen->forumButton()); }));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    // The event is read after pushedBy has gone back, so returning to the address book must not
    // log a later one.
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "addressbook_forum_inlet");
}

TEST_F(GGContactsViewControllerTest, GradeHeadsAndPrincipalsFindOtherClassesParentsBelowTheList) {
    struct Case {
        const char* name;
        const char* user;
        const char* button;       // nullptr: no footer
        const char* placeholder;  // of the search bar
        const char* event;
        // The grade handed to the class chooser. An empty optional means that none is passed on.
        std::optional<std::string> grade;
    };
    // A head of grades 3 and 4 passes on the first, "3". The principal has a grade too but passes
    // none, as that search covers the school and not a grade.
    const Case cases[] = {
        {"teacher", R"({"uId":"U","role":1,"classObj":[{"id":"c1"}]})", nullptr, "输入同班同学、老师姓名快速查找",
         nullptr, std::nullopt},
        {"grade head", R"({"uId":"U","role":2,"grades":[3,4],"school":{"id":"9","name":"实验小学"}})", "查看同年级家长",
         "输入同校老师姓名快速查找", "addressbook_find_samegrade", "3"},
        {"grade head of no grade", R"({"uId":"U","role":2})", "查看同年级家长", "输入同校老师姓名快速查找",
         "addressbook_find_samegrade", std::nullopt},
        {"principal", R"({"uId":"U","role":3,"grades":[3],"school":{"id":"9","name":"实验小学"}})", "查看同校家长",
         "输入同校老师姓名快速查找", "addressbook_find_sameschool", std::nullopt},
    };
    server.on("GET", kListPath, StubReply::json(parseJson(kClasses)));
    server.on("GET", kCountPath, StubReply::json(parseJson(R"({"code":"00000","count":2,"messageCount":1})")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openAddressBook(c.user);
        EXPECT_EQ(screen->searchBar()->placeholder(), c.placeholder);
        // The search bar stands over the list, which starts below it.
        EXPECT_FALSE(screen->searchBar()->isHidden());
        // The bar's height is the list's top edge, so the two neither overlap nor leave a gap when
        // the bar starts at zero.
        EXPECT_DOUBLE_EQ(screen->tableView()->frame().origin.y, screen->searchBar()->frame().height());
        auto footer = screen->tableView()->tableFooterView();
        ASSERT_EQ(footer != nullptr, c.button != nullptr);
        if (!c.button) continue;
        EXPECT_EQ(screen->searchStudentButton()->titleForState(ui::ControlState::Normal), c.button);
        // The picture is taken before the tap, while the address book is still on top.
        if (std::string(c.name) == "principal") snapshot("contacts_older_address_book");
        auto chooser = std::dynamic_pointer_cast<GGChooseClassViewController>(
            pushedBy([&] { ui::test::tap(screen->searchStudentButton()); }));
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->showContacts());
        EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
        EXPECT_EQ(chooser->gradeIndex(), c.grade);
        EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), c.event);
    }
}

// The list is empty in every case, so the differences come only from the user's class fields:
// joined, waiting, failed or none.
TEST_F(GGContactsViewControllerTest, AnEmptyAddressBookSaysWhatBecameOfTheUsersClasses) {
    struct Case {
        const char* name;
        const char* user;
        const char* placeholder;  // nullptr: none
        const char* alert;        // nullptr: none
    };
    const Case cases[] = {
        {"joined", R"({"uId":"U","role":1,"classObj":[{"id":"c1","name":"一班"}]})", nullptr, nullptr},
        {"waiting", R"({"uId":"U","role":1,"classNew":[{"id":"c1","name":"一班"}]})", address_book::kActivatingText,
         nullptr},
        {"failed", R"({"uId":"U","role":1,"classFail":[{"id":"c1","name":"一班"},{"id":"c2","name":"二班"}]})", nullptr,
         "一班、二班验证失败，班主任手机号码不正确，请重新验证"},
        {"none", R"({"uId":"U","role":1})", address_book::kNoClassText, nullptr},
    };
    server.on("GET", kListPath, StubReply::json(parseJson(R"({"code":"00000","group":[]})")));
    server.on("GET", kCountPath, StubReply::json(parseJson(R"({"code":"00000","count":0,"messageCount":0})")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openAddressBook(c.user);
        EXPECT_TRUE(screen->searchBar()->isHidden());
        // The null test comes first so that a null text is never looked up; for a case without a
        // placeholder both sides are then false.
        EXPECT_EQ(c.placeholder != nullptr, c.placeholder && ui::test::isTextShown(c.placeholder));
        auto alert = ui::test::topAlert();
        // No alert and no expected text both turn into an empty string, so one comparison covers
        // an unexpected alert, a missing one and a wrong message.
        EXPECT_EQ(alert ? alert->message() : "", c.alert ? c.alert : "");
        if (!alert) continue;
        // Shown once per screen: a second empty list asks nothing more.
        ui::test::pressAlertButton("取消");
        settle();
        // The reply is still the empty list, so the same condition for the alert is met a second
        // time on the same screen.
        screen->loadContactList(true);
        // Two requests came from opening the screen and the third is this reload.
        waitIdle(*screen, 3);
        EXPECT_FALSE(ui::test::topAlert());
    }

    // Both prompts lead to the profile editor.
    auto failed = openAddressBook(R"({"uId":"U","role":1,"classFail":[{"id":"c1","name":"一班"}]})");
    auto editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(
        pushedBy([&] { ui::test::pressAlertButton("重新验证"); }));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
    auto none = openAddressBook(R"({"uId":"U","role":1})");
    // A user without classes gets a message in the list and no alert, so the handler behind that
    // message is called directly with its load type.
    EXPECT_TRUE(std::dynamic_pointer_cast<GGModifyProfileViewController>(
        pushedBy([&] { none->didClickMessageViewWithLoadType(address_book::kNoClassLoadType); })));
}

// The classes asked for before a sign-out land after it: the list neither shows them nor
// keeps them for anyone, and the chooser stops loading all the same.
TEST_F(GGContactsViewControllerTest, ClassesThatLandAfterASignOutAreNeitherShownNorKept) {
    // The order is what matters: the request must reach the server under U, the account must
    // change while the reply is held, and only then may the reply go out.
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kListPath, [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(kClasses));
    });
    auto screen = pushChooser();
    // Waiting for the request to arrive proves that it was sent before the sign-out; the loading
    // flag then proves that its reply is still outstanding.
    ASSERT_TRUE(pump([&] { return server.requestCount(kListPath) == 1; }));
    ASSERT_TRUE(screen->isLoading());
    SessionStore::logout();
    // A second user signs in so that a reply saved under whoever is current on arrival would show
    // up as V's.
    signIn(R"({"uId":"V","name":"周","role":1})");
    gate->release();
    ASSERT_TRUE(pump([&] { return !screen->isLoading(); }));
    settle();
    EXPECT_TRUE(screen->groups().empty());
    // Both ids are looked up: U asked for the classes, V was signed in when they landed.
    EXPECT_FALSE(TbContact::getLatestContactWithUserId(Value("U")));
    EXPECT_FALSE(TbContact::getLatestContactWithUserId(Value("V")));
}

}  // namespace
