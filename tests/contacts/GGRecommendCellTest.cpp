// The follow row: marks and name room by role, the second line, who sees a toggle, and
// the toggle's request, whose flag changes only when the server agrees.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/GGRecommendCell.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "net/NetworkActivity.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Checks the row that shows a person with a button to follow or unfollow them. A test builds the
// person from JSON, fills a cell by hand without a table, and reads the labels and the button it
// laid out. For the requests, it triggers the action, waits until the stub server has heard it and
// the app's network activity is back to zero, and then compares three things that must agree: the
// button, the person's own flag and the calls the delegate counted.
std::shared_ptr<GGUserItem> user(const char* json) { return GGUserItem::createByParamters(parseJson(json)); }

// Counts the calls and ignores their arguments: the tests need only know whether the list was
// told.
struct RecommendCellHeard : GGRecommendCellDelegate {
    void didFollowUser(const std::shared_ptr<GGUserItem>&, const ui::IndexPath&) override { ++follows; }
    void didUnFollowUser(const std::shared_ptr<GGUserItem>&, const ui::IndexPath&) override { ++unfollows; }
    int follows = 0, unfollows = 0;
};

class GGRecommendCellTest : public tolvane::test::AppScreenTest {
  protected:
    GGRecommendCellTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}});
    }
    // The fields are set first and layoutCellSubviews() is called last, since it is what turns
    // them into labels and a button. The fixture keeps its own hold on the delegate, so its counts
    // can be read after the cell has let go of it.
    std::shared_ptr<GGRecommendCell> fill(std::shared_ptr<GGUserItem> u, int listType = 0) {
        auto cell = GGRecommendCell::cellFromNib();
        cell->user = std::move(u);
        cell->listCellType = listType;
        cell->delegate = heard;
        cell->layoutCellSubviews();
        return cell;
    }
    // Waits for the network activity of the whole app to reach zero, settling on each try so that
    // finished replies are handled. Call it after waitForRequests(): before a request starts the
    // count is zero as well. The last settle() lets the work set off by the reply finish.
    void settleReply() {
        ASSERT_TRUE(pump([] {
            settle();
            return net::NetworkActivity::shared().count() == 0;
        }));
        settle();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<RecommendCellHeard> heard = std::make_shared<RecommendCellHeard>();
};

