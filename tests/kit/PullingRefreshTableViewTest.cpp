// The pull-to-refresh table driven through real drags: pull-down refresh and pull-up load
// thresholds, the owner's "done" with its date line and message strip, the end-of-list,
// header-only and normal modes, and refresh by code.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "kit/PullingRefreshTableView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// Plays the screen that owns the table: it supplies the rows, counts the start calls and passes
// scroll events back to the table.
class PullingOwner : public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public PullingRefreshTableViewDelegate {
  public:
    // Weak, so the owner does not keep the table alive. It points at the table made last.
    std::weak_ptr<PullingRefreshTableView> table;
    int rows = 20;
    int refreshStarts = 0;
    int loadStarts = 0;
    // When empty, the date line shows the clock's present time, which is 10:00 in these tests
    // unless one moves it.
    std::optional<foundation::Date> refreshDate;

    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "条");
        return cell;
    }
    // The owner is the table's delegate, so scroll events arrive here. They must be handed back,
    // as this is how the table follows a pull against its thresholds; the release goes the same
    // way below.
    void scrollViewDidScroll(ui::ScrollView& s) override {
        if (auto t = table.lock()) t->tableViewDidScroll(s);
    }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool) override {
        if (auto t = table.lock()) t->tableViewDidEndDragging(s);
    }
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView&) override { ++refreshStarts; }
    void pullingTableViewDidStartLoading(PullingRefreshTableView&) override { ++loadStarts; }
    std::optional<foundation::Date> pullingTableViewRefreshingFinishedDate() override { return refreshDate; }
};

constexpr ui::Rect kFrame{0, 0, 320, 400};
// 20 rows of 44 points.
constexpr double kContent = 880;
// 880 - 400 = 480, the offset at which the last row meets the bottom edge. Anything beyond it is a
// pull-up.
constexpr double kMaxOffset = kContent - 400;

class PullingRefreshTableViewTest : public tolvane::test::AppScreenTest {
  protected:
    // With no normalTable value the shorter factory overload is used, so its default mode is
    // tested too.
    std::shared_ptr<PullingRefreshTableView> makeTable(bool headerOnly = false,
                                                       std::optional<bool> normalTable = std::nullopt) {
        std::shared_ptr<PullingRefreshTableView> t;
        if (normalTable) {
            t = PullingRefreshTableView::initTableView(
                nullptr, ui::TableViewStyle::Plain, kFrame, ui::Color::white(), headerOnly, *normalTable,
                ui::TableViewCellSeparatorStyle::SingleLine, ui::Color::lightGray(), owner);
        } else {
            t = PullingRefreshTableView::initTableView(nullptr, ui::TableViewStyle::Plain, kFrame, ui::Color::white(),
                                                       headerOnly, ui::TableViewCellSeparatorStyle::SingleLine,
                                                       ui::Color::lightGray(), owner);
        }
        window->addSubview(t);
        // Set before the reload, so scroll events raised from here on reach this table. The reload
        // then gives the content its height, from which the footer's place follows.
        owner->table = t;
        t->reloadData();
        return t;
    }

    // Takes content offsets: negative ones pull the header down, those above kMaxOffset pull the
    // footer up. With release false the finger stays down for a later dragTo or releaseDrag. A
    // failed ASSERT here leaves only this helper, not the calling test.
    static void drag(PullingRefreshTableView& t, std::vector<double> offsets, bool release = true) {
        std::vector<ui::Point> points;
        for (double y : offsets) points.push_back({0, y});
        ASSERT_TRUE(ui::test::dragScroll(t, points, release));
    }
    // A half turn is about 3.14 radians and may be read with either sign, hence the absolute value
    // and a limit just below it.
    static bool arrowTurned(const LoadingView& v) { return std::fabs(v.arrow()->transform().affine().angle()) > 3.1; }

    // The only strong reference to the owner; resetting it makes the owner go away.
    std::shared_ptr<PullingOwner> owner = std::make_shared<PullingOwner>();
};

