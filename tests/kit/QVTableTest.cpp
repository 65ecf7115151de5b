// The lazy table driven as a user drives it: real drags of its scroll view (held, moved,
// released, springing back under the inset in force), the owner forwarding the two
// scroll callbacks, the work done through the lazy-load delegate on the background queue
// (stepped by hand) or through the choke hooks, and the end applied on the main loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVTable.h"
#include "kit/QVTableCell.h"
#include "kit/QVTableHeaderFooter.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Rendering.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// A list screen's part: data source, table delegate (forwarding the scroll callbacks)
// and lazy-load delegate.
class ListOwner : public ui::TableViewDataSource, public ui::TableViewDelegate, public QVTableLazyLoadDelegate {
  public:
    // Weak, so the owner does not keep a table alive. The scroll callbacks lock it and forward
    // nothing while it is unset or once the table is gone.
    std::weak_ptr<QVTable> table;
    int rows = 10;
    // Zero leaves the row count alone. Another value replaces rows when the load-more work runs,
    // so the reload at the end of that work sees the new count.
    int rowsAfterLoadMore = 0;
    bool choke = false;
    // Three answers are possible: true means nothing more to load, false means there is more, and
    // empty means the delegate gives no answer.
    std::optional<bool> notAnyMore;
    // Atomic because the plain work hooks can run on a worker thread while the test reads the
    // counters on the main thread.
    std::atomic<int> refreshActions{0};
    std::atomic<int> loadMoreActions{0};
    int refreshDone = 0;
    int loadMoreDone = 0;
    int refreshChokes = 0;
    int loadMoreChokes = 0;
    int rowQueries = 0;
    std::thread::id refreshThread;
    std::thread::id doneThread;
    // Kept by the choke hook so that the test decides when the work ends. Calling it leaves it
    // stored, which lets a test call it a second time.
    Completion pendingRefresh;
    Completion pendingLoadMore;
    std::function<void(ui::ScrollView&)> afterScroll;

    int numberOfRowsInSection(ui::TableView&, int) override {
        ++rowQueries;
        return rows;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto cell = ui::make<QVTableCell>(QVTableCell::kDefaultFrame);
        cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "条动态");
        return cell;
    }
    void scrollViewDidScroll(ui::ScrollView& s) override {
        // The table is updated before the probe runs, so afterScroll sees the header as it stands
        // for the new offset and not for the one before.
        if (auto t = table.lock()) t->tableViewDidScroll(s);
        if (afterScroll) afterScroll(s);
    }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool) override {
        if (auto t = table.lock()) t->tableViewDidEndDragging(s);
    }

    void qvTableRefreshAction() override {
        refreshThread = std::this_thread::get_id();
        ++refreshActions;
    }
    void qvTableRefreshActionDone() override {
        doneThread = std::this_thread::get_id();
        ++refreshDone;
    }
    bool qvTableRefreshChokeAction(Completion completion) override {
        // Returning false declines the work, and the table then queues the plain hook. Returning
        // true takes the work over, and the refresh stays open until the stored completion is
        // called.
        if (!choke) return false;
        ++refreshChokes;
        pendingRefresh = std::move(completion);
        return true;
    }
    void qvTableLoadMoreAction() override {
        ++loadMoreActions;
        // Changes the data in the work step, before the end reloads the table. The test that uses
        // it steps the queue by hand.
        if (rowsAfterLoadMore) rows = rowsAfterLoadMore;
    }
    void qvTableLoadMoreActionDone() override { ++loadMoreDone; }
    bool qvTableLoadMoreChokeAction(Completion completion) override {
        if (!choke) return false;
        ++loadMoreChokes;
        pendingLoadMore = std::move(completion);
        return true;
    }
    std::optional<bool> qvTableLoadNotAnyMore() override { return notAnyMore; }
};

constexpr ui::Rect kTableFrame{0, 0, 320, 400};

class QVTableTest : public tolvane::test::AppScreenTest {
  protected:
    struct Options {
        double topInset = 0;
        bool insideContent = true;
        int rows = 10;
        bool withDelegate = true;
    };

