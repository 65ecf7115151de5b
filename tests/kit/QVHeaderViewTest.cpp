/*
 * Checks how a header bar shares its width among left, middle and right items and how it keeps
 * them clear of the status bar. The fixture's bar() puts a bar on a host view, hands over the
 * three groups, calls prepared() and forces a layout pass, after which the tests read frames.
 * Right items run inward from the right edge, and an item of width 0 takes its whole share less
 * the gap. Two tests build the bar by hand, one to change a setting before prepared(), the other
 * to read the item lists without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/QVHeaderView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace {

using Items = std::vector<std::shared_ptr<ui::View>>;

// The order is left, right, middle, first for the proportions and then for the gaps. The 3
// therefore belongs to the middle, and the bar splits 1/5, 3/5, 1/5 from left to right.
constexpr QVHeaderStruct kScreenStruct{1, 1, 3, 10, 10, 10};

// Only the width counts in the expected frames; the height of 10 gives way to the height of the
// bar's inner band.
std::shared_ptr<ui::View> item(double width) { return ui::make<ui::View>(ui::Rect(0, 0, width, 10)); }

class QVHeaderViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // A bar on top of the host, prepared with the items given, laid out.
    std::shared_ptr<QVHeaderView> bar(const QVHeaderStruct& s, double height, const Items& left, const Items& mid,
                                      const Items& right) {
        auto header = QVHeaderView::headerWithStruct(s, height);
        host->addSubview(header);
        // All three groups are handed over before prepared(), and frames are read only after the
        // layout pass that follows. An empty list leaves its group empty.
        header->addItemsToHeader(left, QVHeaderView::kPositionLeft);
        header->addItemsToHeader(mid, QVHeaderView::kPositionMiddle);
        header->addItemsToHeader(right, QVHeaderView::kPositionRight);
        header->prepared();
        window->layoutIfNeeded();
        return header;
    }
};

TEST_F(QVHeaderViewTest, OnRelease7TheItemsOfA64PointBarFillTheBandBelowTheStatusBar) {
    auto left = item(30);
    auto mid = item(0);
    auto right = item(30);
    auto header = bar(kScreenStruct, 64, {left}, {mid}, {right});

    EXPECT_TRUE(header->isAutoLayout());
    EXPECT_EQ(header->frame(), ui::Rect(0, 0, 320, 64));
    // The top inset is the usual 5 plus 20 for the status bar, so the band is 64 - 25 - 5 = 34
    // points high.
    EXPECT_EQ(header->edgeInsets(), ui::EdgeInsets(25, 5, 5, 5));
    for (const auto& v : {left, mid, right}) {
        EXPECT_EQ(v->superview(), header);
        EXPECT_EQ(v->frame().minY(), 25);
        EXPECT_EQ(v->frame().maxY(), 59);
    }
    // Inner width 310, shares 62 | 186 | 62, gaps 10.
    EXPECT_EQ(left->frame(), ui::Rect(10, 25, 30, 34));
    // Half a gap stands before the first item of a group: 5 + 62 + 5 = 72. The width is the share
    // less one gap, 186 - 10 = 176.
    EXPECT_EQ(mid->frame(), ui::Rect(72, 25, 176, 34)) << "an item of no width takes its share";
    // Measured from the right edge: 320 - 5 - 5 = 310, and 30 points back from there is 280.
    EXPECT_EQ(right->frame(), ui::Rect(280, 25, 30, 34));
}

TEST_F(QVHeaderViewTest, ALeftItemShrinksToItsShareWhileARightItemKeepsItsWidth) {
    auto left = item(30);
    auto right = item(30);
    // Shares of a tenth: 31 - 10 = 21 points for an item of each side.
    auto header = bar({1, 1, 8, 10, 10, 10}, 64, {left}, {}, {right});
    EXPECT_EQ(left->frame(), ui::Rect(10, 25, 21, 34));
    // The right item has the same 21 points to itself but stays 30 wide, growing inward from 310
    // to 280.
    EXPECT_EQ(right->frame(), ui::Rect(280, 25, 30, 34));
}

TEST_F(QVHeaderViewTest, ItemsOfAGroupChainWithTheirGap) {
    // m1 is narrower than its room of 51.67 - 4 = 47.67 and keeps its 40 points; m2 has no width
    // and takes the 47.67.
    auto l1 = item(20), l2 = item(20), r1 = item(20), r2 = item(20), m1 = item(40), m2 = item(0);
    bar({2, 2, 2, 6, 8, 4}, 64, {l1, l2}, {m1, m2}, {r1, r2});
    // Inner 310, each group a third (103.33); two items each: 51.67 minus the gap.
    EXPECT_EQ(l1->frame().minX(), 5 + 3);
    EXPECT_EQ(l2->frame().minX(), l1->frame().maxX() + 6);
    EXPECT_EQ(r1->frame().maxX(), 320 - 5 - 4);
    // The first right item is the outermost one, so r2 stands to the left of r1.
    EXPECT_EQ(r2->frame().maxX(), r1->frame().minX() - 8);
    EXPECT_DOUBLE_EQ(m1->frame().minX(), 5 + 310.0 / 3 + 2);
    EXPECT_EQ(m1->frame().width(), 40);
    EXPECT_DOUBLE_EQ(m2->frame().minX(), m1->frame().maxX() + 4);
    EXPECT_DOUBLE_EQ(m2->frame().width(), 310.0 / 6 - 4);
}

TEST_F(QVHeaderViewTest, WidthsAndPlacesFollowTheBarsWidth) {
    auto mid = item(0);
    auto right = item(30);
    auto header = bar(kScreenStruct, 64, {}, {mid}, {right});
    // The host is resized after prepared(), so the new frames must come from the layout pass
    // alone, without preparing again.
    host->setFrame(ui::Rect(0, 0, 480, 568));
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame(), ui::Rect(0, 0, 480, 64));
    // Inner 470: the middle starts at 5 + 94 + 5 and is 282 - 10 wide.
    EXPECT_EQ(mid->frame(), ui::Rect(104, 25, 272, 34));
    EXPECT_EQ(right->frame(), ui::Rect(440, 25, 30, 34));
}

// With all three proportions 0 there is no sum to divide by, so each becomes 1 and a group gets
// 310 / 3 points. The gaps given are kept: the middle item loses 12 in width and starts half of
// that, 6, into its share.
TEST_F(QVHeaderViewTest, ProportionsThatAddUpToNothingAreLaidOutEqually) {
    auto mid = item(0);
    auto header = bar({0, 0, 0, 10, 10, 12}, 64, {}, {mid}, {});
    EXPECT_EQ(header->headerStruct().leftProportion, 1);
    EXPECT_EQ(header->headerStruct().midProportion, 1);
    EXPECT_EQ(header->headerStruct().rightProportion, 1);
    EXPECT_EQ(header->headerStruct().midHorizontalGap, 12);
    EXPECT_DOUBLE_EQ(mid->frame().width(), 310.0 / 3 - 12);
    EXPECT_DOUBLE_EQ(mid->frame().minX(), 5 + 310.0 / 3 + 6);
}

TEST_F(QVHeaderViewTest, AGroupWithoutShareOrItemsAddsNothing) {
    auto left = item(30);
    auto mid = item(30);
    // The left group has an item but a proportion of 0, the right group a proportion but no item;
    // neither puts a view into the bar.
    auto header = bar({0, 1, 3, 10, 10, 10}, 64, {left}, {mid}, {});
    EXPECT_FALSE(left->superview());
    EXPECT_EQ(mid->superview(), header);
    // The background image view is the bar's only other subview.
    EXPECT_EQ(header->subviews().size(), 2u);
}

TEST_F(QVHeaderViewTest, TheStatusBarInsetDependsOnReleaseAndSetting) {
    struct Case {
        const char* version;
        bool autoFix;
        double height;
        double top;
        double bottom;
    };
    // The 20 extra points need both release 7 or later and the setting switched on. Each of the
    // first two cases lacks one of them and keeps the top inset of 5; the bottom inset is 5
    // throughout.
    for (const Case c : {Case{"6.1", true, 44, 5, 39}, Case{"7.0", false, 64, 5, 59}, Case{"8.0", true, 64, 25, 59}}) {
        SCOPED_TRACE(c.version);
        ui::Device::current().setSystemVersion(c.version);
        auto header = QVHeaderView::headerWithStruct(kScreenStruct, c.height);
        host->addSubview(header);
        auto mid = item(0);
        header->addItemToHeader(mid, QVHeaderView::kPositionMiddle);
        header->setAutoFixIOSVersion(c.autoFix);
        header->prepared();
        window->layoutIfNeeded();
        EXPECT_EQ(header->frame().height(), c.height);
        EXPECT_EQ(mid->frame().minY(), c.top);
        EXPECT_EQ(mid->frame().maxY(), c.bottom);
        header->removeFromSuperview();
    }
}

TEST_F(QVHeaderViewTest, AddingItems) {
    auto header = QVHeaderView::headerWithStruct(kScreenStruct, 64);
    EXPECT_EQ(header->expectHeight(), 64);
    EXPECT_TRUE(header->autoFixIOSVersion());
    auto a = ui::make<ui::View>(ui::Rect(3, 4, 10, 20));
    header->addItemToHeader(a, 44, QVHeaderView::kPositionRight);
    EXPECT_EQ(a->bounds(), ui::Rect(0, 0, 44, 20)) << "the width is set, the rest kept";
    // With two arguments the number is the position, not a width. 3 names none of the groups, so
    // the item is dropped, as are the null item, the empty list and the position -1 below.
    header->addItemToHeader(item(5), 3);
    header->addItemToHeader(nullptr, QVHeaderView::kPositionLeft);
    header->addItemsToHeader({}, QVHeaderView::kPositionLeft);
    header->addItemsToHeader({item(1), item(2)}, -1);
    header->addItemsToHeader({item(1), item(2)}, QVHeaderView::kPositionLeft);
    EXPECT_EQ(header->rightItems(), Items{a});
    EXPECT_EQ(header->leftItems().size(), 2u);
    EXPECT_TRUE(header->midItems().empty());
}

TEST_F(QVHeaderViewTest, SnapshotOfTheBar) {
    auto back = ui::make<ui::Button>(ui::Rect(0, 0, 30, 30), ui::ButtonType::Custom);
    back->setTitle("<", ui::ControlState::Normal);
    auto title = ui::make<ui::Label>();
    title->setText("班级话题");
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextColor(ui::Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    auto more = ui::make<ui::Button>(ui::Rect(0, 0, 44, 30), ui::ButtonType::Custom);
    more->setTitle("发布", ui::ControlState::Normal);
    auto header = bar(kScreenStruct, 64, {back}, {title}, {more});
    header->setBackgroundColor(ui::Color::rgb255(87, 163, 221, 0.9));
    snapshot("header-bar");
    // The label was made without a frame, so its height comes from the band and its width from the
    // middle share.
    EXPECT_EQ(title->frame().height(), 34);
}

}  // namespace
