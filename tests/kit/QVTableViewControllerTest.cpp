// The table screen as a user meets it: the table under the header bar, the pull-down
// header behind the clear table, the footer under the content; a pull past the threshold
// runs the refresh hook (on the background queue, stepped by hand, or through the choke
// hook) and ends on the main loop; a pull past the end loads more.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVHeaderView.h"
#include "kit/QVTableCell.h"
#include "kit/QVTableViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/InputDriver.h"

namespace {

// Plays a list screen built on the table controller and records what the controller does with it.
// Its set-up overrides write their order to a log, the work hooks count their calls, and the choke
// hook can keep a refresh open until a test ends it. The public switches steer it: withLoadMore is
// read during the set-up, and the others when rows are asked for or when work starts or ends.
class ListScreen : public QVTableViewController {
  public:
    // --- Set-up order, as a subclass sees it ---
    void initTableView() override {
        QVTableViewController::initTableView();
        // Logged after the base call, so if the base called configTableView() from in there, that
        // entry would come first in the log.
        log.push_back("initTableView");
    }
    void configTableView(ui::TableView& table) override {
        QVTableViewController::configTableView(table);
        // Notes whether tableView() already returns the table at this point, so the log checks the
        // state as well as the order.
        log.push_back(tableView() ? "configTableView(table)" : "configTableView(none)");
        // This still comes before prepared(), as the log shows, and a screen configured this way
        // ends up without a footer.
        if (!withLoadMore) setSupportLoadMore(false);
    }
    void prepared() override {
        log.push_back("prepared");
        QVTableViewController::prepared();
    }

    // --- Data ---
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::make<QVTableCell>(QVTableCell::kDefaultFrame);
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44.0; }

    // --- Hooks (the plain ones run on the background queue: counters only) ---
    void qvTableRefreshAction() override { ++refreshActions; }
    void qvTableRefreshActionDone() override { ++refreshDone; }
    void qvTableLoadMoreAction() override { ++loadMoreActions; }
    void qvTableLoadMoreActionDone() override { ++loadMoreDone; }
    // A plain bool stands behind this, so the controller gets a definite answer here and not an
    // empty one.
    std::optional<bool> qvTableLoadNotAnyMore() override { return notAnyMore; }
    bool qvTableRefreshChokeAction(Completion completion) override {
        // Declines by default, which sends the refresh through the background queue. When it
        // accepts, the refresh ends through the stored completion.
        if (!choke) return false;
        pendingRefresh = std::move(completion);
        return true;
    }

    std::vector<std::string> log;
    bool withLoadMore = true;
    bool choke = false;
    bool notAnyMore = false;
    int rows = 3;
    std::atomic<int> refreshActions{0};
    std::atomic<int> loadMoreActions{0};
    int refreshDone = 0;
    int loadMoreDone = 0;
    Completion pendingRefresh;
};

class QVTableViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The two options are set before setUp(), which builds the table and reads withLoadMore on the
    // way. The screen goes into the navigation afterwards, so the tests meet it already laid out
    // under its header bar.
    std::shared_ptr<ListScreen> show(bool withLoadMore = true, int rows = 3) {
        auto screen = std::make_shared<ListScreen>();
        screen->withLoadMore = withLoadMore;
        screen->rows = rows;
        screen->setUp();
        showInNavigation(screen);
        return screen;
    }
    // Takes content offsets, so at rest the table stands at -64 and a pull of 30 points is written
    // as -94. With release false the finger stays down for a later dragTo() or releaseDrag().
    static void drag(ui::TableView& t, std::vector<double> offsets, bool release = true) {
        std::vector<ui::Point> points;
        for (double y : offsets) points.push_back({0, y});
        ASSERT_TRUE(ui::test::dragScroll(t, points, release));
    }
    static std::size_t pendingJobs() { return foundation::BackgroundQueue::pendingCount(); }
    static void runMainLoop() { foundation::RunLoop::main().runUntilIdle(); }
    static constexpr double kHeader = 64;  // the header bar from system 7.0
};

