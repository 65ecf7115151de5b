// The class address book and member chooser as users meet them: the cached list first and
// the server's after it, the ticks that survive the server's list, each person delivered
// once, creating a discussion group, the search, the prompts for a user without a class,
// and the discussion-group row.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/GGContactCell.h"
#include "contacts/GGContactFirstSectionCell.h"
#include "contacts/GGContactGroupCell.h"
#include "contacts/GGContactViewController.h"
#include "core/TbContact.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "net/NetworkActivity.h"
#include "tests/contacts/AddressBookFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReplyGate.h"
#include "ui/AlertView.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using address_book_test::kCountPath;
using address_book_test::kListPath;
using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kCreatePath = "/groupChat/create.do";

// Class c1: teacher T, the signed-in teacher U, pupil S (mother joined), pupil R (none).
// Class c2: teacher T again, pupil Q.
const char* kTwoClasses = R"({"code":"00000","group":[
    {"id":"c1","name":"一年级(1)班",
     "teacher":[{"uId":"T","name":"Zhang San","role":1,"compName":"实验小学"},{"uId":"U","name":"李","role":1}],
     "student":[{"sId":"S","name":"ZHANG Li","mother":{"pId":"m1"}},{"sId":"R","name":"王小明"}]},
    {"id":"c2","name":"一年级(2)班","teacher":[{"uId":"T","name":"Zhang San","role":1}],
     "student":[{"sId":"Q","name":"赵小红","father":{"pId":"f1"},"mother":{"pId":"m2"}}]}]})";

// Tests here mostly register the list's reply, open a screen, wait for the list and then act. A
// test that opens a second screen dismisses the first through nav beforehand, since open()
// replaces both host and nav.
class GGContactViewControllerTest : public address_book_test::AddressBookTest {
  protected:
    // The base constructor has already pointed the app at the stub and set up the database. User U
    // is also a teacher of class c1 in kTwoClasses, which lets the tests see whether a screen
    // lists the user among the members. The count reply set here is only a starting value: a test
    // may register another for the same path, as the discussion-row test does for each case.
    GGContactViewControllerTest() {
        signIn(R"({"uId":"U","name":"李","role":1,"classObj":[{"id":"c1","name":"一年级(1)班"}]})");
        server.on("GET", kCountPath, StubReply::json(parseJson(R"({"code":"00000","count":0,"messageCount":0})")));
    }

    // Type, preset and delegate are set before the screen is presented. Unlike pushAddressBook,
    // this makes the screen the root of a navigation controller of its own, presented over a new
    // host, so nav->dismissViewController closes the whole chooser. The recorder is shared by
    // every screen a test opens, so its call count runs on until the test sets it back.
    std::shared_ptr<GGContactViewController> open(int type, std::vector<std::string> preset = {}) {
        auto screen = ui::make<GGContactViewController>();
        screen->setContactType(type);
        screen->setSelectedMembers(std::move(preset));
        screen->setDelegate(chosen);
        host = ui::make<ui::ViewController>();
        showInNavigation(host);
        nav = ui::make<QVNavigationController>(screen);
        host->presentViewController(nav, false);
        settle();
        return screen;
    }
    // The number is a total over all paths since the last clearRequests, not of list requests
    // alone: an address book also asks for the discussion counts. A request that has arrived is
    // not yet an answer handled, so the second wait runs the app until no network activity is
    // left. A failed ASSERT leaves only this helper, and the calling test goes on.
    void waitForList(std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        ASSERT_TRUE(pump([] {
            settle();
            return net::NetworkActivity::shared().count() == 0;
        }));
        settle();
    }
    // The const_cast is there to call contactMembers() on a const group; the loop only reads. Ids
    // come through the screen's memberId, so the tests see them as the screen does: padding
    // removed, and an empty string for a person without an id.
    static std::vector<std::string> memberIds(const GGContactGroupItem& g) {
        std::vector<std::string> ids;
        for (const auto& m : *const_cast<GGContactGroupItem&>(g).contactMembers())
            ids.push_back(GGContactViewController::memberId(m.get()));
        return ids;
    }
};