TEST_F(PullingRefreshTableViewTest, FactoryMakesTheOwnerDelegateAndDataSource) {
    auto t = makeTable(true, false);
    // The owner has three interface bases, so each comparison first converts it to the pointer
    // type the getter returns.
    EXPECT_EQ(t->dataSource(), std::static_pointer_cast<ui::TableViewDataSource>(owner));
    EXPECT_EQ(t->delegate(), std::static_pointer_cast<ui::TableViewDelegate>(owner));
    EXPECT_EQ(t->pullingDelegate(), std::static_pointer_cast<PullingRefreshTableViewDelegate>(owner));
    EXPECT_TRUE(t->isHeaderOnly());
    EXPECT_TRUE(t->footerView()->isHidden());
    EXPECT_FALSE(t->isNormalTable());
    EXPECT_FALSE(t->autoScrollToNextPage());
    EXPECT_EQ(t->frame(), kFrame);
    EXPECT_EQ(t->backgroundView(), nullptr);
    EXPECT_EQ(t->refreshViewHeight(), 44);
    EXPECT_EQ(t->autoresizingMask(), ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // Both indicators are as large as the table, on either side of the content.
    EXPECT_EQ(t->headerView()->frame(), (ui::Rect{0, -400, 320, 400}));
    EXPECT_EQ(t->footerView()->frame(), (ui::Rect{0, kContent, 320, 400}));
    // These frames are in the indicator's own coordinates. The header's parts sit at its bottom
    // edge and the footer's at its top, because only the strip next to the rows comes into view.
    EXPECT_EQ(t->headerView()->stateLabel()->frame(), (ui::Rect{0, 355, 320, 20}));
    EXPECT_EQ(t->footerView()->stateLabel()->frame(), (ui::Rect{0, 5, 320, 20}));
    // The arrows sit 70 points in, next to the content; the spinners on them.
    EXPECT_EQ(t->headerView()->arrow()->frame(), (ui::Rect{70, 375, 20, 20}));
    EXPECT_EQ(t->footerView()->arrow()->frame(), (ui::Rect{70, 5, 20, 20}));
    // The arrow's middle: 70 + 10 = 80 across and 375 + 10 = 385 down.
    EXPECT_EQ(t->headerView()->activityView()->center(), (ui::Point{80, 385}));
    EXPECT_TRUE(t->headerView()->activityView()->isHidden());
}

TEST_F(PullingRefreshTableViewTest, PullPastTheThresholdRefreshesOnceUntilTheOwnerFinishes) {
    auto t = makeTable();
    auto header = t->headerView();
    // 50 points is past the threshold, while the 40 points of ShortPullStartsNothing are not. With
    // the finger still down only the label and the arrow change.
    drag(*t, {-20, -50}, false);
    EXPECT_EQ(header->state(), LoadingView::Pulling);
    EXPECT_EQ(header->stateLabel()->text(), "释放刷新");
    EXPECT_TRUE(arrowTurned(*header));

    ui::test::releaseDrag(*t);
    EXPECT_EQ(header->stateLabel()->text(), "正在刷新");
    EXPECT_TRUE(header->isLoading());
    EXPECT_TRUE(header->arrow()->isHidden());
    EXPECT_FALSE(header->activityView()->isHidden());
    EXPECT_TRUE(header->activityView()->isAnimating());
    // The top inset holds the header open after release: 44 points, the refresh view height,
    // matched by the offset of -44.
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{44, 0, 0, 0}));
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -44}));
    EXPECT_EQ(owner->refreshStarts, 1);

    // Dragging again during the refresh, either way, changes nothing.
    drag(*t, {-90});
    // Goes to 480 + 60 = 540, far enough to start a load if no refresh were running.
    drag(*t, {kMaxOffset + 60});
    EXPECT_EQ(owner->refreshStarts, 1);
    EXPECT_EQ(owner->loadStarts, 0);
    EXPECT_EQ(header->state(), LoadingView::Loading);
    EXPECT_EQ(t->footerView()->state(), LoadingView::Normal);

    t->tableViewDidFinishedLoading();
    EXPECT_FALSE(header->isLoading());
    EXPECT_EQ(header->state(), LoadingView::Normal);
    EXPECT_EQ(header->stateLabel()->text(), "下拉刷新");
    EXPECT_FALSE(header->arrow()->isHidden());
    EXPECT_FALSE(arrowTurned(*header));
    EXPECT_EQ(header->dateLabel()->text(), "最后更新: 今天 10:00");
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, kMaxOffset})) << "where the last drag left it";
}

