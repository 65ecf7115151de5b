// One answer row: the staff badge by the answerer's role, also when the row is reused.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/GGReplyMsgItem.h"
#include "core/GGUserItem.h"
#include "foundation/Json.h"
#include "meetings/GGAnswerListCell.h"
#include "tests/support/AppScreenFixture.h"

namespace {

class GGAnswerListCellTest : public tolvane::test::AppScreenTest {};

TEST_F(GGAnswerListCellTest, AReusedRowShowsOnlyTheBadgeOfItsOwnAnswer) {
    struct Case {
        int role;
        bool badge;
        std::string text;
    };
    // One row shows the answers in turn, as a scrolled table reuses it.
    auto cell = GGAnswerListCell::cellFromNib();
    ASSERT_TRUE(cell);
    for (const Case& c : {Case{4, true, "辅导员"}, Case{0, false, ""}, Case{5, true, "班主任"}, Case{1, false, ""},
                          Case{2, true, "级长"}, Case{6, false, ""}}) {
        SCOPED_TRACE(c.role);
        cell->setQuestion(GGReplyMsgItem::createByparameter(foundation::parseJson(fmt::format(
            R"({{"id":"r1","content":"解答","time":1400000000000,"user":{{"uId":"u1","name":"答者","role":{}}}}})",
            c.role))));
        cell->layoutCellSubviews();
        EXPECT_EQ(!cell->markLabel()->isHidden(), c.badge);
        if (c.badge) {
            EXPECT_EQ(cell->markLabel()->text(), c.text);
        }
    }
}

}  // namespace