TEST_F(GGContactViewControllerTest, TheCachedListShowsAtOnceAndTheServersReplacesAndUpdatesIt) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    EXPECT_FALSE(TbContact::getLatestContactWithUserId(Value("U")));
    auto first = open(GGContactViewController::kAddressBook);
    waitForList(1);
    ASSERT_EQ(first->groups().size(), 2u);
    auto row = TbContact::getLatestContactWithUserId(Value("U"));
    ASSERT_TRUE(row);
    // What is kept is the array of classes as text, not the whole reply with its code.
    EXPECT_TRUE(parseJson(row->latestContact().description()).isArray());

    // The next opening shows the kept list before any reply; the new reply updates the row.
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // The handler blocks until the gate is released, so whatever the second screen shows before
    // that can only come from the kept list.
    server.on("GET", kListPath, [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(R"({"code":"00000","group":[
            {"id":"c9","name":"三年级(1)班","teacher":[{"uId":"T","name":"Zhang San"}]}]})"));
    });
    server.clearRequests();
    nav->dismissViewController(false);
    settle();
    auto second = open(GGContactViewController::kAddressBook);
    // Checked with no wait for the network: the reply is still held, and both classes must already
    // be there.
    ASSERT_EQ(second->groups().size(), 2u);
    EXPECT_EQ(second->groups()[0]->contactGroupName.str(), "一年级(1)班");
    gate->release();
    ASSERT_TRUE(server.waitForRequests(1));
    // The kept list has two classes and the reply one, so a count of 1 shows that the server's
    // list replaced the old one. Adding to it would have given 3.
    ASSERT_TRUE(pump([&] { return second->groups().size() == 1u; }));
    settle();
    EXPECT_EQ(second->groups()[0]->contactGroupId.str(), "c9");
    // The row is fetched again, since the one read earlier dates from before the second reply.
    row = TbContact::getLatestContactWithUserId(Value("U"));
    EXPECT_NE(row->latestContact().description().find("c9"), std::string::npos);
}

TEST_F(GGContactViewControllerTest, TheAddressBookListsEveryoneAndTheChooserLeavesOutTheUser) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    auto book = open(GGContactViewController::kAddressBook);
    waitForList(1);
    EXPECT_EQ(memberIds(*book->groups()[0]), (std::vector<std::string>{"T", "U", "S", "R"}));
    // The two classes hold four and two rows. Teacher T is in both, so six rows make five people.
    EXPECT_EQ(book->allContactMembers().size(), 5u) << "a teacher of two classes is searched once";
    EXPECT_EQ(book->navigationItem()->title(), "通讯录");
    EXPECT_EQ(rightTitle(*book), "邀请");

    nav->dismissViewController(false);
    settle();
    auto chooser = open(GGContactViewController::kChooseMembers, {"S"});
    // The requests were not cleared after the address book, so the total carries on from its
    // requests.
    waitForList(2);
    EXPECT_EQ(memberIds(*chooser->groups()[0]), (std::vector<std::string>{"T", "S", "R"}));
    EXPECT_EQ(chooser->navigationItem()->title(), "选择联系人");
    // The preset S is found in class c1 and counts as one tick. T and R of that class stay
    // unticked, so the class as a whole does not count as ticked below.
    EXPECT_EQ(rightTitle(*chooser), "开始(1)");
    const auto& c1 = *chooser->groups()[0];
    EXPECT_FALSE(chooser->isGroupTicked(c1));
}