TEST_F(PullingRefreshTableViewTest, ShortPullStartsNothing) {
    auto t = makeTable();
    drag(*t, {-20, -40});
    EXPECT_EQ(owner->refreshStarts, 0);
    EXPECT_EQ(t->headerView()->state(), LoadingView::Normal);
    EXPECT_EQ(t->headerView()->stateLabel()->text(), "下拉刷新");
    EXPECT_FALSE(arrowTurned(*t->headerView()));
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(t->headerView()->dateLabel()->text(), "") << "no date before the first refresh";
}

TEST_F(PullingRefreshTableViewTest, PullUpPastTheEndLoadsAndTheNextReloadPutsTheFooterBack) {
    auto t = makeTable();
    auto footer = t->footerView();
    drag(*t, {kMaxOffset, kMaxOffset + 30}, false);
    EXPECT_EQ(footer->state(), LoadingView::Normal);
    EXPECT_EQ(footer->stateLabel()->text(), "上拉加载更多");
    // Carries on the drag left held above, from 30 to 50 points past the end, so the footer
    // changes state within one pull.
    t->dragTo({0, kMaxOffset + 50});
    EXPECT_EQ(footer->state(), LoadingView::Pulling);
    EXPECT_EQ(footer->stateLabel()->text(), "释放加载更多");

    ui::test::releaseDrag(*t);
    EXPECT_EQ(footer->stateLabel()->text(), "正在加载");
    EXPECT_EQ(owner->loadStarts, 1);
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{0, 0, 44, 0}));
    // 480 + 44 = 524: the bottom inset lengthens the scrollable range by the footer's visible
    // strip.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, kMaxOffset + 44}));

    t->tableViewDidFinishedLoading();
    EXPECT_EQ(footer->state(), LoadingView::Normal);
    EXPECT_EQ(footer->stateLabel()->text(), "上拉加载更多");
    EXPECT_EQ(footer->dateLabel()->text(), "最后更新: 今天 10:00");
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{0, 0, 44, 0})) << "cleared by the next reload";

    owner->rows = 30;
    t->reloadData();
    // The inset goes only now, when the new rows fill the space that the footer had taken. Content
    // is 30 * 44 = 1320 points, so offset 524 is still well within range.
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(footer->frame().y(), 30 * 44);
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, kMaxOffset + 44})) << "more rows: the content stays";
}

TEST_F(PullingRefreshTableViewTest, EndOfListShowsItsStateAndStartsNothing) {
    auto t = makeTable();
    auto footer = t->footerView();
    t->setReachedTheEnd(true);
    EXPECT_EQ(footer->stateLabel()->text(), "已加载完");
    EXPECT_TRUE(footer->arrow()->isHidden());
    drag(*t, {kMaxOffset, kMaxOffset + 60});
    EXPECT_EQ(owner->loadStarts, 0);
    EXPECT_EQ(footer->state(), LoadingView::EndReached);

    t->setReachedTheEnd(false);
    EXPECT_EQ(footer->stateLabel()->text(), "上拉加载更多");
    EXPECT_FALSE(footer->arrow()->isHidden());
    // The same drag as before, now starting a load, which shows that the end state alone had
    // stopped it.
    drag(*t, {kMaxOffset, kMaxOffset + 60});
    EXPECT_EQ(owner->loadStarts, 1);
}

