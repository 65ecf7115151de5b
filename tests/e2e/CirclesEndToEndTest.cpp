// The circles tab against the real sample server: a signed-in user lands on the tab and
// sees the seeded circles they belong to, with their banners and members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Server.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupInitCell.h"
#include "circles/GGGroupInitView.h"
#include "circles/GGGroupMainView.h"
#include "circles/GGGroupMainViewCell.h"
#include "circles/GGGroupReplyViewController.h"
#include "circles/GGMoreCircleInformationCell.h"
#include "circles/GGMoreTeacherCircleInformationCell.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "kit/QVTabBarController.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

// Drives the signed-in app through its circles screens and compares what they show with the
// server's seeded data. Each test starts from a fresh launch and log-in, then alternates actions
// with polling waits, because rows and pages arrive some time after the tap or call that asks for
// them. The found main view is kept in the fixture's list member, which circleNames and the later
// steps read, so a test must reach that view before using either. Joining and replying are checked
// by their effect on screen: a longer list, or a reply count one higher.
constexpr const char* kCirclesEndToEndPassword = "demo1234";

class CirclesEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // Launches, signs in from the landing view and waits for the circles tab's list.
    void signInAndOpenTheCirclesTab(const std::string& phone) {
        launch();
        logIn(phone, kCirclesEndToEndPassword);
        // A gtest ASSERT needs a function returning void, so the view is handed over through the
        // list member. The lambda searches again on each poll, and the null check comes first
        // because early polls may find no view. Requiring a row means this helper suits only
        // accounts that already belong to a circle.
        ASSERT_TRUE(waitFor([&] {
            list = ui::test::find<GGGroupMainView>();
            return list && list->window() && !list->qvTable()->isInLazyEvent() &&
                   list->qvTable()->numberOfRowsInSection(0) > 0;
        })) << ::testing::PrintToString(ui::test::shownTexts());
    }

    // Returns the titles in row order. A row without a cell of the expected class gives "?", so
    // the result keeps one entry per row and a comparison shows which position failed.
    std::vector<std::string> circleNames() {
        std::vector<std::string> names;
        auto table = list->qvTable();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<GGGroupMainViewCell>(table->cellForRowAtIndexPath({0, row}));
            names.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return names;
    }

    std::shared_ptr<GGGroupMainView> list;
};

TEST_F(CirclesEndToEndTest, ATeacherSeesTheirCirclesTheTeachersOnlyOneMarked) {
    signInAndOpenTheCirclesTab("13800000003");
    // The test taps no tab before this, so index 1 is where the log-in itself lands.
    EXPECT_EQ(ZJLaunchProgress::sharedInstance()->zjIntroViewController()->tabbarController()->selectedIndex(), 1u);
    EXPECT_EQ(circleNames(), (std::vector<std::string>{"家庭教育", "初中数学教研"}));
    auto table = list->qvTable();
    // Row 1 is the second name compared above, 初中数学教研; its visible jurisdiction label is the mark
    // under test.
    auto maths = std::dynamic_pointer_cast<GGGroupMainViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(maths);
    EXPECT_FALSE(maths->jurisdictionLabel()->isHidden());
    EXPECT_EQ(maths->memberLabel()->text(), "2");
    // One subview per member: the label says 2 and the scroller holds two.
    EXPECT_EQ(maths->imagesGroupScroller()->subviews().size(), 2u);
}

TEST_F(CirclesEndToEndTest, AParentSeesOnlyTheCirclesTheyJoined) {
    signInAndOpenTheCirclesTab("13900000002");
    EXPECT_EQ(circleNames(), std::vector<std::string>{"亲子阅读"});
}

