// The desktop's pointer, wheel and typed text as the UI layer routes them, driven through
// the test driver's pointer (the same calls the on-screen window makes).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/NumberedWheel.h"
#include "tests/support/ScreenFixture.h"
#include "ui/Button.h"
#include "ui/DesktopInput.h"
#include "ui/Font.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextView.h"
#include "ui/test/Driver.h"

using namespace ui;

namespace {

// A list that does what the feeds do with a drag: it hides a bar when a drag begins, and
// when it is let go within 50 points of its end it goes back to the end.
class FeedLikeDelegate : public ScrollViewDelegate {
  public:
    void scrollViewWillBeginDragging(ScrollView&) override {
        ++dragsBegun;
        barHidden = true;
    }
    void scrollViewDidEndDragging(ScrollView& scrollView, bool) override {
        barHidden = false;
        const double below =
            scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.bounds().height();
        if (below < 50) scrollView.setContentOffset(scrollView.maximumContentOffset());
    }
    int dragsBegun = 0;
    bool barHidden = false;
};

using Rows = tolvane::test::NumberedWheel;

// Refuses the letter x, as a field with a character rule does.
class NoX : public TextFieldDelegate {
  public:
    std::optional<bool> shouldChangeCharactersInRange(TextField&, Range, const std::string& text) override {
        return text != "x";
    }
};

class DesktopInputTest : public tolvane::test::ScreenTest {
  protected:
    void SetUp() override {
        host = addHostView();
        settle();
    }
    std::shared_ptr<View> host;
};

}  // namespace

// A person turning the wheel slowly up from the end of a list: each notch scrolls up 40
// points and stays, and the list hears no drag (which would hide its bar and, let go near
// the end, take it back there).
TEST_F(DesktopInputTest, EachNotchOfTheWheelScrollsAndStaysAtAnyPace) {
    auto list = make<ScrollView>(Rect{0, 0, 320, 500});
    list->setContentSize({320, 2000});
    auto feed = std::make_shared<FeedLikeDelegate>();
    list->setDelegate(feed);
    host->addSubview(list);
    settle();

    for (int notch = 0; notch < 40; ++notch) ui::test::wheelAt({160, 250}, -1);
    ASSERT_EQ(list->contentOffset().y, 1500) << "the wheel stops at the end";
    for (double pace : {0.06, 0.4, 0.7}) {
        SCOPED_TRACE(pace);
        list->setContentOffset({0, 1500});
        for (int notch = 1; notch <= 3; ++notch) {
            EXPECT_TRUE(ui::test::wheelAt({160, 250}, 1));
            advance(pace);
            EXPECT_EQ(list->contentOffset().y, 1500 - 40 * notch);
        }
        advance(2);
        EXPECT_EQ(list->contentOffset().y, 1380);
    }
    EXPECT_EQ(feed->dragsBegun, 0);
    EXPECT_FALSE(feed->barHidden);

    // At the top there is nothing more to show: the notch moves nothing.
    list->setContentOffset({0, 0});
    EXPECT_FALSE(ui::test::wheelAt({160, 250}, 1));
    EXPECT_EQ(list->contentOffset().y, 0);
}

// On a paged view a notch turns a whole page, either way and along either axis; a fraction
// of a page would settle back where it was.
TEST_F(DesktopInputTest, ANotchOnAPagedViewTurnsAWholePage) {
    auto pages = make<ScrollView>(Rect{0, 0, 320, 200});
    pages->setPagingEnabled(true);
    pages->setContentSize({320 * 3, 200});
    auto column = make<ScrollView>(Rect{0, 200, 320, 300});
    column->setPagingEnabled(true);
    column->setContentSize({320, 300 * 3});
    host->addSubview(pages);
    host->addSubview(column);
    settle();

    auto w = ui::test::window();
    ASSERT_TRUE(w);
    DesktopPointer pointer;
    ASSERT_TRUE(pointer.turnWheel(*w, {160, 100}, 1, 0));
    EXPECT_EQ(pages->contentOffset().x, 320);
    ASSERT_TRUE(pointer.turnWheel(*w, {160, 100}, 1, 0));
    EXPECT_EQ(pages->contentOffset().x, 640);
    EXPECT_FALSE(pointer.turnWheel(*w, {160, 100}, 1, 0)) << "no page past the last";
    ASSERT_TRUE(pointer.turnWheel(*w, {160, 100}, -1, 0));
    EXPECT_EQ(pages->contentOffset().x, 320);

    ASSERT_TRUE(ui::test::wheelAt({160, 350}, -1));
    EXPECT_EQ(column->contentOffset().y, 300);
    ASSERT_TRUE(ui::test::wheelAt({160, 350}, 1));
    EXPECT_EQ(column->contentOffset().y, 0);
}

