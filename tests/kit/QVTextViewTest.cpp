/*
 * Checks when QVTextView shows its placeholder, how it styles it and where it places it. Whether
 * it shows is judged from pixels: greyInk draws the view and counts the grey ones, which works
 * because the fixture makes typed text red. Redraws are judged by displayRequestCount, compared
 * with a count taken before the step under test. The last test looks at the rectangle alone, for
 * several system versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVTextView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"
#include "ui/Rendering.h"
#include "ui/test/InputDriver.h"

namespace {

// Pixels of plain grey ink: the placeholder's colour and its anti-aliased edges. Typed
// text is red in these tests, so it never counts.
int greyInk(ui::View& view) {
    const ui::Image image = ui::renderView(view, 1);
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const ui::Color c = image.pixelAt(x, y);
            // Red text blended into white keeps its red high while green and blue drop, so its
            // channels lie too far apart to count. The 0.9 bound leaves out a white ground and the
            // alpha test a transparent one.
            if (c.a > 0.5 && std::abs(c.r - c.g) < 0.02 && std::abs(c.g - c.b) < 0.02 && c.r < 0.9) ++count;
        }
    }
    return count;
}

class QVTextViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // The host has a member initialiser, so it exists before this body runs and can take the view.
    QVTextViewTest() {
        textView = ui::make<QVTextView>(ui::Rect(10, 100, 300, 100));
        textView->setFont(ui::Font::systemFont(15));
        textView->setTextColor(ui::Color::red());
        host->addSubview(textView);
    }
    std::shared_ptr<QVTextView> textView;
};

TEST_F(QVTextViewTest, ShowsTheGreyPlaceholderOnlyWhileEmpty) {
    textView->setPlaceholder("回复是一种鼓励");
    ASSERT_TRUE(textView->attributedPlaceholder());
    const ui::TextAttributes attributes = textView->attributedPlaceholder()->attributesAt(0);
    EXPECT_EQ(attributes.font, ui::Font::systemFont(15));
    EXPECT_EQ(attributes.foregroundColor, ui::Color::withWhite(0.702, 1));
    EXPECT_FALSE(attributes.paragraphStyle) << "left-aligned: no paragraph style";
    EXPECT_EQ(textView->placeholder(), "回复是一种鼓励");
    // A lower bound, because the exact number depends on how the font is drawn.
    EXPECT_GT(greyInk(*textView), 20);

    ASSERT_TRUE(ui::test::typeText(*textView, "好"));
    EXPECT_EQ(greyInk(*textView), 0);
    ASSERT_TRUE(ui::test::deleteBackward(*textView));
    EXPECT_GT(greyInk(*textView), 20);

    // Text set by code is tested apart from typed text, as it need not raise the same change
    // event.
    textView->setText("代码设置的文字");
    EXPECT_EQ(greyInk(*textView), 0);
    textView->setText("");
    EXPECT_GT(greyInk(*textView), 20);
}

TEST_F(QVTextViewTest, RedrawsOnlyWhenThePlaceholderChanges) {
    textView->setPlaceholder("回复是一种鼓励");
    // Taken after the first placeholder is set, so that its redraw is not counted below.
    const int requests = textView->displayRequestCount();
    textView->setPlaceholder("回复是一种鼓励");
    EXPECT_EQ(textView->displayRequestCount(), requests);
    textView->setAttributedPlaceholder(*textView->attributedPlaceholder());
    EXPECT_EQ(textView->displayRequestCount(), requests);

    // Same text, other attributes: a new placeholder.
    ui::TextAttributes blueText;
    blueText.foregroundColor = ui::Color::blue();
    ui::AttributedString blue("回复是一种鼓励", blueText);
    textView->setAttributedPlaceholder(blue);
    EXPECT_GT(textView->displayRequestCount(), requests);
    EXPECT_EQ(textView->attributedPlaceholder(), std::optional<ui::AttributedString>(blue));
    // A plain string equal to its text changes nothing, attributes included.
    textView->setPlaceholder("回复是一种鼓励");
    EXPECT_EQ(textView->attributedPlaceholder(), std::optional<ui::AttributedString>(blue));

    textView->setAttributedPlaceholder(std::nullopt);
    EXPECT_EQ(textView->placeholder(), "");
    EXPECT_EQ(greyInk(*textView), 0);
}

TEST_F(QVTextViewTest, RestylingRedrawsSoThePlaceholderFollows) {
    textView->setPlaceholder("回复是一种鼓励");
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The order matters for the last two: the attributed text "x" comes first, so setting ""
    // really empties the view.
    const std::vector<Change> changes = {
        {"font", [&] { textView->setFont(ui::Font::systemFont(18)); }},
        {"alignment", [&] { textView->setTextAlignment(ui::TextAlignment::Center); }},
        {"content inset",
         [&] {
             textView->setContentInset({4, 4, 0, 0});
         }},
        {"attributed text", [&] { textView->setAttributedText(ui::AttributedString("x")); }},
        {"text", [&] { textView->setText(""); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const int requests = textView->displayRequestCount();
        change.apply();
        EXPECT_GT(textView->displayRequestCount(), requests);
    }
}

TEST_F(QVTextViewTest, TheAttributesComeFromAlignmentOrFromTheTypingAttributesWhileEditing) {
    textView->setTextAlignment(ui::TextAlignment::Center);
    textView->setPlaceholder("居中");
    auto paragraph = textView->attributedPlaceholder()->attributesAt(0).paragraphStyle;
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->alignment, ui::TextAlignment::Center);

    textView->setTextAlignment(ui::TextAlignment::Left);
    ASSERT_TRUE(ui::test::beginEditing(*textView));
    // This has to be a new string, because setting the same text again is ignored and would keep
    // the centred attributes. While editing, the typing attributes are taken whole, so this
    // placeholder is red like the typed text and not grey.
    textView->setPlaceholder("编辑中");
    EXPECT_EQ(textView->attributedPlaceholder()->attributesAt(0), textView->typingAttributes());
    EXPECT_EQ(textView->attributedPlaceholder()->attributesAt(0).foregroundColor, ui::Color::red());
}

TEST_F(QVTextViewTest, OnlyItsOwnTextChangesRedrawIt) {
    auto other = ui::make<QVTextView>(ui::Rect(10, 300, 300, 100));
    host->addSubview(other);
    textView->setPlaceholder("回复是一种鼓励");
    const int requests = textView->displayRequestCount();
    // If changes elsewhere counted, typing in one text view would redraw the others on the screen
    // as well.
    ASSERT_TRUE(ui::test::typeText(*other, "别处"));
    EXPECT_EQ(textView->displayRequestCount(), requests);
}

TEST_F(QVTextViewTest, PlaceholderRectangleFollowsTheInsetsOfTheRelease) {
    struct Case {
        const char* version;
        ui::EdgeInsets contentInset;
        ui::EdgeInsets containerInset;
        double padding;
        ui::Rect expected;
    };
    const ui::Rect bounds(0, 0, 300, 100);
    // On 7.0 and 8.0 each edge adds content inset, container inset and, at the sides, the padding.
    // Second row: x is 3 + 1 + 5 = 9, y is 2 + 8 = 10, width 300 - 9 - (5 + 2 + 5) = 279, height
    // 100 - 10 - (4 + 8) = 78. On 6.1 a fixed 8 is used: with no insets the rectangle moves by 8
    // both ways and keeps its size; with them x is the inset 3 alone, y is 2 + 8 = 10 and the size
    // shrinks to 292 by 94.
    for (const Case& c : {
             Case{"7.0", {}, {}, 5, {5, 0, 290, 100}},
             Case{"7.0", {2, 3, 4, 5}, {8, 1, 8, 2}, 5, {9, 10, 279, 78}},
             Case{"8.0", {}, {8, 0, 8, 0}, 0, {0, 8, 300, 84}},
             Case{"6.1", {}, {}, 5, {8, 8, 300, 100}},
             Case{"6.1", {2, 3, 4, 5}, {}, 5, {3, 10, 292, 94}},
         }) {
        SCOPED_TRACE(std::string(c.version) + " " + c.expected.description());
        // Set before the view is made, so that a version read during creation is the right one
        // too.
        ui::Device::current().setSystemVersion(c.version);
        auto view = ui::make<QVTextView>(bounds);
        view->setContentInset(c.contentInset);
        view->setTextContainerInset(c.containerInset);
        // textContainer() can return null, and then there is no padding to set; the 6.1 rows
        // expect none in their numbers.
        if (auto* container = view->textContainer()) container->setLineFragmentPadding(c.padding);
        EXPECT_EQ(view->placeholderRectForBounds(bounds), c.expected);
    }
}

}  // namespace
