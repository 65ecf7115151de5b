// The subject sheet: which subjects each school type gets, and what OK, cancel and a tap
// outside report.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGPickSubjectView.h"
#include "core/SubjectCodes.h"
#include "tests/me/MeFixture.h"
#include "ui/test/Driver.h"
#include "ui/test/KeyDriver.h"

namespace {

using namespace me_test;

// Only "1" and "01" shorten the list here, to 10 subjects. "12", "123" and "13" also begin with 1
// yet get all 19, so matching on the first digit would break these cases. No type, an empty one
// and "0" fall back to the full list too.
TEST(SubjectCodes, TheSchoolTypeDecidesTheSubjects) {
    struct Case {
        std::optional<std::string> type;
        std::size_t count;
    };
    for (const Case& c : {Case{std::nullopt, 19}, Case{"1", 10}, Case{"01", 10}, Case{"12", 19}, Case{"123", 19},
                          Case{"13", 19}, Case{"3", 19}, Case{"0", 19}, Case{"", 19}}) {
        // A null pointer says that there is no school type, which is a different input from the
        // empty string in the last case.
        const auto list = subjects::forSchoolType(c.type ? &*c.type : nullptr);
        EXPECT_EQ(list.size(), c.count) << c.type.value_or("<none>");
    }
    const auto all = subjects::all();
    ASSERT_EQ(all.size(), 19u);
    // The places are pinned as well as the count: index 9 holds code "10" and index 18, the last,
    // holds "19".
    EXPECT_STREQ(all.back().code, "19");
    EXPECT_STREQ(all.back().name, "日语");
    EXPECT_STREQ(all[9].name, "劳动");
    EXPECT_STREQ(all[9].code, "10");
}

// Leaves didClickCancelButton to the base class, so a cancel adds nothing to heard.
struct Chooser : GGPickSubjectViewDelegate {
    void didSelectedSubjectName(const std::string& name, const std::string& code) override {
        heard.push_back(name + ":" + code);
    }
    std::vector<std::string> heard;
};

// Puts the cancel in the same list as the picks, so a second cancel or a stray pick would show up
// in the comparison.
struct CancellingChooser : Chooser {
    bool didClickCancelButton() override {
        heard.push_back("cancel");
        return true;
    }
};

class GGPickSubjectViewTest : public MeScreenTest {
  protected:
    // Adds a fresh host view at each call, so one test can show several sheets in turn. The extra
    // half second comes before the caller touches the sheet.
    std::shared_ptr<GGPickSubjectView> show(const std::shared_ptr<GGPickSubjectViewDelegate>& delegate,
                                            std::optional<std::string> type) {
        auto host = addHostView();
        auto sheet = GGPickSubjectView::pickSubjectView();
        sheet->showWithDelegate(delegate, std::move(type), host);
        settle();
        advance(0.5);
        return sheet;
    }
};

TEST_F(GGPickSubjectViewTest, APrimarySchoolGetsTenSubjectsAndOkReportsTheFirstUnturned) {
    auto chooser = std::make_shared<Chooser>();
    auto sheet = show(chooser, "1");
    auto wheel = sheet->subjectPicker();
    ASSERT_EQ(sheet->numberOfRowsInComponent(*wheel, 0), 10);
    EXPECT_EQ(sheet->titleForRow(*wheel, 9, 0), "劳动");
    snapshot("me_subject_picker");
    // Nobody has turned the wheel, so OK reports row 0: name 语文 and code 01, joined by Chooser as
    // "语文:01".
    sheet->okButtonAction(nullptr);
    advance(0.5);
    EXPECT_EQ(chooser->heard, std::vector<std::string>{"语文:01"});
    EXPECT_FALSE(sheet->superview());
}

TEST_F(GGPickSubjectViewTest, CancelTellsOnlyADelegateThatListensAndATapOutsideTellsNobody) {
    auto plain = std::make_shared<Chooser>();
    auto sheet = show(plain, std::nullopt);
    sheet->cancelButtonAction(nullptr);
    advance(0.5);
    EXPECT_TRUE(plain->heard.empty());

    auto listening = std::make_shared<CancellingChooser>();
    sheet = show(listening, "23");
    EXPECT_EQ(sheet->numberOfRowsInComponent(*sheet->subjectPicker(), 0), 19);
    sheet->cancelButtonAction(nullptr);
    advance(0.5);
    EXPECT_EQ(listening->heard, std::vector<std::string>{"cancel"});

    auto outside = std::make_shared<Chooser>();
    sheet = show(outside, std::nullopt);
    // The point must lie outside the sheet's panel; a change of layout that covers it would turn
    // this into a tap on the panel.
    ui::test::tapAt({160, 40});
    advance(0.5);
    EXPECT_TRUE(outside->heard.empty());
    EXPECT_FALSE(sheet->superview());
}

// Escape does what 取消 does, once, and Alt+Left leaves the sheet and what lies under it be.
TEST_F(GGPickSubjectViewTest, EscapeCancelsAsTheCancelButtonDoes) {
    auto listening = std::make_shared<CancellingChooser>();
    auto sheet = show(listening, std::nullopt);
    EXPECT_FALSE(ui::test::pressBackKey());
    EXPECT_TRUE(sheet->superview());
    EXPECT_TRUE(ui::test::pressEscape());
    // No time is advanced between the two presses, so the second arrives while the sheet is still
    // leaving.
    EXPECT_FALSE(ui::test::pressEscape()) << "leaving, it takes no second cancel";
    advance(0.5);
    EXPECT_EQ(listening->heard, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(sheet->superview());
}

}  // namespace