TEST_F(QVTableViewControllerTest, BuildsItsTableUnderTheHeaderBarWithTheHeaderBehindIt) {
    auto screen = show();
    EXPECT_EQ(screen->log, (std::vector<std::string>{"initTableView", "configTableView(table)", "prepared"}));
    EXPECT_TRUE(screen->supportRefresh());
    EXPECT_TRUE(screen->supportLoadMore());
    EXPECT_FALSE(screen->isInLazyEvent());

    auto root = screen->view();
    auto table = screen->tableView();
    EXPECT_EQ(table->frame(), root->bounds());
    EXPECT_EQ(screen->tEdgeInsets(), (ui::EdgeInsets{kHeader, 0, 0, 0}));
    EXPECT_EQ(table->contentInset(), screen->tEdgeInsets());
    EXPECT_EQ(table->scrollIndicatorInsets(), screen->tEdgeInsets());
    // The header indicator lies behind the table, so it can be seen through the table's clear
    // background alone.
    EXPECT_EQ(table->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(root->backgroundColor(), ui::Color::withWhite(0.7));
    EXPECT_EQ(screen->edgesForExtendedLayout(), ui::RectEdge::None);

    // Back to front: the header indicator, the table, the header bar.
    const auto& subviews = root->subviews();
    // Finds a view's place among the root's subviews by its address. Later subviews are drawn over
    // earlier ones, so a smaller index lies further back.
    auto indexOf = [&](const ui::View* v) {
        for (std::size_t i = 0; i < subviews.size(); ++i)
            if (subviews[i].get() == v) return static_cast<long>(i);
        return -1L;
    };
    EXPECT_LT(indexOf(screen->refresh().get()), indexOf(table.get()));
    EXPECT_LT(indexOf(table.get()), indexOf(screen->getQVHeaderView().get()));
    // The frame is in the root view's coordinates. The indicator is a sibling of the table and
    // does not scroll with it, so its place starts at the bar's lower edge.
    EXPECT_EQ(screen->refresh()->frame(), (ui::Rect{0, kHeader, 320, 40}));
    EXPECT_TRUE(screen->refresh()->isHidden());
    EXPECT_EQ(screen->refresh()->state(), QVDynamic::Normal);

    // The footer is a subview of the table, waiting below short content.
    EXPECT_EQ(screen->loadMore()->superview(), table);
    // Three rows are 132 high, shorter than the table, so the footer waits at the full height of
    // the table's frame. The top inset is not taken off here.
    EXPECT_EQ(screen->loadMore()->frame().y(), table->frame().height());
    EXPECT_EQ(screen->loadMore()->state(), QVDynamic::Normal);
}

TEST_F(QVTableViewControllerTest, AtRestTheFirstRowShowsBelowTheHeaderBar) {
    for (int rows : {3, 20}) {  // content shorter and longer than the screen
        SCOPED_TRACE(rows);
        auto screen = show(true, rows);
        auto table = screen->tableView();
        EXPECT_EQ(table->contentOffset(), (ui::Point{0, -kHeader}));
        auto first = table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(first);
        // Row and bar live in different views, so both are converted to window coordinates before
        // their edges are compared.
        const ui::Rect row = first->convertRectToView(first->bounds(), window.get());
        const ui::Rect bar =
            screen->getQVHeaderView()->convertRectToView(screen->getQVHeaderView()->bounds(), window.get());
        EXPECT_EQ(bar.maxY(), kHeader);
        EXPECT_EQ(row.minY(), bar.maxY());
        EXPECT_EQ(screen->refresh()->state(), QVDynamic::Normal);
        EXPECT_TRUE(screen->refresh()->isHidden());
    }
}

TEST_F(QVTableViewControllerTest, TheFooterFollowsTheEndOfTheContent) {
    auto screen = show(true, 20);
    auto table = screen->tableView();
    EXPECT_EQ(screen->loadMore()->frame().y(), 20 * 44);
    screen->rows = 2;
    table->reloadData();
    // Two rows take 88 points, less than the frame, so the reload moves the footer from the end of
    // the content to the table's height.
    EXPECT_EQ(screen->loadMore()->frame().y(), table->frame().height());
}

TEST_F(QVTableViewControllerTest, WithoutLoadMoreThereIsNoFooter) {
    auto screen = show(false, 20);
    EXPECT_FALSE(screen->loadMore());
    EXPECT_TRUE(screen->refresh());
    auto table = screen->tableView();
    // On a screen 568 high the 880 points of rows end at offset 312, so this pulls 100 points past
    // the end, far enough to load more if there were a footer.
    drag(*table, {20 * 44 - 568 + 100});
    EXPECT_FALSE(screen->isInLazyEvent());
    EXPECT_EQ(pendingJobs(), 0u);
}

TEST_F(QVTableViewControllerTest, APullPastTheThresholdRefreshesInTheBackgroundAndEndsOnTheMainLoop) {
    auto screen = show();
    auto table = screen->tableView();
    auto header = screen->refresh();

    // A short pull shows the header growing upwards from its fixed bottom edge.
    drag(*table, {-kHeader - 10, -kHeader - 30}, false);
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(header->state(), QVDynamic::Normal);
    // The bottom edge stays at 104 while the height follows the pull. At 30 points the header
    // covers 74 to 104, so its top edge is the one that moves.
    EXPECT_EQ(header->frame().maxY(), kHeader + 40);
    EXPECT_EQ(header->frame().height(), 30);

    table->dragTo({0, -kHeader - 50});
    EXPECT_EQ(header->state(), QVDynamic::Awaken);
    const foundation::Date started = foundation::Calendar::now();
    ui::test::releaseDrag(*table);
    EXPECT_EQ(header->state(), QVDynamic::Respond);
    EXPECT_TRUE(screen->isInLazyEvent());
    // The top inset goes from 64 to 104 while the work runs, which keeps 40 points open under the
    // bar for the header.
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{kHeader + 40, 0, 0, 0}));
    EXPECT_EQ(pendingJobs(), 1u);

    // Pulling again while it runs starts nothing.
    drag(*table, {-kHeader - 70});
    EXPECT_EQ(pendingJobs(), 1u);

    // Moves the clock between the start and the end, so the date stored in the header shows which
    // of the two was recorded.
    advance(5);
    EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_EQ(screen->refreshActions, 1);
    EXPECT_TRUE(screen->isInLazyEvent()) << "the end waits for the main loop";

    runMainLoop();
    // The main loop applies the end, and the inset and offset are read once the animations have
    // finished.
    ui::test::finishAnimations();
    EXPECT_EQ(screen->refreshDone, 1);
    EXPECT_FALSE(screen->isInLazyEvent());
    EXPECT_TRUE(header->isHidden());
    EXPECT_EQ(header->state(), QVDynamic::Normal);
    ASSERT_TRUE(header->lastEventTime());
    EXPECT_NE(*header->lastEventTime(), started);
    EXPECT_EQ(*header->lastEventTime(), foundation::Calendar::now());
    EXPECT_EQ(table->contentInset(), screen->tEdgeInsets());
    EXPECT_EQ(table->contentOffset(), (ui::Point{0, -kHeader}));
}