// Which of a scroll view, a picker's wheel or an edited text takes a press that moves: the
// driver's pointer meets the rule the window's does.
TEST_F(DesktopInputTest, APressThatMovesIsTakenByTheScrollViewUnlessAWheelOrAnEditedTextHoldsIt) {
    auto scroll = make<ScrollView>(Rect{0, 0, 320, 500});
    scroll->setContentSize({320, 1200});
    auto feed = std::make_shared<FeedLikeDelegate>();
    scroll->setDelegate(feed);
    auto button = make<Button>(Rect{0, 0, 320, 80});
    int tapped = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++tapped; });
    auto rows = std::make_shared<Rows>();
    auto picker = make<PickerView>(Rect{0, 100, 320, 216});
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    auto text = make<TextView>(Rect{20, 330, 280, 80});
    text->setFont(Font::systemFont(16));
    text->setText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    for (const auto& v : std::vector<std::shared_ptr<View>>{button, picker, text}) scroll->addSubview(v);
    host->addSubview(scroll);
    settle();

    // On the button: a shaky click is a tap; a drag is the scroll view's, no tap.
    ui::test::pointerDrag({{160, 40}, {163, 44}});
    EXPECT_EQ(tapped, 1);
    ui::test::pointerDown({{160, 60}, {160, 50}, {160, 20}});
    EXPECT_EQ(scroll->contentOffset().y, 30) << "the content follows from where the slop was left";
    ui::test::pointerUp();
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(feed->dragsBegun, 1);
    scroll->setContentOffset({0, 0});

    // On the picker: its wheel turns two rows (32 points each) and the scroll view stays.
    std::vector<Point> up;
    for (double y = 260; y >= 196; y -= 8) up.push_back({160, y});
    ui::test::pointerDown(up, 0.04);
    advance(0.5);  // held still: no flick
    ui::test::pointerUp();
    advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(rows->picked, (std::vector<int>{2}));

    // On a text being edited the press selects from the end of its third line back to the
    // end of its first; nothing scrolls.
    ASSERT_TRUE(text->becomeFirstResponder());
    const double line = text->font().lineHeight();
    const double top = 330 + text->textContainerInset().top;
    std::vector<Point> select;
    for (double y = top + 2.5 * line; y >= top + 0.5 * line; y -= 5) select.push_back({250, y});
    ui::test::pointerDrag(select);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(text->contentOffset().y, 0);
    EXPECT_EQ(text->selectedRange(), (Range{3, 10}));
    EXPECT_EQ(feed->dragsBegun, 1);
}

TEST_F(DesktopInputTest, TypedTextArrivesACharacterAtATimeOrAsTheCompositionsChoice) {
    EXPECT_EQ(typedCharacters("a你👍\xE4\xBD"), (std::vector<std::string>{"a", "你", "👍", "\xE4\xBD"}));

    auto field = make<TextField>(Rect{20, 100, 280, 40});
    auto rule = std::make_shared<NoX>();
    field->setDelegate(rule);
    host->addSubview(field);
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());

    // Each character meets the field's rule on its own.
    EXPECT_FALSE(typeText(*field, "axb"));
    EXPECT_EQ(field->text(), "ab");
    // While a composition shows, what is typed is the IME's choice for it, whole.
    ASSERT_TRUE(field->setMarkedText("ni", Range(2, 0)));
    EXPECT_TRUE(typeText(*field, "你x"));
    EXPECT_EQ(field->text(), "ab你x");
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_TRUE(typeText(*field, ""));
    EXPECT_EQ(field->text(), "ab你x");
}