TEST_F(CirclesEndToEndTest, ATeacherOpensACirclePostAndRepliesToIt) {
    signInAndOpenTheCirclesTab("13800000003");
    ASSERT_TRUE(ui::test::selectRow(*list->qvTable(), {0, 0}));
    std::shared_ptr<GGGroup2ListViewController> page;
    ASSERT_TRUE(waitFor([&] {
        // The cast gives null while another controller is visible, which keeps the wait going. A
        // non-empty article array is required because index 0 is opened below.
        page = std::dynamic_pointer_cast<GGGroup2ListViewController>(ui::test::visibleViewController());
        return page && page->circleItem() && !page->circleListArray().empty() &&
               !page->listView()->qvTable()->isInLazyEvent();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(page->listView()->banner()->titleLabel()->text(), "家庭教育");
    if (auto intro = page->circleIntro()) intro->hide();

    // Calls the list view's selection handler directly instead of tapping a row.
    page->gGGroup2ListViewDidSelectedArticlesAtIndex(0);
    std::shared_ptr<GGGroupDetailViewController> post;
    ASSERT_TRUE(waitFor([&] {
        post = std::dynamic_pointer_cast<GGGroupDetailViewController>(ui::test::visibleViewController());
        return post && post->detailItem() && !post->detailView()->qvTable()->isInLazyEvent();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    // Read before the reply is sent, so the later check is relative: with 4 replies now, it
    // expects 5.
    const auto replies = post->detailItem()->replayCount.integerValue();

    post->gGGroupDetailViewAskForResponse();
    std::shared_ptr<GGGroupReplyViewController> composer;
    // The composer sits inside a presented navigation controller. Until that is up, nav is null
    // and composer is reset to null, so the poll goes on.
    ASSERT_TRUE(waitFor([&] {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(post->presentedViewController());
        composer = nav ? std::dynamic_pointer_cast<GGGroupReplyViewController>(nav->topViewController()) : nullptr;
        return composer && composer->replayView();
    }));
    composer->replayView()->setText("谢谢老师的推荐");
    ASSERT_TRUE(ui::test::tapReaches(composer->replayView()->toolView()->replyBtn()));
    // The composer sends after a short delay, closes and the post shows the new floor. The
    // post and its replies come in separate requests: wait for both.
    auto replyShown = [&] {
        for (const auto& reply : post->responseArray())
            if (reply->content.description() == "谢谢老师的推荐") return true;
        return false;
    };
    // Each poll advances time by 0.1 so the delayed send can fall due. EXPECT rather than ASSERT
    // lets the two checks below still run after a timeout and tell whether the count or the reply
    // text was missing.
    EXPECT_TRUE(waitFor([&] {
        advance(0.1);
        return !post->presentedViewController() && post->detailItem() &&
               post->detailItem()->replayCount.integerValue() == replies + 1 &&
               !post->detailView()->qvTable()->isInLazyEvent() && replyShown();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(post->detailItem()->replayCount.integerValue(), replies + 1);
    EXPECT_TRUE(replyShown());
}

TEST_F(CirclesEndToEndTest, AParentInNoCircleJoinsTheChosenRecommendedOnes) {
    // The shared helper is not used here: it waits for a list with rows, while this account is
    // first shown the grid of recommendations.
    launch();
    logIn("13900000004", kCirclesEndToEndPassword);
    std::shared_ptr<GGGroupInitView> grid;
    ASSERT_TRUE(waitFor([&] {
        grid = ui::test::find<GGGroupInitView>();
        // An alpha of 1 means the grid is fully opaque, not partway through a fade.
        return grid && !grid->pagesArray().empty() && grid->alpha() == 1;
    })) << ::testing::PrintToString(ui::test::shownTexts());
    // The seed recommends three circles and preselects two of them.
    ASSERT_EQ(grid->pagesArray().size(), 1u);
    ASSERT_EQ(grid->pagesArray()[0].size(), 3u);
    std::vector<std::string> titles;
    // The star folds the selection into the title, so one comparison covers titles, order and
    // preselection.
    for (const auto& tile : grid->pagesArray()[0]) titles.push_back(tile->title + (tile->isSelected ? "*" : ""));
    EXPECT_EQ(titles, (std::vector<std::string>{"家庭教育*", "亲子阅读", "青春期心理*"}));

    // Choose the third one as well, then go on to the circles.
    auto page = std::dynamic_pointer_cast<GGGroupInitCell>(grid->swipe()->swipe()->itemViewAtIndex(0));
    ASSERT_TRUE(page);
    std::shared_ptr<GGGroupInitItem> reading;
    // Subviews that are not tiles cast to null and are skipped; the assertion after the loop
    // catches a title that was not found.
    for (const auto& sub : page->subviews()) {
        auto tile = std::dynamic_pointer_cast<GGGroupInitItem>(sub);
        if (tile && tile->titleLabel()->text() == "亲子阅读") reading = tile;
    }
    ASSERT_TRUE(reading);
    ASSERT_TRUE(ui::test::tapReaches(reading->clickBtn()));
    ASSERT_TRUE(ui::test::tapReaches(grid->joinBtn()));
    // Two preselected circles plus the one just tapped make the three rows awaited. This also sets
    // list, which circleNames needs.
    ASSERT_TRUE(waitFor([&] {
        list = ui::test::find<GGGroupMainView>();
        return grid->isHidden() && list && !list->qvTable()->isInLazyEvent() &&
               list->qvTable()->numberOfRowsInSection(0) == 3;
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(circleNames(), (std::vector<std::string>{"家庭教育", "亲子阅读", "青春期心理"}));
}

TEST_F(CirclesEndToEndTest, ATeacherJoinsACircleFromTheMoreCirclesList) {
    signInAndOpenTheCirclesTab("13800000003");
    // The tab bar covers the lower part of the footer's button: a finger takes its top.
    auto button = list->footer()->clickBtn();
    const ui::Point centre = ui::test::centerInRoot(*button);
    // The tap lands 6 points above the centre, and the comparison checks that the button is the
    // view it hit.
    EXPECT_EQ(ui::test::tapAt({centre.x, centre.y - 6}), button);
    std::shared_ptr<ZJGetMoreCircleViewController> more;
    ASSERT_TRUE(waitFor([&] {
        more = std::dynamic_pointer_cast<ZJGetMoreCircleViewController>(ui::test::visibleViewController());
        return more && !more->isInLazyEvent() && !more->moreCircle().empty();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    auto table = more->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    // Only rows in sight have cells.
    auto rowAt = [&](const ui::IndexPath& path) {
        // The scroll is not animated and layout is forced before the lookup, so the cell exists
        // when it is asked for.
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath(path);
    };
    auto maths = std::dynamic_pointer_cast<GGMoreTeacherCircleInformationCell>(rowAt({1, 0}));
    ASSERT_TRUE(maths);
    EXPECT_EQ(maths->CircleTitleLabel()->text(), "初中数学教研");
    EXPECT_TRUE(maths->isJoined());

    // An index into moreCircle serves as the row in section 0; -1 marks no match and stops the
    // test below.
    int teenRow = -1;
    for (std::size_t i = 0; i < more->moreCircle().size(); ++i)
        if (more->moreCircle()[i]->circleName.description() == "青春期心理") teenRow = static_cast<int>(i);
    ASSERT_GE(teenRow, 0);
    auto teen = std::dynamic_pointer_cast<GGMoreCircleInformationCell>(rowAt({0, teenRow}));
    ASSERT_TRUE(teen);
    // Must start unjoined, or the wait after the tap would pass without the tap doing anything.
    ASSERT_FALSE(teen->isJoined());
    ASSERT_TRUE(ui::test::tapReaches(teen->JoinButton()));
    ASSERT_TRUE(waitFor([&] { return teen->isJoined(); })) << ::testing::PrintToString(ui::test::shownTexts());

    // Back on the tab, the list has reloaded with the new circle.
    more->didBackAction();
    // Uses the same list view found at sign-in; a non-null window shows it is back on screen. Its
    // two circles plus the new one give three rows.
    ASSERT_TRUE(waitFor([&] {
        return list->window() && !list->qvTable()->isInLazyEvent() && list->qvTable()->numberOfRowsInSection(0) == 3;
    })) << ::testing::PrintToString(circleNames());
    EXPECT_EQ(circleNames(), (std::vector<std::string>{"家庭教育", "初中数学教研", "青春期心理"}));
}

}  // namespace
