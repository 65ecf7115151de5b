// The grade-and-class sheet: which grades a school type offers, what OK reports for the
// chosen rows, and how it leaves the window.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGPickerClassView.h"
#include "core/GGUserItem.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

// Shows the grade-and-class sheet over a host view and checks what its delegate is told. Two
// recorders stand in for the opener: one takes only the required report, whose four arguments are
// kept in this record, and the other also counts cancels. show() lays out the wheels for a school
// type and tapButton() presses a button inside the sheet. expectGone() then lets the hide time
// pass and checks that both the sheet and its overlay have left the window.
struct Choice {
    std::string className;
    std::string gradeCode;
    std::string classIndex;
    std::optional<ui::IndexPath> indexPath;
};

// Answers the required report only.
class RequiredOnly : public GGPickerClassViewDelegate {
  public:
    void didSelectedClassName(const std::string& className, const std::string& gradeCode,
                              const std::string& classsIndex, const std::optional<ui::IndexPath>& indexPath) override {
        choices.push_back({className, gradeCode, classsIndex, indexPath});
    }
    std::vector<Choice> choices;
};

// Also answers the cancel report.
class WithCancel : public RequiredOnly {
  public:
    bool didClickCancelButton() override {
        ++cancels;
        return true;
    }
    int cancels = 0;
};

class GGPickerClassViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
    std::shared_ptr<WithCancel> delegate = std::make_shared<WithCancel>();
    std::shared_ptr<GGPickerClassView> picker = GGPickerClassView::pickerClassView();

    void show(const std::optional<std::string>& type, std::optional<ui::IndexPath> path = std::nullopt) {
        picker->showWithDelegate(delegate, host, type, path);
        settle();
    }
    std::vector<std::string> grades() {
        auto wheel = picker->childClassPicker();
        std::vector<std::string> titles;
        for (int row = 0; row < wheel->numberOfRowsInComponent(0); ++row) titles.push_back(wheel->titleForRow(row, 0));
        return titles;
    }
    bool tapButton(const std::string& title) { return ui::test::tapReaches(ui::test::findByText(title, picker)); }
    void expectGone() {
        // Leaving takes kHideDuration, so the clock is moved on by that much before the two views
        // are looked for.
        advance(GGPickerClassView::kHideDuration);
        EXPECT_FALSE(picker->superview());
        EXPECT_FALSE(window->viewWithTag(GGPickerClassView::kOverlayTag));
    }
};

// These lists are in code order: the kindergarten titles start at -7 and end at 0 for 学前班, then 小一
// is 1, 初一 is 7, 高一 is 10 and 高三 is 12.
const std::vector<std::string> kKindergarten{"幼儿园托儿班", "幼儿园小小班", "幼儿园小班", "幼儿园中班",
                                             "幼儿园大班",   "幼儿园学前班", "幼儿园",     "学前班"};