TEST_F(GGContactViewControllerTest, TicksSurviveTheServersListAndEachPersonIsDeliveredOnce) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    // This first opening only fills the kept list. Without it the second screen would have no
    // classes to tick while the server's reply is held.
    open(GGContactViewController::kChooseInvitees);
    waitForList(1);  // the list is now kept for the user
    nav->dismissViewController(false);
    settle();
    server.clearRequests();
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kListPath, [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(kTwoClasses));
    });
    auto screen = open(GGContactViewController::kChooseInvitees);
    ASSERT_EQ(screen->groups().size(), 2u) << "the kept list";
    // Tick T in both classes and Q while the server's list is on its way.
    auto table = screen->tableView();
    // Class i is section i + 1. Row 0 stands for the class itself and row n for its member n - 1,
    // so {2, 0} ticks all of c2, which is T and Q. The next line ticks T again as a member of c1,
    // and the title counts 3 because ticks are counted by row and class, not by person.
    screen->didSelectedContactGroup(screen->groups()[1], {2, 0});
    screen->didSelectMember(screen->allContactMembers()[0], {1, 1});
    EXPECT_EQ(rightTitle(*screen), "选择(3)");
    gate->release();
    waitForList(1);
    EXPECT_EQ(rightTitle(*screen), "选择(3)") << "the ticks outlived the list they were made on";
    // The group asked about now comes from the server's list and is a new object, so a tick must
    // be recognised by more than the identity of the record it was made on.
    EXPECT_TRUE(screen->isGroupTicked(*screen->groups()[1]));

    tapRight(*screen);
    settle();
    // One choice sends the delegate two messages, didSelectedMembers and
    // didSelectedWithSelectedMember, and the recorder counts both. The three ticks shrink to T and
    // Q here, because delivery goes by person.
    EXPECT_EQ(chosen->calls, 2);
    EXPECT_EQ(chosen->teachers, (std::vector<std::string>{"T"}));
    EXPECT_EQ(chosen->students, (std::vector<std::string>{"Q"}));
}

// A pupil's id padded in the class list (white space, a no-break space, a zero-width space)
// is the pupil chosen before: she starts ticked and is delivered by her id alone.
TEST_F(GGContactViewControllerTest, APaddedPupilIdIsThePupilChosenBefore) {
    server.on("GET", kListPath,
              StubReply::text(R"({"code":"00000","group":[{"id":"c1","name":"一年级(1)班",
        "teacher":[{"uId":"T","name":"Zhang San","role":1}],
        "student":[{"sId":" 1201 ","name":"甲"},{"sId":"1202\u200b","name":"乙"},{"sId":"\u00a01203","name":"丙"},
                   {"sId":"1204","name":"丁"}]}]})",
                              200, "application/json"));
    auto screen = open(GGContactViewController::kChooseMembers, {"1201", "1202", "1203"});
    waitForList(1);
    ASSERT_EQ(screen->groups().size(), 1u);
    EXPECT_EQ(memberIds(*screen->groups()[0]), (std::vector<std::string>{"T", "1201", "1202", "1203", "1204"}));
    // Three of the four pupils match the preset by their bare ids. Comparing the raw ids would
    // have left the title without a number.
    EXPECT_EQ(rightTitle(*screen), "开始(3)");
    tapRight(*screen);
    settle();
    EXPECT_EQ(chosen->students, (std::vector<std::string>{"1201", "1202", "1203"}));
}

TEST_F(GGContactViewControllerTest, TheRightButtonRunsOnlyWithTicksOrEarlierInvitees) {
    struct Case {
        int type;
        std::vector<std::string> preset;
        const char* title;
        int calls;
    };
    // "gone" is in no class, so it never shows in the title. For kChooseInvitees an earlier
    // invitee is still enough to let the button run, with both delegate messages sent; for
    // kChooseMembers it is not. "R" is a pupil of c1, so that chooser opens with one tick and the
    // button runs.
    const Case cases[] = {
        {GGContactViewController::kChooseInvitees, {}, "选择", 0},
        {GGContactViewController::kChooseInvitees, {"gone"}, "选择", 2},
        {GGContactViewController::kChooseMembers, {"gone"}, "开始", 0},
        {GGContactViewController::kChooseMembers, {"R"}, "开始(1)", 2},
    };
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The recorder outlives each screen, so the count starts again for every case.
        chosen->calls = 0;
        server.clearRequests();
        auto screen = open(c.type, c.preset);
        waitForList(1);
        EXPECT_EQ(rightTitle(*screen), c.title);
        tapRight(*screen);
        settle();
        EXPECT_EQ(chosen->calls, c.calls);
        // Some cases end with the button having run and others with the chooser untouched, so the
        // chooser is dismissed only if it is still presented.
        if (nav->presentingViewController()) nav->dismissViewController(false);
        settle();
    }
}

