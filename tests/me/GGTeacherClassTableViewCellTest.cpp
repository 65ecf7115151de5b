// The teacher's class row: the badge and text colour of each verification state, and the
// grade title put in place of a "null" the server could not fill.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Json.h"
#include "me/GGTeacherClassTableViewCell.h"
#include "tests/me/MeFixture.h"
#include "ui/Layer.h"

namespace {

using namespace me_test;

// Sets isJoined by hand after the item is built, so one JSON text can serve every verification
// state.
std::shared_ptr<GGClassItem> classItem(const std::string& json, int isJoined) {
    auto item = GGClassItem::createByParamters(parseJson(json));
    item->isJoined = Value(isJoined);
    return item;
}

class GGTeacherClassTableViewCellTest : public MeScreenTest {};

TEST_F(GGTeacherClassTableViewCellTest, EachStateHasItsBadgeAndTextColour) {
    struct Case {
        int isJoined;
        bool badgeShown;
        std::string badge;
        double width;
        ui::Color badgeColour, textColour;
    };
    const ui::Color grey = ui::Color::rgb255(103, 103, 103);
    // State 1 shows no badge, so its badge text, width and colour are fillers that the loop skips.
    // States 0 and 2 share the grey class text and differ in the badge itself.
    const Case cases[] = {
        {1, false, "", 0, {}, ui::Color::black()},
        {0, true, "验证失败", 74, ui::Color::rgb255(194, 194, 194), grey},
        {2, true, "验证中", 60, ui::Color::rgb255(255, 97, 101), grey},
    };
    auto cell = GGTeacherClassTableViewCell::cellFromNib();
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->valideStateLabel()->layer().borderWidth(), 1);
    // One cell goes through all the states in turn, as a reused row does. The badge hidden for
    // state 1 has to come back for state 0, and its width has to change from 74 to 60 for state 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isJoined);
        cell->setClassItem(classItem(R"({"id":"c1","name":"初二(3)班","grade":8,"index":3})", c.isJoined));
        cell->layoutCellSubViews();
        EXPECT_EQ(cell->classTextField()->text(), "初二(3)班");
        EXPECT_EQ(cell->classTextField()->textColor(), c.textColour);
        EXPECT_EQ(cell->valideStateLabel()->isHidden(), !c.badgeShown);
        if (!c.badgeShown) continue;
        EXPECT_EQ(cell->valideStateLabel()->text(), c.badge);
        EXPECT_DOUBLE_EQ(cell->valideStateLabel()->frame().width(), c.width);
        EXPECT_EQ(cell->valideStateLabel()->textColor(), c.badgeColour);
        EXPECT_EQ(cell->valideStateLabel()->layer().borderColor(), c.badgeColour);
    }
}

TEST_F(GGTeacherClassTableViewCellTest, ANullGradeIsNamedOnlyWhenTheClassHasAGrade) {
    struct Case {
        std::string json, shown;
    };
    // With grade 1 both places that read "null" become 小一, at the start and at the end. Without a
    // grade the name stays as sent. Grade 10 leaves 高一null班 as it is too, so having a grade does
    // not by itself bring the replacement.
    for (const Case& c :
         {Case{R"({"name":"null(2)班 null","grade":1})", "小一(2)班 小一"},
          Case{R"({"name":"null(2)班"})", "null(2)班"}, Case{R"({"name":"高一null班","grade":10})", "高一null班"}}) {
        auto cell = GGTeacherClassTableViewCell::cellFromNib();
        cell->setClassItem(classItem(c.json, 1));
        cell->layoutCellSubViews();
        EXPECT_EQ(cell->classTextField()->text(), c.shown) << c.json;
    }
}

}  // namespace
