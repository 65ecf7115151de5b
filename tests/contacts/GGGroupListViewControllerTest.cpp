// The discussion-group list: who may create a group, the badge and the name's room, the
// empty and failed placeholders, and a created group opening its chat at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListCell.h"
#include "contacts/GGGroupListViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/GGLoadingView.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Runs the discussion-group list screen against a stub server inside a simulated app. A test
// registers the reply for the list path, opens the screen through the fixture as a user of some
// role, waits until the request has arrived and the screen is idle, and then reads the groups,
// cells and placeholders. Registering the path again changes what the next load gets, which is how
// one screen is taken from empty to filled to failed. The server counts its requests over the
// whole test, so the number to wait for rises with each load.
constexpr const char* kGroupListPath = "/groupChat/list.do";

// The rows differ in what they lack: the first has a count of 12, the second a count of 0, and the
// third no count at all and a name too long for its room.
const char* kGroups = R"({"code":"00000","groupChat":[
    {"id":"g1","name":"三班家委","createUser":"t1","messageCount":12},
    {"id":"g2","name":"春游","createUser":"t1","messageCount":0},
    {"id":"g3","name":"一个名字非常非常非常非常非常非常非常非常非常非常非常非常非常非常长的讨论组"}]})";

class GGGroupListViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroupListViewControllerTest() { tolvane::test::useServerBase(server.baseUrl()); }

    // The user is stored before the screen is made, so the role is in place whenever the screen
    // first reads it. Each call replaces nav, which then belongs to the latest screen only.
    std::shared_ptr<GGGroupListViewController> open(int role) {
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", role}});
        auto screen = ui::make<GGGroupListViewController>();
        nav = showInNavigation(screen);
        return screen;
    }
    // The second argument is the total since the server started, not the number for this load. The
    // request is awaited before the idle check, because a screen that has not begun to load would
    // also pass as idle. A failed ASSERT here leaves only this helper, and the test goes on.
    void waitIdle(GGGroupListViewController& screen, std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen.isLoading(); });
        settle();
    }
    std::shared_ptr<GGGroupListCell> row(GGGroupListViewController& screen, int r) {
        return std::dynamic_pointer_cast<GGGroupListCell>(screen.tableView()->cellForRowAtIndexPath({0, r}));
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGGroupListViewControllerTest, StaffMayCreateAndParentsMayNot) {
    server.on("GET", kGroupListPath, StubReply::json(parseJson(kGroups)));
    for (int role : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(role);
        auto screen = open(role);
        EXPECT_EQ(screen->navigationItem()->title(), "讨论组");
        // Role 0 is the only one of the six that gets no button on the right; 1 to 5 each get one.
        EXPECT_EQ(screen->navigationItem()->rightBarButtonItem() != nullptr, role != 0);
    }
}

TEST_F(GGGroupListViewControllerTest, RowsShowTheirBadgeAndKeepTheirNameInItsRoom) {
    server.on("GET", kGroupListPath, StubReply::json(parseJson(kGroups)));
    auto screen = open(1);
    waitIdle(*screen, 1);
    ASSERT_EQ(screen->groups().size(), 3u);
    auto busy = row(*screen, 0);
    EXPECT_FALSE(busy->bageImageView.lock()->isHidden());
    EXPECT_EQ(busy->groupMessageLabel.lock()->text(), "12");
    // The badge follows the name's own width: a name that ends at x = 100 puts the badge at 102.
    EXPECT_DOUBLE_EQ(busy->bageImageView.lock()->frame().x(), busy->groupNameLabel.lock()->frame().maxX() + 2);
    EXPECT_TRUE(row(*screen, 1)->bageImageView.lock()->isHidden());
    auto longName = row(*screen, 2);
    // The name would run past its room, so its width must be exactly the cap, not merely below it.
    EXPECT_DOUBLE_EQ(longName->groupNameLabel.lock()->frame().width(), GGGroupListCell::kMaxNameWidth);
    EXPECT_TRUE(longName->bageImageView.lock()->isHidden()) << "no count: no badge";
    // A hidden badge is still laid out, so its frame can show that even the widest name leaves it
    // room before the limit.
    EXPECT_LE(longName->bageImageView.lock()->frame().maxX(), GGGroupListCell::kBadgeRightLimit);
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), 50);
    snapshot("contacts_group_list");
}

