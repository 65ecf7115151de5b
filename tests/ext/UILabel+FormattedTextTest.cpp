// Parts of a label's text with their own colour, font and spacing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ext/UILabel+FormattedText.h"
#include "tests/support/TestFixture.h"
#include "ui/Label.h"

namespace {

class UILabelFormattedTextTest : public tolvane::test::TolvaneTest {};

TEST_F(UILabelFormattedTextTest, LabelPartsTakeTheirOwnColourFontAndSpacing) {
    auto label = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    label->setText("张老师 回复了你");
    label->setTextColor(ui::Color::darkGray());
    // The first range covers 张老师 at 0 to 2 and the second 回复了 at 4 to 6, so index 5 is bold but
    // outside the red part.
    setTextColor(*label, ui::Color::red(), ui::Range(0, 3));
    setFont(*label, ui::Font::boldSystemFont(15), ui::Range(4, 3));
    setLineSpace(*label, 6);

    // Asserted first, because reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(label->attributedText().has_value());
    const ui::AttributedString& text = *label->attributedText();
    EXPECT_EQ(text.string(), "张老师 回复了你");
    EXPECT_EQ(text.attributesAt(0).foregroundColor, ui::Color::red());
    EXPECT_EQ(text.attributesAt(5).foregroundColor, ui::Color::darkGray()) << "the rest keeps the label's colour";
    EXPECT_EQ(text.attributesAt(5).font, ui::Font::boldSystemFont(15));
    EXPECT_EQ(text.attributesAt(0).font, label->font());
    // The spacing spans the whole text: index 7 lies in neither range and still has it. The checks
    // above show that the earlier colour and font survive this later call.
    for (std::size_t i : {0u, 7u}) {
        ASSERT_TRUE(text.attributesAt(i).paragraphStyle.has_value());
        EXPECT_DOUBLE_EQ(text.attributesAt(i).paragraphStyle->lineSpacing, 6);
    }

    // A range past the end is cut at the end; a character outside the basic plane counts
    // two units.
    auto emoji = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    emoji->setText("好😀");
    // 好 is unit 0 and the emoji units 1 and 2, so Range(1, 10) is cut to those two; index 2 is the
    // emoji's second half.
    setTextColor(*emoji, ui::Color::blue(), ui::Range(1, 10));
    EXPECT_EQ(emoji->attributedText()->attributesAt(2).foregroundColor, ui::Color::blue());
    EXPECT_EQ(emoji->attributedText()->string(), "好😀");

    auto empty = ui::make<ui::Label>(ui::Rect(0, 0, 200, 40));
    setLineSpace(*empty, 6);
    EXPECT_FALSE(empty->attributedText().has_value()) << "a label without text is left as it was";
    EXPECT_EQ(empty->text(), "");
}

}  // namespace