TEST_F(GGContactViewControllerTest, CreatingAGroupNeedsANameAndHandsTheNewGroupOver) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    server.on(
        "POST", kCreatePath,
        StubReply::json(parseJson(R"({"code":"00000","groupChat":{"id":"g7","name":" 家委 ","createUser":"U"}})")));
    auto screen = open(GGContactViewController::kCreateGroup);
    waitForList(1);
    EXPECT_EQ(screen->navigationItem()->title(), "创建讨论组");
    EXPECT_EQ(rightTitle(*screen), "开始");
    // With no ticks the button stops before it looks at the name. The prompt for a missing name is
    // expected only further down, once two people are ticked.
    tapRight(*screen);  // nothing ticked: nothing happens
    EXPECT_EQ(server.requestCount(kCreatePath), 0u);

    // The chooser leaves out U, so the members of c1 are T, S and R: at(0) is teacher T and at(1)
    // pupil S.
    screen->didSelectMember(screen->groups()[0]->contactMembers()->at(0), {1, 1});
    screen->didSelectMember(screen->groups()[0]->contactMembers()->at(1), {1, 2});
    tapRight(*screen);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入讨论组名称");
    EXPECT_EQ(server.requestCount(kCreatePath), 0u);

    // The name holds 20 characters; a 21st is refused.
    auto field = screen->groupNameTextFiled();
    ASSERT_TRUE(ui::test::typeText(*field, " 家委 "));
    // The character that fills the name is written by the field's filter itself.
    ui::test::typeText(*field, "一二三四五六七八九十一二三四五六");
    // " 家委 " is 4 UTF-16 units with its two spaces, and the 16 characters typed after it fill the
    // field to exactly 20. The next one must leave the length as it is.
    EXPECT_EQ(foundation::utf16Length(field->text()), 20u);
    ui::test::typeText(*field, "多");
    EXPECT_EQ(foundation::utf16Length(field->text()), 20u);
    field->setText(" 家委 ");

    tapRight(*screen);
    // This chooser sends a single request on opening, so the second is the creation and the last
    // one recorded.
    waitForList(2);
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.path, kCreatePath);
    // The name goes out with its spaces, just as it stands in the field. The ticked people are
    // split by kind: teachers under "uId", pupils under "sId".
    EXPECT_EQ(sent.json["name"].str(), " 家委 ");
    EXPECT_EQ(sent.json["uId"], parseJson(R"(["T"])"));
    EXPECT_EQ(sent.json["sId"], parseJson(R"(["S"])"));
    advance(1);
    ASSERT_TRUE(chosen->created);
    EXPECT_EQ(chosen->created->groupId.str(), "g7");
    // The reply carries no messageCount, yet the group handed over has the number 0 and not an
    // empty value.
    EXPECT_EQ(chosen->created->messageCount, Value(0));
    EXPECT_FALSE(host->presentedViewController()) << "the chooser is gone";
}

TEST_F(GGContactViewControllerTest, TheSearchIgnoresCaseAndFindsEachPersonOnce) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    auto screen = open(GGContactViewController::kAddressBook);
    waitForList(1);
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    // "zhang" matches both "Zhang San" and "ZHANG Li", and T appears once although he is in two
    // classes. "小" finds R and Q but not T, whose school 实验小学 contains the character: the school
    // is not searched. An empty text finds nobody rather than everybody.
    const Case cases[] = {{"zhang", {"T", "S"}}, {"小", {"R", "Q"}}, {"", {}}, {"nobody", {}}};
    for (const Case& c : cases) {
        screen->updateFilteredContentForUserName(c.text);
        std::vector<std::string> ids;
        for (const auto& m : screen->filteredCitiesArray()) ids.push_back(GGContactViewController::memberId(m.get()));
        EXPECT_EQ(ids, c.found) << c.text;
    }
}

