// The five-state refresh indicators: the state machine (every allowed and refused move),
// the header's and footer's actions, the parts they show and the last-update line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "kit/QVDynamic.h"
#include "kit/QVLoadMore.h"
#include "kit/QVRefresh.h"
#include "tests/support/TestFixture.h"
#include "ui/AnimationLog.h"

namespace {

// A plain indicator that records the entry actions it runs.
class RecordingDynamic : public QVDynamic {
  public:
    std::vector<std::string> actions;
    // This action and the awaken one run the base version first and then record, so the indicator
    // behaves as usual while the test watches.
    void normalStateAction() override {
        QVDynamic::normalStateAction();
        actions.push_back("normal");
    }
    void awakenStateAction() override {
        QVDynamic::awakenStateAction();
        actions.push_back("awaken");
    }
    void respondStateAction() override { actions.push_back("respond"); }
    // It only records, so a step-end request leaves the indicator in state 3. QVRefresh's version
    // goes on to normal, which changes the answer as well.
    void stepEndStateAction() override { actions.push_back("stepEnd"); }
    void forcedSpecialAction() override { actions.push_back("forcedSpecial"); }
};

constexpr double kHour = 3600;

class QVDynamicTest : public tolvane::test::TolvaneTest {
  protected:
    // Creation and prepared() are separate steps: before the second, only the background image
    // view exists. The default frame puts a 40-point header directly above y 0.
    template <class T>
    std::shared_ptr<T> makePrepared(const ui::Rect& frame = {0, -40, 320, 40}) {
        auto view = QVBaseView::viewWithFrame<T>(frame);
        view->prepared();
        return view;
    }

    // Walks a plain indicator to `state` through allowed moves only.
    static void driveTo(RecordingDynamic& d, int state) {
        // A fresh indicator is in state 3, from which 0 is allowed, so the walk starts there. To
        // reach 2 it passes 0, 1 and 2; to reach 3 it goes all the way round.
        const std::vector<int> path = {0, 1, 2, 3};
        // State 4 is accepted from anywhere, so one move is enough.
        if (state == 4) {
            ASSERT_TRUE(d.dynamicSateChangeTo(4));
        } else {
            for (int s : path) {
                // A failed ASSERT leaves only this helper and not the test that called it; the
                // checks there still run.
                ASSERT_TRUE(d.dynamicSateChangeTo(s));
                if (s == state) break;
            }
        }
        ASSERT_EQ(d.state(), state);
        // The actions of the walk are dropped, so that only those of the move under test are
        // compared.
        d.actions.clear();
    }