    // Builds a table in a fixed order: the footer mode, dates, delegates and insets are set before
    // prepared(). The owner learns of the table after that, so scroll callbacks during the set-up
    // are not forwarded. The reload then places the footer, and running animations are finished
    // before the offset is set.
    std::shared_ptr<QVTable> makeTable(const Options& o) {
        owner->rows = o.rows;
        auto t = QVTable::tableWithFrame(kTableFrame);
        t->setIsLoadMoreInsideContent(o.insideContent);
        t->setRefreshLastEventDate(foundation::Calendar::now());
        t->setLoadMoreLastEventDate(foundation::Calendar::now());
        t->setDataSource(std::weak_ptr<ui::TableViewDataSource>(owner));
        t->setDelegate(std::weak_ptr<ui::TableViewDelegate>(owner));
        if (o.withDelegate) t->setLazyLoadDelegate(std::weak_ptr<QVTableLazyLoadDelegate>(owner));
        t->setTEdgeInsets({o.topInset, 0, 0, 0});
        t->prepared();
        window->addSubview(t);
        owner->table = t;
        t->reloadData();
        ui::test::finishAnimations();
        // At rest under the top inset, as a screen shows it.
        t->setContentOffset({0, -o.topInset});
        return t;
    }

    // The values are content offsets, not finger distances: negative ones pull the content down
    // past its top. With release false the finger stays down, and the test goes on with dragTo()
    // or releaseDrag(). A failed ASSERT here leaves this helper but not the calling test.
    static void drag(QVTable& t, std::vector<double> offsets, bool release = true) {
        std::vector<ui::Point> points;
        for (double y : offsets) points.push_back({0, y});
        ASSERT_TRUE(ui::test::dragScroll(t, points, release));
    }
    static std::size_t pendingJobs() { return foundation::BackgroundQueue::pendingCount(); }
    static void runMainLoop() { foundation::RunLoop::main().runUntilIdle(); }
    static foundation::Date now() { return foundation::Calendar::now(); }

    std::shared_ptr<ListOwner> owner = std::make_shared<ListOwner>();
};

// The parameter is the table's own top inset. Offsets in the test are written relative to it, so a
// pull of 50 points ends at -50 without an inset and at -114 with an inset of 64.
class QVTableInsetTest : public QVTableTest, public ::testing::WithParamInterface<double> {};

TEST_P(QVTableInsetTest, PullPastThresholdStartsOneRefreshThatEndsOnTheMainLoop) {
    const double top = GetParam();
    auto t = makeTable({.topInset = top});
    auto& header = *t->refresh();
    EXPECT_TRUE(header.isHidden());
    EXPECT_EQ(header.state(), QVDynamic::Normal);

    // Held at 30 points: the header is 30 high right above the content, still normal.
    drag(*t, {-top - 10, -top - 30}, false);
    EXPECT_FALSE(header.isHidden());
    EXPECT_EQ(header.frame(), (ui::Rect{0, -30, 320, 30}));
    EXPECT_EQ(header.state(), QVDynamic::Normal);

    // At 50 points the arrow turns over.
    t->dragTo({0, -top - 50});
    EXPECT_EQ(header.state(), QVDynamic::Awaken);
    EXPECT_NEAR(header.animateImageView()->transform().angle(), M_PI, 1e-9);

    // Letting go starts the work; the content settles 40 points lower.
    foundation::Date started = now();
    ui::test::releaseDrag(*t);
    EXPECT_EQ(header.state(), QVDynamic::Respond);
    EXPECT_TRUE(t->isInLazyEvent());
    // The inset in force grows by 40 for the time of the work, from 0 to 40 or from 64 to 104, and
    // the offset comes to rest at its negative. That leaves a strip of 40 points for the header.
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{40 + top, 0, 0, 0}));
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -40 - top}));
    EXPECT_FALSE(header.dotIndicatorView()->isHidden());
    EXPECT_EQ(pendingJobs(), 1u) << "the plain hook waits on the background queue";
    EXPECT_EQ(owner->refreshActions, 0);

    // Pulling and letting go again while it runs changes nothing and starts nothing.
    drag(*t, {-top - 70});
    EXPECT_EQ(header.state(), QVDynamic::Respond);
    EXPECT_EQ(pendingJobs(), 1u);
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -40 - top}));

    // The background work runs; its end waits for the main loop.
    foundation::RunLoop::main().advance(5);
    // The clock has moved on by 5 since the release, so the date stored at the end can be told
    // apart from the one at the start.
    EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_EQ(owner->refreshActions, 1);
    EXPECT_EQ(header.state(), QVDynamic::Respond);
    EXPECT_TRUE(t->isInLazyEvent());
    // Counted after the background work and before the main loop turns, so a higher count
    // afterwards comes from the reload that belongs to the end.
    int queriesBefore = owner->rowQueries;

    runMainLoop();
    EXPECT_EQ(owner->refreshDone, 1);
    EXPECT_GT(owner->rowQueries, queriesBefore) << "the table reloaded";
    EXPECT_EQ(header.state(), QVDynamic::Normal);
    EXPECT_TRUE(header.isHidden());
    ASSERT_TRUE(t->refreshLastEventDate());
    EXPECT_EQ(*t->refreshLastEventDate(), now());
    EXPECT_NE(*t->refreshLastEventDate(), started);
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{top, 0, 0, 0}));
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -top})) << "the content returns to its rest";
    EXPECT_FALSE(t->isInLazyEvent());
    EXPECT_EQ(owner->refreshActions, 1);
}

