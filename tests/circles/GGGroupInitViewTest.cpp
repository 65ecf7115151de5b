// The join-circles grid as a user meets it on first use: the recommended circles nine to a
// page, the server's preselection, choosing on any page, and the one join request that
// follows; also what a refusal, an empty choice and the refresh notification do.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/GGGroupInitCell.h"
#include "circles/GGGroupInitItem.h"
#include "circles/GGGroupInitView.h"
#include "circles/GGGroupMainViewController.h"
#include "core/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Drives the circles tab against a local stub server to check the grid of recommended circles,
// then checks the grid's paging alone with a hand-made delegate. The server tests set the list
// reply, open the screen, wait for its load and tap tiles. A tap changes the item in the
// controller's recommendArray, the tile's cover shows the same choice, and the join request is
// expected to carry the ids left chosen there. A stub reply has to be in place before the step
// that asks for it.
constexpr const char* kListPath = "/circle/myCircleList.do";
constexpr const char* kJoinPath = "/circle/joinCircle.do";

// A first-use reply: no circles yet, `count` recommended ones "r0".."r<count-1>", those in
// `checked` preselected.
Value firstUse(int count, const std::vector<int>& checked) {
    foundation::Array list;
    // Ids count from 0 and titles from 1, so r3 is shown as 推荐4. An entry of checked outside
    // 0..count-1 matches no circle.
    for (int i = 0; i < count; ++i) {
        const bool on = std::find(checked.begin(), checked.end(), i) != checked.end();
        list.push_back(Value{{"circleId", Value("r" + std::to_string(i))},
                             {"circleName", Value("推荐" + std::to_string(i + 1))},
                             {"defaultChecked", Value(on ? 1 : 0)}});
    }
    return Value{{"code", Value("00000")},
                 {"desc", Value("")},
                 {"myCircleList", Value(foundation::Array{})},
                 {"recommendCircles", Value(std::move(list))}};
}

class GGGroupInitViewTest : public tolvane::test::AppScreenTest {
  protected:
    // The server member is already built when this body runs. Its address has to be set before
    // openWith creates the screen that sends the first request.
    GGGroupInitViewTest() { tolvane::test::useServerBase(server.baseUrl()); }

    void openWith(const Value& reply) {
        server.on("GET", kListPath, StubReply::json(reply));
        screen = QVViewController::controller<GGGroupMainViewController>();
        nav = showInNavigation(screen);
        waitForLoad(1);
    }
    // The argument is the total of list requests logged so far, not the number of new ones, so the
    // reload after a join is awaited with 2. The count alone is not enough, because a request can
    // be logged before its reply is on screen; the table's pull must have ended too.
    void waitForLoad(std::size_t requests) {
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kListPath) >= requests && !screen->mainView()->qvTable()->isInLazyEvent();
        }));
        settle();
    }
    std::shared_ptr<GGGroupInitView> grid() { return screen->groupInitView(); }
    void showPage(long page) {
        grid()->swipe()->swipe()->scrollToItemAtIndex(page, 0);
        settle();
    }
    // Tile `index` of the page on screen.
    std::shared_ptr<GGGroupInitItem> tile(int index) {
        auto pager = grid()->swipe()->swipe();
        auto page = std::dynamic_pointer_cast<GGGroupInitCell>(pager->itemViewAtIndex(pager->currentItemIndex()));
        if (!page) return nullptr;
        for (const auto& sub : page->subviews()) {
            auto t = std::dynamic_pointer_cast<GGGroupInitItem>(sub);
            // The tag is the tile's place within its page, not in the whole list: on the second
            // page tag 1 is circle 9 + 1 = 10, counted from zero.
            if (t && t->clickBtn() && t->clickBtn()->tag() == index) return t;
        }
        return nullptr;
    }
    void tapTile(int index) {
        auto t = tile(index);
        ASSERT_TRUE(t) << "no tile " << index;
        ASSERT_TRUE(ui::test::tapReaches(t->clickBtn()));
        settle();
    }
    std::vector<bool> chosen() {
        std::vector<bool> out;
        // Read from the controller's items rather than from the tiles, so the result covers
        // circles on pages that are out of sight.
        for (const auto& item : screen->recommendArray()) out.push_back(item->defaultType.boolValue());
        return out;
    }
    std::string promptText() {
        const auto& promt = screen->promt();
        // No prompt, or a hidden one, gives an empty string. Otherwise title and details are
        // joined by a bar, so a title without details ends in one, as in "圈子已满|".
        if (!promt || !promt->hud() || !promt->hud()->isVisible()) return "";
        return promt->hud()->labelText() + "|" + promt->hud()->detailsLabelText();
    }

    // Declared before the screen and the navigation controller, and so destroyed after them: the
    // server is still there while they are torn down.
    tolvane::test::StubServer server;
    std::shared_ptr<GGGroupMainViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGGroupInitViewTest, CoversTheTabWithTheRecommendedCirclesNineToAPage) {
    openWith(firstUse(10, {0, 4}));

    ASSERT_FALSE(grid()->isHidden());
    EXPECT_DOUBLE_EQ(grid()->alpha(), 1);
    EXPECT_EQ(grid()->frame(), screen->view()->bounds());
    EXPECT_EQ(grid()->titleLabel()->text(), "推荐圈子");
    EXPECT_EQ(grid()->joinBtn()->titleForState(ui::ControlState::Normal), std::optional<std::string>("进入我的圈子"));
    ASSERT_EQ(grid()->pagesArray().size(), 2u);
    EXPECT_EQ(grid()->pagesArray()[0].size(), 9u);
    EXPECT_EQ(grid()->pagesArray()[1].size(), 1u);

    // Three by three inside the margins 15, 15, 20, 15 with gaps of 10.
    const auto pageBounds = grid()->swipe()->swipe()->bounds();
    // The side margins (15 + 15) and two gaps (2 x 10) take 50 from the width, and (W - 20) / 3 -
    // 10 equals (W - 50) / 3. With W = 320 a tile is 90 wide and the third column runs from 215 to
    // 305, leaving the right margin of 15. The height loses 15 + 20 + 20 = 55 in the same way.
    const double w = (pageBounds.width() - 20) / 3 - 10;
    const double h = (pageBounds.height() - 25) / 3 - 10;
    auto expectFrame = [](const std::shared_ptr<GGGroupInitItem>& t, ui::Rect expected) {
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->frame().x(), expected.x(), 1e-9);
        EXPECT_NEAR(t->frame().y(), expected.y(), 1e-9);
        EXPECT_NEAR(t->frame().width(), expected.width(), 1e-9);
        EXPECT_NEAR(t->frame().height(), expected.height(), 1e-9);
    };
    expectFrame(tile(0), ui::Rect{15, 15, w, h});
    expectFrame(tile(4), ui::Rect{15 + w + 10, 15 + h + 10, w, h});
    expectFrame(tile(8), ui::Rect{15 + 2 * (w + 10), 15 + 2 * (h + 10), w, h});
    EXPECT_EQ(tile(3)->titleLabel()->text(), "推荐4");
    // A visible cover marks a chosen circle, so it is hidden on every tile but the preselected 0
    // and 4.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(tile(i)->coverView()->isHidden(), i != 0 && i != 4) << i;

    snapshot("GGGroupInitView_first_use");
}