    static foundation::Date now() { return foundation::Calendar::now(); }
    // A negative argument gives a time in the future, which the last-update test uses.
    static foundation::Date ago(double seconds) { return {now().secondsSince1970 - seconds}; }
};

TEST_F(QVDynamicTest, EveryMoveIsAllowedOrRefusedByTheTable) {
    struct Case {
        int from;
        int requested;
        int after;
        // The answer says whether the indicator ended in the requested state, not whether anything
        // happened: 1 to 1 answers true without an action, 2 to 1 answers false and stays at 2.
        bool answer;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases = {
        // to normal: from anything but normal
        {0, 0, 0, true, {}},
        {1, 0, 0, true, {"normal"}},
        {2, 0, 0, true, {"normal"}},
        {3, 0, 0, true, {"normal"}},
        {4, 0, 0, true, {"normal"}},
        // to awaken: from normal only
        {0, 1, 1, true, {"awaken"}},
        {1, 1, 1, true, {}},
        {2, 1, 2, false, {}},
        {3, 1, 3, false, {}},
        {4, 1, 4, false, {}},
        // to respond: from awaken only
        {0, 2, 0, false, {}},
        {1, 2, 2, true, {"respond"}},
        {2, 2, 2, true, {}},
        {3, 2, 3, false, {}},
        {4, 2, 4, false, {}},
        // to stepEnd: from respond only
        {0, 3, 0, false, {}},
        {1, 3, 1, false, {}},
        {2, 3, 3, true, {"stepEnd"}},
        {3, 3, 3, true, {}},
        {4, 3, 4, false, {}},
        // to forcedSpecial: from anything, its action running again from 4
        {0, 4, 4, true, {"forcedSpecial"}},
        {1, 4, 4, true, {"forcedSpecial"}},
        {2, 4, 4, true, {"forcedSpecial"}},
        {3, 4, 4, true, {"forcedSpecial"}},
        {4, 4, 4, true, {"forcedSpecial"}},
        // values outside the machine change nothing
        {0, 5, 0, false, {}},
        {2, -1, 2, false, {}},
        {4, 5, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.requested));
        // Each row gets its own indicator, so a wrong move in one cannot spoil the next.
        auto d = makePrepared<RecordingDynamic>();
        driveTo(*d, c.from);
        EXPECT_EQ(d->dynamicSateChangeTo(c.requested), c.answer);
        EXPECT_EQ(d->state(), c.after);
        EXPECT_EQ(d->actions, c.actions);
    }
}

TEST_F(QVDynamicTest, AFreshIndicatorIsInStepEndAndLeavesItOnlyForNormal) {
    auto d = QVBaseView::viewWithFrame<RecordingDynamic>({0, 0, 320, 40});
    EXPECT_EQ(d->state(), QVDynamic::StepEnd);
    EXPECT_TRUE(d->subviews().size() == 1u) << "only the background image view before prepared";
    d->prepared();
    // Awaken is refused because it needs normal first. Besides normal, the forced special state
    // can be entered from here too, which driveTo relies on.
    EXPECT_FALSE(d->dynamicSateChangeTo(QVDynamic::Awaken));
    EXPECT_EQ(d->state(), QVDynamic::StepEnd);
    EXPECT_TRUE(d->dynamicSateChangeTo(QVDynamic::Normal));
    EXPECT_EQ(d->actions, (std::vector<std::string>{"normal"}));
}

TEST_F(QVDynamicTest, PlainIndicatorLaysOutArrowAndLinesInsideItsInsets) {
    auto d = makePrepared<QVDynamic>({0, 0, 320, 40});
    // Inner height 35: the labels start one inner height right of the 40-point inset.
    EXPECT_EQ(d->topLabel()->frame(), (ui::Rect{75, 2.5, 170, 17.5}));
    // The inner height of 35 is split into two lines of 17.5: 2.5 to 20 and 20 to 37.5. The left
    // edge is 40 + 35 = 75, and 75 points stay free on the right as well.
    EXPECT_EQ(d->bottomLabel()->frame(), (ui::Rect{75, 20, 170, 17.5}));
    // The 21-point arrow is centred in the 40-point height: (40 - 21) / 2 = 9.5.
    EXPECT_EQ(d->animateImageView()->frame(), (ui::Rect{40, 9.5, 16, 21}));
    EXPECT_EQ(d->indicatorView()->center(), d->animateImageView()->center());
    EXPECT_TRUE(d->indicatorView()->isHidden());
    EXPECT_EQ(d->topLabel()->font().pointSize(), 14);
    EXPECT_EQ(d->bottomLabel()->font().pointSize(), 12);
    EXPECT_TRUE(d->autoresizingMask() & ui::Autoresizing::FlexibleWidth);

    // The plain indicator has no arrow picture: starting leaves the arrow and no spinner.
    d->startImageViewAnimating();
    EXPECT_FALSE(d->animateImageView()->isHidden());
    EXPECT_TRUE(d->indicatorView()->isHidden());
    EXPECT_FALSE(d->indicatorView()->isAnimating());
}

TEST_F(QVDynamicTest, RefreshHeaderRunsItsCycleWithTitlesArrowAndDots) {
    auto header = makePrepared<QVRefresh>();
    ASSERT_TRUE(header->dynamicSateChangeTo(QVDynamic::Normal));
    // The title is still written although its label is hidden, so the text can be used to follow
    // the state.
    EXPECT_EQ(header->topLabel()->text(), "下拉刷新");
    EXPECT_TRUE(header->topLabel()->isHidden()) << "the animated indicator hides its lines";
    EXPECT_TRUE(header->bottomLabel()->isHidden());
    EXPECT_EQ(header->animateImageView()->center(), (ui::Point{160, 20}));
    EXPECT_FALSE(header->animateImageView()->image().isNull());

    // Emptied first, so that the last entry below can only come from the awaken move, which turns
    // the arrow.
    ui::AnimationLog::shared().clear();
    ASSERT_TRUE(header->dynamicSateChangeTo(QVDynamic::Awaken));
    EXPECT_EQ(header->topLabel()->text(), "松开即可刷新");
    EXPECT_NEAR(header->animateImageView()->transform().angle(), M_PI, 1e-9) << "arrow turned over";
    ASSERT_NE(ui::AnimationLog::shared().last(), nullptr);
    EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().last()->duration, 0.3);