INSTANTIATE_TEST_SUITE_P(TopInsets, QVTableInsetTest, ::testing::Values(0.0, 64.0));

TEST_F(QVTableTest, PlainHookRunsOffTheMainThreadAndItsEndOnTheMainLoop) {
    // Hands the work to a real worker thread instead of the hand-stepped queue. It has to come
    // before the drag, which is what queues the job.
    foundation::BackgroundQueue::setManual(false);
    auto t = makeTable({});
    drag(*t, {-20, -50});
    ASSERT_TRUE(t->isInLazyEvent());
    // The end is posted to the main loop, so the loop has to keep turning here. Merely waiting for
    // the worker would leave the table in its lazy event.
    ASSERT_TRUE(pump([&] { return !t->isInLazyEvent(); }));
    // The thread id written by the work hook is a plain field, so it is read after the queue has
    // gone idle.
    foundation::BackgroundQueue::waitIdle();
    EXPECT_EQ(owner->refreshActions, 1);
    EXPECT_NE(owner->refreshThread, std::this_thread::get_id());
    EXPECT_EQ(owner->refreshDone, 1);
    EXPECT_EQ(owner->doneThread, std::this_thread::get_id()) << "the end runs on the main loop";
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Normal);
}

TEST_F(QVTableTest, ShortPullStartsNothingAndTheHeaderShrinksAwayAsTheContentSpringsBack) {
    auto t = makeTable({});
    auto header = t->refresh();
    std::vector<double> heights;
    bool hiddenAtRest = false;
    owner->afterScroll = [&](ui::ScrollView& s) {
        // Samples the spring-back and leaves out the drag itself. A hidden header counts as 0
        // high, since its frame may still hold an older height.
        if (s.isDecelerating()) heights.push_back(header->isHidden() ? 0 : header->frame().height());
        // Starts out false and is written at offset 0, so the check below passes if the content
        // reached its rest with the header already hidden by then.
        if (s.contentOffset().y == 0) hiddenAtRest = header->isHidden();
    };
    drag(*t, {-10, -20, -30});
    ASSERT_GE(heights.size(), 2u) << "the spring-back moves through intermediate offsets";
    // Sorted when read backwards means that the heights do not grow from one sample to the next:
    // 20, 8, 0 would pass, and 8, 20, 0 would not.
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend())) << "the header only shrinks";
    EXPECT_LT(heights.front(), 30);
    EXPECT_EQ(heights.back(), 0);
    EXPECT_TRUE(hiddenAtRest);
    EXPECT_EQ(header->state(), QVDynamic::Normal);
    EXPECT_FALSE(t->isInLazyEvent());
    EXPECT_EQ(pendingJobs(), 0u);
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
}