TEST_F(GGContactViewControllerTest, AnEmptyListPromptsByTheUsersClasses) {
    struct Case {
        const char* name;
        const char* user;
        const char* placeholder;  // nullptr: none
        const char* alert;        // nullptr: none
        bool asksAgain;
    };
    // Each case has a user of its own, because lists are kept by user. A class still waiting
    // (classNew) gives a placeholder, while failed classes (classFail) give an alert with the
    // names joined by "、". A user with no class at all is not asked for again either, though no
    // alert stands there.
    const Case cases[] = {
        {"joined", R"({"uId":"U1","role":1,"classObj":[{"id":"c1","name":"一班"}]})", nullptr, nullptr, true},
        {"waiting", R"({"uId":"U2","role":1,"classNew":[{"id":"c1","name":"一班"}]})",
         GGContactViewController::kActivatingText, nullptr, true},
        {"failed", R"({"uId":"U3","role":1,"classFail":[{"id":"c1","name":"一班"},{"id":"c2","name":"二班"}]})",
         nullptr, "一班、二班验证失败，班主任手机号码不正确，请重新验证", false},
        {"none", R"({"uId":"U4","role":1})", GGContactViewController::kNoClassText, nullptr, false},
    };
    server.on("GET", kListPath, StubReply::json(parseJson(R"({"code":"00000","group":[]})")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.user);
        server.clearRequests();
        auto screen = open(GGContactViewController::kAddressBook);
        waitForList(1);
        // The && keeps a nullptr placeholder from reaching isTextShown.
        EXPECT_EQ(c.placeholder != nullptr, c.placeholder && ui::test::isTextShown(c.placeholder));
        auto alert = ui::test::topAlert();
        EXPECT_EQ(alert ? alert->message() : "", c.alert ? c.alert : "");
        if (alert) ui::test::pressAlertButton("取消");
        // Loading again sends the list request only when no failed-class prompt stands.
        const std::size_t before = server.requestCount(kListPath);
        screen->loadContactList(true);
        // The request reaches the stub on the client's own thread: counting what has arrived
        // right away may not count it yet.
        if (c.asksAgain) {
            ASSERT_TRUE(pump([&] { return server.requestCount(kListPath) > before; }));
        }
        // The number passed is what has already arrived, so the first wait ends at once. What
        // matters is the second one, for the network to fall idle, so that a request still under
        // way is counted below.
        waitForList(server.requestCount());
        EXPECT_EQ(server.requestCount(kListPath) > before, c.asksAgain);
        while (ui::test::topAlert()) ui::test::pressAlertButton("取消");
        nav->dismissViewController(false);
        settle();
    }
}