TEST_F(QVTableViewControllerTest, AShortPullStartsNothing) {
    auto screen = show();
    drag(*screen->tableView(), {-kHeader - 10, -kHeader - 30});
    EXPECT_FALSE(screen->isInLazyEvent());
    EXPECT_EQ(pendingJobs(), 0u);
    EXPECT_EQ(screen->refresh()->state(), QVDynamic::Normal);
}

TEST_F(QVTableViewControllerTest, RefreshingByCodeGoesThroughTheChokeHookOnce) {
    auto screen = show();
    // Can be set after the screen is shown, because the hook reads it when a refresh starts.
    screen->choke = true;
    screen->refreshing();
    // The refresh by code scrolls first and starts the work when that scroll is over, so the
    // animation is finished before the state is checked.
    ui::test::finishAnimations();
    EXPECT_EQ(screen->refresh()->state(), QVDynamic::Respond);
    EXPECT_TRUE(screen->isInLazyEvent());
    EXPECT_EQ(pendingJobs(), 0u);
    ASSERT_TRUE(screen->pendingRefresh);
    EXPECT_EQ(screen->tableView()->contentInset().top, kHeader + 40);

    runMainLoop();
    EXPECT_TRUE(screen->isInLazyEvent()) << "nothing ends before the hook calls back";
    screen->pendingRefresh();
    EXPECT_FALSE(screen->isInLazyEvent());
    EXPECT_EQ(screen->refreshDone, 1);
    // A second call of the same completion finds the refresh already over and leaves the count at
    // 1.
    screen->pendingRefresh();
    EXPECT_EQ(screen->refreshDone, 1);
    EXPECT_EQ(screen->refreshActions, 0);
}