    ASSERT_TRUE(header->dynamicSateChangeTo(QVDynamic::Respond));
    EXPECT_EQ(header->topLabel()->text(), "正在刷新...");
    EXPECT_TRUE(header->animateImageView()->isHidden());
    ASSERT_TRUE(header->dotIndicatorView());
    EXPECT_FALSE(header->dotIndicatorView()->isHidden());
    EXPECT_TRUE(header->dotIndicatorView()->isAnimating());
    ASSERT_EQ(header->dotIndicatorView()->circles().size(), 4u);
    for (const auto& dot : header->dotIndicatorView()->circles()) {
        // The colour is optional and is read through on the next line, so the test stops here if
        // there is none.
        ASSERT_TRUE(dot->backgroundColor());
        EXPECT_EQ(dot->backgroundColor()->a, 1.0) << "the dots are opaque";
    }
    EXPECT_TRUE(header->indicatorView()->isHidden()) << "the plain spinner never shows";

    // The end: stamped now, back to normal, and the request answers no.
    foundation::RunLoop::main().advance(90);
    // The step-end action moves straight on to normal, so the state no longer equals the requested
    // one and the answer is false although the move was carried out.
    EXPECT_FALSE(header->dynamicSateChangeTo(QVDynamic::StepEnd));
    EXPECT_EQ(header->state(), QVDynamic::Normal);
    ASSERT_TRUE(header->lastEventTime());
    EXPECT_EQ(*header->lastEventTime(), now());
    // The clock started at 10:00 and was moved on by 90 seconds; 10:01:30 is shown without its
    // seconds.
    EXPECT_EQ(header->bottomLabel()->text(), "最后更新:今天 10:01");
    EXPECT_EQ(header->topLabel()->text(), "下拉刷新");
    EXPECT_TRUE(header->animateImageView()->transform().isIdentity());
    EXPECT_FALSE(header->animateImageView()->isHidden());
    EXPECT_TRUE(header->dotIndicatorView()->isHidden());
    EXPECT_FALSE(header->dotIndicatorView()->isAnimating());
}

TEST_F(QVDynamicTest, RefreshHeaderGrowsUpwardsKeepingItsBottomEdge) {
    auto header = makePrepared<QVRefresh>({0, -40, 320, 40});
    EXPECT_EQ(header->originFrame(), (ui::Rect{0, -40, 320, 40}));
    header->resizeHeightTo(30);
    // The lower edge stays at y 0, so the top becomes the negative height: -30 for 30 and -44 for
    // 44. With 44 points the arrow's centre lies at 24, still 20 above that edge.
    EXPECT_EQ(header->frame(), (ui::Rect{0, -30, 320, 30}));
    header->resizeHeightTo(44);
    EXPECT_EQ(header->frame(), (ui::Rect{0, -44, 320, 44}));
    // The arrow keeps its distance from the bottom edge.
    EXPECT_DOUBLE_EQ(header->frame().height() - header->animateImageView()->center().y, 20);
}