TEST_F(QVTableTest, WithoutDelegateARefreshStillRunsItsCycle) {
    // Leaves out the lazy-load delegate alone. The owner remains data source and table delegate,
    // so rows and scroll callbacks work as usual.
    auto t = makeTable({.withDelegate = false});
    // Emptied after the table is built, so that the records searched below come from the drag and
    // not from the set-up.
    ui::AnimationLog::shared().clear();
    int queriesBefore = owner->rowQueries;
    drag(*t, {-20, -50});
    EXPECT_EQ(t->contentInset().top, 40);
    const auto& records = ui::AnimationLog::shared().records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const ui::AnimationRecord& r) {
        return r.duration == 0.2;
    })) << "the inset moves over 0.2 s";

    foundation::RunLoop::main().advance(3);
    // A job is queued even with nobody to do the work. Its end goes the usual way through the main
    // loop, which is what reloads the table, stores the date and takes the inset back.
    EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    runMainLoop();
    EXPECT_GT(owner->rowQueries, queriesBefore);
    EXPECT_EQ(*t->refreshLastEventDate(), now());
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Normal);
    EXPECT_EQ(owner->refreshActions, 0);
}

TEST_F(QVTableTest, ChokeHookTakesTheWorkOnTheMainThreadAndEndsItOnce) {
    owner->choke = true;
    auto t = makeTable({});
    drag(*t, {-20, -50});
    EXPECT_EQ(owner->refreshChokes, 1);
    // The hook answered true, so the table queues no job of its own and the plain hook stays
    // uncalled.
    EXPECT_EQ(pendingJobs(), 0u);
    EXPECT_EQ(owner->refreshActions, 0);
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Respond);

    runMainLoop();
    EXPECT_TRUE(t->isInLazyEvent()) << "nothing ends before the delegate calls back";
    ASSERT_TRUE(owner->pendingRefresh);
    // Called on the main thread, the completion ends the refresh before it returns. The checks
    // that follow need no further turn of the main loop.
    owner->pendingRefresh();
    EXPECT_FALSE(t->isInLazyEvent());
    EXPECT_EQ(owner->refreshDone, 1);
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Normal);
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});

    // A second call of the same completion does not end anything again.
    owner->pendingRefresh();
    EXPECT_EQ(owner->refreshDone, 1);
}

// The end of the content is its height less the 400 of the frame, but not below 0. With the footer
// inside, 20 rows end at 920 - 400 = 520 and the footer awakens 5 further on, at 525. As a subview
// it awakens 45 past 880 - 400 = 480, which is 525 again. Three rows are 132 high, or 172 with the
// footer, so both modes count from 0.
TEST_F(QVTableTest, FooterAwakensAtItsThresholdPastTheEnd) {
    struct Case {
        bool insideContent;
        int rows;
        double restingOffset;  // at this offset the footer stays normal
        double awakeOffset;    // one point further it awakens
    };
    // Frame 400 high, rows 44 high; a footer inside the content adds 40 to it.
    const std::vector<Case> cases = {
        {true, 20, 880 + 40 - 400 + 4, 880 + 40 - 400 + 5},  // 5 points past the end
        {false, 20, 880 - 400 + 44, 880 - 400 + 45},         // 45 points past the end
        {true, 3, 4, 5},                                     // short content: pushed up 5
        {false, 3, 44, 45},                                  // short content: pushed up 45
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "inside " << c.insideContent << ", rows " << c.rows);
        auto t = makeTable({.insideContent = c.insideContent, .rows = c.rows});
        drag(*t, {c.restingOffset}, false);
        EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal);
        // The finger is still down from the drag above, so the state follows the offset in both
        // directions and no work starts.
        t->dragTo({0, c.awakeOffset});
        EXPECT_EQ(t->loadMore()->state(), QVDynamic::Awaken);
        t->dragTo({0, c.restingOffset});
        EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal) << "pulled back, it calms down";
        // Taken out of the window before the next case adds its own table; the owner is then
        // pointed at the new one.
        t->removeFromSuperview();
    }
}