TEST_F(QVTableViewControllerTest, APullPastTheEndLoadsMoreAndNoMoreStopsIt) {
    auto screen = show(true, 20);
    auto table = screen->tableView();
    auto footer = screen->loadMore();
    // The offset at which the last row meets the table's lower edge. The footer is a subview and
    // adds nothing to the content height, so the threshold counts from here.
    const double end = 20 * 44 - table->frame().height();

    drag(*table, {end + 44}, false);
    EXPECT_EQ(footer->state(), QVDynamic::Normal);
    // The finger is still down, so the state changes in place: 44 points past the end is normal,
    // and 46 is past the threshold.
    table->dragTo({0, end + 46});
    EXPECT_EQ(footer->state(), QVDynamic::Awaken);
    ui::test::releaseDrag(*table);
    EXPECT_EQ(footer->state(), QVDynamic::Respond);
    // The load adds 40 at the bottom and keeps the 64 at the top, so the header bar does not cover
    // the first rows meanwhile.
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{kHeader, 0, 40, 0}));

    // Changed while the load is running. The answer is asked for at its end, so the footer goes
    // from Respond straight to ForcedSpecial.
    screen->notAnyMore = true;
    EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_EQ(screen->loadMoreActions, 1);
    runMainLoop();
    ui::test::finishAnimations();
    EXPECT_EQ(screen->loadMoreDone, 1);
    EXPECT_FALSE(screen->isInLazyEvent());
    EXPECT_EQ(footer->state(), QVDynamic::ForcedSpecial);
    EXPECT_EQ(table->contentInset(), screen->tEdgeInsets());

    // Nothing more to load: a pull past the end does nothing.
    drag(*table, {end + 80});
    EXPECT_EQ(footer->state(), QVDynamic::ForcedSpecial);
    EXPECT_EQ(pendingJobs(), 0u);

    // A refresh leaves it so; once more can be loaded, the next refresh wakes it.
    auto refreshOnce = [&] {
        // Pulls 60 points past the rest, and the lines below carry the refresh through its work,
        // its end on the main loop and the closing animation, so the next call starts from rest.
        drag(*table, {-kHeader - 60});
        foundation::BackgroundQueue::runPending();
        runMainLoop();
        ui::test::finishAnimations();
    };
    // The answer is still that nothing more can be loaded, so this refresh must not reset the
    // footer.
    refreshOnce();
    EXPECT_EQ(footer->state(), QVDynamic::ForcedSpecial);
    screen->notAnyMore = false;
    refreshOnce();
    EXPECT_EQ(footer->state(), QVDynamic::Normal);
    EXPECT_EQ(screen->refreshDone, 2);
}

TEST_F(QVTableViewControllerTest, AScreenGoneBeforeTheEndSkipsIt) {
    auto screen = show();
    drag(*screen->tableView(), {-kHeader - 60});
    ASSERT_EQ(pendingJobs(), 1u);
    // Watches the screen without keeping it alive. The job for it is already queued at this point.
    std::weak_ptr<ListScreen> weak = screen;
    window->setRootViewController(nullptr);
    settle();
    // Drops the test's own reference after the window has let go of its root, and before the job
    // runs.
    screen.reset();
    foundation::BackgroundQueue::runPending();
    runMainLoop();
    // Checked after the job and the main loop have run, so a reference held while they were
    // working does not count, but one left behind would.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
