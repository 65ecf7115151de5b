/*
 * Drives the growing text box through its inner text view, setText and window taps, and checks its
 * height, callbacks, return key, placeholder and focus. The fixture builds one box and gives it a
 * recorder as delegate; a test sets the recorder's answers before acting and reads its lists
 * afterwards. Text changes lead to a new line count, then to a height held between one and three
 * lines, with one callback before the frame changes and one after. Height animation is off except
 * in the test that turns it on, so elsewhere both callbacks have come by the time the typing call
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/TouchDelivery.h"
#include "widgets/GrowingTextView.h"

namespace widgetstest {
namespace {

using widgets::GrowingTextView;

// Records the callbacks; the height callbacks note the frame the view had at that moment.
class Recorder : public widgets::GrowingTextViewDelegate {
  public:
    std::optional<bool> growingTextViewShouldBeginEditing(GrowingTextView&) override { return beginAnswer; }
    void growingTextViewDidChange(GrowingTextView& v) override { changes.push_back(v.text()); }
    void growingTextViewWillChangeHeight(GrowingTextView& v, double h) override {
        willHeights.push_back(h);
        // Read inside the callback, because by the time the test looks, the frame already has its
        // new height.
        heightAtWill.push_back(v.frame().height());
    }
    void growingTextViewDidChangeHeight(GrowingTextView&, double h) override { didHeights.push_back(h); }
    std::optional<bool> growingTextViewShouldReturn(GrowingTextView&) override { return returnAnswer; }

    // Left empty, an answer leaves the decision to the box: editing starts and the return key
    // inserts a newline. Tests set true or false to override that.
    std::optional<bool> beginAnswer;
    std::optional<bool> returnAnswer;
    std::vector<std::string> changes;
    std::vector<double> willHeights;
    std::vector<double> heightAtWill;
    std::vector<double> didHeights;
};

class GrowingTextViewTest : public WidgetsTest {
  protected:
    GrowingTextViewTest() {
        // A reply box as the screens make it.
        box = ui::make<GrowingTextView>(ui::Rect(7, 5, 245, 40));
        box->setScrollable(false);
        box->setContentInset(ui::EdgeInsets(0, 5, 0, 5));
        box->setMinNumberOfLines(1);
        box->setMaxNumberOfLines(3);
        box->setReturnKeyType(ui::ReturnKeyType::Default);
        box->setEnablesReturnKeyAutomatically(true);
        box->setFont(ui::Font::systemFont(15));
        box->setPlaceholder("回复是一种鼓励");
        // Without animation the callback after the change comes within the same call, so tests can
        // read didHeights without moving time on.
        box->setAnimateHeightChange(false);
        box->setDelegate(recorder);
        window->addSubview(box);
    }
    // Types at the end of the text, as the keyboard would.
    void type(const std::string& s) { box->internalTextView()->insertText(s); }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<GrowingTextView> box;
};

TEST_F(GrowingTextViewTest, HeightFollowsTheLineCountWithinTheLimits) {
    // The side insets come off the width: 245 - 5 - 5 = 235, starting at x 5.
    EXPECT_EQ(box->internalTextView()->frame(), ui::Rect(5, 0, 235, 40));
    const double one = box->heightForLines(1);
    const double two = box->heightForLines(2);
    const double three = box->heightForLines(3);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);

    type("好");
    EXPECT_DOUBLE_EQ(box->frame().height(), one);
    EXPECT_EQ(recorder->willHeights, std::vector<double>{one});
    EXPECT_EQ(recorder->heightAtWill, std::vector<double>{40}) << "told before the frame changes";
    EXPECT_EQ(recorder->didHeights, std::vector<double>{one});

    type("\n第二行");
    EXPECT_EQ(box->measuredLineCount(), 2);
    EXPECT_DOUBLE_EQ(box->frame().height(), two);
    EXPECT_FALSE(box->internalTextView()->isScrollEnabled());

    // Two lines are there already, so three more make five, while the height stops at three.
    type("\n三\n四\n五");
    EXPECT_EQ(box->measuredLineCount(), 5);
    EXPECT_DOUBLE_EQ(box->frame().height(), three) << "clamped at the maximum";
    EXPECT_TRUE(box->internalTextView()->isScrollEnabled()) << "past the maximum the text scrolls";
    EXPECT_DOUBLE_EQ(box->frame().y(), 5) << "the box itself keeps its top; its owner moves it";

    box->setText("");
    EXPECT_DOUBLE_EQ(box->frame().height(), one);
    EXPECT_FALSE(box->internalTextView()->isScrollEnabled());
    EXPECT_EQ(recorder->changes.back(), "") << "setText tells the delegate too";
    // One entry for each real change of height: going from two lines straight to five gives a
    // single step to the maximum, and clearing the text a single step back.
    EXPECT_EQ(recorder->willHeights, (std::vector<double>{one, two, three, one}));
}

TEST_F(GrowingTextViewTest, LongTextWrapsAtTheInnerWidth) {
    std::string longLine;
    // Thirty full-width glyphs at 15 points take about 450 points against an inner width of 235.
    // The exact break depends on the font, so only a minimum of two lines is asked for.
    for (int i = 0; i < 30; ++i) longLine += "字";
    box->setText(longLine);
    EXPECT_GE(box->measuredLineCount(), 2);
    EXPECT_DOUBLE_EQ(box->frame().height(), box->heightForLines(std::min(box->measuredLineCount(), 3)));
}

TEST_F(GrowingTextViewTest, HeightChangeAnimatesAndTheDidCallbackWaitsForIt) {
    box->setAnimateHeightChange(true);
    // Inserted in one call, so the box goes from 40 to two lines in one change and tells the
    // delegate once.
    type("a\nb");
    EXPECT_DOUBLE_EQ(box->frame().height(), box->heightForLines(2)) << "values are final at once";
    EXPECT_EQ(recorder->willHeights.size(), 1u);
    EXPECT_TRUE(recorder->didHeights.empty());
    advance(GrowingTextView::kAnimationDuration);
    EXPECT_EQ(recorder->didHeights.size(), 1u);
}

TEST_F(GrowingTextViewTest, ReturnKeyWorksOnlyWithTextAndCanEndEditing) {
    ASSERT_TRUE(box->becomeFirstResponder());
    auto inner = box->internalTextView();
    // The refusal comes from setEnablesReturnKeyAutomatically(true) in the fixture.
    EXPECT_FALSE(inner->pressReturnKey()) << "disabled while empty";
    type("hi");
    EXPECT_TRUE(inner->pressReturnKey());
    EXPECT_EQ(box->text(), "hi\n");

    // A true answer keeps the newline out and ends editing, which is why the box must become first
    // responder again below.
    recorder->returnAnswer = true;
    inner->pressReturnKey();
    EXPECT_EQ(box->text(), "hi\n") << "the delegate took the return key";
    EXPECT_FALSE(box->isFirstResponder());

    recorder->returnAnswer = false;
    ASSERT_TRUE(box->becomeFirstResponder());
    EXPECT_TRUE(inner->pressReturnKey());
    EXPECT_EQ(box->text(), "hi\n\n");
}

TEST_F(GrowingTextViewTest, PlaceholderShowsOnlyWhileEmpty) {
    auto inner = box->internalTextView();
    EXPECT_TRUE(inner->isPlaceholderShown());
    ui::Image empty = render(*box, "growing-text-view-placeholder");
    type("x");
    EXPECT_FALSE(inner->isPlaceholderShown());
    box->setText("");
    ui::Image again = ui::renderView(*box, 1);
    // Some pixel of the placeholder differs from the background.
    bool drawn = false;
    for (int x = 0; x < empty.pixelWidth() && !drawn; ++x) {
        for (int y = 0; y < empty.pixelHeight() && !drawn; ++y) {
            // Alpha is enough to tell drawn from undrawn, as the fixture gives the box no
            // background colour.
            drawn = empty.pixelAt(x, y).a > 0.3;
        }
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(near(again.pixelAt(20, 15), empty.pixelAt(20, 15)));
}

TEST_F(GrowingTextViewTest, ShouldBeginEditingCanRefuse) {
    recorder->beginAnswer = false;
    EXPECT_FALSE(box->becomeFirstResponder());
    // The point lies inside the box, which covers x 7 to 252 and y 5 to 45, so a tap is refused
    // just as the direct call is.
    ui::tapAt(*window, {50, 20});
    EXPECT_FALSE(box->isFirstResponder());

    recorder->beginAnswer = std::nullopt;
    ui::tapAt(*window, {50, 20});
    EXPECT_TRUE(box->isFirstResponder());
}

}  // namespace
}  // namespace widgetstest