TEST_F(QVDynamicTest, FooterInForcedSpecialShowsNeitherArrowNorDotsUntilNormal) {
    auto footer = makePrepared<QVLoadMore>({0, 400, 320, 40});
    ASSERT_TRUE(footer->dynamicSateChangeTo(QVDynamic::Normal));
    EXPECT_EQ(footer->topLabel()->text(), "上拉加载更多");
    ASSERT_TRUE(footer->dynamicSateChangeTo(QVDynamic::Awaken));
    ASSERT_TRUE(footer->dynamicSateChangeTo(QVDynamic::Respond));
    EXPECT_FALSE(footer->dotIndicatorView()->isHidden());

    // Forced while the dots are running, so the action has to stop them as well as hide them.
    EXPECT_TRUE(footer->dynamicSateChangeTo(QVDynamic::ForcedSpecial));
    EXPECT_EQ(footer->topLabel()->text(), "没有更多了");
    EXPECT_TRUE(footer->animateImageView()->isHidden());
    EXPECT_TRUE(footer->dotIndicatorView()->isHidden());
    EXPECT_FALSE(footer->dotIndicatorView()->isAnimating());
    // A repeated request runs the action again and still answers yes.
    footer->topLabel()->setText("");
    // The title was blanked just before, so its return proves that the action ran again. The other
    // states accept a repeated request without running theirs.
    EXPECT_TRUE(footer->dynamicSateChangeTo(QVDynamic::ForcedSpecial));
    EXPECT_EQ(footer->topLabel()->text(), "没有更多了");

    // Normal is the only one of the other states that can follow the forced one. It brings the
    // arrow back but not the dots.
    EXPECT_TRUE(footer->dynamicSateChangeTo(QVDynamic::Normal));
    EXPECT_FALSE(footer->animateImageView()->isHidden());
    EXPECT_TRUE(footer->dotIndicatorView()->isHidden());
    EXPECT_EQ(footer->topLabel()->text(), "上拉加载更多");
}

TEST_F(QVDynamicTest, LastUpdateLineCountsElapsedSecondsNotCalendarDays) {
    struct Case {
        double secondsAgo;
        std::string line;
    };
    // Now is 2015-03-18 10:00 in Asia/Shanghai.
    const std::vector<Case> cases = {
        {0, "最后更新:今天 10:00"},
        {23 * kHour, "最后更新:今天 11:00"},  // yesterday's date, less than a day ago
        {-2 * kHour, "最后更新:今天 12:00"},  // the future reads as today
        {86400, "最后更新:昨天 10:00"},
        {172799, "最后更新:昨天 10:00"},
        {172800, "最后更新:前天 10:00"},
        {259199, "最后更新:前天 10:00"},
        {259200, "最后更新:2015-03-15 10:00"},  // the full date, without a word
        {400 * 86400, "最后更新:2014-02-11 10:00"},
    };
    // One indicator serves the whole table, because each update replaces both the stored time and
    // the line. The rows sit on both sides of each limit: 172799 seconds is still one full day and
    // reads 昨天, 172800 is two and reads 前天.
    auto d = makePrepared<QVDynamic>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        // This call stores the time and writes the line at once, unlike setLastEventTime in the
        // next test.
        d->updateLastEventTime(ago(c.secondsAgo));
        EXPECT_EQ(d->bottomLabel()->text(), c.line);
        EXPECT_EQ(*d->lastEventTime(), ago(c.secondsAgo));
    }
}

TEST_F(QVDynamicTest, LastEventTimeIsWrittenAtPreparedAndNotBySettingIt) {
    auto without = makePrepared<QVRefresh>();
    EXPECT_EQ(without->bottomLabel()->text(), "");

    auto with = QVBaseView::viewWithFrame<QVRefresh>({0, -40, 320, 40});
    // It has to be set before prepared(), which writes the line. 25 hours is more than one day and
    // less than two, so it reads as yesterday, at 09:00.
    with->setLastEventTime(ago(25 * kHour));
    with->prepared();
    EXPECT_EQ(with->bottomLabel()->text(), "最后更新:昨天 09:00");

    // If the setter wrote the line, it would now read 今天 10:00.
    with->setLastEventTime(ago(0));
    EXPECT_EQ(with->bottomLabel()->text(), "最后更新:昨天 09:00") << "the setter only stores";
}

}  // namespace
