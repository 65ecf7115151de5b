// The date picker: it starts at now, keeps its date inside its range, and the user's
// choice reaches the value-changed action while changes by code stay silent.

#include <gtest/gtest.h>

#include "foundation/Calendar.h"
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

}  // namespace
