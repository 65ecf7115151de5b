// The date picker: it starts at now, keeps its date inside its range, and the user's
// choice reaches the value-changed action while changes by code stay silent.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "tests/support/TestFixture.h"
#include "ui/DatePicker.h"
#include "ui/test/InputDriver.h"

namespace {

class DatePickerTest : public tolvane::test::TolvaneTest {};

TEST_F(DatePickerTest, StartsNowKeepsItsRangeAndReportsTheUsersDate) {
    auto datePicker = ui::make<ui::DatePicker>(ui::Rect{0, 44, 320, 216});
    datePicker->setDatePickerMode(ui::DatePickerMode::Date);
    EXPECT_EQ(datePicker->date(), foundation::Calendar::now());
    EXPECT_EQ(datePicker->displayedText(), "2015-03-18");

    int changes = 0;
    datePicker->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    foundation::Date day = *foundation::Calendar::parse("2014-09-01", "yyyy-MM-dd");
    datePicker->setDate(day);
    EXPECT_EQ(datePicker->date(), day);
    EXPECT_EQ(changes, 0) << "setting the date by code is silent";

    foundation::Date min = *foundation::Calendar::parse("2015-01-01", "yyyy-MM-dd");
    datePicker->setMinimumDate(min);
    EXPECT_EQ(datePicker->date(), min) << "the date moves into the new range";
    foundation::Date later = *foundation::Calendar::parse("2015-06-01", "yyyy-MM-dd");
    EXPECT_EQ(ui::test::pickDate(*datePicker, later), later);
    EXPECT_EQ(changes, 1);
    datePicker->setMaximumDate(later);
    foundation::Date tooLate = *foundation::Calendar::parse("2016-01-01", "yyyy-MM-dd");
    EXPECT_EQ(ui::test::pickDate(*datePicker, tooLate), later);
    EXPECT_EQ(changes, 2);
}

// The date and time wheels turn one field each: the day by whole days, the hour and the minute
// round within their day and hour; a wheel let go past a limit settles on the limit. Each
// settle that changes the date sends value-changed once.
TEST_F(DatePickerTest, EachWheelTurnsItsOwnFieldAndSettlesWithinTheRange) {
    auto picker = ui::make<ui::DatePicker>(ui::Rect{0, 44, 320, 216});
    picker->setDatePickerMode(ui::DatePickerMode::DateAndTime);
    picker->setDate(*foundation::Calendar::parse("2015-03-18 23:30", "yyyy-MM-dd HH:mm"));
    int changes = 0;
    picker->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    // The day wheel is the left half, the hour and the minute a quarter each; rows are 32
    // high around the middle at y 108.
    struct Turn {
        const char* what;
        std::function<void()> act;
        const char* shown;
        int changes;
    };
    const std::vector<Turn> turns = {
        {"a tap on the next day",
         [&] {
             ui::test::tapWheel(*picker, {80, 140});
         },
         "2015-03-19 23:30", 1},
        {"the hour turns round without changing the day",
         [&] {
             ui::test::tapWheel(*picker, {200, 140});
         },
         "2015-03-19 00:30", 2},
        {"a drag of the minute wheel up three rows",
         [&] {
             ui::test::dragWheel(*picker, {280, 140}, {280, 44}, 2.0);
         },
         "2015-03-19 00:33", 3},
        {"a notch up on the day wheel",
         [&] {
             picker->turnByNotches({80, 100}, 1);
             foundation::RunLoop::main().advance(1);
         },
         "2015-03-18 00:33", 4},
        {"a tap on the middle changes nothing",
         [&] {
             ui::test::tapWheel(*picker, {80, 108});
         },
         "2015-03-18 00:33", 4},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        t.act();
        EXPECT_FALSE(picker->isTurning());
        EXPECT_EQ(picker->displayedText(), t.shown);
        EXPECT_EQ(changes, t.changes);
    }

    // A meeting cannot start before now: a flick back towards last week stops at the minimum.
    const foundation::Date min = *foundation::Calendar::parse("2015-03-17 12:00", "yyyy-MM-dd HH:mm");
    picker->setMinimumDate(min);
    ASSERT_TRUE(ui::test::dragWheel(*picker, {80, 60}, {80, 200}, 0.05));
    EXPECT_EQ(picker->date(), min);
    EXPECT_EQ(changes, 5);
}

// The count-down's wheel turns its minutes; a tap on its middle leaves them and tells nothing.
TEST_F(DatePickerTest, TheCountDownWheelTellsOnlyAChange) {
    auto picker = ui::make<ui::DatePicker>(ui::Rect{0, 44, 320, 216});
    picker->setDatePickerMode(ui::DatePickerMode::CountDownTimer);
    picker->setCountDownDuration(90 * 60);
    int changes = 0;
    picker->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    ASSERT_TRUE(ui::test::tapWheel(*picker, {160, 108}));
    EXPECT_EQ(picker->displayedText(), "1 hours 30 min");
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(ui::test::tapWheel(*picker, {160, 140}));
    EXPECT_EQ(picker->displayedText(), "1 hours 31 min");
    EXPECT_EQ(changes, 1);
}

}  // namespace
