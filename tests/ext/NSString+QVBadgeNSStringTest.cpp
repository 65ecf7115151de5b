// Badge texts: trimmed, and measured in whole points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ext/NSString+QVBadgeNSString.h"
#include "tests/support/TestFixture.h"

namespace {

class NSStringQVBadgeNSStringTest : public tolvane::test::TolvaneTest {};

TEST_F(NSStringQVBadgeNSStringTest, BadgeTextIsTrimmedAndMeasuredInWholePoints) {
    EXPECT_EQ(trim(" \t12\n "), "12");
    // U+3000 is the full-width space, which lies outside ASCII and must be trimmed too.
    EXPECT_EQ(trim("\u3000新\u3000"), "新");
    const ui::Font font = ui::Font::boldSystemFont(16);
    // Nothing is left after trimming, so the size is zero.
    EXPECT_EQ(textSizeWithFont("  \n", font, ui::Size(60, 40)), ui::Size());
    const ui::Size one = textSizeWithFont("8", font, ui::Size(60, 40));
    const ui::Size three = textSizeWithFont("888", font, ui::Size(60, 40));
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(one.height, std::ceil(one.height));
    // Holds despite rounding up: a digit 9.2 wide gives 10, three give 28, more than 20.
    EXPECT_GT(three.width, 2 * one.width);
    EXPECT_EQ(three.height, one.height);
}

}  // namespace
