/*
 * Exercises the small text and timer helpers together: reversing, phone numbers, badge texts,
 * label formatting and pausing timers. The string helpers are plain functions checked by their
 * results alone. The label helpers build up an attributed text on the label, each adding to what
 * the one before it set. The timer helpers work through the fire date, and the tests move the main
 * run loop's clock by hand, so no real time passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "ext/NSString+Extended.h"
#include "ext/NSString+QVBadgeNSString.h"
#include "ext/NSString+ZJCheck.h"
#include "ext/NSTimer+Addition.h"
#include "ext/UILabel+FormattedText.h"
#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "tests/support/TestFixture.h"

namespace {

class TextCategoriesTest : public tolvane::test::TolvaneTest {};

TEST_F(TextCategoriesTest, ReverseKeepsEveryCharacterWhole) {
    struct Case {
        std::string in, out;
    };
    // The mixed cases put a four-byte emoji between or beside other characters: a reversal that
    // worked on bytes or on UTF-16 halves would tear it apart.
    for (const Case& c : {Case{"abc", "cba"}, Case{"", ""}, Case{"a", "a"}, Case{"中文字", "字文中"},
                          Case{"a😀b", "b😀a"}, Case{"😀👍", "👍😀"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(reverseString(c.in), c.out);
    }
}

TEST_F(TextCategoriesTest, MobileNumbers) {
    struct Case {
        std::string number;
        bool ok;
    };
    // Near misses surround the valid numbers: one digit too few or too many, a prefix such as 154
    // or 170, a country code, and characters that are not digits, up to a lone newline at the end.
    for (const Case& c : {
             Case{"13812345678", true},   Case{"15012345678", true},   Case{"18912345678", true},
             Case{"13412345678", true},   Case{"13300000000", true},   Case{"18000000000", true},
             Case{"12812345678", false},  Case{"1381234567", false},   Case{"138123456789", false},
             Case{"+8613812345678", false}, Case{"8613812345678", false}, Case{"1381234567a", false},
             Case{"17012345678", false},  Case{"15412345678", false},  Case{"", false},
             Case{"138 1234 5678", false}, Case{"13812345678\n", false},
         }) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(checkPhoneNumInput(c.number), c.ok);
    }
}

TEST_F(TextCategoriesTest, BadgeTextIsTrimmedAndMeasuredInWholePoints) {
    EXPECT_EQ(trim(" \t12\n "), "12");
    EXPECT_EQ(trim("\u3000新\u3000"), "新");
    const ui::Font font = ui::Font::boldSystemFont(16);
    // Text of blanks only is measured after trimming, so it has no size at all, not even a line's
    // height.
    EXPECT_EQ(textSizeWithFont("  \n", font, ui::Size(60, 40)), ui::Size());
    const ui::Size one = textSizeWithFont("8", font, ui::Size(60, 40));
    const ui::Size three = textSizeWithFont("888", font, ui::Size(60, 40));
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(one.height, std::ceil(one.height));
    // Widths are rounded up once for the whole text. With digits 9.2 wide, one gives 10 and three
    // give 28, which is still more than twice 10.
    EXPECT_GT(three.width, 2 * one.width);
    EXPECT_EQ(three.height, one.height);
}

TEST_F(TextCategoriesTest, LabelPartsTakeTheirOwnColourFontAndSpacing) {
    auto label = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    label->setText("张老师 回复了你");
    label->setTextColor(ui::Color::darkGray());
    // Ranges are a start and a length. Here 0 to 2 turn red, and the next call makes 4 to 6 bold,
    // so the two parts don't touch and index 3, the space, has neither.
    setTextColor(*label, ui::Color::red(), ui::Range(0, 3));
    setFont(*label, ui::Font::boldSystemFont(15), ui::Range(4, 3));
    setLineSpace(*label, 6);

    ASSERT_TRUE(label->attributedText().has_value());
    const ui::AttributedString& text = *label->attributedText();
    EXPECT_EQ(text.string(), "张老师 回复了你");
    EXPECT_EQ(text.attributesAt(0).foregroundColor, ui::Color::red());
    // Index 5 lies in the bold part but outside the red one, so it shows that setting a font does
    // not disturb the colour.
    EXPECT_EQ(text.attributesAt(5).foregroundColor, ui::Color::darkGray()) << "the rest keeps the label's colour";
    EXPECT_EQ(text.attributesAt(5).font, ui::Font::boldSystemFont(15));
    EXPECT_EQ(text.attributesAt(0).font, label->font());
    // The first and the last of the eight characters: line spacing applies to the whole text, not
    // to a range.
    for (std::size_t i : {0u, 7u}) {
        ASSERT_TRUE(text.attributesAt(i).paragraphStyle.has_value());
        EXPECT_DOUBLE_EQ(text.attributesAt(i).paragraphStyle->lineSpacing, 6);
    }

    // A range past the end is cut at the end; a character outside the basic plane counts
    // two units.
    auto emoji = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    emoji->setText("好😀");
    // The text has three units, the emoji taking 1 and 2. The range would run to 11 and is cut at
    // 3, and the check at 2 shows that the emoji's second half is coloured too.
    setTextColor(*emoji, ui::Color::blue(), ui::Range(1, 10));
    EXPECT_EQ(emoji->attributedText()->attributesAt(2).foregroundColor, ui::Color::blue());
    EXPECT_EQ(emoji->attributedText()->string(), "好😀");

    auto empty = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    // There is no text to carry a paragraph style, so no attributed text may be created.
    setLineSpace(*empty, 6);
    EXPECT_FALSE(empty->attributedText().has_value()) << "a label without text is left as it was";
    EXPECT_EQ(empty->text(), "");
}

TEST_F(TextCategoriesTest, TimersPauseAndResumeByTheirNextFireDate) {
    auto& loop = foundation::RunLoop::main();
    int fires = 0;
    auto timer = foundation::Timer::scheduled(5, true, [&](foundation::Timer&) { ++fires; });

    // A paused timer waits for a date in the distant future, so twelve periods of 5 go by without
    // a fire.
    pauseTimer(*timer);
    EXPECT_EQ(timer->fireDate(), foundation::kDistantFuture);
    loop.advance(60);
    EXPECT_EQ(fires, 0);

    resumeTimer(*timer);
    // The clock stands still here, so the fire comes from the resume itself.
    loop.runUntilIdle();
    EXPECT_EQ(fires, 1) << "at once";
    loop.advance(5);
    EXPECT_EQ(fires, 2) << "then every period";

    // The delay of 2 replaces the rest of the running period: nothing at 1.9, one fire at 2.
    resumeTimerAfterTimeInterval(*timer, 2);
    loop.advance(1.9);
    EXPECT_EQ(fires, 2);
    loop.advance(0.1);
    EXPECT_EQ(fires, 3);

    timer->invalidate();
    // Taken once the timer is invalid, to show that none of the three calls moves the date or
    // brings the timer back.
    const double date = timer->fireDate();
    resumeTimer(*timer);
    pauseTimer(*timer);
    resumeTimerAfterTimeInterval(*timer, 1);
    EXPECT_EQ(timer->fireDate(), date) << "an invalidated timer is left alone";
    loop.advance(10);
    EXPECT_EQ(fires, 3);
}

}  // namespace
