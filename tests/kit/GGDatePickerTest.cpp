// The date sheet: a toolbar over a date wheel, what done and cancel hand back, and the
// wheel's limits.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "kit/GGDatePicker.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/BarButtonItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

class GGDatePickerTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // Every date the completion block receives, in order. All pickers built by make() in one test
    // share it, so a cancel shows as a count that did not grow.
    std::vector<foundation::Date> chosen;
    std::shared_ptr<GGDatePicker> make(std::optional<foundation::Date> defaultDate) {
        return GGDatePicker::initWithCompletionBlock([this](foundation::Date d) { chosen.push_back(d); }, defaultDate);
    }
    // Finds a toolbar button by its title, or gives null when none matches. Titles are optional,
    // and an item without one equals no string, so it is passed over.
    static std::shared_ptr<ui::BarButtonItem> item(GGDatePicker& picker, const std::string& title) {
        for (const auto& i : picker.toolbar()->items())
            if (i->title() == title) return i;
        return nullptr;
    }
};

TEST_F(GGDatePickerTest, BuildsAToolbarOverADateWheel) {
    auto picker = make(std::nullopt);
    ASSERT_TRUE(picker->dateDickerView());
    EXPECT_EQ(picker->toolbar()->frame(), GGDatePicker::kToolbarFrame);
    EXPECT_EQ(picker->dateDickerView()->frame(), GGDatePicker::kWheelFrame);
    EXPECT_EQ(picker->dateDickerView()->datePickerMode(), ui::DatePickerMode::Date);
    // The match is exact, so it needs the clock to read the same here as when the picker was made.
    EXPECT_EQ(picker->dateDickerView()->date(), foundation::Calendar::now()) << "no default: now";
    ASSERT_EQ(picker->toolbar()->items().size(), 3u);
    EXPECT_EQ(picker->toolbar()->items()[0]->title(), std::optional<std::string>("取消"));
    EXPECT_TRUE(picker->toolbar()->items()[1]->isSpace());
    EXPECT_EQ(picker->toolbar()->items()[2]->title(), std::optional<std::string>("完成"));
    EXPECT_EQ(picker->toolbar()->barStyle(), ui::BarStyle::Black);

    picker->showInView(host);
    EXPECT_EQ(picker->bounds().size, ui::Size(320, 500));
    EXPECT_TRUE(picker->isVisible());
    settle();
    // The whole wheel stays on screen once the sheet has grown.
    const ui::Rect wheel =
        picker->dateDickerView()->convertRectToView(picker->dateDickerView()->bounds(), window.get());
    EXPECT_LE(wheel.maxY(), window->bounds().height());
    EXPECT_GE(wheel.y(), 0);
    snapshot("kit_date_picker");
}

TEST_F(GGDatePickerTest, DoneHandsTheWheelsDateAndCancelHandsNothing) {
    // 400 days back (86400 seconds each), so a picker that ignored its default and showed the
    // present would fail the next check.
    const foundation::Date start{foundation::Calendar::now().secondsSince1970 - 86400 * 400};
    auto picker = make(start);
    EXPECT_EQ(picker->dateDickerView()->date(), start);
    picker->showInView(host);
    // Three days after the default, so handing back the starting date instead of the wheel's would
    // be caught.
    const foundation::Date picked{start.secondsSince1970 + 86400 * 3};
    ui::test::pickDate(*picker->dateDickerView(), picked);
    ui::test::tapBarButtonItem(item(*picker, "完成"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], picked);
    // The date has already been handed over by now; the sheet leaves its superview only when the
    // dismissal has run its time.
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->superview());

    auto other = make(std::nullopt);
    other->showInView(host);
    ui::test::tapBarButtonItem(item(*other, "取消"));
    advance(ui::ActionSheet::kDismissDuration);
    // Still the one date from the first picker: cancelling the second added nothing.
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(other->isVisible());
}

TEST_F(GGDatePickerTest, TheWheelsLimitsBoundTheDateHandedBack) {
    auto picker = make(std::nullopt);
    const double now = foundation::Calendar::now().secondsSince1970;
    const foundation::Date min{now - 86400 * 30};
    const foundation::Date max{now + 86400 * 30};
    picker->dateDickerView()->setMinimumDate(min);
    picker->dateDickerView()->setMaximumDate(max);
    picker->showInView(host);

    struct Case {
        double asked;
        foundation::Date expected;
    };
    // With limits 30 days either side of now, asking for 90 days back gives min, 90 days ahead
    // gives max, and one day ahead lies inside and comes back unchanged.
    for (const Case& k :
         {Case{now - 86400 * 90, min}, Case{now + 86400 * 90, max}, Case{now + 86400, foundation::Date{now + 86400}}}) {
        ui::test::pickDate(*picker->dateDickerView(), foundation::Date{k.asked});
        // Called directly, this takes the same road as the done button: it passes the wheel's date
        // to the block, then dismisses the sheet.
        picker->disMiss();
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back(), k.expected);
        advance(ui::ActionSheet::kDismissDuration);
        // The same picker is shown again for the next case, once its dismissal has finished; the
        // limits set before the loop still hold.
        picker->showInView(host);
    }
}

// A sheet made from a frame alone has neither wheel nor toolbar, so both accessors can return
// null; initWithCompletionBlock is what gives a picker its parts.
TEST_F(GGDatePickerTest, APlainSheetHasNoWheelAndDoneWithoutABlockOnlyDismisses) {
    auto plain = ui::make<GGDatePicker>(ui::Rect(0, 0, 320, 200));
    EXPECT_FALSE(plain->dateDickerView());
    EXPECT_FALSE(plain->toolbar());

    auto picker = make(std::nullopt);
    // Takes away the block make() installed, so disMiss has nobody to hand the date to and must
    // still close the sheet.
    picker->setDateBlock(nullptr);
    picker->showInView(host);
    picker->disMiss();
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