// A class list that could not be had is said. Over no classes the table offers to ask again and
// its button brings them; the classes shown stay uncovered through a pull that fails, and when
// a list kept from the last time is all there is.
TEST_F(GGContactViewControllerTest, AListThatCouldNotBeHadIsSaidAndTheClassesShownStay) {
    // Looks both on the screen's view and on its table, so a placeholder laid over the whole
    // screen would be found as well as one inside the table.
    const auto placeholders = [](GGContactViewController& book) {
        auto all = GGLoadingView::allLoadingViewForView(book.view());
        for (auto& p : GGLoadingView::allLoadingViewForView(book.tableView())) all.push_back(p);
        return all;
    };
    // A spinner or a prompt without words does not count as telling the user. Only the latest
    // prompt is looked at, so the prompts are reset before each step that has to bring up a new
    // one.
    const auto said = [] {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last && last->kind != widgets::AppPromptKind::Spinner && !last->text.empty();
    };
    int person = 0;
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        // A person of her own, with no list kept yet.
        signIn(fmt::format(R"({{"uId":"P{}","role":1,"classObj":[{{"id":"c1"}}]}})", ++person).c_str());
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        server.on("GET", kListPath, hostile.reply);
        auto book = open(GGContactViewController::kAddressBook);
        // The totals run on through the first opening: 2 for the list and the counts, 3 after the
        // refresh button, which asks for the list alone, and 5 after the pull, which asks for both
        // again.
        waitForList(2);
        EXPECT_TRUE(book->groups().empty());
        EXPECT_TRUE(said());
        auto shown = placeholders(*book);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->superview().get(), book->tableView().get()) << "where a pull reaches it";
        EXPECT_EQ(shown[0]->showTip()->text(), "网络异常，刷新一下吧!");

        server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
        // The good reply is registered before the tap. This success is also what leaves a kept
        // list for the person, which the reopening at the end of the loop depends on.
        ui::test::tap(shown[0]->refreshButton());
        waitForList(3);
        EXPECT_EQ(book->groups().size(), 2u);
        EXPECT_TRUE(placeholders(*book).empty());

        server.on("GET", kListPath, hostile.reply);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        // The hostile reply is back in place by now, so the pull fails with two classes on the
        // table. They must stay, and no placeholder may cover them, but the user is still told.
        book->pullingTableViewDidStartRefreshing(*book->tableView());
        waitForList(5);
        EXPECT_EQ(book->groups().size(), 2u);
        EXPECT_TRUE(placeholders(*book).empty()) << "nothing covers the classes";
        EXPECT_TRUE(said());
        nav->dismissViewController(false);
        settle();

        // Opened again, the kept list shows and stays when the server's cannot be had.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        // Opened with the hostile reply still registered, so the two classes can only be the ones
        // kept from the refresh.
        book = open(GGContactViewController::kAddressBook);
        waitForList(2);
        EXPECT_EQ(book->groups().size(), 2u);
        EXPECT_TRUE(placeholders(*book).empty());
        EXPECT_TRUE(said());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        nav->dismissViewController(false);
        settle();
    }
}

TEST_F(GGContactViewControllerTest, TheDiscussionRowFollowsTheCountsAndTheRole) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    for (const auto& c : address_book_test::kEntryCases) {
        SCOPED_TRACE(c.name);
        signIn(c.user);
        server.on("GET", kCountPath, StubReply::json(parseJson(c.counts)));
        // pushAddressBook returns only after the counts have been handled, so a missing row below
        // is final and not merely late. The user and the count reply are set before it because the
        // screen asks as it opens.
        auto screen = pushAddressBook<GGContactViewController>();
        auto table = screen->tableView();
        // Section 0 holds the discussion entry alone. A parent in no group has no row there, while
        // a teacher has one even with a count of 0.
        ASSERT_EQ(table->numberOfRowsInSection(0), c.forum ? 1 : 0);
        if (!c.forum) continue;
        auto cell = std::dynamic_pointer_cast<GGContactFirstSectionCell>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->forumLabel.lock()->text(), c.forum);
        EXPECT_EQ(cell->badgeImageView.lock()->isHidden(), c.badge == nullptr);
        if (c.badge) {
            // Read only when a badge is expected; in the other cases the label's text is left
            // unchecked.
            EXPECT_EQ(cell->groupMessageLabel.lock()->text(), c.badge);
        }
    }
}