TEST_F(GGGroupInitViewTest, ChoicesOnAnyPageGoIntoTheOneJoinRequest) {
    openWith(firstUse(11, {0, 2}));
    server.on("POST", kJoinPath, StubReply::json(Value{{"code", Value("00000")}, {"desc", Value("")}}));

    // Tile 2 of the second page is circle number 11.
    showPage(1);
    tapTile(1);
    EXPECT_FALSE(tile(1)->coverView()->isHidden());
    showPage(0);
    tapTile(0);
    EXPECT_TRUE(tile(0)->coverView()->isHidden());
    // The reply preselected 0 and 2; the taps turned 10 on and 0 off, which leaves 2 and 10.
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, true, false, false, false, false, false, false, false, true}));

    // The choice survives the page going out of sight and coming back.
    showPage(1);
    EXPECT_FALSE(tile(1)->coverView()->isHidden());
    // Tile 0 here is circle 9, which was never chosen: the first page's choices must not show
    // through on the second.
    EXPECT_TRUE(tile(0)->coverView()->isHidden());

    // Once joined, the server recommends nothing more.
    server.on("GET", kListPath,
              StubReply::json(Value{{"code", Value("00000")},
                                    {"desc", Value("")},
                                    {"myCircleList", Value(foundation::Array{Value{{"circleId", Value("r2")}}})}}));
    // An accepted join makes the screen ask for the list again, which is why the list reply was
    // replaced before this tap. With the old reply the circles would be recommended once more and
    // the grid would stay.
    ASSERT_TRUE(ui::test::tapReaches(grid()->joinBtn()));
    ASSERT_TRUE(pump([&] {
        settle();
        return server.requestCount(kListPath) >= 2;
    }));
    waitForLoad(2);
    ASSERT_EQ(server.requestCount(kJoinPath), 1u);
    const auto join = server.lastRequestTo(kJoinPath);
    EXPECT_EQ(join.method, "POST");
    EXPECT_EQ(join.json["type"].description(), "1");
    // The body carries the ids of the circles still chosen; r0, preselected but tapped off, must
    // be absent.
    ASSERT_EQ(join.json["circleId"].count(), 2u);
    EXPECT_EQ(join.json["circleId"][0].description(), "r2");
    EXPECT_EQ(join.json["circleId"][1].description(), "r10");
    EXPECT_EQ(screen->mainView()->qvTable()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(grid()->isHidden()) << "the list takes over after joining";
}

