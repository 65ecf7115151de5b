// The child row of the profile editor: colours by verification state, the buttons that a
// class under verification disables, the class id the class button passes, and the school
// chooser's answer passed on only while the row has a school.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "me/GGClassTableViewCell.h"
#include "shell/GGChooseSchoolViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/test/Driver.h"

namespace {

using namespace me_test;

// Writes each callback down as a short text in one list, so a test compares kind, argument and
// order together, and an empty list means that nothing was reported.
struct RowListener : GGClassTableViewCellDelegate {
    bool didClickUserHeaderImageView() override {
        heard.push_back("photo");
        return true;
    }
    bool didClickClassButtonWithStudent(const std::shared_ptr<GGStudentItem>&, const Value& classId) override {
        // A nil id is spelled out, which keeps a call without an id apart from no call at all.
        heard.push_back("class " + (classId.isNil() ? std::string("nil") : classId.description()));
        return true;
    }
    bool didSelectedSchool(const std::shared_ptr<GGSchoolItem>& school) override {
        heard.push_back("school " + school->schoolName.description());
        return true;
    }
    std::vector<std::string> heard;
};

// Builds a child with a class and, if asked, a school. The join state is set after parsing because
// the JSON carries none; the tests use 1 for joined, 0 for failed and 2 for under verification.
std::shared_ptr<GGStudentItem> child(int isJoined, bool withSchool = true) {
    auto student = GGStudentItem::createByParamters(
        parseJson(withSchool ? R"({"sId":"s1","name":"小明","school":{"id":"9","name":"实验小学","type":"1"},
                       "classObj":{"id":"c4","name":"小三(4)班","grade":3,"index":4}})"
                             : R"({"sId":"s1","name":"小明","classObj":{"id":"c4","name":"小三(4)班"}})"));
    student->classItem->isJoined = Value(isJoined);
    return student;
}

class GGClassTableViewCellTest : public MeScreenTest {
  protected:
    // The row needs a controller inside a navigation stack, because the school button ends in a
    // chooser pushed onto that stack.
    GGClassTableViewCellTest() {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        cell = GGClassTableViewCell::cellFromNib();
        cell->setFrame({0, 80, 320, GGClassTableViewCell::kRowHeight});
        root->view()->addSubview(cell);
        cell->setSuperController(root);
        cell->setDelegate(listener);
    }
    // The same cell is filled again and again within a test, so each fill also checks that nothing
    // of the previous child stays behind. The layout call follows the new student because it works
    // from the student just set.
    void fill(std::shared_ptr<GGStudentItem> student) {
        cell->setStudent(std::move(student));
        cell->layoutCellSubViews();
        settle();
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGClassTableViewCell> cell;
    std::shared_ptr<RowListener> listener = std::make_shared<RowListener>();
};

TEST_F(GGClassTableViewCellTest, OnlyAClassUnderVerificationGreysTheNames) {
    const ui::Color grey = ui::Color::rgb255(103, 103, 103);
    struct Case {
        int isJoined;
        ui::Color names;
        std::string badge;
    };
    // Only state 2 greys the school and class names. A failed class (0) keeps them black and
    // differs from a joined one (1) by its badge alone.
    for (const Case& c :
         {Case{1, ui::Color::black(), ""}, Case{0, ui::Color::black(), "验证失败"}, Case{2, grey, "验证中"}}) {
        SCOPED_TRACE(c.isJoined);
        fill(child(c.isJoined));
        EXPECT_EQ(cell->nameTextField()->text(), "小明");
        EXPECT_EQ(cell->schoolTextField()->text(), "实验小学");
        EXPECT_EQ(cell->classTextField()->text(), "小三(4)班");
        EXPECT_EQ(cell->schoolTextField()->textColor(), c.names);
        EXPECT_EQ(cell->classTextField()->textColor(), c.names);
        EXPECT_EQ(cell->valideStateLabel()->isHidden(), c.badge.empty());
        // For a joined class the badge is hidden, and its text is then left unchecked.
        if (!c.badge.empty()) {
            EXPECT_EQ(cell->valideStateLabel()->text(), c.badge);
        }
    }
    // No request renames a child: the name line offers no button.
    EXPECT_TRUE(cell->nameButton()->isHidden());
    // The loop ended on state 2, so the row is filled again to picture the failed state.
    fill(child(0));
    snapshot(*cell, "me_child_row_failed");
}

TEST_F(GGClassTableViewCellTest, AClassUnderVerificationCanBeNeitherMovedNorChanged) {
    // With state 2 both buttons must do nothing at all: no alert asks about moving, and the
    // listener hears no call.
    fill(child(2));
    ui::test::tap(cell->schoolButton());
    ui::test::tap(cell->classButton());
    settle();
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(GGClassTableViewCellTest, TheClassButtonPassesTheIdOnlyOnceTheFieldWasEmptied) {
    fill(child(1));
    ui::test::tap(cell->classButton());
    // While the field still shows the class name, a tap reports a nil id. Once the text is gone,
    // the same tap passes c4, the id of the class the child still has.
    cell->classTextField()->setText("");
    ui::test::tap(cell->classButton());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"class nil", "class c4"}));
}

TEST_F(GGClassTableViewCellTest, TheChosenSchoolReachesTheEditorOnlyWhenTheRowHadOne) {
    for (bool withSchool : {true, false}) {
        SCOPED_TRACE(withSchool);
        // The listener is shared by both rounds, so what the first one heard must go before the
        // second.
        listener->heard.clear();
        fill(child(0, withSchool));
        ui::test::tap(cell->schoolButton());
        settle();
        // The alert and the chooser appear with or without a school; the two cases part only when
        // the answer comes back.
        ASSERT_NE(ui::test::topAlert(), nullptr);
        EXPECT_TRUE(ui::test::pressAlertButton("确定"));
        settle();
        auto chooser = std::dynamic_pointer_cast<GGChooseSchoolViewController>(nav->topViewController());
        ASSERT_NE(chooser, nullptr);
        auto school = GGSchoolItem::createByParamters(parseJson(R"({"id":"12","name":"第二中学","type":"23"})"));
        // Answers through the chooser's delegate as a pick would, without loading a list of
        // schools. The chooser is then popped by hand, so the next round starts from the root
        // again.
        chooser->delegate()->didSelectSchool(school);
        nav->popViewController(false);
        settle();
        EXPECT_EQ(listener->heard,
                  withSchool ? std::vector<std::string>{"school 第二中学"} : std::vector<std::string>{});
    }
}

TEST_F(GGClassTableViewCellTest, ThePhotoTapIsReportedWhenThereIsSomeoneToTell) {
    fill(child(1));
    ui::test::tap(cell->headerImageView());
    EXPECT_EQ(listener->heard, std::vector<std::string>{"photo"});
    // With the delegate taken away a tap must do no harm, and the count stays at the one call
    // heard before.
    cell->setDelegate({});
    ui::test::tap(cell->headerImageView());
    EXPECT_EQ(listener->heard.size(), 1u);
}

}  // namespace