TEST_F(GGRecommendCellTest, MarksAndNameRoomFollowTheRole) {
    // An empty mark means the mark is hidden; widest is the most room the name may take, not the
    // width it must have.
    struct Case {
        int role;
        const char* mark;
        double widest;
    };
    // A row with a mark gives up 170 - 135 = 35 points of the name's room to it. Roles 0 and 1
    // have no mark, and an unknown role such as 99 is treated like them.
    const Case cases[] = {{0, "", 170},       {1, "", 170},       {2, "级长", 135}, {3, "校长", 135},
                          {4, "辅导员", 135}, {5, "班主任", 135}, {6, "专家", 135}, {99, "", 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // The name is long enough to press against either limit, so that the widths say something.
        auto cell = fill(GGUserItem::createByParamters(
            Value{{"uId", "u"}, {"name", "一个相当相当相当相当相当相当长的名字"}, {"role", c.role}}));
        auto mark = cell->markLabel.lock();
        EXPECT_EQ(mark->isHidden(), std::string(c.mark).empty());
        if (!mark->isHidden()) {
            EXPECT_EQ(mark->text(), c.mark);
        }
        EXPECT_LE(cell->nameLabel.lock()->frame().width(), c.widest);
        // Holds for hidden marks too, as the mark is placed after the name in either case.
        EXPECT_DOUBLE_EQ(mark->frame().x(), cell->nameLabel.lock()->frame().maxX() + 2);
    }
}

TEST_F(GGRecommendCellTest, TheSecondLineAndTheName) {
    // A workplace name comes first, even when grades are there as well.
    EXPECT_EQ(GGRecommendCell::secondLine(*user(R"({"compName":"实验小学","grades":["3"]})")), "实验小学");
    // With an empty workplace name, the line is the city followed by the title of the grade; the
    // text "3" in the list is read as grade 3.
    EXPECT_EQ(GGRecommendCell::secondLine(*user(R"({"compName":"","cityName":"广州","grades":["3"]})")),
              "广州" + GGUtil::getGradesTitle(3).value_or(""));
    // The city counts only together with a grade: alone it leaves the line empty.
    EXPECT_EQ(GGRecommendCell::secondLine(*user(R"({"compName":"","cityName":"广州"})")), "");
    // Without a name the nickname is used, and with neither the label is empty instead of showing
    // a placeholder.
    EXPECT_EQ(fill(user(R"({"uId":"u","nickName":"小鱼","role":0})"))->nameLabel.lock()->text(), "小鱼");
    EXPECT_EQ(fill(user(R"({"uId":"u","role":0})"))->nameLabel.lock()->text(), "");
    // Only the order of the two heights is checked, since the exact numbers depend on how the font
    // breaks the longer text.
    EXPECT_GT(GGRecommendCell::cellHeightWith(
                  user(R"({"signature":"教书育人，是一辈子的事情。每天进步一点点，坚持就是胜利。"})")),
              GGRecommendCell::cellHeightWith(user(R"({"signature":"嗯"})")));
}

TEST_F(GGRecommendCellTest, WhoSeesTheToggle) {
    struct Case {
        const char* json;
        int listType;
        bool shown;
    };
    // List type 1 hides the button for role 0 but keeps it for role 1, while type 0 shows it for
    // role 0. The user's own id, "me", hides it whatever the list.
    const Case cases[] = {
        {R"({"uId":"p","role":0})", 0, true},   {R"({"uId":"p","role":0})", 1, false},
        {R"({"uId":"t","role":1})", 1, true},   {R"({"uId":"me","role":1})", 0, false},
        {R"({"uId":"me","role":1})", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(!fill(user(c.json), c.listType)->followStateButton.lock()->isHidden(), c.shown);
    }
}

// The signed-in person is never offered to follow herself, however her id comes in a row or in
// her own record: padded with white space or invisible characters, a number or a text.
TEST_F(GGRecommendCellTest, NoOneIsOfferedToFollowHerself) {
    // Both ids are pieces of JSON with their quotes included, so a case can give the same id once
    // as text and once as a number.
    struct Case {
        const char* mine;
        const char* row;
        bool shown;
    };
    // Ids are compared without the space and invisible characters around them, and 1009.0 counts
    // as 1009. Only the ends are trimmed: "10 09" keeps its inner space and is someone else, as is
    // the longer 10090.
    const Case cases[] = {
        {R"("1009")", R"(" 1009")", false},    {R"("1009")", R"("1009 ")", false},
        {R"("1009")", R"("\t1009\n")", false}, {R"("1009")", R"("\u200b1009\u3000")", false},
        {R"("1009")", "1009", false},          {R"("1009")", "1009.0", false},
        {"1009", R"(" 1009")", false},         {R"(" 1009 ")", R"("1009")", false},
        {R"("1009")", R"("10 09")", true},     {R"("1009")", R"(" 10090")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mine) + " / " + c.row);
        SessionStore::setStoredUser(parseJson(std::string(R"({"role":1,"uId":)") + c.mine + "}"));
        // Role 1 may be followed in both list types, so a hidden button here can only come from
        // the matching id.
        for (int listType : {0, 1}) {
            auto row = user((std::string(R"({"role":1,"uId":)") + c.row + "}").c_str());
            EXPECT_EQ(!fill(row, listType)->followStateButton.lock()->isHidden(), c.shown);
        }
    }
}

TEST_F(GGRecommendCellTest, TheFlagChangesOnlyWhenTheServerAgrees) {
    // The server answers properly but refuses, which is not the same as a failed connection and
    // must still leave the flag alone.
    server.on("GET", "/friendship/create.do", StubReply::json(parseJson(R"({"code":"10003","desc":"您已经关注了"})")));
    auto u = user(R"({"uId":"t1","role":1,"isFollowed":"0"})");
    auto cell = fill(u);
    auto screen = ui::make<ui::ViewController>();
    showInNavigation(screen);
    // Below the navigation bar, where a tap reaches it.
    cell->setFrame({0, 100, 320, 80});
    screen->view()->addSubview(cell);
    // The first try is a real tap, which also shows that the button is wired to its action; later
    // steps call the actions directly.
    ui::test::tap(cell->followStateButton.lock());
    ASSERT_TRUE(server.waitForRequests(1));
    settleReply();
    EXPECT_EQ(server.requests()[0].queryValue("uId"), "t1");
    // After a refusal nothing may have moved: not the button, not the person's flag, not the
    // delegate's count.
    EXPECT_FALSE(cell->isFollowShown());
    EXPECT_FALSE(u->isFollowed1.boolValue());
    EXPECT_EQ(heard->follows, 0);

    server.on("GET", "/friendship/create.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    cell->followTeacher();
    ASSERT_TRUE(server.waitForRequests(2));
    settleReply();
    EXPECT_TRUE(cell->isFollowShown());
    EXPECT_TRUE(u->isFollowed1.boolValue());
    EXPECT_EQ(heard->follows, 1);
    // The button must be usable again once the reply is handled, or the person could not be
    // unfollowed.
    EXPECT_TRUE(cell->followStateButton.lock()->isUserInteractionEnabled());

    // Unfollowed for a list that does not listen: the flag still follows the server.
    server.on("GET", "/friendship/destroy.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    cell->delegate.reset();
    cell->unFollowTeacher();
    ASSERT_TRUE(server.waitForRequests(3));
    settleReply();
    EXPECT_FALSE(u->isFollowed1.boolValue());
    // Laying out again fills the button from the person's flag, as happens when a row is reused,
    // so both must tell the same story.
    cell->layoutCellSubviews();
    EXPECT_FALSE(cell->isFollowShown());
}

// A row whose person has no id (none, empty, nothing visible) follows nobody: nothing is sent,
// and the toggle stays usable. The first request the server hears is the named person's.
TEST_F(GGRecommendCellTest, APersonWithoutAnIdIsNeverFollowed) {
    // The server would agree to any request, so a follow sent by mistake would turn the button and
    // be seen.
    server.on("GET", "/friendship/create.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    auto screen = ui::make<ui::ViewController>();
    showInNavigation(screen);
    // No id, an empty one, one made only of a space and an invisible character, and an object
    // where a text belongs.
    for (const char* json :
         {R"({"role":1})", R"({"uId":"","role":1})", R"({"uId":" \u200b","role":1})", R"({"uId":{},"role":1})"}) {
        SCOPED_TRACE(json);
        auto cell = fill(user(json));
        screen->view()->addSubview(cell);
        cell->followTeacher();
        settle();
        EXPECT_TRUE(cell->followStateButton.lock()->isUserInteractionEnabled());
        EXPECT_FALSE(cell->isFollowShown());
    }
    auto named = fill(user(R"({"uId":"t2","role":1})"));
    screen->view()->addSubview(named);
    // Waiting for this request also gives a stray one from the rows above time to arrive, which
    // the count of exactly 1 would then reveal.
    named->followTeacher();
    ASSERT_TRUE(server.waitForRequests(1));
    settleReply();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].queryValue("uId"), "t2");
}

}  // namespace