const std::vector<std::string> kPrimary{"小一", "小二", "小三", "小四", "小五", "小六"};
const std::vector<std::string> kJunior{"初一", "初二", "初三"};
const std::vector<std::string> kSenior{"高一", "高二", "高三"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(GGPickerClassViewTest, TheSchoolTypeChoosesTheGradesInStageOrder) {
    struct Case {
        std::optional<std::string> type;
        std::vector<std::string> grades;
    };
    // Each digit of the type adds a stage: 0 kindergarten, 1 primary, 2 junior, 3 senior. "31"
    // still lists primary first, and in "x2,0" the other characters are skipped. No type means the
    // three school stages without kindergarten, whereas an empty text or a digit with no stage
    // offers no grade at all.
    const std::vector<Case> cases{
        {std::nullopt, join({kPrimary, kJunior, kSenior})},
        {"0123", join({kKindergarten, kPrimary, kJunior, kSenior})},
        {"3", kSenior},
        {"31", join({kPrimary, kSenior})},
        {"x2,0", join({kKindergarten, kJunior})},
        {"", {}},
        {"9", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type.value_or("(nil)"));
        auto fresh = GGPickerClassView::pickerClassView();
        fresh->hadleSchoolType(k.type);
        picker = fresh;
        EXPECT_EQ(grades(), k.grades);
        auto wheel = picker->childClassPicker();
        EXPECT_EQ(wheel->numberOfComponents(), 2);
        // Class numbers run from 1 to 30 and then jump to 51 and 52, which makes 32 rows. From row
        // 30 on, the number is therefore no longer row + 1.
        ASSERT_EQ(wheel->numberOfRowsInComponent(1), 32);
        EXPECT_EQ(wheel->titleForRow(0, 1), "(1)班");
        EXPECT_EQ(wheel->titleForRow(29, 1), "(30)班");
        EXPECT_EQ(wheel->titleForRow(30, 1), "(51)班");
        EXPECT_EQ(wheel->titleForRow(31, 1), "(52)班");
    }
}

TEST_F(GGPickerClassViewTest, OkReportsNameGradeCodeAndClassNumberOfTheChosenRows) {
    struct Case {
        std::optional<std::string> type;
        int gradeRow;
        int classRow;
        const char* name;
        const char* grade;
        const char* number;
    };
    // Handed in with show() and expected back unchanged in the report; it has nothing to do with
    // the rows of the wheels.
    const ui::IndexPath path{2, 1};
    // Grade rows count through the joined stages. With type "0123", row 7 is the eighth
    // kindergarten title, 学前班, code 0; with no type, row 7 is past the six primary grades and 初一,
    // so it is 初二, code 8. Class row 30 gives 51 and not 31.
    for (const Case& k : {
             Case{"0", 0, 0, "幼儿园托儿班(1)班", "-7", "1"},
             Case{"0123", 7, 1, "学前班(2)班", "0", "2"},
             Case{std::nullopt, 7, 11, "初二(12)班", "8", "12"},
             Case{"3", 2, 29, "高三(30)班", "12", "30"},
             Case{"1", 0, 30, "小一(51)班", "1", "51"},
             Case{"1", 5, 31, "小六(52)班", "6", "52"},
         }) {
        SCOPED_TRACE(k.name);
        delegate->choices.clear();
        picker = GGPickerClassView::pickerClassView();
        show(k.type, path);
        auto wheel = picker->childClassPicker();
        ASSERT_TRUE(ui::test::pickRow(*wheel, k.gradeRow, 0));
        ASSERT_TRUE(ui::test::pickRow(*wheel, k.classRow, 1));
        EXPECT_TRUE(delegate->choices.empty()) << "turning a wheel reports nothing";
        ASSERT_TRUE(tapButton("确定"));
        ASSERT_EQ(delegate->choices.size(), 1u);
        const Choice& c = delegate->choices[0];
        EXPECT_EQ(c.className, k.name);
        EXPECT_EQ(c.gradeCode, k.grade);
        EXPECT_EQ(c.classIndex, k.number);
        EXPECT_EQ(c.indexPath, std::optional<ui::IndexPath>(path));
        EXPECT_EQ(picker->selectedClassName(), k.name);
        EXPECT_EQ(delegate->cancels, 0);
        expectGone();
    }
}

TEST_F(GGPickerClassViewTest, ANilIndexPathComesBackNilAndAnEmptyGradeWheelReportsNothing) {
    show(std::nullopt);
    ASSERT_TRUE(tapButton("确定"));
    ASSERT_EQ(delegate->choices.size(), 1u);
    EXPECT_EQ(delegate->choices[0].className, "小一(1)班");
    EXPECT_FALSE(delegate->choices[0].indexPath);
    expectGone();

    // "no stage" contains none of the digits 0 to 3, so the grade wheel is empty. OK then reports
    // nothing, and the count stays at the 1 left by the first half, but the sheet still leaves.
    picker = GGPickerClassView::pickerClassView();
    show("no stage");
    ASSERT_TRUE(tapButton("确定"));
    EXPECT_EQ(delegate->choices.size(), 1u) << "no grade to report";
    EXPECT_EQ(picker->gradeIndex(), "");
    expectGone();
}

TEST_F(GGPickerClassViewTest, SlidesUpOverADimmedOverlayOfTheWholeWindow) {
    // Taken before the sheet is shown, so that its expected place at the bottom, 568 - height, is
    // worked out from its own height.
    const double height = picker->frame().height();
    show("12");
    auto overlay = window->viewWithTag(GGPickerClassView::kOverlayTag);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0.4);
    // The last subview is drawn on top, so the sheet lies above its overlay.
    EXPECT_EQ(window->subviews().back(), picker);
    EXPECT_EQ(picker->frame(), ui::Rect(0, 568 - height, 320, height));
    EXPECT_EQ(picker->presentView(), host);
    snapshot("shell_picker_class");
}