TEST_F(QVTableTest, LoadMoreAsSubviewKeepsTheFooterInViewUntilTheWorkEnds) {
    owner->rowsAfterLoadMore = 30;
    auto t = makeTable({.insideContent = false, .rows = 20});
    auto footer = t->loadMore();
    EXPECT_EQ(footer->frame().y(), 880) << "the footer waits under the last row";

    drag(*t, {400, 480, 530});
    // The drag ends at 530, past the threshold of 525, so letting go starts the load.
    EXPECT_EQ(footer->state(), QVDynamic::Respond);
    EXPECT_EQ(t->contentInset(), (ui::EdgeInsets{0, 0, 40, 0}));
    // The bottom inset of 40 moves the furthest resting place from 880 - 400 = 480 to 520, which
    // shows the whole footer at the lower edge.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 520})) << "rests with the footer showing";
    EXPECT_EQ(pendingJobs(), 1u);

    drag(*t, {560});
    EXPECT_EQ(pendingJobs(), 1u) << "no second load while one runs";

    foundation::RunLoop::main().advance(2);
    foundation::BackgroundQueue::runPending();
    EXPECT_EQ(owner->loadMoreActions, 1);
    // The hook has run, but the footer keeps spinning until the end is applied by the main loop.
    EXPECT_EQ(footer->state(), QVDynamic::Respond);
    runMainLoop();
    EXPECT_EQ(owner->loadMoreDone, 1);
    EXPECT_EQ(footer->state(), QVDynamic::Normal);
    EXPECT_EQ(*t->loadMoreLastEventDate(), now());
    EXPECT_FALSE(t->isInLazyEvent());
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{});
    EXPECT_EQ(t->contentSize().height, 30 * 44);
    EXPECT_EQ(footer->frame().y(), 30 * 44) << "the footer follows the new content";
    // The new content is 1320 high and can rest at up to 920, so the offset of 520 stays valid
    // after the inset is gone and the list does not jump.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 520}));
}

TEST_F(QVTableTest, LoadMoreInsideContentStartsFromTheFooterView) {
    auto t = makeTable({.insideContent = true, .rows = 20});
    EXPECT_EQ(t->tableFooterView(), t->loadMore());
    EXPECT_EQ(t->contentSize().height, 880 + 40);
    // The content with its footer ends at 520 and the threshold lies at 525, so releasing at 530
    // starts the load.
    drag(*t, {300, 530});
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::Respond);
    EXPECT_EQ(t->contentInset(), ui::EdgeInsets{}) << "the footer is already part of the content";
    // The same resting place as with a subview footer, reached without an inset: 920 of content
    // less 400 of frame.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, 520}));
    foundation::BackgroundQueue::runPending();
    runMainLoop();
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal);
    EXPECT_EQ(owner->loadMoreActions, 1);
}

TEST_F(QVTableTest, NothingMoreToLoadKeepsTheFooterInForcedSpecial) {
    // Set before the table is built, because the reload inside makeTable() is what asks for the
    // answer.
    owner->notAnyMore = true;
    auto t = makeTable({.insideContent = false, .rows = 20});
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::ForcedSpecial) << "set by the reload";
    // Well past the 525 at which this footer would awaken, so it is the forced state that holds
    // the load back.
    drag(*t, {540});
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::ForcedSpecial);
    EXPECT_EQ(pendingJobs(), 0u);
    EXPECT_FALSE(t->isInLazyEvent());

    owner->notAnyMore = false;
    t->reloadData();
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal);

    // A refresh end without an answer brings the footer back to normal too.
    t->makeLoadMoreNotMore(true);
    // Takes the answer away, so the reset to normal must come from the end of the refresh itself
    // and not from a delegate that says there is more.
    owner->notAnyMore.reset();
    drag(*t, {-50});
    foundation::BackgroundQueue::runPending();
    runMainLoop();
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal);
}

TEST_F(QVTableTest, ReloadWhileLoadingMoreEndsTheFootersSpinningAtOnce) {
    // Keeps the load open until the stored completion is called, which leaves time for a reload in
    // between.
    owner->choke = true;
    auto t = makeTable({.insideContent = false, .rows = 20});
    drag(*t, {530});
    ASSERT_EQ(t->loadMore()->state(), QVDynamic::Respond);
    foundation::RunLoop::main().advance(60);
    // The clock was moved by 60 just before, so the footer's date equals now() below because this
    // reload stored it.
    t->reloadData();
    EXPECT_EQ(t->loadMore()->state(), QVDynamic::Normal);
    EXPECT_EQ(*t->loadMoreLastEventDate(), now());
    EXPECT_TRUE(t->loadMore()->dotIndicatorView()->isHidden());
    // The footer's state and the table's lazy event are separate. The reload resets the first, and
    // the second lasts until the completion is called.
    EXPECT_TRUE(t->isInLazyEvent()) << "the work itself has not ended";
    owner->pendingLoadMore();
    EXPECT_FALSE(t->isInLazyEvent());
    EXPECT_EQ(owner->loadMoreDone, 1);
}

