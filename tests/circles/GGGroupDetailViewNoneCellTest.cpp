// The row shown in place of replies when a post has none.

#include <gtest/gtest.h>

#include "circles/GGGroupDetailViewNoneCell.h"
#include "tests/support/TestFixture.h"

namespace {

class GGGroupDetailViewNoneCellTest : public tolvane::test::TolvaneTest {};

TEST_F(GGGroupDetailViewNoneCellTest, ShowsItsTextOrTheDefault) {
    auto cell = GGGroupDetailViewNoneCell::cell();
    ASSERT_TRUE(cell && cell->noneLabel());
    cell->setNoneMess(std::nullopt);
    EXPECT_EQ(cell->noneLabel()->text(), "暂无数据");
    cell->setNoneMess("还没有专家回复");
    EXPECT_EQ(cell->noneLabel()->text(), "还没有专家回复");
    EXPECT_DOUBLE_EQ(GGGroupDetailViewNoneCell::cellHeight(), 130);
}

}  // namespace