// A pull asks the counts again; the older answer, held up, lands last and is not taken.
TEST_F(GGContactViewControllerTest, AnOlderDiscussionCountLandingLastIsNotTaken) {
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // Numbers the count requests as they arrive. It is atomic because the second handler has to
    // run while the first is still blocked at the gate.
    auto asked = std::make_shared<std::atomic<int>>(0);
    signIn(R"({"uId":"U","role":0,"classObj":[{"id":"c1"}]})");
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    // The first request gets the older answer, with 5 unread, and is held; later ones are answered
    // at once with 0. The number of groups is the same in both, so only the badge tells which
    // answer was taken.
    server.on("GET", kCountPath, [gate, asked](const RecordedRequest&) {
        if (++*asked == 1) {
            gate->wait();
            return StubReply::json(parseJson(R"({"code":"00000","count":2,"messageCount":5})"));
        }
        return StubReply::json(parseJson(R"({"code":"00000","count":2,"messageCount":0})"));
    });
    // The screen is pushed by hand because pushAddressBook waits for the counts to be handled, and
    // the first answer is held here.
    auto screen = ui::make<GGContactViewController>();
    screen->setContactType(GGContactViewController::kAddressBook);
    host = ui::make<ui::ViewController>();
    nav = showInNavigation(host);
    nav->pushViewController(screen, false);
    settle();
    // The pull must come after the first request has reached the stub. Otherwise the request sent
    // by the pull could be the one numbered 1, and the wrong answer would be held.
    ASSERT_TRUE(pump([&] { return server.requestCount(kCountPath) == 1; }));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    ASSERT_TRUE(pump([&] { return server.requestCount(kCountPath) == 2; }));
    // The newer count read and handled: only the held one is still out.
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 1; }));
    gate->release();
    ASSERT_TRUE(pump([&] { return screen->groupChatCountLoaded(); }));
    settle();
    auto cell =
        std::dynamic_pointer_cast<GGContactFirstSectionCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // Had the older answer been taken, its 5 unread messages would show the badge.
    EXPECT_TRUE(cell->badgeImageView.lock()->isHidden()) << "the latest count has nothing unread";
}

TEST_F(GGContactViewControllerTest, AMemberWithoutAnIdKeepsItsRowWarnsAndIsNeverSentAsAnId) {
    server.on("GET", kListPath, StubReply::json(parseJson(R"({"code":"00000","group":[{"id":"c1","name":"一班",
        "teacher":[{"name":"甲"},{"name":"乙"},{"uId":"T","name":"Zhang San"}]}]})")));
    auto book = pushAddressBook<GGContactViewController>();
    // pushAddressBook waits for the counts, and the list may come later, so the class is awaited
    // separately.
    ASSERT_TRUE(pump([&] { return book->groups().size() == 1; }));
    settle();
    EXPECT_EQ(memberIds(*book->groups()[0]), (std::vector<std::string>{"", "", "T"}))
        << "two people without id are two rows";
    // Row 0 is the class and row 1 its first member, who has no id. Choosing that person must end
    // in the warning and leave the address book on top.
    ui::test::selectRow(*book->tableView(), {1, 0});
    ui::test::selectRow(*book->tableView(), {1, 1});
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "用户信息有误");
    EXPECT_EQ(nav->topViewController(), book) << "no page opens for a person without id";

    server.on("POST", kCreatePath, StubReply::json(parseJson(R"({"code":"00000","groupChat":{"id":"g7"}})")));
    auto chooser = open(GGContactViewController::kCreateGroup);
    waitForList(3);
    // The two people without an id must be told apart by something other than their empty ids: all
    // three ticks count, and the title shows 3.
    for (int row : {1, 2, 3}) chooser->didSelectMember(chooser->groups()[0]->contactMembers()->at(row - 1), {1, row});
    EXPECT_EQ(rightTitle(*chooser), "开始(3)");
    chooser->groupNameTextFiled()->setText("家委");
    tapRight(*chooser);
    waitForList(4);
    // Three are ticked but only T is sent. Those without an id are left out altogether, not sent
    // as empty strings.
    EXPECT_EQ(server.requests().back().json["uId"], parseJson(R"(["T"])"));
}

TEST_F(GGContactViewControllerTest, Pictures) {
    server.on("GET", kListPath, StubReply::json(parseJson(kTwoClasses)));
    auto book = open(GGContactViewController::kAddressBook);
    // Waits for the counts as well as the list, so the discussion row is settled before the
    // picture is taken.
    waitForList(2);
    ui::test::selectRow(*book->tableView(), {1, 0});
    settle();
    snapshot("contacts_address_book");

    nav->dismissViewController(false);
    settle();
    // The preset S gives the picture a ticked pupil beside unticked members.
    auto chooser = open(GGContactViewController::kCreateGroup, {"S"});
    waitForList(3);
    ui::test::selectRow(*chooser->tableView(), {1, 0});
    settle();
    snapshot("contacts_create_group");
}

}  // namespace
