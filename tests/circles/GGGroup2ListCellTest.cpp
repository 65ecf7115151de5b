// A post row of a circle's page: its height by title, which mark shows, and how the
// author and school lines keep clear of the reply count.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circles/GGGroup2ListCell.h"
#include "circles/ZJCircleListSectionHeader.h"
#include "tests/support/AppScreenFixture.h"

namespace {

// One post row is filled through setArticletitle and its marks, labels and frames are read back; a
// second fixture drives the section header by calling its button actions directly. The row's
// height comes from a static function of the title, so no row is needed to ask for it. The
// header's height follows from the chosen type and the fold, which each action changes, so the
// calls in that test depend on their order.
class GGGroup2ListCellTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroup2ListCellTest() {
        row = GGGroup2ListCell::cell();
        addHostView()->addSubview(row);
    }
    std::shared_ptr<GGGroup2ListCell> row;
};

TEST_F(GGGroup2ListCellTest, ATitleOfTwoLinesMakesATallRow) {
    // No title counts as a single line, 78 points; the long title further down takes a second line
    // and 26 points more, 104.
    EXPECT_DOUBLE_EQ(GGGroup2ListCell::cellHeightWithTitle(std::nullopt), 78);
    EXPECT_DOUBLE_EQ(GGGroup2ListCell::cellHeightWithTitle(std::string("周末读什么书")), 78);
    EXPECT_DOUBLE_EQ(
        GGGroup2ListCell::cellHeightWithTitle(std::string("孩子放学回家以后总是先玩手机再写作业家长应该怎么引导")),
        104);
}

TEST_F(GGGroup2ListCellTest, OneMarkShowsByPriority) {
    struct Case {
        bool top, essence, fire;
        bool showsTop, showsEssence, showsFire;
    };
    // Each case drops the highest mark of the one before, so the next in line has to appear: top,
    // then essence, then fire, then none.
    for (const Case& c :
         {Case{true, true, true, true, false, false}, Case{false, true, true, false, true, false},
          Case{false, false, true, false, false, true}, Case{false, false, false, false, false, false}}) {
        // The same row is filled again and again, as a reused cell would be, so each fill must
        // also hide the mark the last one showed.
        row->setArticletitle("题", "作者", "学校", "刚刚", "3", false, true, true, c.top, c.essence, c.fire, false);
        EXPECT_EQ(!row->topOrEssenceSymbol()->isHidden(), c.showsTop);
        EXPECT_EQ(!row->essenceSymbol()->isHidden(), c.showsEssence);
        EXPECT_EQ(!row->fireSymbol()->isHidden(), c.showsFire);
    }
    // The photo mark stands outside the priority: it still shows after the last case, where the
    // other three are hidden.
    EXPECT_FALSE(row->photoSymbol()->isHidden());
}

TEST_F(GGGroup2ListCellTest, LongNamesAreCappedAndTheSchoolStopsAtTheReplyCount) {
    row->setArticletitle("求助", "一个名字特别特别长的作者用户", "一所名字特别特别特别长的学校", "2015-03-18", "12345",
                         false, false, false, false, false, false, true);
    EXPECT_DOUBLE_EQ(row->authorLabel()->frame().width(), GGGroup2ListCell::kAuthorMaxWidth);
    // Only an upper limit, unlike the author's exact width, because the reply count may cut the
    // school line shorter than its own maximum.
    EXPECT_LE(row->schoolLabel()->frame().width(), GGGroup2ListCell::kSchoolMaxWidth);
    EXPECT_LE(row->schoolLabel()->frame().maxX(), row->disscussSymbol()->frame().x());
    // The count is placed from the right, ending 5 points before the time, so a longer count or
    // time moves it left and leaves the school less room.
    EXPECT_DOUBLE_EQ(row->disscussLabel()->frame().maxX(), row->timeLabel()->frame().x() - 5);
    // The last argument, true only here, puts the mark 求助 with a space on either side into the
    // title label itself; the second 求助 is the title.
    EXPECT_EQ(row->articleTitleLabel()->text(), " 求助 求助");
}

class ZJCircleListSectionHeaderTest : public tolvane::test::AppScreenTest {};

TEST_F(ZJCircleListSectionHeaderTest, TheHeightFollowsTheTypeAndTheFold) {
    // The frame is 138 high but the reported height starts at 51, so it comes from the header's
    // state and not from its frame.
    auto header = ui::make<ZJCircleListSectionHeader>(ui::Rect{0, 0, 320, 138}, ZJCircleListSectionHeader::kIdentifier);
    EXPECT_DOUBLE_EQ(header->zjCircleListSectionHeaderHeight(), 51);
    auto buttons = header->rcontentView()->buttons();
    header->rcontentView()->didClickButtonAction(*buttons[1]);
    EXPECT_DOUBLE_EQ(header->zjCircleListSectionHeaderHeight(), 138);
    // Folding keeps the chosen type and brings the height from 138 down to 78; it does not return
    // to the 51 of the first type.
    header->didClickCloseAndOpenButtonAction();
    EXPECT_DOUBLE_EQ(header->zjCircleListSectionHeaderHeight(), 78);
    header->rcontentView()->didClickButtonAction(*buttons[2]);
    EXPECT_DOUBLE_EQ(header->zjCircleListSectionHeaderHeight(), 51);
    // The fold was toggled just before, yet after the change of type the button is not selected.
    EXPECT_FALSE(header->rcontentView()->closeAndOpenBtn()->isSelected());
    // A null list of experts is accepted, and the caption then carries no number.
    header->rcontentView()->setScrollViewWithUserViews(nullptr);
    EXPECT_EQ(header->rcontentView()->messLabel()->text(), "本圈特邀专家");
}

}  // namespace