TEST_F(PullingRefreshTableViewTest, NormalAndHeaderOnlyModesStartNothingByPulling) {
    auto normal = makeTable(false, true);
    EXPECT_TRUE(normal->headerView()->isHidden());
    drag(*normal, {-20, -60});
    drag(*normal, {kMaxOffset, kMaxOffset + 60});
    EXPECT_EQ(owner->refreshStarts, 0);
    EXPECT_EQ(owner->loadStarts, 0);
    EXPECT_EQ(normal->contentInset(), ui::EdgeInsets{});
    // Taken out so that the next table has the window to itself. The counters are shared and still
    // at zero, so the single refresh below belongs to the second table.
    normal->removeFromSuperview();

    auto headerOnly = makeTable(true);
    EXPECT_TRUE(headerOnly->footerView()->isHidden());
    drag(*headerOnly, {kMaxOffset, kMaxOffset + 60});
    EXPECT_EQ(owner->loadStarts, 0);
    drag(*headerOnly, {-20, -60});
    EXPECT_EQ(owner->refreshStarts, 1) << "the header still refreshes";
}

TEST_F(PullingRefreshTableViewTest, FinishingWithAMessageFlashesAnOrangeStripForAboutTwoSeconds) {
    auto t = makeTable();
    // Starts a refresh by code, so that the finishing call has something to end.
    t->quietRefreshing();
    t->tableViewDidFinishedLoadingWithMessage("");
    // Longer than the strip's whole life, so one that was merely late would have appeared by now.
    ui::test::advance(3);
    EXPECT_EQ(t->msgLabel(), nullptr) << "an empty message flashes nothing";

    t->quietRefreshing();
    ASSERT_EQ(owner->refreshStarts, 2);
    t->tableViewDidFinishedLoadingWithMessage("更新了5条内容");
    EXPECT_EQ(t->msgLabel(), nullptr) << "the strip comes once the inset is back";
    ui::test::advance(0.36);
    // Held here so its parent can be checked after the table has dropped it.
    auto strip = t->msgLabel();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->superview(), t);
    EXPECT_EQ(strip->text(), "更新了5条内容");
    EXPECT_EQ(strip->backgroundColor(), ui::Color::orange());
    EXPECT_EQ(strip->frame(), (ui::Rect{0, 0, 320, 20})) << "slid down to the top of the visible area";
    // 0.4 s sliding in and 1.2 s at rest bring the strip to the start of its slide-out. The final
    // 0.4 s completes the two seconds.
    ui::test::advance(0.4 + 1.2);
    EXPECT_EQ(t->msgLabel(), strip) << "still there while it slides out";
    ui::test::advance(0.4);
    EXPECT_EQ(t->msgLabel(), nullptr);
    EXPECT_EQ(strip->superview(), nullptr);
}

TEST_F(PullingRefreshTableViewTest, DateLineCountsWholeDaysElapsed) {
    // 2015-03-18 00:30 in Asia/Shanghai.
    const double now = tolvane::test::kFixedWallTime - 9.5 * 3600;
    // Half past midnight is chosen so that one hour earlier already falls on the previous date,
    // which separates elapsed days from calendar days.
    foundation::RunLoop::main().setWallTime(now);
    struct Case {
        double secondsBefore;
        std::string line;
    };
    // The word follows the whole days elapsed: 1 hour is 0 days, 25 hours are 1 and 49 hours are
    // 2, and from 3 days on the full date is written. So 25 hours back is the evening of 16 March
    // and still reads as one day ago. A negative span counts as today.
    const std::vector<Case> cases = {
        {3600, "最后更新: 今天 23:30"},  // yesterday evening, less than a whole day ago
        {25 * 3600, "最后更新: 昨天 23:30"},
        {49 * 3600, "最后更新: 前天 23:30"},
        {73 * 3600, "最后更新: 2015-03-14 23:30"},
        {-86400, "最后更新: 今天 00:30"},            // a date in the future
        {29 * 86400, "最后更新: 2015-02-17 00:30"},  // a month ago
    };
    auto t = makeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The owner's date takes the place of the clock's present time in the line.
        owner->refreshDate = foundation::Date{now - c.secondsBefore};
        t->quietRefreshing();
        t->tableViewDidFinishedLoading();
        EXPECT_EQ(t->headerView()->dateLabel()->text(), c.line);
    }
}