TEST_F(QVTableTest, LaunchRefreshingActsOnceAndRefreshingEveryTime) {
    owner->choke = true;
    auto t = makeTable({.topInset = 64});
    t->launchRefreshing();
    // A start by code imitates a pull: it scrolls to -110, made up of the inset of 64, the
    // threshold of 45 and one point more, which awakens the header.
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -45 - 1 - 64})) << "one point past the threshold";
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Awaken);
    EXPECT_EQ(owner->refreshChokes, 0) << "the release comes when the scroll ends";
    // Gives the scroll time to finish. Its end stands in for the finger letting go and moves the
    // header from Awaken to Respond.
    ui::test::advance(0.25);
    EXPECT_EQ(owner->refreshChokes, 1);
    EXPECT_EQ(t->refresh()->state(), QVDynamic::Respond);
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -40 - 64}));
    owner->pendingRefresh();
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -64}));

    // The launch variant has had its one run, so this call leaves both the hook count and the
    // offset as they were.
    t->launchRefreshing();
    ui::test::advance(0.25);
    EXPECT_EQ(owner->refreshChokes, 1);
    EXPECT_EQ(t->contentOffset(), (ui::Point{0, -64}));

    t->refreshing();
    ui::test::advance(0.25);
    EXPECT_EQ(owner->refreshChokes, 2);
    // The running refresh is ended before the next one is asked for, so the third count comes from
    // a table at rest.
    owner->pendingRefresh();
    t->refreshing();
    ui::test::advance(0.25);
    EXPECT_EQ(owner->refreshChokes, 3);
}