TEST_F(GGGroupListViewControllerTest, EmptyAndFailedListsShowTheirPlaceholders) {
    server.on("GET", kGroupListPath, StubReply::json(parseJson(R"({"code":"00000","groupChat":[]})")));
    auto screen = open(0);
    waitIdle(*screen, 1);
    EXPECT_TRUE(ui::test::isTextShown("暂无讨论组"));

    // The new reply takes the place of the empty one. The wait is for request 2, as the opening
    // load was request 1.
    server.on("GET", kGroupListPath, StubReply::json(parseJson(kGroups)));
    screen->getGroupChatList(true);
    waitIdle(*screen, 2);
    EXPECT_FALSE(ui::test::isTextShown("暂无讨论组"));

    // By now three groups are shown, which is what lets the next load prove that a failure neither
    // clears nor covers them.
    server.on("GET", kGroupListPath, StubReply::text("down", 500));
    screen->getGroupChatList(true);
    waitIdle(*screen, 3);
    EXPECT_EQ(screen->groups().size(), 3u) << "a failure keeps the list";
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty()) << "and shows it uncovered";
}

// Whatever comes instead of the groups, they could not be had: over no groups the screen says
// so (never that there are none) and its button asks again; groups shown stay.
TEST_F(GGGroupListViewControllerTest, AReplyThatIsNotTheGroupsSaysSoAndATapAsksAgain) {
    // Runs on across all passes, because they share one server and each pass loads three times:
    // the first waits for requests 1, 2 and 3, the second for 4, 5 and 6.
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts are kept for the whole app; clearing them here makes the check at the end of the
        // pass speak of this reply alone.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kGroupListPath, hostile.reply);
        auto screen = open(1);
        waitIdle(*screen, ++asked);
        auto placeholders = GGLoadingView::allLoadingViewForView(screen->view());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_FALSE(ui::test::isTextShown("暂无讨论组"));

        server.on("GET", kGroupListPath, StubReply::json(parseJson(kGroups)));
        auto refresh = placeholders[0]->refreshButton();
        ASSERT_TRUE(refresh && !refresh->isHidden());
        ui::test::tap(refresh);
        waitIdle(*screen, ++asked);
        EXPECT_EQ(screen->groups().size(), 3u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());

        // The same bad reply again, this time over three groups: the placeholder belongs only to a
        // screen that has nothing to show.
        server.on("GET", kGroupListPath, hostile.reply);
        screen->getGroupChatList(true);
        waitIdle(*screen, ++asked);
        EXPECT_EQ(screen->groups().size(), 3u) << "the groups shown stay";
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
        // Compared with an empty list instead of asking for empty(), so that a failure prints the
        // prompts that came up.
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
    }
}

TEST_F(GGGroupListViewControllerTest, ACreatedGroupIsAddedAndItsChatOpens) {
    // The list starts empty, so the single group counted after the creation can only be the new
    // one.
    server.on("GET", kGroupListPath, StubReply::json(parseJson(R"({"code":"00000","groupChat":[]})")));
    // The chat that opens loads its messages from a path of its own, which needs a reply too.
    server.on("GET", "/message/groupChat/list.do", StubReply::json(parseJson(R"({"code":"00000","message":[]})")));
    auto screen = open(1);
    waitIdle(*screen, 1);
    auto created = GGGroupChatItem::createByParamters(parseJson(R"({"id":"g9","name":"新组","messageCount":0})"));
    screen->didSuccessCreateGroup(created);
    // Appended at once; the next list reply (the chat's first page asks for one) replaces it.
    ASSERT_EQ(screen->groups().size(), 1u);
    settle();
    advance(1);
    auto chat = std::dynamic_pointer_cast<GGGroupChatViewController>(nav->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->group(), created);
    // The screen is cast to its delegate base before the comparison, since a base may lie at
    // another address inside the object than the object itself.
    EXPECT_EQ(chat->delegate().get(), static_cast<GGGroupChatViewControllerDelegate*>(screen.get()));
}

}  // namespace