TEST_F(PullingRefreshTableViewTest, ReloadDuringARefreshLeavesFooterAndInsetsAlone) {
    auto t = makeTable();
    drag(*t, {-20, -50});
    ASSERT_TRUE(t->headerView()->isLoading());
    // A reload in the middle of a refresh must not clear the top inset, or the header would close
    // before the owner has finished.
    t->reloadData();
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{44, 0, 0, 0}));
    EXPECT_EQ(t->footerView()->frame().y(), kContent);

    t->tableViewDidFinishedLoading();
    // The offset was still -44, the header's strip, so closing the inset brings it to 0. A table
    // scrolled elsewhere keeps its place, as in the first refresh test.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 0})) << "the content slides back up";
    owner->rows = 25;
    t->reloadData();
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(t->footerView()->frame().y(), 25 * 44);

    // Three rows make 132 points, less than the table's 400. The footer takes the larger of the
    // two, so it never shows over empty space.
    owner->rows = 3;
    t->reloadData();
    EXPECT_EQ(t->footerView()->frame().y(), 400) << "short content: just below the visible area";
}

TEST_F(PullingRefreshTableViewTest, RefreshByCode) {
    auto t = makeTable();
    t->launchRefreshing();
    EXPECT_EQ(owner->refreshStarts, 1);
    EXPECT_TRUE(t->headerView()->isLoading());
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -44}));
    // Ends the first refresh, so the quiet one below starts from the idle state.
    t->tableViewDidFinishedLoading();

    // A position in mid-list, where any jump to the header would be seen.
    t->setContentOffset({0, 200});
    t->quietRefreshing();
    EXPECT_EQ(owner->refreshStarts, 2);
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 200})) << "a quiet refresh does not scroll";
}

TEST_F(PullingRefreshTableViewTest, AutoScrollGoesOnePageFurtherWhenALoadBringsRows) {
    auto t = makeTable();
    t->setAutoScrollToNextPage(true);
    drag(*t, {kMaxOffset, kMaxOffset + 60});
    ASSERT_EQ(owner->loadStarts, 1);
    // The order is finish, then reload: the finish leaves the page step pending and the reload
    // carries it out once the new rows are known.
    t->tableViewDidFinishedLoading();
    owner->rows = 40;
    t->reloadData();
    // 480 + 44 = 524 is where the load left the list, and one page of 400 takes it to 924. Forty
    // rows are 1760 points high, so there is room for the full step.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, kMaxOffset + 44 + 400}));
    // Only the load's own growth scrolls.
    owner->rows = 60;
    t->reloadData();
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, kMaxOffset + 44 + 400}));
}

TEST_F(PullingRefreshTableViewTest, AGoneOwnerIsNotCalled) {
    auto t = makeTable();
    // The table does not keep its owner alive, so this removes its data source and both delegates
    // at once. The header must still enter and leave its loading state without them.
    owner.reset();
    t->quietRefreshing();
    EXPECT_TRUE(t->headerView()->isLoading());
    t->tableViewDidFinishedLoading();
    EXPECT_FALSE(t->headerView()->isLoading());
}

TEST_F(PullingRefreshTableViewTest, SnapshotOfARefreshingList) {
    auto t = makeTable();
    // No refresh has finished yet, so the date line would be empty; it is filled by hand with a
    // time one hour before the fixed clock.
    t->headerView()->updateRefreshDate(foundation::Date{tolvane::test::kFixedWallTime - 3600});
    drag(*t, {-20, -50});
    snapshot("kit-pulling-table-refreshing");
    ui::Rect spinner =
        t->headerView()->activityView()->convertRectToView(t->headerView()->activityView()->bounds(), window.get());
    // The spinner's centre is at 385 in a header whose top is at -400, and the list is scrolled to
    // -44, so it appears at 385 - 400 + 44 = 29 in the window.
    EXPECT_GE(spinner.minY(), 0) << "the spinner shows inside the 44 points above the rows";
    EXPECT_LE(spinner.maxY(), 44);
}

}  // namespace
