// The two-sided segment: its two overlapping buttons in a rounded outline and the side
// it tells its delegate.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/ZJSegmentView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Layer.h"
#include "ui/test/Driver.h"

namespace {

// Keeps the reported indexes in the order they arrive, so a test can check how often the delegate
// was called as well as with what.
class SideRecorder : public ZJSegmentViewDelegate {
  public:
    void zjSegmentViewDidSelectedIndex(long index) override { sides.push_back(index); }
    std::vector<long> sides;
};

class ZJSegmentViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // The recorder and the host are set by their member initialisers before this body runs, so
    // both exist here although the recorder is declared further down.
    ZJSegmentViewTest() {
        segment = QVBaseView::viewWithFrame<ZJSegmentView>(ui::Rect(60, 100, 200, 30));
        segment->setDelegate(recorder);
        segment->prepared();
        host->addSubview(segment);
    }
    std::shared_ptr<SideRecorder> recorder = std::make_shared<SideRecorder>();
    std::shared_ptr<ZJSegmentView> segment;
};

TEST_F(ZJSegmentViewTest, BuildsTwoOverlappingButtonsInARoundedOutline) {
    // The segment is 200 wide, and the right button starts at 0.4 of that, 80. The left one ends
    // at 95, so the two share the strip from 80 to 95. The right one ends at 201, one past the
    // edge, where the segment's clipping cuts it.
    EXPECT_EQ(segment->leftBtn()->frame(), ui::Rect(0, 0, 95, 30));
    EXPECT_EQ(segment->rightBtn()->frame(), ui::Rect(80, 0, 121, 30));
    EXPECT_EQ(segment->leftBtn()->currentTitle(), std::optional<std::string>("全部"));
    EXPECT_EQ(segment->rightBtn()->currentTitle(), std::optional<std::string>("仅作者"));
    EXPECT_TRUE(segment->leftBtn()->isSelected()) << "starts on the left";
    EXPECT_FALSE(segment->rightBtn()->isSelected());
    EXPECT_EQ(segment->leftBtn()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(segment->leftBtn()->currentTitleColor(), ui::Color::rgb255(87, 163, 221));
    EXPECT_EQ(segment->rightBtn()->currentTitleColor(), ui::Color::white());
    // Half the height of 30, which makes both ends of the outline semicircles.
    EXPECT_DOUBLE_EQ(segment->layer().cornerRadius(), 15);
    EXPECT_DOUBLE_EQ(segment->layer().borderWidth(), 1);
    EXPECT_EQ(segment->layer().borderColor(), ui::Color::white());
    EXPECT_TRUE(segment->clipsToBounds());
    // The right button lies over the part of the left one that reaches past 0.4 W.
    EXPECT_EQ(segment->subviews().back(), segment->rightBtn());
    // The point lies 85 into the segment, inside the shared strip of 80 to 95, so either button
    // could claim it. The one added last lies on top and gets the tap.
    EXPECT_EQ(ui::test::tapAt({60 + 85, 115}), segment->rightBtn());
}

TEST_F(ZJSegmentViewTest, ChoosingASideTellsTheDelegateOnlyOnAChange) {
    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_TRUE(segment->rightBtn()->isSelected());
    EXPECT_FALSE(segment->leftBtn()->isSelected());
    EXPECT_EQ(segment->rightBtn()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(segment->leftBtn()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(recorder->sides, std::vector<long>{1});

    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_EQ(recorder->sides, std::vector<long>{1}) << "already chosen";

    ASSERT_TRUE(ui::test::tapReaches(segment->leftBtn()));
    EXPECT_EQ(recorder->sides, (std::vector<long>{1, 0}));
    EXPECT_EQ(segment->rightBtn()->backgroundColor(), ui::Color::clear());

    // An index other than 0 or 1 is accepted here: 5 selects the right side and is reported as 1,
    // not as 5. Setting the index from code tells the delegate just as a tap does.
    segment->setZJSegmentViewSelectedIndex(5);
    EXPECT_TRUE(segment->rightBtn()->isSelected());
    segment->setZJSegmentViewSelectedIndex(0);
    EXPECT_TRUE(segment->leftBtn()->isSelected());
    EXPECT_EQ(recorder->sides, (std::vector<long>{1, 0, 1, 0}));

    recorder.reset();  // held weakly: a later choice tells nobody and breaks nothing
    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_TRUE(segment->rightBtn()->isSelected());
}

TEST_F(ZJSegmentViewTest, Snapshot) {
    // The white outline and the white title of the unselected side need a coloured ground to be
    // visible in the picture.
    host->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
    snapshot("kit_segment_view");
}

}  // namespace