TEST_F(GGPickerClassViewTest, CancelTellsOnlyADelegateThatAnswersAndTheBackgroundTellsNone) {
    show("1");
    ASSERT_TRUE(tapButton("取消"));
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->choices.empty());
    expectGone();

    auto plain = std::make_shared<RequiredOnly>();
    picker = GGPickerClassView::pickerClassView();
    picker->showWithDelegate(plain, host, "1", std::nullopt);
    settle();
    ASSERT_TRUE(tapButton("取消"));
    EXPECT_TRUE(plain->choices.empty());
    expectGone();

    picker = GGPickerClassView::pickerClassView();
    show("1");
    // Taps the dimmed background, not the sheet. The count of 1 is from the cancel at the start of
    // the test, so it shows that this tap added none.
    ui::test::tapAt({160, 100});
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->choices.empty());
    expectGone();
}

TEST_F(GGPickerClassViewTest, ASecondShowOfTheSameSheetRebuildsBothColumns) {
    show("0");
    ASSERT_TRUE(tapButton("取消"));
    expectGone();
    show("3");
    EXPECT_EQ(grades(), kSenior);
    // The eight kindergarten grades are replaced by the three senior ones, not joined by them, and
    // the classes are not doubled either.
    EXPECT_EQ(picker->pickerDict()[GGPickerClassView::kGradeKey].count(), 3u);
    EXPECT_EQ(picker->pickerDict()[GGPickerClassView::kClassKey].count(), 32u);
    ASSERT_TRUE(tapButton("确定"));
    ASSERT_EQ(delegate->choices.size(), 1u);
    // No wheel was turned, so row 0 is reported: 高一, code 10.
    EXPECT_EQ(delegate->choices[0].gradeCode, "10");
}

TEST(GGPickerClassViewGrades, EveryTitleMapsToItsCodeAndOtherTextToZero) {
    struct Case {
        const char* title;
        int code;
    };
    // 0 is both the code of 学前班 and the answer for text that is no grade, so the code alone does
    // not tell the two apart.
    for (const Case& k : {Case{"幼儿园托儿班", -7}, Case{"幼儿园", -1}, Case{"学前班", 0}, Case{"小六", 6},
                          Case{"初一", 7}, Case{"高三", 12}, Case{"大一", 0}, Case{"", 0}}) {
        SCOPED_TRACE(k.title);
        EXPECT_EQ(GGPickerClassView::getGradeNumber(k.title), k.code);
    }
}

// An opener showing a class turns the wheels to it, so OK without turning reports it again;
// what no row has leaves that wheel where it was.
TEST_F(GGPickerClassViewTest, TheWheelsOpenAtTheClassTheOpenerShows) {
    struct Case {
        std::optional<std::string> type;
        const char* grade;
        const char* number;
        const char* reported;
    };
    // Grade and number are looked up separately. Grade 2 is not among the senior grades, so that
    // wheel stays at 高一 while the other turns to 30; number 31 falls in the gap between 30 and 51,
    // so 小六 is found and the class stays at 1.
    for (const Case& k : {
             Case{"1", "2", "3", "小二(3)班"},
             Case{"0123", "0", "51", "学前班(51)班"},
             Case{std::nullopt, "12", "52", "高三(52)班"},
             Case{"3", "2", "30", "高一(30)班"},
             Case{"1", "6", "31", "小六(1)班"},
             Case{"1", "", "x", "小一(1)班"},
         }) {
        SCOPED_TRACE(k.reported);
        delegate->choices.clear();
        picker = GGPickerClassView::pickerClassView();
        show(k.type);
        // Comes after show(), which builds the columns that are searched here.
        picker->selectClass(k.grade, k.number);
        ASSERT_TRUE(tapButton("确定"));
        ASSERT_EQ(delegate->choices.size(), 1u);
        EXPECT_EQ(delegate->choices[0].className, k.reported);
        expectGone();
    }
}

// Escape does what 取消 does, once: the sheet leaving takes no second one.
TEST_F(GGPickerClassViewTest, EscapeCancelsAsTheCancelButtonDoes) {
    show("1");
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(delegate->cancels, 1);
    // The clock is not advanced between the two presses, so the sheet is still on its way out; the
    // false says that it did not take the key again.
    EXPECT_FALSE(ui::test::pressEscape());
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->choices.empty());
    expectGone();
}

}  // namespace