TEST_F(QVTableTest, WithoutRefreshSupportThereIsNoHeaderAndPullingDoesNothing) {
    auto t = QVTable::tableWithFrame(kTableFrame);
    // Both switches are set before prepared(), so this table is put together by hand: makeTable()
    // leaves them alone and has no option for them.
    t->setSupportRefresh(false);
    t->setSupportLoadMore(false);
    t->setDataSource(std::weak_ptr<ui::TableViewDataSource>(owner));
    t->setDelegate(std::weak_ptr<ui::TableViewDelegate>(owner));
    t->setLazyLoadDelegate(std::weak_ptr<QVTableLazyLoadDelegate>(owner));
    t->prepared();
    owner->table = t;
    window->addSubview(t);
    EXPECT_EQ(t->refresh(), nullptr);
    EXPECT_EQ(t->loadMore(), nullptr);
    EXPECT_EQ(t->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    drag(*t, {-60});
    // With no header to drive, a refresh asked for by code is ignored just like the pull of 60
    // before it.
    t->refreshing();
    ui::test::advance(1);
    EXPECT_EQ(pendingJobs(), 0u);
    EXPECT_FALSE(t->isInLazyEvent());
}

TEST_F(QVTableTest, SubviewFooterWaitsBelowTheVisibleAreaForShortContent) {
    auto t = makeTable({.topInset = 64, .insideContent = false, .rows = 3});
    // Three rows take 132 points, less than the 336 that stay visible under the inset, so the
    // footer waits at 336. With 20 rows the content is longer, and the footer moves to 880.
    EXPECT_EQ(t->loadMore()->frame(), (ui::Rect{0, 400 - 64, 320, 40}));
    owner->rows = 20;
    t->reloadData();
    EXPECT_EQ(t->loadMore()->frame().y(), 880);
}

TEST_F(QVTableTest, KitCellDrawsWhiteWithAnInsetSeparatorAlongTheBottom) {
    auto cell = ui::make<QVTableCell>(ui::Rect{0, 0, 320, 44});
    EXPECT_EQ(QVTableCell::cellHeight(), 44);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    ui::Image image = ui::renderView(*cell, 2);
    // Turns points into pixels of an image drawn at scale 2, dropping the fraction: y = 43.2 gives
    // pixel row 86, which covers 43.0 to 43.5 points of the 44 point cell.
    auto at = [&](double x, double y) { return image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    const ui::Color white = ui::Color::white();
    const ui::Color line = ui::Color::rgb255(224, 224, 224);
    // Compares each channel, alpha included, with a tolerance of 0.02. The line and white differ
    // by 31 of 255 steps, about 0.12, so the two cannot be taken for each other.
    auto near = [](const ui::Color& a, const ui::Color& b) {
        return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02 &&
               std::abs(a.a - b.a) < 0.02;
    };
    EXPECT_TRUE(near(at(5, 20), white));
    EXPECT_TRUE(near(at(160, 42), white));
    EXPECT_TRUE(near(at(5, 43.2), white)) << "the line starts 10 points in";
    EXPECT_TRUE(near(at(12, 43.2), line));
    EXPECT_TRUE(near(at(318, 43.2), line));
}

// A subclass that draws its own separator and a header view with its hook.
class OwnSeparatorCell : public QVTableCell {
  public:
    using QVTableCell::QVTableCell;
    int preparedCalls = 0;
    ui::Rect drawnIn;
    // Counts calls of the set-up hook. A virtual call made in the base constructor would not reach
    // this override, so the call has to come once the object is complete.
    void prepared() override { ++preparedCalls; }
    // Switches the stock drawing off as well as handing over the line, so what this class paints
    // is what the cell shows.
    bool defineSeparatorLineByOverwrite() const override { return true; }
    void defineSeparatorLineIn(const ui::Rect& rect, ui::GraphicsContext& ctx) override {
        drawnIn = rect;
        ctx.setFillColor(ui::Color::red());
        ctx.fillRect(rect);
    }
};

// Counts how often the set-up hook reaches a header subclass, with the base class's constructors
// inherited unchanged.
class CountingHeader : public QVTableHeaderFooter {
  public:
    using QVTableHeaderFooter::QVTableHeaderFooter;
    int preparedCalls = 0;
    void prepared() override { ++preparedCalls; }
};

TEST_F(QVTableTest, SubclassHooksRunAtConstructionAndOwnSeparatorReplacesTheDrawing) {
    auto cell = ui::make<OwnSeparatorCell>(ui::Rect{0, 0, 320, 44});
    EXPECT_EQ(cell->preparedCalls, 1);
    ui::Image image = ui::renderView(*cell, 1);
    EXPECT_EQ(cell->drawnIn, (ui::Rect{0, 0, 320, 44}));
    // At scale 1 this is the bottom one of 44 pixel rows, where the stock cell has its grey line.
    // Red here shows that neither the line nor the white fill was painted over it.
    ui::Color c = image.pixelAt(100, 43);
    EXPECT_GT(c.r, 0.9);
    EXPECT_LT(c.g, 0.1) << "no white fill and no grey line";

    auto header = ui::make<CountingHeader>(ui::Rect{0, 0, 320, 22}, "id");
    EXPECT_EQ(header->preparedCalls, 1);
    EXPECT_EQ(header->reuseIdentifier(), "id");
}

TEST_F(QVTableTest, SnapshotOfARefreshingTable) {
    // Holds the refresh in Respond, so the picture is taken in a state that does not end by
    // itself.
    owner->choke = true;
    auto t = makeTable({.rows = 12});
    t->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    // A finger moves in small steps: the header grows with it up to the threshold.
    drag(*t, {-10, -20, -30, -40, -44, -50});
    // The header keeps the 44 points of the last step below the threshold of 45. The step to 50
    // turns it to Awaken without making it taller.
    EXPECT_EQ(t->refresh()->frame(), (ui::Rect{0, -44, 320, 44}));
    ASSERT_EQ(t->refresh()->state(), QVDynamic::Respond);
    snapshot("kit-lazy-table-refreshing");
    // The header shows the dots in view above the first row.
    ui::Rect dots =
        t->refresh()->dotIndicatorView()->convertRectToView(t->refresh()->dotIndicatorView()->bounds(), window.get());
    EXPECT_GE(dots.minY(), 0);
    EXPECT_LE(dots.maxY(), 40);
    // Measured in the window, where the table starts at y = 0. The strip opened by the refresh
    // runs from 0 to 40, so dots centred in it have their middle at 20.
    EXPECT_NEAR(dots.midY(), 20, 0.5);
}

}  // namespace