TEST_F(GGGroupInitViewTest, WithNothingToJoinTheGridWarnsAndSendsNothing) {
    struct Case {
        const char* what;
        Value reply;
        std::vector<int> taps;  // tiles of the first page to flip
    };
    // The circle with an id is not preselected and the preselected one has no id. Something is
    // therefore chosen, yet there is no id to send, and that must count as an empty choice.
    const Value noId{{"code", Value("00000")},
                     {"desc", Value("")},
                     {"recommendCircles",
                      Value(foundation::Array{Value{{"circleId", Value("r0")}, {"circleName", Value("有编号")}},
                                              Value{{"circleName", Value("无编号")}, {"defaultChecked", Value(1)}}})}};
    const std::vector<Case> cases = {
        {"the only preselected circle unchosen", firstUse(3, {1}), {1}},
        {"both preselected circles unchosen", firstUse(3, {0, 2}), {0, 2}},
        {"only a circle without an id chosen", noId, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWith(c.reply);
        for (int t : c.taps) tapTile(t);
        ASSERT_TRUE(ui::test::tapReaches(grid()->joinBtn()));
        drain();
        EXPECT_EQ(promptText(), "提示|请至少选择一个圈子");
        EXPECT_EQ(server.requestCount(kJoinPath), 0u);
        EXPECT_FALSE(grid()->isHidden());
        // The warning goes by itself.
        advance(3.1);
        settle();
        EXPECT_EQ(promptText(), "");
        // The next openWith waits until one list request is logged. Left in the log, this round's
        // request would satisfy that wait before the new screen had loaded.
        server.clearRequests();
    }
}

TEST_F(GGGroupInitViewTest, ARefusedJoinKeepsTheGridAndTheRefreshNotificationHidesIt) {
    openWith(firstUse(3, {0}));
    server.on("POST", kJoinPath, StubReply::json(Value{{"code", Value("10001")}, {"desc", Value("圈子已满")}}));
    ASSERT_TRUE(ui::test::tapReaches(grid()->joinBtn()));
    ASSERT_TRUE(pump([&] { return server.requestCount(kJoinPath) == 1 && promptText() == "圈子已满|"; }));
    settle();
    EXPECT_FALSE(grid()->isHidden());
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));
    // A refused join must not reload the list: the one request is still that of the first load.
    EXPECT_EQ(server.requestCount(kListPath), 1u);

    // Hidden at once, without a fade; the grid forgets its pages on the next turn.
    foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(false));
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_TRUE(screen->recommendArray().empty());
    drain();
    EXPECT_TRUE(grid()->pagesArray().empty());
}

// The grid on its own, with a delegate that recommends `count` circles.
struct Recommending : GGGroupInitViewDelegate {
    // The other answers are fixed, so the number of circles is the one thing about the delegate
    // that differs between cases.
    explicit Recommending(int n) : count(n) {}
    int gGGroupInitViewNumberOfGroups() override { return count; }
    std::optional<std::string> gGGroupInitViewItemImageUrlOfIndex(int) override { return std::nullopt; }
    std::string gGGroupInitViewItemTitleOfIndex(int i) override { return std::to_string(i); }
    bool gGGroupInitViewItemIsSelectedOfIndex(int) override { return false; }
    int count;
};

TEST_F(GGGroupInitViewTest, PagesHoldNineTilesAndAPageSizeBelowOneMeansThree) {
    struct Case {
        int circles, rows, columns;
        std::vector<std::size_t> pages;
    };
    // Nine circles fill one page with no empty page after it, and none give no page at all. A
    // single size below one resets both to three: 2 rows by 0 columns gives {9, 1}, where
    // replacing just the columns would make pages of 2 x 3 = 6 and give {6, 4}.
    const std::vector<Case> cases = {
        {0, 3, 3, {}}, {9, 3, 3, {9}}, {10, 3, 3, {9, 1}}, {10, 0, 3, {9, 1}}, {10, 2, 0, {9, 1}}, {5, 2, 2, {4, 1}},
    };
    auto host = addHostView();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.circles << " circles, " << c.rows << "x" << c.columns);
        auto delegate = std::make_shared<Recommending>(c.circles);
        auto view = QVBaseView::viewWithFrame<GGGroupInitView>(host->bounds());
        view->setDelegate(delegate);
        view->setRowsInPage(c.rows);
        view->setColumnsInPage(c.columns);
        // The delegate and both sizes are set first, and the pages are read straight afterwards
        // without settling, so they must be complete when this call returns.
        view->prepared();
        std::vector<std::size_t> sizes;
        for (const auto& page : view->pagesArray()) sizes.push_back(page.size());
        EXPECT_EQ(sizes, c.pages);
        // The pager has to agree with pagesArray, down to zero pages for zero circles. The cast
        // matches its signed page count.
        EXPECT_EQ(view->swipe()->swipe()->numberOfPages(), static_cast<long>(c.pages.size()));
    }
}

}  // namespace
