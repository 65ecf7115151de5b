// Editing text anywhere in it, as a person does with a desktop's keys and pointer: the
// caret moved by character, line and line end, selections made with Shift, Ctrl+A, a double
// tap and a drag, typing, deleting, cutting and pasting over them through the delegate's
// should-change rule, copying (never out of a password), and the caret and the selection
// drawn where they are.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Strings.h"
#include "tests/support/ScreenFixture.h"
#include "ui/EditableText.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Pasteboard.h"
#include "ui/Rendering.h"
#include "ui/TextBoundaries.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextLayout.h"
#include "ui/TextPositions.h"
#include "ui/TextView.h"
#include "ui/TextViewDelegate.h"
#include "ui/internal/TextEngine.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

using ui::Range;
using ui::TextKey;

// The should-change questions a field or a text view asks, "change(location,length,text)".
class ChangeLog : public ui::TextFieldDelegate, public ui::TextViewDelegate {
  public:
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField&, Range r, const std::string& s) override {
        return ask(r, s);
    }
    std::optional<bool> shouldChangeTextInRange(ui::TextView&, Range r, const std::string& s) override {
        return ask(r, s);
    }
    void textViewDidChangeSelection(ui::TextView&) override { ++selectionChanges; }

    std::vector<std::string> asked;
    bool refuse = false;
    int selectionChanges = 0;

  private:
    std::optional<bool> ask(Range r, const std::string& s) {
        asked.push_back(fmt::format("change({},{},{})", r.location, r.length, s));
        return refuse ? std::optional<bool>(false) : std::nullopt;
    }
};

// One step of a person at the keyboard: a key (Shift held or not), or text typed.
struct Step {
    TextKey key = TextKey::Left;
    bool shift = false;
    const char* typed = nullptr;
};
Step key(TextKey k) { return {k, false, nullptr}; }
Step shifted(TextKey k) { return {k, true, nullptr}; }
Step type(const char* text) { return {TextKey::Left, false, text}; }

class TextEditingTest : public tolvane::test::ScreenTest {
  protected:
    static constexpr ui::Rect kFieldFrame{10, 100, 300, 30};

    std::shared_ptr<ui::TextField> addField(const std::string& text, ui::Rect frame = kFieldFrame) {
        auto field = ui::make<ui::TextField>(frame);
        field->setDelegate(log);
        window->addSubview(field);
        field->setText(text);
        return field;
    }

    std::shared_ptr<ui::TextView> addTextView(const std::string& text, ui::Rect frame) {
        auto view = ui::make<ui::TextView>(frame);
        view->setFont(ui::Font::systemFont(16));
        view->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(log));
        window->addSubview(view);
        view->setText(text);
        return view;
    }

    static void run(ui::View& input, const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.typed) {
                ui::test::typeText(input, s.typed);
            } else {
                ui::test::pressKey(s.key, s.shift);
            }
        }
    }

    // The width of the first `units` of `text` as the font lays it out, measured apart from
    // what the input draws.
    static double widthOf(const std::string& text, std::size_t units, const ui::Font& font) {
        ui::TextStyle style;
        style.font = font;
        return ui::measureText(foundation::utf16Substring(text, 0, units), style, {0, 0}).size.width;
    }

    // A window point one point into the character at `units` of a field's one line.
    static ui::Point inField(const ui::TextField& field, std::size_t units) {
        const ui::Rect f = field.frame();
        return {f.x() + widthOf(field.text(), units, field.font()) + 1, f.midY()};
    }

    // A window point one point into the character at `units` of line `line` of a text view
    // whose lines hold what `lineText` holds before that character.
    static ui::Point inTextView(const ui::TextView& view, const std::string& lineText, std::size_t units, int line) {
        const ui::Rect text = view.textRectForBounds(view.bounds());
        const double x = text.x() + widthOf(lineText, units, view.font()) + 1;
        const double y = text.y() + (line + 0.5) * view.font().lineHeight();
        return view.convertPointToView({x, y}, nullptr);
    }

    // The left edge (points, the window's) of the caret's bar in the row `y`, found by its
    // colour between x0 and x1; -1 when none shows.
    static double caretShownAt(const ui::Image& picture, double y, double x0, double x1) {
        const double scale = picture.scale();
        const ui::Color tint = ui::Color::systemBlue();
        for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x) {
            const ui::Color c = picture.pixelAt(x, static_cast<int>(y * scale));
            if (std::fabs(c.r - tint.r) < 0.05 && std::fabs(c.g - tint.g) < 0.05 && std::fabs(c.b - tint.b) < 0.05)
                return x / scale;
        }
        return -1;
    }

    // `piece` over and over, `times` times.
    static std::string repeated(const std::string& piece, int times) {
        std::string out;
        out.reserve(piece.size() * static_cast<std::size_t>(times));
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    }

    std::shared_ptr<ChangeLog> log = std::make_shared<ChangeLog>();
};

TEST_F(TextEditingTest, KeysMoveTheCaretSelectAndEditInTheMiddleThroughTheDelegate) {
    struct Case {
        const char* what;
        const char* text;
        Range start;
        std::vector<Step> steps;
        Range selection;
        const char* result;
        std::vector<std::string> asked;
    };
    // "a👍🏽b🇨🇳": a, the thumb with its skin tone (4 units), b, the flag (4 units).
    const char* clusters = "a\U0001F44D\U0001F3FDb\U0001F1E8\U0001F1F3";
    const std::vector<Case> cases = {
        {"Left steps over whole characters",
         clusters,
         {10, 0},
         {key(TextKey::Left), key(TextKey::Left), key(TextKey::Left)},
         {1, 0},
         clusters,
         {}},
        {"Right steps over whole characters",
         clusters,
         {0, 0},
         {key(TextKey::Right), key(TextKey::Right)},
         {5, 0},
         clusters,
         {}},
        {"Shift+Left selects back from the caret, Shift+Right gives some back",
         "hello",
         {5, 0},
         {shifted(TextKey::Left), shifted(TextKey::Left), shifted(TextKey::Left), shifted(TextKey::Right)},
         {3, 2},
         "hello",
         {}},
        {"Left collapses a selection to its start", "hello", {1, 3}, {key(TextKey::Left)}, {1, 0}, "hello", {}},
        {"Right collapses a selection to its end", "hello", {1, 3}, {key(TextKey::Right)}, {4, 0}, "hello", {}},
        {"Home and End go to the line's ends", "hello world", {3, 0}, {key(TextKey::End)}, {11, 0}, "hello world", {}},
        {"Shift+Home selects to the start", "hello world", {3, 0}, {shifted(TextKey::Home)}, {0, 3}, "hello world", {}},
        {"Up and Down in a field reach its start and its end",
         "hello world",
         {3, 0},
         {key(TextKey::Up), shifted(TextKey::Down)},
         {0, 11},
         "hello world",
         {}},
        {"typing in the middle asks with the caret's place",
         "hello",
         {2, 0},
         {type("X")},
         {3, 0},
         "heXllo",
         {"change(2,0,X)"}},
        {"Delete removes the whole character after the caret",
         clusters,
         {1, 0},
         {key(TextKey::Delete)},
         {1, 0},
         "ab\U0001F1E8\U0001F1F3",
         {"change(1,4,)"}},
        {"Backspace removes the whole character before it",
         clusters,
         {10, 0},
         {key(TextKey::Backspace)},
         {6, 0},
         "a\U0001F44D\U0001F3FDb",
         {"change(6,4,)"}},
        {"Delete removes a selection", "hello", {1, 3}, {key(TextKey::Delete)}, {1, 0}, "ho", {"change(1,3,)"}},
        {"Backspace removes a selection made with Shift",
         "hello",
         {5, 0},
         {shifted(TextKey::Left), shifted(TextKey::Left), key(TextKey::Backspace)},
         {3, 0},
         "hel",
         {"change(3,2,)"}},
        {"typing replaces a selected word",
         "周末带孩子去哪儿",
         {3, 2},
         {type("宝宝")},
         {5, 0},
         "周末带宝宝去哪儿",
         {"change(3,2,宝)", "change(4,0,宝)"}},
        {"Ctrl+A and typing replace everything",
         "hello",
         {2, 0},
         {key(TextKey::SelectAll), type("x")},
         {1, 0},
         "x",
         {"change(0,5,x)"}},
        {"nothing at the start moves or deletes",
         "hello",
         {0, 0},
         {key(TextKey::Left), key(TextKey::Home), key(TextKey::Backspace)},
         {0, 0},
         "hello",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = addField(c.text);
        ASSERT_TRUE(ui::test::beginEditing(*field));
        field->setSelectedRange(c.start);
        log->asked.clear();
        run(*field, c.steps);
        EXPECT_EQ(field->selectedRange(), c.selection);
        EXPECT_EQ(field->text(), c.result);
        EXPECT_EQ(log->asked, c.asked);
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, CopyCutAndPasteGoThroughThePasteboardButNeverOutOfAPassword) {
    auto field = addField("hello world");
    ASSERT_TRUE(ui::test::beginEditing(*field));
    for (int i = 0; i < 5; ++i) ui::test::pressKey(TextKey::Left, true);
    EXPECT_TRUE(ui::test::pressKey(TextKey::Copy));
    EXPECT_EQ(ui::Pasteboard::general().string(), "world");
    EXPECT_EQ(field->text(), "hello world") << "a copy leaves the text";

    log->asked.clear();
    EXPECT_TRUE(ui::test::pressKey(TextKey::Cut));
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(log->asked, (std::vector<std::string>{"change(6,5,)"}));

    ui::test::pressKey(TextKey::Home);
    ui::test::pressKey(TextKey::Right, true);
    EXPECT_TRUE(ui::test::pressKey(TextKey::Paste));
    EXPECT_EQ(field->text(), "worldello ") << "a paste replaces the selection";
    EXPECT_EQ(field->selectedRange(), Range(5, 0));

    // Nothing selected: nothing to copy or cut.
    EXPECT_FALSE(ui::test::pressKey(TextKey::Copy));
    EXPECT_FALSE(ui::test::pressKey(TextKey::Cut));

    auto password = addField("my secret", {10, 200, 300, 30});
    password->setSecureTextEntry(true);
    ASSERT_TRUE(ui::test::beginEditing(*password));
    ui::Pasteboard::general().setString("kept");
    // A double tap takes it whole: its words would show where its spaces are.
    ui::test::doubleTapAt({password->frame().x() + 4, password->frame().midY()});
    EXPECT_EQ(password->selectedRange(), Range(0, 9));
    ui::test::pressKey(TextKey::Right);
    ASSERT_TRUE(ui::test::pressKey(TextKey::SelectAll));
    EXPECT_FALSE(ui::test::pressKey(TextKey::Copy));
    EXPECT_FALSE(ui::test::pressKey(TextKey::Cut));
    EXPECT_EQ(ui::Pasteboard::general().string(), "kept");
    EXPECT_EQ(password->text(), "my secret");
    // Typing over its selection still works.
    ui::test::typeText(*password, "new");
    EXPECT_EQ(password->text(), "new");
    // Ctrl+Z takes its typing back whole, as a double tap takes it: a word at a time would
    // show where its spaces are.
    ui::test::typeText(*password, " two words");
    ASSERT_TRUE(ui::test::pressKey(TextKey::Undo));
    EXPECT_EQ(password->text(), "my secret");
    ASSERT_TRUE(ui::test::pressKey(TextKey::Redo));
    EXPECT_EQ(password->text(), "new two words");
}

// Where one step undo takes back ends and the next begins: a run of typing (a word at a time)
// or of deleting one way is one step; any other kind of edit, or a caret move, begins another.
TEST_F(TextEditingTest, UndoTakesBackOneStepBetweenItsBoundaries) {
    ui::Pasteboard::general().setString("XY");
    struct Case {
        const char* what;
        const char* text;
        std::size_t caret;
        std::vector<Step> steps;
        const char* edited;
        const char* undone;  // after one Ctrl+Z
    };
    const std::vector<Case> cases = {
        {"Backspace right after typing", "", 0, {type("abc"), key(TextKey::Backspace)}, "ab", "abc"},
        {"typing right after Backspace", "abc", 3, {key(TextKey::Backspace), type("x")}, "abx", "ab"},
        {"Backspaces in a row", "abcd", 4, {key(TextKey::Backspace), key(TextKey::Backspace)}, "ab", "abcd"},
        {"Delete right after Backspace", "abcd", 2, {key(TextKey::Backspace), key(TextKey::Delete)}, "ad", "acd"},
        {"Backspace right after Delete", "abcd", 2, {key(TextKey::Delete), key(TextKey::Backspace)}, "ad", "abd"},
        {"Deletes in a row", "abcd", 0, {key(TextKey::Delete), key(TextKey::Delete)}, "cd", "abcd"},
        {"Delete right after typing", "cd", 0, {type("ab"), key(TextKey::Delete)}, "abd", "abcd"},
        {"a paste right after typing", "", 0, {type("ab"), key(TextKey::Paste)}, "abXY", "ab"},
        {"typing right after a paste", "", 0, {key(TextKey::Paste), type("ab")}, "XYab", "XY"},
        {"a paste after a paste", "", 0, {key(TextKey::Paste), key(TextKey::Paste)}, "XYXY", "XY"},
        {"Backspace right after a paste", "", 0, {key(TextKey::Paste), key(TextKey::Backspace)}, "X", "XY"},
        {"a cut right after typing", "", 0, {type("abc"), shifted(TextKey::Left), key(TextKey::Cut)}, "ab", "abc"},
        {"typing right after a cut", "abc", 3, {shifted(TextKey::Left), key(TextKey::Cut), type("x")}, "abx", "ab"},
        {"a caret move between typing",
         "",
         0,
         {type("ab"), key(TextKey::Left), key(TextKey::Right), type("c")},
         "abc",
         "ab"},
        {"a caret move between Backspaces",
         "abcd",
         4,
         {key(TextKey::Backspace), key(TextKey::Left), key(TextKey::Backspace)},
         "ac",
         "abc"},
        {"typing a word at a time", "", 0, {type("hello world")}, "hello world", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = addField(c.text);
        ASSERT_TRUE(ui::test::beginEditing(*field));
        field->setSelectedRange({c.caret, 0});
        run(*field, c.steps);
        ASSERT_EQ(field->text(), c.edited);
        EXPECT_TRUE(ui::test::pressKey(TextKey::Undo));
        EXPECT_EQ(field->text(), c.undone);
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, KeysBelongToTheImeWhileACompositionShows) {
    auto field = addField("ab");
    ASSERT_TRUE(ui::test::beginEditing(*field));
    ASSERT_TRUE(ui::test::setMarkedText(*field, "ni"));
    const Range composing = field->selectedRange();
    for (TextKey k : {TextKey::Left, TextKey::Home, TextKey::SelectAll, TextKey::Delete, TextKey::Cut}) {
        EXPECT_FALSE(ui::test::pressKey(k, true));
    }
    EXPECT_EQ(field->selectedRange(), composing);
    EXPECT_EQ(field->text(), "abni");
    ASSERT_TRUE(ui::test::confirmMarkedText(*field, "你"));
    EXPECT_EQ(field->text(), "ab你");
    EXPECT_TRUE(ui::test::pressKey(TextKey::Left));
    EXPECT_EQ(field->selectedRange(), Range(2, 0));
}

TEST_F(TextEditingTest, AFingerPlacesTheCaretADoubleTapSelectsAWordAndADragSelects) {
    auto field = addField("hello world");
    // A tap that begins editing puts the caret where it lands, not at the end.
    ui::test::tapAt(inField(*field, 6));
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->selectedRange(), Range(6, 0));
    ui::test::typeText(*field, "big ");
    EXPECT_EQ(field->text(), "hello big world");

    ui::test::doubleTapAt(inField(*field, 11));
    EXPECT_EQ(field->selectedRange(), Range(10, 5)) << "the word \"world\"";

    ui::test::touchDownAt(inField(*field, 2));
    ui::test::touchMoveTo(inField(*field, 5));
    EXPECT_EQ(field->selectedRange(), Range(2, 3)) << "the selection follows the finger";
    ui::test::touchMoveTo(inField(*field, 8));
    ui::test::touchUp();
    EXPECT_EQ(field->selectedRange(), Range(2, 6));
    ui::test::typeText(*field, "-");
    EXPECT_EQ(field->text(), "he-g world");

    // A dragged selection going backwards keeps where it began.
    ui::test::touchDownAt(inField(*field, 6));
    ui::test::touchMoveTo(inField(*field, 1));
    ui::test::touchUp();
    EXPECT_EQ(field->selectedRange(), Range(1, 5));

    // Chinese words have no spaces between them: a double tap finds the word itself.
    const std::string line = "周末带孩子去哪儿";
    auto view = addTextView(line + "\n第二行", {10, 200, 300, 100});
    ui::test::tapAt(inTextView(*view, line, 1, 1));
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->selectedRange(), Range(9 + 1, 0)) << "after 第 on the second line";
    ui::test::doubleTapAt(inTextView(*view, line, 4, 0));
    EXPECT_EQ(view->selectedRange(), Range(3, 2)) << "孩子";
    EXPECT_GT(log->selectionChanges, 0);
}

TEST_F(TextEditingTest, UpAndDownMoveByLineInATextViewAndTheCaretStaysInView) {
    // Lines of equal characters: a place keeps its column going up and down.
    auto view = addTextView("一二三四五\n六七八\n九十百千万亿", {10, 100, 300, 200});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    view->setSelectedRange({2, 0});
    struct Case {
        const char* what;
        Step step;
        Range selection;
    };
    const std::vector<Case> cases = {
        {"down to the same column", key(TextKey::Down), {8, 0}},
        {"down again", key(TextKey::Down), {12, 0}},
        {"down from the last line to the end", key(TextKey::Down), {16, 0}},
        {"up again in the column it kept", key(TextKey::Up), {8, 0}},
        {"Home of the line", key(TextKey::Home), {6, 0}},
        {"End of the line stops before its break", key(TextKey::End), {9, 0}},
        {"Shift+Up selects to the line above", shifted(TextKey::Up), {3, 6}},
        {"up from the first line to the start", key(TextKey::Up), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(*view, {c.step});
        EXPECT_EQ(view->selectedRange(), c.selection);
    }

    // Through a shorter line the caret keeps to the column it started from.
    view->setText("一二三四五\n六\n九十百千万亿");
    view->setSelectedRange({4, 0});
    run(*view, {key(TextKey::Down)});
    EXPECT_EQ(view->selectedRange(), Range(7, 0)) << "the end of the short line";
    run(*view, {key(TextKey::Down)});
    EXPECT_EQ(view->selectedRange(), Range(12, 0)) << "back in the first column";

    // A long text wraps: Down goes to the next line shown, and a caret moved below the
    // bottom scrolls into view.
    auto tall = addTextView(std::string(60, 'x') + "\n1\n2\n3\n4\n5\n6\n7\n8\nend", {10, 350, 200, 80});
    ASSERT_TRUE(ui::test::beginEditing(*tall));
    tall->setSelectedRange({0, 0});
    run(*tall, {key(TextKey::Down)});
    EXPECT_GT(tall->selectedRange().location, 0u);
    EXPECT_LT(tall->selectedRange().location, 60u) << "still in the wrapped first paragraph";
    EXPECT_EQ(tall->contentOffset().y, 0);
    for (int i = 0; i < 12; ++i) run(*tall, {key(TextKey::Down)});
    EXPECT_EQ(tall->selectedRange().location, tall->text().size());
    EXPECT_GT(tall->contentOffset().y, 0) << "the caret's line scrolled into view";
    const ui::Rect caret = tall->textPositions().caretRect(tall->selectedRange().location);
    EXPECT_GE(caret.y(), tall->bounds().y());
    EXPECT_LE(caret.maxY(), tall->bounds().maxY());
}

// A selection made backwards from the end of a wrapped line ends where the line does, not at
// the start of the next line, which is the same place in the text: the keys that leave it
// keep to that line.
TEST_F(TextEditingTest, KeysLeavingABackwardsSelectionKeepToTheWrappedLineItWasMadeOn) {
    auto view = addTextView(
        "A weekend out with the children and their friends ends here, with songs and games by "
        "the lake",
        {10, 100, 200, 200});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    const Range first = view->textPositions().lineAt(0);
    const Range second = view->textPositions().lineAt(first.end());
    ASSERT_LT(second.end(), view->text().size()) << "the text wraps on three lines at least";
    const std::size_t wrap = first.end();
    struct Case {
        const char* what;
        std::vector<Step> steps;  // from the caret at the first line's end
        std::optional<Range> selection;
        std::size_t home;  // where Home takes the caret then
    };
    const std::vector<Case> cases = {
        {"End after Shift+Home", {shifted(TextKey::Home), key(TextKey::End)}, Range(wrap, 0), 0},
        {"End after Shift+Left", {shifted(TextKey::Left), key(TextKey::End)}, Range(wrap, 0), 0},
        {"Right after Shift+Home", {shifted(TextKey::Home), key(TextKey::Right)}, Range(wrap, 0), 0},
        {"Right after Shift+Left", {shifted(TextKey::Left), key(TextKey::Right)}, Range(wrap, 0), 0},
        {"Shift+End after Shift+Home", {shifted(TextKey::Home), shifted(TextKey::End)}, Range(wrap, 0), 0},
        {"Down after Shift+Home goes to the second line",
         {shifted(TextKey::Home), key(TextKey::Down)},
         std::nullopt,
         wrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSelectedRange({3, 0});
        run(*view, {key(TextKey::End)});
        ASSERT_EQ(view->selectedRange(), Range(wrap, 0));
        run(*view, c.steps);
        if (c.selection) {
            EXPECT_EQ(view->selectedRange(), *c.selection);
        }
        run(*view, {key(TextKey::Home)});
        EXPECT_EQ(view->selectedRange(), Range(c.home, 0)) << "Home goes by the line the caret was on";
    }

    // What is typed there lands at the end of the first line.
    view->setSelectedRange({3, 0});
    run(*view, {key(TextKey::End), shifted(TextKey::Home), key(TextKey::End), type("!")});
    EXPECT_EQ(view->text().substr(wrap, 1), "!");
}

// A tap right of the end of a line wrapped within a word (Pango draws a hyphen after its last
// letter) or between two ideographs, or on the trailing half of its last letter, puts the caret
// after that letter, shown at the end of that line, and what is typed there follows it. A line
// wrapped between words ends in a space (or a zero-width one), or at a soft hyphen: the caret
// stays before it, so a letter typed there ends the line's last word rather than beginning the
// next line's. A line ending in a right-to-left letter ends on that letter's left: the caret
// stays where it was.
TEST_F(TextEditingTest, ATapPastAWrappedLinesEndPutsTheCaretAtItsEnd) {
    window->setBackgroundColor(ui::Color::white());
    struct Case {
        const char* what;
        std::string text;
        bool keepsPlace;     // the caret stays before the line's last character
        const char* endsIn;  // that character, where it is known
        int line = 0;        // the line tapped
    };
    std::string hebrew = "Visit ";
    for (int i = 0; i < 6; ++i) hebrew += "אבגדהוזחטיכלמנסעפצקרשת";
    const std::vector<Case> cases = {
        {"a word longer than the line", "Thewholeclasswillvisitthemuseumonfridaymorning at nine", false, nullptr},
        {"Chinese", "周末带孩子去哪儿？我们一起去公园散步，然后吃午饭。", false, nullptr},
        {"words", "A weekend out with the children and their friends ends here", true, " "},
        {"words joined by zero-width spaces",
         "Thewholeclass\u200bwill\u200bvisit\u200bthe\u200bmuseum\u200bon\u200bfriday\u200bmorning", true, "\u200b"},
        {"a word cut at a soft hyphen", "Donau\u00addampf\u00adschiff\u00adfahrts\u00adgesellschafts\u00adkapitaen",
         true, "\u00ad"},
        {"a right-to-left word cut in a left-to-right paragraph", hebrew, true, nullptr, 1},
    };
    for (const Case& c : cases)
        for (const bool onTheLetter : {false, true}) {
            if (onTheLetter && c.keepsPlace) continue;
            SCOPED_TRACE(std::string(c.what) + (onTheLetter ? ", on its last letter" : ", right of the line"));
            auto view = addTextView(c.text, {10, 100, 200, 120});
            ASSERT_TRUE(ui::test::beginEditing(*view));
            const ui::TextPositions positions = view->textPositions();
            std::size_t start = 0;
            for (int i = 0; i < c.line; ++i) start = positions.lineAt(start).end();
            const std::size_t end = positions.lineAt(start).end();
            ASSERT_LT(end, foundation::utf16Length(c.text)) << "the line wraps";
            const std::size_t last = ui::previousCharacterBoundary(c.text, end);
            const std::string lastCharacter = foundation::utf16Substring(c.text, last, end - last);
            if (c.endsIn) {
                ASSERT_EQ(lastCharacter, c.endsIn);
            } else {
                ASSERT_NE(lastCharacter, " ");
            }
            const std::size_t expected = c.keepsPlace ? last : end;

            const ui::Rect text = view->textRectForBounds(view->bounds());
            const ui::Rect tapped = positions.caretRect(start), next = positions.caretRect(end);
            double x = text.maxX() - 1;
            if (onTheLetter) {
                // Just past the middle of the letter itself (a hyphen drawn after it is not the letter).
                auto alone = addTextView(lastCharacter, {10, 300, 200, 40});
                const ui::TextPositions letter = alone->textPositions();
                x = positions.caretRect(last).x() + 0.55 * (letter.caretRect(end - last).x() - letter.caretRect(0).x());
                alone->removeFromSuperview();
            }
            ui::test::tapAt(view->convertPointToView({x, tapped.midY()}, nullptr));
            EXPECT_EQ(view->selectedRange(), Range(expected, 0));

            // The caret shows on the line tapped where that place is, and not at the next line's start.
            const ui::Image shown = ui::renderView(*window);
            const ui::Rect at = positions.caretRect(expected, expected == end);
            const ui::Point onFirst = view->convertPointToView({at.x(), tapped.midY()}, nullptr);
            const ui::Point onSecond = view->convertPointToView({text.x(), next.midY()}, nullptr);
            const double left = view->convertPointToView({text.x(), 0}, nullptr).x;
            const double right = view->convertPointToView({text.maxX(), 0}, nullptr).x;
            EXPECT_NEAR(caretShownAt(shown, onFirst.y, left, right + 1), onFirst.x - ui::kCaretWidth / 2, 1);
            EXPECT_EQ(caretShownAt(shown, onSecond.y, left - 1, right + 1), -1) << "none on the next line";

            ui::test::typeText(*view, "!");
            std::string typed = c.text;
            typed.insert(foundation::utf16ToByteOffset(c.text, expected), "!");
            EXPECT_EQ(view->text(), typed);
            view->removeFromSuperview();
        }
}

// What is typed shows: an edit scrolls a text view as little as brings the caret into view,
// also where the text it scrolled through is deleted.
TEST_F(TextEditingTest, EditingATextViewKeepsItsCaretInView) {
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += fmt::format("line {}\n", i);
    auto view = addTextView(lines + "end", {10, 100, 200, 100});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    auto caretShows = [&] {
        const ui::Rect caret = view->textPositions().caretRect(view->selectedRange().location);
        const ui::Rect shown = view->bounds();
        return caret.y() >= shown.y() - 0.5 && caret.maxY() <= shown.maxY() + 0.5;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    for (const Case& c :
         {Case{"all selected (its end shown) and deleted", {key(TextKey::SelectAll), key(TextKey::Backspace)}},
          Case{"lines typed past the bottom", {type("a\nb\nc\nd\ne\nf\ng\nh\ni\nj")}},
          Case{"a line break typed at the top", {key(TextKey::TextStart), type("\n")}},
          Case{"taken back", {key(TextKey::Undo)}},
          Case{"made again at the top", {key(TextKey::TextEnd), key(TextKey::Redo)}}}) {
        SCOPED_TRACE(c.what);
        run(*view, c.steps);
        EXPECT_TRUE(caretShows()) << "caret at " << view->textPositions().caretRect(view->selectedRange().location).y()
                                  << ", shown from " << view->contentOffset().y;
    }
}

// A caret key shows the caret even where it cannot move it: at the start of a long text
// scrolled to its end, Ctrl+Home (Home, Up, Left) brings the start back into view, and the
// keys of the other end do the same there.
TEST_F(TextEditingTest, ACaretKeyBringsTheCaretIntoViewWhereItCannotMoveIt) {
    const std::string page = repeated("a line of text\n", 256 * 1024 / 15);
    auto view = addTextView(page, {10, 40, 300, 200});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    const double top = view->minimumContentOffset().y, bottom = view->maximumContentOffset().y;
    ASSERT_GT(bottom, top + 1000);
    struct Case {
        const char* what;
        Step step;
        std::size_t caret;
        double scrolledTo;
    };
    const Case cases[] = {
        {"Ctrl+Home at the start", key(TextKey::TextStart), 0, bottom},
        {"Home at the start", key(TextKey::Home), 0, bottom},
        {"Up on the first line", key(TextKey::Up), 0, bottom},
        {"Left at the start", key(TextKey::Left), 0, bottom},
        {"Shift+Ctrl+Home at the start", shifted(TextKey::TextStart), 0, bottom},
        {"Ctrl+End at the end", key(TextKey::TextEnd), page.size(), top},
        {"End at the end", key(TextKey::End), page.size(), top},
        {"Down on the last line", key(TextKey::Down), page.size(), top},
        {"Right at the end", key(TextKey::Right), page.size(), top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSelectedRange({c.caret, 0});
        view->setContentOffset({0, c.scrolledTo});
        EXPECT_TRUE(ui::test::pressKey(c.step.key, c.step.shift)) << "the view scrolled";
        EXPECT_EQ(view->selectedRange(), Range(c.caret, 0));
        const ui::Rect caret = view->textPositions().caretRect(c.caret);
        EXPECT_GE(caret.y(), view->contentOffset().y - 0.5);
        EXPECT_LE(caret.maxY(), view->contentOffset().y + view->bounds().height() + 0.5);
    }
    // Shown already, the key that cannot move the caret changes nothing.
    view->setSelectedRange({0, 0});
    view->setContentOffset({0, top});
    EXPECT_FALSE(ui::test::pressKey(TextKey::TextStart));
    EXPECT_EQ(view->contentOffset().y, top);
}
TEST_F(TextEditingTest, TheCaretIsDrawnWhereItIs) {
    window->setBackgroundColor(ui::Color::white());
    auto field = addField("hello world");
    ASSERT_TRUE(ui::test::beginEditing(*field));
    const double y = field->frame().midY();
    const double x0 = field->frame().x(), x1 = field->frame().maxX();
    const double end = x0 + widthOf(field->text(), 11, field->font());
    EXPECT_NEAR(caretShownAt(ui::renderView(*window), y, x0, x1), end - 1, 1);
    for (int i = 0; i < 6; ++i) ui::test::pressKey(TextKey::Left);
    const double moved = x0 + widthOf(field->text(), 5, field->font());
    EXPECT_NEAR(caretShownAt(ui::renderView(*window), y, x0, x1), moved - 1, 1);
    // A selection hides the caret.
    ui::test::pressKey(TextKey::Left, true);
    EXPECT_EQ(caretShownAt(ui::renderView(*window), y, x0, x1), -1);

    // A text wider than its field scrolls to keep the caret in view, at either end.
    auto narrow = addField("", {10, 200, 80, 30});
    ui::test::typeText(*narrow, "a long line wider than the field");
    const ui::Rect n = narrow->frame();
    const double atEnd = caretShownAt(ui::renderView(*window), n.midY(), n.x(), n.maxX());
    EXPECT_GT(atEnd, n.maxX() - 6) << "the caret at the field's right edge";
    ui::test::pressKey(TextKey::Home);
    EXPECT_NEAR(caretShownAt(ui::renderView(*window), n.midY(), n.x(), n.maxX()), n.x(), 1);
}

TEST_F(TextEditingTest, ASelectionIsDrawnUnderItsText) {
    window->setBackgroundColor(ui::Color::white());
    auto view = addTextView("周末带孩子去哪儿？\nA weekend out with the children", {10, 40, 220, 90});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    view->setSelectedRange({3, 0});
    for (int i = 0; i < 14; ++i) ui::test::pressKey(TextKey::Right, true);
    EXPECT_EQ(view->selectedRange(), Range(3, 14));
    auto field = addField("hello world", {10, 150, 220, 30});
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    snapshot(*window, "text-selection");
}

TEST_F(TextEditingTest, APageLongPasteInAOneLineFieldShowsWhereTheCaretIsAndLaysOutOnlyAroundIt) {
    window->setBackgroundColor(ui::Color::white());
    auto field = addField("", {10, 200, 200, 30});
    ASSERT_TRUE(ui::test::beginEditing(*field));
    // As much as the clipboard holds, of a wide letter: its glyphs' positions on one line
    // pass what an int of Pango units holds.
    const std::string page(ui::Pasteboard::kMaxDesktopTextBytes, 'W');
    ui::Pasteboard::general().setString(page);
    ASSERT_TRUE(ui::test::pressKey(TextKey::Paste));
    const ui::Rect f = field->frame();
    EXPECT_GT(caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX()), f.maxX() - 6);

    const auto before = ui::internal::layoutTally();
    ui::test::typeText(*field, "3");
    const double atEnd = caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX());
    const auto after = ui::internal::layoutTally();
    EXPECT_EQ(field->text().size(), page.size() + 1);
    EXPECT_GT(atEnd, f.maxX() - 6) << "the caret at the field's right edge";
    EXPECT_LT(after.bytes - before.bytes, page.size() / 16) << "a key and its frame lay out what shows, not the page";

    // Home shows the start; Left from the end walks the caret back through the text shown.
    ui::test::pressKey(TextKey::Home);
    EXPECT_EQ(field->selectedRange(), Range(0, 0));
    EXPECT_NEAR(caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX()), f.x(), 1);
    ui::test::pressKey(TextKey::End);
    for (int i = 0; i < 3; ++i) ui::test::pressKey(TextKey::Left);
    const double back = caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX());
    EXPECT_LT(back, atEnd - 2 * widthOf("W", 1, field->font()));
    EXPECT_GT(back, f.x());
    // Selected from the middle to the end, the paste is replaced as one edit.
    field->setSelectedRange({page.size() / 2, page.size() / 2 + 1});
    ui::test::typeText(*field, "x");
    EXPECT_EQ(field->text().size(), page.size() / 2 + 1);
    EXPECT_GT(caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX()), f.x());
}

TEST_F(TextEditingTest, APartOfALongLinePlacesTheCaretAsTheWholeLineDoes) {
    // "a" then pairs of UTF-16 units: an even cut falls inside a pair.
    std::string text = "a";
    for (int i = 0; i < 2000; ++i) text += "\U0001F44D";
    ui::TextStyle style;
    style.font = ui::Font::systemFont(17);
    const auto whole = ui::TextPositions::oneLine(text, nullptr, style, {0, 0}, false);
    for (std::size_t cut : {1024u, 1025u}) {
        SCOPED_TRACE(cut);
        const auto part = ui::TextPositions::onePart(text, cut, cut + 2048, nullptr, style, {0, 0}, false);
        const std::size_t start = part.laidOutRange().location;
        EXPECT_EQ(start % 2, 1u) << "the part starts on a whole character";
        EXPECT_LE(cut - start, 1u);
        for (std::size_t at : {start, start + 2, start + 1000, part.laidOutRange().end()}) {
            EXPECT_NEAR(part.caretRect(at).x() - part.caretRect(start).x(),
                        whole.caretRect(at).x() - whole.caretRect(start).x(), 0.01)
                << at;
        }
        // Outside the part a place stands at its ends, and the line is the whole text.
        EXPECT_EQ(part.caretRect(0).x(), part.caretRect(start).x());
        EXPECT_EQ(part.lineAt(start + 2), Range(0, foundation::utf16Length(text)));
        const ui::Rect third = part.caretRect(start + 4);
        EXPECT_EQ(part.caretIndexAt({third.x() + 0.5, third.midY()}), start + 4);
    }
}

TEST_F(TextEditingTest, ALineBreakTypedPastedOrSetInAOneLineFieldIsASpace) {
    struct Case {
        const char* what;
        const char* pasted;
        const char* shown;
    };
    for (const Case& c :
         {Case{"a newline", "1380000000\n", "1380000000 3"},
          Case{"a carriage return and a newline, as one", "1380000000\r\n", "1380000000 3"},
          Case{"a line separator in the middle", "138\u2028000", "138 0003"}, Case{"lines", "a\nb\rc", "a b c3"}}) {
        SCOPED_TRACE(c.what);
        window->setBackgroundColor(ui::Color::white());
        auto field = addField("");
        ASSERT_TRUE(ui::test::beginEditing(*field));
        log->asked.clear();
        ui::Pasteboard::general().setString(c.pasted);
        ASSERT_TRUE(ui::test::pressKey(TextKey::Paste));
        ui::test::typeText(*field, "3");
        EXPECT_EQ(field->text(), c.shown);
        ASSERT_FALSE(log->asked.empty());
        EXPECT_EQ(log->asked.front().find('\n'), std::string::npos) << "the delegate is asked with the space";
        // The caret is drawn on the field's line, after the text.
        const ui::Rect f = field->frame();
        EXPECT_NEAR(caretShownAt(ui::renderView(*window), f.midY(), f.x(), f.maxX()),
                    f.x() + widthOf(c.shown, foundation::utf16Length(c.shown), field->font()) - 1, 1);
        field->removeFromSuperview();

        // Set by the app, the field holds and shows the same.
        auto set = addField(std::string(c.pasted) + "3");
        EXPECT_EQ(set->text(), c.shown);
        set->setAttributedText(ui::AttributedString(std::string(c.pasted) + "3"));
        EXPECT_EQ(set->text(), c.shown);
        EXPECT_EQ(set->attributedText()->string(), c.shown);
        set->removeFromSuperview();
    }
    // Typed, as a key's text, it is a space too.
    auto field = addField("");
    ASSERT_TRUE(ui::test::beginEditing(*field));
    ui::test::typeText(*field, "a\nb");
    EXPECT_EQ(field->text(), "a b");
}

TEST_F(TextEditingTest, EditingALongTextLaysItOutOnceAKeyAndArrowsNotAtAll) {
    std::string text;
    while (text.size() < 5000) text += "A weekend out with the children, 周末带孩子去哪儿？ ";
    auto view = addTextView(text, {10, 40, 300, 400});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    view->setSelectedRange({2500, 0});
    ui::renderView(*window);
    struct Case {
        const char* what;
        Step step;
        std::uint64_t layoutsAtMost;
    };
    for (const Case& c : {Case{"a typed key", type("x"), 1}, Case{"Backspace", key(TextKey::Backspace), 1},
                          Case{"an arrow", key(TextKey::Right), 0}, Case{"Shift+arrow", shifted(TextKey::Right), 0},
                          Case{"Down", key(TextKey::Down), 0}, Case{"Shift+End", shifted(TextKey::End), 0}}) {
        SCOPED_TRACE(c.what);
        const auto before = ui::internal::layoutTally();
        run(*view, {c.step});
        ui::renderView(*window);
        const auto after = ui::internal::layoutTally();
        // Layouts of the whole text (a label or two elsewhere would be small).
        EXPECT_LE((after.bytes - before.bytes) / text.size(), c.layoutsAtMost);
    }
    // Shown and no longer edited, its frames lay nothing out either.
    view->resignFirstResponder();
    ui::renderView(*window);
    const auto shown = ui::internal::layoutTally();
    ui::renderView(*window);
    EXPECT_LT(ui::internal::layoutTally().bytes - shown.bytes, text.size());
    // A change of width lays it out again, at the new width.
    const double height = view->contentSize().height;
    view->setFrame({10, 40, 150, 400});
    EXPECT_GT(view->contentSize().height, height * 1.5);
    EXPECT_LE(view->textPositions().width(), view->textRectForBounds(view->bounds()).width() + 1);
}

// A text of many lines is laid out a run of paragraphs at a time: its lines, carets and the
// keys that go by lines stand where one layout of the whole text puts them, across the runs.
TEST_F(TextEditingTest, ATextOfManyLinesPlacesItsLinesWhereOneLayoutOfItWould) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"short lines", repeated("a\n", 1000)},
        {"empty lines and two-byte breaks", repeated("ab\r\n\n", 400)},
        {"paragraphs that wrap, in Chinese",
         repeated("周末带孩子去哪儿？A weekend out with the children, 明天上午请家长签字。\n", 60)},
        {"no break at the end", repeated("line\n", 600) + "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = addTextView(c.text, {10, 40, 300, 400});
        const ui::TextPositions positions = view->textPositions();
        const ui::Rect rect = view->textRectForBounds(view->bounds());
        ui::TextStyle style;
        style.font = view->font();
        const ui::internal::LaidOutText whole = ui::internal::layoutText(c.text, nullptr, style, {rect.width(), 0});
        PangoLayout* layout = ui::internal::pangoLayout(whole);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(positions.lineCount(), pango_layout_get_line_count(layout));
        EXPECT_NEAR(positions.height(), whole.height, 0.01);

        // Each line: where it starts and ends, its caret, and Down from its start.
        std::vector<Range> lines;
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(l->data);
            const std::string_view text(c.text);
            const std::size_t start = foundation::utf16Length(text.substr(0, line->start_index));
            lines.emplace_back(start, foundation::utf16Length(text.substr(line->start_index, line->length)));
        }
        int mismatches = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Range line = lines[i];
            PangoRectangle strong{};
            pango_layout_get_cursor_pos(layout, static_cast<int>(foundation::utf16ToByteOffset(c.text, line.location)),
                                        &strong, nullptr);
            const ui::Rect caret = positions.caretRect(line.location);
            const bool same = positions.lineAt(line.location) == line &&
                              std::fabs(caret.y() - (rect.y() + strong.y / double(PANGO_SCALE))) < 0.01 &&
                              std::fabs(caret.x() - (rect.x() + strong.x / double(PANGO_SCALE))) < 0.01 &&
                              positions.caretIndexAt({caret.x(), caret.midY()}) == line.location &&
                              (i + 1 == lines.size() ||
                               positions.indexOnNextLine(line.location, 1, caret.x()) == lines[i + 1].location);
            if (!same && ++mismatches <= 3) ADD_FAILURE() << "line " << i << " at " << line.location;
        }
        EXPECT_EQ(mismatches, 0);
        // A selection over all of it covers every line that holds something.
        std::set<long> rows;
        for (const ui::Rect& r : positions.selectionRects({0, foundation::utf16Length(c.text)}))
            rows.insert(std::lround(r.y() * 64));
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(
                                   std::count_if(lines.begin(), lines.end(), [](Range l) { return l.length > 0; })));
        view->removeFromSuperview();
    }
}

// The clipboard's most of short lines, pasted into a text view, is edited as any text is: a
// key lays out only around itself, and the lines after an edit stand where they would.
TEST_F(TextEditingTest, APastedPageOfShortLinesIsEditedAsAnyText) {
    window->setBackgroundColor(ui::Color::white());
    // Above the keyboard.
    constexpr ui::Rect kFrame{10, 40, 300, 200};
    auto view = addTextView("", kFrame);
    ASSERT_TRUE(ui::test::beginEditing(*view));
    constexpr int kLines = 131072;
    const std::string page = repeated("a\n", kLines);
    ASSERT_EQ(page.size(), ui::Pasteboard::kMaxDesktopTextBytes);
    ui::Pasteboard::general().setString(page);
    ASSERT_TRUE(ui::test::pressKey(TextKey::Paste));
    EXPECT_EQ(view->text(), page);
    EXPECT_EQ(view->selectedRange(), Range(page.size(), 0));

    const ui::Rect f = view->convertRectToView(view->bounds(), nullptr);
    auto lineTop = [&](std::size_t index) { return view->textPositions().caretRect(index).y(); };
    const double pitch = lineTop(2) - lineTop(0);
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(view->textPositions().lineCount(), kLines + 1);
    EXPECT_NEAR(lineTop(page.size()) - lineTop(0), kLines * pitch, 0.01 * kLines);
    // Scrolled to the end: the caret shows on the last, empty line.
    const ui::Rect end = view->textPositions().caretRect(page.size());
    const double endY = f.y() + end.midY() - view->contentOffset().y;
    ASSERT_GT(endY, f.y());
    ASSERT_LT(endY, f.maxY());
    const double atStart = caretShownAt(ui::renderView(*window), endY, f.x(), f.maxX());
    EXPECT_NEAR(atStart, f.x() + end.x() - ui::kCaretWidth / 2, 1);

    // A typed key lays out only the lines about it, and its caret moves on.
    const auto before = ui::internal::layoutTally();
    ui::test::typeText(*view, "x");
    const double afterX = caretShownAt(ui::renderView(*window), endY, f.x(), f.maxX());
    EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, page.size() / 16);
    EXPECT_EQ(view->text(), page + "x");
    EXPECT_GT(afterX, atStart + 2);

    // A line broken in the middle: the lines after it move down one, as a view given the same
    // text lays them out; the caret goes with it and shows.
    const std::size_t middle = 2 * (kLines / 2) + 1;  // after an "a"
    view->setSelectedRange({middle, 0});
    ui::test::typeText(*view, "b\n");
    ui::test::pressKey(TextKey::Down);
    ui::test::pressKey(TextKey::End);
    EXPECT_EQ(view->selectedRange(), Range(middle + 4, 0)) << "the end of the line below the empty one";
    EXPECT_EQ(view->text().substr(middle - 1, 7), "ab\n\na\na");
    const ui::Rect caret = view->textPositions().caretRect(view->selectedRange().location);
    EXPECT_GE(caret.y(), view->contentOffset().y);
    EXPECT_LE(caret.maxY(), view->contentOffset().y + f.height());
    EXPECT_NE(caretShownAt(ui::renderView(*window), f.y() + caret.midY() - view->contentOffset().y, f.x(), f.maxX()),
              -1);
    auto fresh = addTextView(view->text(), kFrame);
    const ui::TextPositions edited = view->textPositions(), laidOutAnew = fresh->textPositions();
    EXPECT_EQ(edited.lineCount(), kLines + 2);
    EXPECT_EQ(edited.lineCount(), laidOutAnew.lineCount());
    EXPECT_DOUBLE_EQ(edited.height(), laidOutAnew.height());
    for (std::size_t index : {std::size_t{0}, middle - 1, middle + 1, middle + 2, middle + 3, middle + 300,
                              view->text().size() - 1, view->text().size()}) {
        SCOPED_TRACE(index);
        const ui::Rect a = edited.caretRect(index), b = laidOutAnew.caretRect(index);
        EXPECT_NEAR(a.x(), b.x(), 1e-6);
        EXPECT_NEAR(a.y(), b.y(), 1e-6);
        EXPECT_NEAR(a.height(), b.height(), 1e-6);
        EXPECT_EQ(edited.lineAt(index), laidOutAnew.lineAt(index));
    }
    fresh->removeFromSuperview();

    // Taken back, step by step (the break, the "b", the "x"), it is the page again, laid out as
    // it was; each step lays out only the lines about it, the "x" alone on the last line too.
    for (int i = 0; i < 3; ++i) {
        const auto tally = ui::internal::layoutTally();
        ui::test::pressKey(TextKey::Undo);
        EXPECT_LT(ui::internal::layoutTally().bytes - tally.bytes, page.size() / 16) << "step " << i;
    }
    EXPECT_EQ(view->text(), page);
    EXPECT_EQ(view->textPositions().lineCount(), kLines + 1);
    EXPECT_NEAR(lineTop(page.size()) - lineTop(0), kLines * pitch, 0.01 * kLines);
}

// Edits of a text of many lines at the seams between its runs of paragraphs, and at its ends,
// each laid out from the layout before it: its lines, carets and height stay where a view given
// the edited text anew puts them.
TEST_F(TextEditingTest, EditsAtTheSeamsOfALongTextLayItOutAsAViewGivenItAnew) {
    std::string page;
    for (int i = 1; i <= 200; ++i) page += fmt::format("line {} éé\n", i);
    auto view = addTextView(page, {10, 40, 300, 200});
    ASSERT_TRUE(ui::test::beginEditing(*view));
    // The start of line `n` (from 1) and the end of the one before it: a seam after 32 lines.
    auto lineStart = [&](int n) {
        std::size_t at = 0;
        for (int i = 1; i < n; ++i) at = view->text().find('\n', at) + 1;
        return foundation::utf16Length(std::string_view(view->text()).substr(0, at));
    };
    auto paste = [](const std::string& text) {
        ui::Pasteboard::general().setString(text);
        ui::test::pressKey(TextKey::Paste);
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"a key typed at the first place",
         [&] {
             ui::test::pressKey(TextKey::TextStart);
             ui::test::typeText(*view, "x");
         }},
        {"a key typed at the last place, after the last line break",
         [&] {
             ui::test::pressKey(TextKey::TextEnd);
             ui::test::typeText(*view, "y");
         }},
        {"the line break between two runs deleted",
         [&] {
             view->setSelectedRange({lineStart(33) - 1, 0});
             ui::test::pressKey(TextKey::Delete);
         }},
        {"the line break before a run's first line taken back with Backspace",
         [&] {
             view->setSelectedRange({lineStart(64), 0});
             ui::test::pressKey(TextKey::Backspace);
         }},
        {"a carriage return pasted before a seam's line break",
         [&] {
             view->setSelectedRange({lineStart(33) - 1, 0});
             paste("\r");
         }},
        {"an emoji and a combining mark pasted at a run's start",
         [&] {
             view->setSelectedRange({lineStart(33), 0});
             paste("😀e\u0301");
         }},
        {"a paragraph longer than a run pasted at a seam",
         [&] {
             view->setSelectedRange({lineStart(65) - 1, 0});
             paste(std::string(5000, 'w'));
         }},
        {"an ideograph typed into that run, which no piece holds whole",
         [&] {
             view->setSelectedRange({lineStart(65) - 2501, 0});
             ui::test::typeText(*view, "字");
         }},
        {"a page of lines pasted in the middle",
         [&] {
             view->setSelectedRange({lineStart(100) + 2, 0});
             paste(repeated("pasted 周末\n", 100));
         }},
        {"most of the runs selected and deleted",
         [&] {
             const std::size_t from = lineStart(10) + 3;
             view->setSelectedRange({from, lineStart(250) - from});
             ui::test::pressKey(TextKey::Backspace);
         }},
        {"that deletion taken back", [&] { ui::test::pressKey(TextKey::Undo); }},
        {"and made again", [&] { ui::test::pressKey(TextKey::Redo); }},
        {"all of it selected and deleted",
         [&] {
             ui::test::pressKey(TextKey::SelectAll);
             ui::test::pressKey(TextKey::Delete);
         }},
        {"that taken back", [&] { ui::test::pressKey(TextKey::Undo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = view->text();
        c.edit();
        ASSERT_NE(view->text(), before);
        const ui::TextPositions edited = view->textPositions();
        auto fresh = addTextView(view->text(), view->frame());
        const ui::TextPositions anew = fresh->textPositions();
        EXPECT_EQ(edited.lineCount(), anew.lineCount());
        EXPECT_DOUBLE_EQ(edited.height(), anew.height());
        int mismatches = 0;
        for (std::size_t i = 0; i <= foundation::utf16Length(view->text()); ++i) {
            const ui::Rect a = edited.caretRect(i), b = anew.caretRect(i);
            const bool same = std::fabs(a.x() - b.x()) < 1e-6 && std::fabs(a.y() - b.y()) < 1e-6 &&
                              edited.lineAt(i) == anew.lineAt(i);
            if (!same && ++mismatches <= 3) ADD_FAILURE() << "place " << i;
        }
        EXPECT_EQ(mismatches, 0);
        fresh->removeFromSuperview();
    }
}

// A text of many lines, drawn a run of paragraphs at a time, looks as one layout of it does
// (an attributed text is laid out whole): scrolled to show a seam or not, its selection
// across one.
TEST_F(TextEditingTest, ALongTextDrawnInRunsLooksAsOneLayoutOfIt) {
    window->setBackgroundColor(ui::Color::white());
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += fmt::format("line {} gjpqy ÉÅ{}\n", i, i % 7 == 0 ? " with words that wrap the line around" : "");
    constexpr ui::Rect kFrame{10, 40, 300, 200};
    auto picture = [&](bool whole, double offset, bool selected) {
        auto view = ui::make<ui::TextView>(kFrame);
        view->setFont(ui::Font::systemFont(16));
        window->addSubview(view);
        if (whole) {
            ui::TextAttributes attributes;
            attributes.font = view->font();
            attributes.foregroundColor = view->textColor();
            view->setAttributedText(ui::AttributedString(text, attributes));
        } else {
            view->setText(text);
        }
        if (selected) {
            EXPECT_TRUE(ui::test::beginEditing(*view));
            view->setSelectedRange({300, 1200});
        }
        view->setContentOffset({0, offset});
        ui::Image shown = ui::renderView(*window);
        view->removeFromSuperview();
        return shown;
    };
    for (bool selected : {false, true}) {
        for (double offset : {0.0, 540.0, 610.5, 2000.0}) {
            SCOPED_TRACE(fmt::format("scrolled {}{}", offset, selected ? ", selected" : ""));
            const ui::Image runs = picture(false, offset, selected), whole = picture(true, offset, selected);
            const double scale = runs.scale();
            int differ = 0;
            for (int y = static_cast<int>(kFrame.y() * scale); y < static_cast<int>(kFrame.maxY() * scale); ++y) {
                for (int x = static_cast<int>(kFrame.x() * scale); x < static_cast<int>(kFrame.maxX() * scale); ++x) {
                    const ui::Color p = runs.pixelAt(x, y), q = whole.pixelAt(x, y);
                    if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.05 && ++differ <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// Alignment, line spacing and scripts whose lines run right to left, in runs of paragraphs,
// place carets where one layout of the whole text does.
TEST_F(TextEditingTest, RunsOfParagraphsKeepTheTextsAlignmentAndSpacing) {
    struct Case {
        const char* what;
        std::string text;
        ui::TextAlignment alignment;
        double spacing;
    };
    const std::vector<Case> cases = {
        {"centred", repeated("centred line\n", 100), ui::TextAlignment::Center, 0},
        {"to the right, no break at the end", repeated("right\n", 100) + "end", ui::TextAlignment::Right, 0},
        {"spaced lines that wrap", repeated("spaced line of some words that wraps around the width\n", 100),
         ui::TextAlignment::Left, 5},
        {"Chinese and English lines that wrap",
         repeated("周末带孩子去哪儿？A weekend out with the children, 明天上午请家长签字。\n", 80),
         ui::TextAlignment::Left, 0},
        {"emoji and combining marks", repeated("a😀\ne\u0301\n", 60) + "😀", ui::TextAlignment::Left, 0},
        {"lone carriage returns and paragraph separators",
         repeated("a\r", 60) + repeated("b\u2029", 60) + repeated("c\n", 60), ui::TextAlignment::Left, 0},
        {"Arabic, then lines of digits", repeated("مرحبا بالعالم\n123\n456\n", 40), ui::TextAlignment::Natural, 0},
        {"a paragraph of most of a run", repeated("word ", 700) + "\n" + repeated("x\n", 40), ui::TextAlignment::Center,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TextStyle style;
        style.font = ui::Font::systemFont(16);
        style.alignment = c.alignment;
        style.lineSpacing = c.spacing;
        const ui::Point origin{4, 8};
        const ui::TextPositions positions = ui::TextPositions::inRect(c.text, nullptr, style, origin, {280, 0}, false);
        const ui::internal::LaidOutText whole = ui::internal::layoutText(c.text, nullptr, style, {280, 0});
        PangoLayout* layout = ui::internal::pangoLayout(whole);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(positions.lineCount(), pango_layout_get_line_count(layout));
        EXPECT_NEAR(positions.height(), whole.height, 0.01);
        EXPECT_NEAR(positions.width(), whole.width, 0.01);
        int mismatches = 0;
        for (std::size_t i = 0; i <= foundation::utf16Length(c.text); ++i) {
            const std::size_t byte = foundation::utf16ToByteOffset(c.text, i);
            if (foundation::utf16Length(std::string_view(c.text).substr(0, byte)) != i) continue;  // in a pair
            PangoRectangle strong{};
            pango_layout_get_cursor_pos(layout, static_cast<int>(byte), &strong, nullptr);
            const ui::Rect caret = positions.caretRect(i);
            const bool same =
                std::fabs(caret.y() - (origin.y + strong.y / double(PANGO_SCALE))) < 0.01 &&
                std::fabs(caret.x() - (origin.x + (strong.x + whole.lineShift) / double(PANGO_SCALE))) < 0.01;
            if (!same && ++mismatches <= 3) ADD_FAILURE() << "place " << i;
        }
        // Where a line wraps, the caret that came from before stays on the line before.
        Range previous;
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(l->data);
            const std::string_view text(c.text);
            const Range range(foundation::utf16Length(text.substr(0, line->start_index)),
                              foundation::utf16Length(text.substr(line->start_index, line->length)));
            const bool wraps = l != pango_layout_get_lines_readonly(layout) && previous.end() == range.location;
            const bool same =
                positions.wrapsAt(range.location) == wraps &&
                (!wraps || (positions.lineAt(range.location, true) == previous &&
                            positions.caretRect(range.location, true).y() < positions.caretRect(range.location).y()));
            if (!same && ++mismatches <= 3) ADD_FAILURE() << "line at " << range.location;
            previous = range;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Each line's start (UTF-16 units) in one Pango layout of the whole `text`.
std::vector<std::size_t> wholeLayoutLineStarts(const std::string& text, const ui::TextStyle& style, double width) {
    const ui::internal::LaidOutText whole = ui::internal::layoutText(text, nullptr, style, {width, 0});
    std::vector<std::size_t> starts;
    PangoLayout* layout = ui::internal::pangoLayout(whole);
    if (layout == nullptr) return starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        starts.push_back(foundation::utf16Length(std::string_view(text).substr(0, line->start_index)));
    }
    return starts;
}

// Each line's start of `positions`, found by going down from the first.
std::vector<std::size_t> lineStartsGoingDown(const ui::TextPositions& positions) {
    std::vector<std::size_t> starts{0};
    for (int line = 1; line < positions.lineCount(); ++line) {
        const auto next = positions.indexOnNextLine(starts.back(), 1, -1000);
        if (!next) break;
        starts.push_back(*next);
    }
    return starts;
}

// A paragraph too long for one layout is laid out in pieces, which meet where one layout of
// the whole paragraph wraps: every line starts where the whole's does, at any width, so no
// piece leaves a short line before the next. Also after a key at its end, which lays out
// only its last pieces again.
TEST_F(TextEditingTest, ALongParagraphInPiecesWrapsWhereItsWholeLayoutDoes) {
    std::string chinese;
    for (int i = 0; i < 60; ++i) chinese += "孩子最近总是说不想上学，早上起床很困难，我们试过很多办法。";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Chinese, no line break", chinese},
        {"words", repeated("words and more words ", 300)},
        {"a run with no place to break", std::string(3000, 'a')},
        // As long as a character is laid out whole (longer ones are laid out in slices).
        {"a character of a hundred marks between two runs",
         std::string(700, 'W') + "e" + repeated("\u0301", 120) + std::string(700, 'W')},
        {"short paragraphs, then a long one", repeated("第一段\n", 5) + chinese},
    };
    ui::TextStyle style;
    style.font = ui::Font::systemFont(16);
    for (const Case& c : cases) {
        for (const double width : {97.0, 280.0, 333.0}) {
            SCOPED_TRACE(fmt::format("{} at {}", c.what, width));
            const std::vector<std::size_t> expected = wholeLayoutLineStarts(c.text, style, width);
            ASSERT_FALSE(expected.empty());
            const auto tally = ui::internal::layoutTally();
            const ui::TextPositions positions =
                ui::TextPositions::inRect(c.text, nullptr, style, {0, 0}, {width, 0}, false);
            EXPECT_GT(ui::internal::layoutTally().layouts - tally.layouts, 1u) << "laid out in pieces";
            EXPECT_EQ(lineStartsGoingDown(positions), expected);
            EXPECT_EQ(positions.lineCount(), static_cast<int>(expected.size()));

            // A key at the end: the same lines, the last one a letter longer.
            const std::string typed = c.text + "z";
            const ui::TextPositions after =
                ui::TextPositions::inRect(typed, nullptr, style, {0, 0}, {width, 0}, false, &positions);
            EXPECT_EQ(lineStartsGoingDown(after), wholeLayoutLineStarts(typed, style, width));
        }
    }
}

// An edit in the middle of a long paragraph laid out in pieces, wherever it falls (on a line
// that starts a piece, right where two pieces meet, on the line before): a letter typed there
// and deleted again, a paste and a cut across lines. After each, every line starts where one
// layout of the whole edited text has it: no line ends short before a piece the edit left as it
// was.
TEST_F(TextEditingTest, AnEditInALongParagraphKeepsItsLinesWhereItsWholeLayoutHasThem) {
    std::string chinese;
    for (int i = 0; i < 60; ++i) chinese += "孩子最近总是说不想上学，早上起床很困难，我们试过很多办法。";
    struct Case {
        const char* what;
        std::string text;
        std::string letter;
        std::string paste;
        int linesEdited;  // at most, spread over the paragraph; 0: all
    };
    const std::vector<Case> cases = {
        {"a run with no place to break", std::string(1000, 'a'), "b", std::string(300, 'b'), 0},
        // A place to break put in a run no piece holds whole.
        {"a run with no place to break, an ideograph typed", std::string(1000, 'a'), "字", "b字b", 8},
        {"words", repeated("words and more words ", 200), "x", "a few words pasted in ", 8},
        {"Chinese, no line break", chinese, "字", repeated("周末带孩子去哪儿？", 20), 8},
    };
    ui::TextStyle style;
    style.font = ui::Font::systemFont(16);
    for (const Case& c : cases) {
        for (const double width : {97.0, 280.0}) {
            SCOPED_TRACE(fmt::format("{} at {}", c.what, width));
            const std::vector<std::size_t> wholeStarts = wholeLayoutLineStarts(c.text, style, width);
            int mismatches = 0;
            // `edited` laid out from `before` against one layout of it; what it was laid out as.
            auto check = [&](const std::string& edited, const ui::TextPositions& before, const std::string& what,
                             const std::vector<std::size_t>* known = nullptr) {
                ui::TextPositions after =
                    ui::TextPositions::inRect(edited, nullptr, style, {0, 0}, {width, 0}, false, &before);
                const std::vector<std::size_t> expected = known ? *known : wholeLayoutLineStarts(edited, style, width);
                const std::vector<std::size_t> got = lineStartsGoingDown(after);
                if (got != expected && ++mismatches <= 3) {
                    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
                    ADD_FAILURE() << what << ": line " << differ.first - got.begin() << " starts at "
                                  << (differ.first == got.end() ? -1 : static_cast<long>(*differ.first))
                                  << ", one layout of the whole starts it at "
                                  << (differ.second == expected.end() ? -1 : static_cast<long>(*differ.second));
                }
                return after;
            };
            const ui::TextPositions positions =
                ui::TextPositions::inRect(c.text, nullptr, style, {0, 0}, {width, 0}, false);
            ASSERT_EQ(lineStartsGoingDown(positions), wholeStarts);
            // A letter typed at the start of a line (and, on some, just after it), then deleted: in
            // the run, on every line, those where pieces meet among them.
            const std::size_t every =
                c.linesEdited > 0 ? std::max<std::size_t>(1, wholeStarts.size() / c.linesEdited) : 1;
            for (std::size_t line = 1; line < wholeStarts.size(); line += every) {
                std::vector<std::size_t> places{wholeStarts[line]};
                if (c.linesEdited > 0) places.push_back(wholeStarts[line] + 1);
                for (const std::size_t place : places) {
                    const std::size_t byte = foundation::utf16ToByteOffset(c.text, place);
                    std::string typed = c.text;
                    typed.insert(byte, c.letter);
                    const ui::TextPositions after =
                        check(typed, positions, fmt::format("{} typed at {}", c.letter, place));
                    check(c.text, after, fmt::format("{} deleted at {}", c.letter, place), &wholeStarts);
                }
            }
            // A paste and a cut, each across several lines, at a third and at two thirds.
            const std::size_t length = foundation::utf16Length(c.text);
            for (const std::size_t place : {length / 3, length * 2 / 3}) {
                const std::size_t byte = foundation::utf16ToByteOffset(c.text, place);
                std::string pasted = c.text;
                pasted.insert(byte, c.paste);
                check(pasted, positions, fmt::format("a paste at {}", place));
                std::string cut = c.text;
                cut.erase(byte, foundation::utf16ToByteOffset(c.text, place + 150) - byte);
                check(cut, positions, fmt::format("a cut at {}", place));
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// What an edit puts in a long text is made valid UTF-8 as a whole text is, though only the edit is
// read for it: bytes that are no character, a character cut short, a character of the text cut
// in two by what goes in its middle.
TEST_F(TextEditingTest, BrokenBytesPutInALongTextAreMadeValidAsInAWholeText) {
    const std::string text = repeated("孩子最近总是说不想上学，早上起床很困难。", 40);
    // Inside the 101st character: its first byte and the rest apart.
    const std::size_t inside = foundation::utf16ToByteOffset(text, 100) + 1;
    const std::size_t between = foundation::utf16ToByteOffset(text, 200);
    struct Case {
        const char* what;
        std::size_t byte;
        std::string put;
    };
    const std::vector<Case> cases = {
        {"a stray continuation byte", between, "\x80"},
        {"a character cut short", between, "\xE5\xAD"},
        {"a lead byte alone before a letter", between, "\xF0z"},
        {"a letter in the middle of a character", inside, "z"},
        {"an ideograph in the middle of a character", inside, "字"},
    };
    ui::TextStyle style;
    style.font = ui::Font::systemFont(16);
    const ui::TextPositions positions = ui::TextPositions::inRect(text, nullptr, style, {0, 0}, {280, 0}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = text;
        edited.insert(c.byte, c.put);
        const ui::TextPositions after =
            ui::TextPositions::inRect(edited, nullptr, style, {0, 0}, {280, 0}, false, &positions);
        const ui::TextPositions anew = ui::TextPositions::inRect(edited, nullptr, style, {0, 0}, {280, 0}, false);
        EXPECT_EQ(after.laidOutRange().length, anew.laidOutRange().length);
        EXPECT_EQ(lineStartsGoingDown(after), lineStartsGoingDown(anew));
    }
}

// Where the pieces of a long paragraph meet, each line draws what one layout of the whole
// paragraph draws there: a run with no place to break ends each line it is wrapped on with the
// hyphen Pango puts where it breaks a word, the lines where pieces meet too.
TEST_F(TextEditingTest, ALongParagraphInPiecesDrawsWhatItsWholeLayoutDraws) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a run with no place to break", std::string(3000, 'a')},
        {"words", repeated("words and more words ", 300)},
        {"a run between words", repeated("words ", 200) + std::string(2000, 'w') + repeated(" words", 200)},
    };
    ui::TextStyle style;
    style.font = ui::Font::systemFont(16);
    for (const Case& c : cases) {
        for (const double width : {97.0, 280.0}) {
            SCOPED_TRACE(fmt::format("{} at {}", c.what, width));
            const ui::TextPositions positions =
                ui::TextPositions::inRect(c.text, nullptr, style, {0, 0}, {width, 0}, false);
            const ui::internal::LaidOutText whole = ui::internal::layoutText(c.text, nullptr, style, {width, 0});
            ASSERT_EQ(positions.lineCount(), whole.totalLines);
            ASSERT_NEAR(positions.height(), whole.height, 0.01);
            const ui::Size size{width, std::ceil(whole.height)};
            auto drawn = [&](const std::function<void(ui::GraphicsContext&)>& draw) {
                auto ctx = ui::GraphicsContext::bitmap(size, 1, true);
                ctx->fillRect(ui::Rect{0, 0, size.width, size.height}, ui::Color::white());
                draw(*ctx);
                return ctx->image();
            };
            const ui::Image pieces = drawn([&](ui::GraphicsContext& ctx) { positions.draw(ctx, ui::Color::black()); });
            const ui::Image one = drawn([&](ui::GraphicsContext& ctx) {
                ctx.drawText(whole, {0, 0}, ui::Color::black());
            });
            ASSERT_EQ(pieces.pixelHeight(), one.pixelHeight());
            // The lines whose pixels differ.
            std::set<int> differ;
            for (int y = 0; y < one.pixelHeight(); ++y) {
                for (int x = 0; x < one.pixelWidth(); ++x) {
                    const ui::Color a = pieces.pixelAt(x, y), b = one.pixelAt(x, y);
                    if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.01) {
                        differ.insert(static_cast<int>(y / positions.lineHeight()));
                        break;
                    }
                }
            }
            EXPECT_TRUE(differ.empty()) << differ.size() << " lines drawn otherwise, the first "
                                        << (differ.empty() ? -1 : *differ.begin());
        }
    }
}

}  // namespace

// One paragraph as long as the clipboard holds of a letter with no place to break: Pango's cost
// for it grows with the square of its length (minutes for this one), and past about two
// million Pango units it lays the paragraph out as one line. In a text view it wraps within the
// view's width down to its last letter, and a key lays out only the lines about it.
TEST_F(TextEditingTest, OneLongParagraphWrapsWithinTheViewAndAKeyLaysOutOnlyAroundIt) {
    window->setBackgroundColor(ui::Color::white());
    constexpr ui::Rect kFrame{10, 40, 300, 200};
    auto view = addTextView("", kFrame);
    ASSERT_TRUE(ui::test::beginEditing(*view));
    const std::string page(240000, 'W');
    ui::Pasteboard::general().setString(page);
    ASSERT_TRUE(ui::test::pressKey(TextKey::Paste));
    ASSERT_EQ(view->text(), page);

    const ui::Rect text = view->textRectForBounds(view->bounds());
    const double letter = widthOf("W", 1, view->font());
    {
        const ui::TextPositions positions = view->textPositions();
        EXPECT_LE(positions.width(), text.width());
        EXPECT_GE(positions.lineCount(), static_cast<int>(page.size() / std::floor(text.width() / letter)));
        const ui::Rect end = positions.caretRect(page.size());
        EXPECT_GE(end.x(), text.x() + letter);
        EXPECT_LE(end.x(), text.maxX());
    }
    // Scrolled to the end as the paste left it: the last letters are drawn, the caret after them.
    auto lastLineShown = [&] {
        const ui::Rect end = view->textPositions().caretRect(view->selectedRange().location);
        const double y = kFrame.y() + end.midY() - view->contentOffset().y;
        EXPECT_GT(y, kFrame.y());
        EXPECT_LT(y, kFrame.maxY());
        const ui::Image shown = ui::renderView(*window);
        const double caret = caretShownAt(shown, y, kFrame.x(), kFrame.maxX());
        EXPECT_NEAR(caret, kFrame.x() + end.x() - ui::kCaretWidth / 2, 1);
        int ink = 0;
        for (double x = kFrame.x(); x < caret; x += 0.5)
            if (shown.pixelAt(static_cast<int>(x * shown.scale()), static_cast<int>(y * shown.scale())).r < 0.5) ++ink;
        EXPECT_GT(ink, 0) << "the letters before the caret are drawn";
    };
    lastLineShown();

    // A key in the middle and one at the end lay out the lines about them, not the page.
    const auto before = ui::internal::layoutTally();
    view->setSelectedRange({page.size() / 2, 0});
    ui::test::typeText(*view, "x");
    ui::test::pressKey(TextKey::TextEnd);
    ui::test::typeText(*view, "y");
    (void)ui::renderView(*window);
    EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, page.size() / 16);
    EXPECT_EQ(view->text().size(), page.size() + 2);
    lastLineShown();
}

// Where the pieces of a long paragraph meet, a line wraps as anywhere else in it: every line
// starts on a character, the arrows, Home, End and a finger go across and along the lines as
// they do where Pango wraps one, and a selection over the place covers both lines.
TEST_F(TextEditingTest, ThePiecesOfALongParagraphMeetAsItsWrappedLinesDo) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one letter, no place to break", std::string(3000, 'W')},
        {"letters with a mark each", repeated("W\u0301", 1200)},
        // As long as a character is laid out whole (longer ones are laid out in slices).
        {"one character of a hundred marks among letters",
         std::string(700, 'W') + "e" + repeated("\u0301", 120) + std::string(700, 'W')},
        {"words", repeated("words and more words ", 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = addTextView(c.text, {10, 40, 300, 400});
        ASSERT_TRUE(ui::test::beginEditing(*view));
        const std::size_t length = foundation::utf16Length(c.text);
        {
            // Laid out in pieces: a key at its end lays out less than the whole.
            const auto before = ui::internal::layoutTally();
            view->setSelectedRange({length, 0});
            ui::test::typeText(*view, "z");
            (void)view->textPositions();
            EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, c.text.size() / 2);
            ui::test::pressKey(TextKey::Backspace);
        }
        const ui::TextPositions positions = view->textPositions();
        const ui::Rect text = view->textRectForBounds(view->bounds());
        auto onCharacter = [&](std::size_t at) {
            return at == 0 || ui::nextCharacterBoundary(c.text, ui::previousCharacterBoundary(c.text, at)) == at;
        };
        int mismatches = 0;
        auto expect = [&](bool holds, const std::string& what) {
            if (!holds && ++mismatches <= 5) ADD_FAILURE() << what;
        };
        std::size_t start = 0;
        for (int line = 0; line < positions.lineCount(); ++line) {
            const Range range = positions.lineAt(start);
            const std::string at = fmt::format("line {} at {}", line, start);
            expect(range.location == start && (range.length > 0 || start == length), at + ": the lines tile the text");
            expect(onCharacter(start), at + ": starts on a character");
            const ui::Rect caret = positions.caretRect(start);
            expect(caret.x() <= text.x() + 0.01, at + ": starts at the left");
            if (line > 0) {
                const ui::Rect wrapped = positions.caretRect(start, true);
                expect(positions.wrapsAt(start) && positions.lineAt(start, true).end() == start &&
                           wrapped.y() < caret.y() && wrapped.x() > text.x() && wrapped.x() <= text.maxX() + 0.01,
                       at + fmt::format(": the line before ends there (wraps {}, line before ends at {}, the caret "
                                        "there at {} {}, after it at {})",
                                        positions.wrapsAt(start), positions.lineAt(start, true).end(), wrapped.x(),
                                        wrapped.y(), caret.y()));
                bool upstream = false;
                const Range before = positions.lineAt(start, true);
                const ui::Rect previous = positions.caretRect(before.location);
                const std::size_t tapped = positions.caretIndexAt({text.maxX() - 0.5, previous.midY()}, &upstream);
                // At the end of the line before, shown there; before its space where it wrapped
                // between words.
                const std::size_t last = ui::previousCharacterBoundary(c.text, start);
                const bool space = c.text.compare(foundation::utf16ToByteOffset(c.text, last), 1, " ") == 0;
                const std::size_t expected = space ? last : start;
                expect(tapped == expected && upstream == !space && positions.lineAt(tapped, upstream) == before &&
                           std::fabs(positions.caretRect(tapped, upstream).y() - previous.y()) < 0.01,
                       at + fmt::format(": a tap past the end of the line before stays on it, at {} (tapped {})",
                                        expected, tapped));
                expect(positions.indexOnNextLine(before.location, 1, previous.x()) == start,
                       at + ": Down from the start of the line before");
                const auto rows = positions.selectionRects(
                    {ui::previousCharacterBoundary(c.text, start),
                     ui::nextCharacterBoundary(c.text, start) - ui::previousCharacterBoundary(c.text, start)});
                expect(rows.size() == 2 && rows[0].y() < rows[1].y(), at + ": a selection over it, on both lines");
            }
            expect(positions.caretIndexAt({text.x() + 0.5, caret.midY()}) == start, at + ": a tap at its start");
            if (range.end() == start) break;
            start = range.end();
        }
        EXPECT_EQ(start, length) << "the last line ends the text";
        EXPECT_EQ(mismatches, 0);

        // The keys, at each line's end: End stays on the line, Home goes back to its start,
        // Right goes on to the next line's second character... through the seams as anywhere.
        int keyMismatches = 0;
        for (std::size_t from = 0; from < length;) {
            view->setSelectedRange({from, 0});
            ui::test::pressKey(TextKey::End);
            const std::size_t end = view->selectedRange().location;
            ui::test::pressKey(TextKey::Home);
            const bool homeBack = view->selectedRange().location == from;
            view->setSelectedRange({end, 0});
            ui::test::pressKey(TextKey::Left);
            ui::test::pressKey(TextKey::Right);
            const bool across = view->selectedRange().location == end;
            if ((end <= from || !homeBack || !across) && ++keyMismatches <= 5)
                ADD_FAILURE() << "keys on the line at " << from;
            if (end <= from) break;
            from = end;
        }
        EXPECT_EQ(keyMismatches, 0);
        view->removeFromSuperview();
    }
}

// A field laid out a part at a time around its caret, holding one character longer than three
// parts (a letter with thousands of marks, as a paste may bring): a tap puts the caret before or
// after the character, never inside it, and what is typed there leaves it whole.
TEST_F(TextEditingTest, ATapInAFieldNeverPutsTheCaretInsideALongCharacter) {
    const std::string cluster = "e" + repeated("\u0301", 5000);
    for (const std::string& text : {cluster, "ab" + cluster + "cd"}) {
        for (bool fromEnd : {false, true}) {
            SCOPED_TRACE(fromEnd ? "from the end" : "from the start");
            auto field = addField(text);
            ASSERT_TRUE(ui::test::beginEditing(*field));
            field->setSelectedRange({fromEnd ? foundation::utf16Length(text) : 0, 0});
            const ui::Rect f = field->frame();
            // Taps across the field, each apart from the one before (not a double tap); each moves
            // the caret, and with it the part laid out.
            for (double x = f.x() + 1; x < f.maxX(); x += 6) {
                advance(1);
                ui::test::tapAt({x, f.midY()});
                const std::size_t at = field->selectedRange().location;
                EXPECT_EQ(field->selectedRange().length, 0u) << "a tap at " << x - f.x() << " selects nothing";
                EXPECT_TRUE(at == 0 || ui::nextCharacterBoundary(text, ui::previousCharacterBoundary(text, at)) == at)
                    << "the caret at " << at << " after a tap at " << x - f.x();
                ui::test::typeText(*field, "x");
                EXPECT_NE(field->text().find(cluster), std::string::npos) << "the long character is whole";
                ui::test::pressKey(TextKey::Backspace);
                ASSERT_EQ(field->text(), text);
            }
            field->removeFromSuperview();
        }
    }
}

// A key in a long paragraph where every character is a place to break (Chinese without a stop, a
// row of flags, of families) moves every line after it: the key lays out only the lines about
// it, and the rest of the paragraph waits. Whatever is asked of what waits lays it out first, so every line
// still starts where one layout of the whole edited text has it; the run loop lays out what waits
// a piece a turn, until the view's content is as tall as that layout.
TEST_F(TextEditingTest, AKeyInALongParagraphOfIdeographsOrFlagsLaysOutOnlyTheLinesAboutIt) {
    window->setBackgroundColor(ui::Color::white());
    // Characters in an order that does not repeat, so that no line after the key holds what an
    // old one did.
    const std::string han = "孩子最近总是说不想上学早起床很困难我们试过多办法周末带去哪儿明天午请家长签字";
    const std::vector<std::string> flags = {"🇨🇳", "🇭🇰", "🇯🇵", "🇰🇷", "🇸🇬", "🇫🇷", "🇩🇪"};
    // Families and dressed emoji, the pieces of whose paragraph hold a few lines each.
    const std::vector<std::string> families = {"👨‍👩‍👧‍👦",
                                               "👩‍👩‍👦",
                                               "👨‍👨‍👧‍👧",
                                               "👍🏽",
                                               "1️⃣",
                                               "❤️",
                                               "👩🏻‍💻"};
    std::string chinese, row, people;
    std::uint32_t seed = 7;
    for (int i = 0; i < 9000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        chinese += han.substr((seed >> 8) % (han.size() / 3) * 3, 3);
        if (i < 3000) row += flags[(seed >> 8) % flags.size()];
        if (i < 1500) people += families[(seed >> 8) % families.size()];
    }
    struct Case {
        const char* what;
        std::string text;
        const char* typed;
    };
    const std::vector<Case> cases = {{"Chinese without a stop", chinese, "字"},
                                     {"a row of flags", row, "🇨🇳"},
                                     {"a row of families and dressed emoji", people, "👨‍👩‍👧"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = addTextView(c.text, {10, 40, 300, 200});
        ASSERT_TRUE(ui::test::beginEditing(*view));
        (void)ui::renderView(*window);
        ui::TextStyle style;
        style.font = view->font();
        const double width = view->textRectForBounds(view->bounds()).width();
        // A third of the way in, between two characters.
        const std::size_t units = foundation::utf16Length(c.text);
        const std::size_t place = ui::previousCharacterBoundary(c.text, units / 3 + 1);
        view->setSelectedRange({place, 0});
        (void)ui::renderView(*window);

        const auto before = ui::internal::layoutTally();
        ASSERT_TRUE(ui::test::typeText(*view, c.typed));
        const ui::Image shown = ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, c.text.size() / 4) << "the lines about the key";
        EXPECT_TRUE(view->textPositions().pending());
        // The caret is drawn where it is, after what was typed.
        const ui::Rect caret = view->textPositions().caretRect(place + foundation::utf16Length(c.typed));
        const double y = 40 + caret.midY() - view->contentOffset().y;
        EXPECT_NEAR(caretShownAt(shown, y, 10, 310), 10 + caret.x() - ui::kCaretWidth / 2, 1);
        // The run loop lays out what waits: the content is as tall as the text.
        advance(1);
        EXPECT_FALSE(view->textPositions().pending());
        const double whole = ui::internal::layoutText(view->text(), nullptr, style, {width, 0}).height;
        const ui::EdgeInsets inset = view->textContainerInset();
        EXPECT_DOUBLE_EQ(view->contentSize().height, std::ceil(whole) + inset.top + inset.bottom);
        EXPECT_EQ(lineStartsGoingDown(view->textPositions()), wholeLayoutLineStarts(view->text(), style, width));

        // Taken away again, and the lines asked for at once.
        ASSERT_TRUE(ui::test::pressKey(TextKey::Backspace));
        EXPECT_EQ(view->text(), c.text);
        EXPECT_EQ(lineStartsGoingDown(view->textPositions()), wholeLayoutLineStarts(c.text, style, width));
        view->removeFromSuperview();
    }
}

// A paste may bring one character of a quarter of a megabyte (a family of thousands of men
// joined by U+200D, a letter under thousands of accents), which Pango would shape whole at the
// text's first layout and at each key, and could not wrap. It is laid out a slice at a time:
// setting it lays out what shows, a key beside it lays out a few slices, the slices wrap within
// the view, and a tap anywhere on it puts the caret at one of its ends.
TEST_F(TextEditingTest, OneCharacterOfAQuarterMegabyteIsLaidOutASliceAtATimeAndWraps) {
    constexpr std::size_t kQuarterMegabyte = 256 * 1024;
    std::string family = "\U0001F468";
    while (family.size() < kQuarterMegabyte) family += "\u200D\U0001F468";
    const std::string accented = "e" + repeated("\u0301", 120000);
    struct Case {
        const char* what;
        const std::string& text;
        bool atEnd;
    };
    const Case cases[] = {
        {"a family of thousands, a key after it", family, true},
        {"a family of thousands, a key before it", family, false},
        {"a letter under thousands of accents, a key after it", accented, true},
        {"a letter under thousands of accents, a key before it", accented, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t length = foundation::utf16Length(c.text);
        auto view = addTextView("", {10, 40, 300, 200});
        (void)ui::renderView(*window);
        const auto beforeSet = ui::internal::layoutTally();
        view->setText(c.text);
        (void)ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - beforeSet.bytes, 32 * 1024u) << "what shows, not all of it";
        ASSERT_TRUE(ui::test::beginEditing(*view));

        // A tap in the middle of its lines: before it or after it, never inside.
        const ui::Rect shown = view->textRectForBounds(view->bounds());
        const std::size_t tapped = view->textPositions().caretIndexAt({shown.midX(), shown.y() + 60});
        EXPECT_TRUE(tapped == 0 || tapped == length) << tapped;
        // End from its start and Home from its end go to its ends, not to a slice's.
        for (const bool end : {true, false}) {
            view->setSelectedRange({end ? 0 : length, 0});
            ui::test::pressKey(end ? TextKey::End : TextKey::Home);
            EXPECT_EQ(view->selectedRange().location, end ? length : 0) << (end ? "End" : "Home");
        }

        view->setSelectedRange({c.atEnd ? length : 0, 0});
        (void)ui::renderView(*window);
        const auto before = ui::internal::layoutTally();
        ASSERT_TRUE(ui::test::typeText(*view, "x"));
        (void)ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, 4096u) << "a few slices about the key";
        EXPECT_EQ(view->text(), c.atEnd ? c.text + "x" : "x" + c.text);
        EXPECT_EQ(view->selectedRange().location, c.atEnd ? length + 1 : 1);
        // With a letter after its last slice, that slice still ends its line inside the view.
        while (view->textPositions().layOutMore()) {
        }
        EXPECT_LE(view->textPositions().width(), shown.width());
        ui::test::pressKey(TextKey::Backspace);
        (void)ui::renderView(*window);
        EXPECT_EQ(view->text(), c.text);

        // The rest laid out a part a turn as the run loop does, it stays inside the view.
        while (view->textPositions().layOutMore()) {
        }
        EXPECT_LE(view->textPositions().width(), shown.width());
        (void)ui::renderView(*window);
        view->removeFromSuperview();
    }
    // In a one-line field: a key after it and before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("in a field: ") + c.what);
        const std::size_t length = foundation::utf16Length(c.text);
        auto field = addField(c.text);
        ASSERT_TRUE(ui::test::beginEditing(*field));
        field->setSelectedRange({c.atEnd ? length : 0, 0});
        (void)ui::renderView(*window);
        const auto before = ui::internal::layoutTally();
        ASSERT_TRUE(ui::test::typeText(*field, "x"));
        (void)ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, 32 * 1024u) << "what shows about the key";
        EXPECT_EQ(field->text(), c.atEnd ? c.text + "x" : "x" + c.text);
        ui::test::pressKey(TextKey::Backspace);
        (void)ui::renderView(*window);
        EXPECT_EQ(field->text(), c.text);
        field->removeFromSuperview();
    }
    // Laid out whole at the view's width, its lines stay inside it.
    const std::string framedFamily = "X" + family + "Y", framedAccents = "X" + accented + "Y";
    const std::string* const texts[] = {&family, &accented, &framedFamily, &framedAccents};
    for (const std::string* text : texts) {
        ui::TextStyle style;
        style.font = ui::Font::systemFont(16);
        const auto positions = ui::TextPositions::inRect(*text, nullptr, style, {0, 0}, {290, 0}, false);
        EXPECT_LE(positions.width(), 290);
        EXPECT_GT(positions.lineCount(), 100);
    }
}

// A character shorter than those laid out in slices can still be wider than the view: men joined
// by U+200D that no font draws as one picture are drawn side by side. Alone or in a short
// paragraph, it is cut between its code points so that every line stays inside the view, when the
// text is set and after a key beside it; the caret and Backspace still take it as one character.
TEST_F(TextEditingTest, ACharacterWiderThanTheViewWrapsWithinIt) {
    auto men = [](int count) {
        std::string joined = "\U0001F468";
        for (int i = 1; i < count; ++i) joined += "\u200D\U0001F468";
        return joined;
    };
    const std::string alone = men(36), framed = "X" + men(43) + "Y";
    ASSERT_LT(alone.size(), ui::kLongestCharacterBytes);
    for (const std::string& text : {alone, framed}) {
        SCOPED_TRACE(text.size());
        const std::size_t length = foundation::utf16Length(text);
        ui::TextStyle style;
        style.font = ui::Font::systemFont(16);
        const auto positions = ui::TextPositions::inRect(text, nullptr, style, {0, 0}, {290, 0}, false);
        EXPECT_LE(positions.width(), 290);
        EXPECT_GT(positions.lineCount(), 2);

        auto view = addTextView(text, {10, 40, 290, 200});
        const double width = view->textRectForBounds(view->bounds()).width();
        (void)ui::renderView(*window);
        EXPECT_LE(view->textPositions().width(), width);
        ASSERT_TRUE(ui::test::beginEditing(*view));
        for (const bool atEnd : {true, false}) {
            view->setSelectedRange({atEnd ? length : 0, 0});
            ASSERT_TRUE(ui::test::typeText(*view, "a"));
            (void)ui::renderView(*window);
            EXPECT_LE(view->textPositions().width(), width) << (atEnd ? "a key after it" : "a key before it");
            ui::test::pressKey(TextKey::Backspace);
            EXPECT_EQ(view->text(), text);
        }
        // Home and End from its lines' ends go to its own ends, never between its code points.
        const std::size_t characterStart = text == alone ? 0 : 1, characterEnd = text == alone ? length : length - 1;
        for (const bool end : {true, false}) {
            view->setSelectedRange({end ? characterStart : characterEnd, 0});
            ui::test::pressKey(end ? TextKey::End : TextKey::Home);
            const std::size_t caret = view->selectedRange().location;
            EXPECT_TRUE(caret == characterStart || caret == characterEnd)
                << (end ? "End" : "Home") << " put the caret at " << caret;
        }
        // Up from the text's end and Down from its start cross it to the other end.
        for (const bool up : {true, false}) {
            view->setSelectedRange({up ? length : 0, 0});
            for (int i = 0; i < view->textPositions().lineCount() + 2; ++i)
                ui::test::pressKey(up ? TextKey::Up : TextKey::Down);
            EXPECT_EQ(view->selectedRange().location, up ? 0 : length) << (up ? "Up" : "Down");
        }
        // End on a line that the character's end wraps keeps the caret on that line: End again
        // stays there.
        const std::string two = "ab " + men(36) + men(36) + " cd";
        auto pair = addTextView(two, {10, 260, 290, 300});
        (void)ui::renderView(*window);
        ASSERT_TRUE(ui::test::beginEditing(*pair));
        pair->setSelectedRange({3, 0});
        const std::size_t firstEnd = 3 + foundation::utf16Length(men(36));
        for (int i = 0; i < 2; ++i) {
            ui::test::pressKey(TextKey::End);
            EXPECT_EQ(pair->selectedRange().location, firstEnd) << "End pressed " << i + 1;
        }
        pair->removeFromSuperview();
        ASSERT_TRUE(ui::test::beginEditing(*view));
        // A tap on its lines puts the caret at one of its ends; Backspace after it takes it whole.
        const ui::Rect shown = view->textRectForBounds(view->bounds());
        const std::size_t tapped = view->textPositions().caretIndexAt({shown.midX(), shown.y() + 30});
        EXPECT_TRUE(tapped == 0 || tapped == 1 || tapped == characterEnd) << tapped;
        view->setSelectedRange({characterEnd, 0});
        ui::test::pressKey(TextKey::Backspace);
        EXPECT_EQ(view->text(), text == alone ? "" : "XY");
        (void)ui::renderView(*window);
        view->removeFromSuperview();
    }
}

// A key that needs the end of the text right after an edit near its start (Ctrl+End, or
// Ctrl+Shift+End selecting to it) takes the end's lines as they were and lays out only what shows
// there, while the rest of what the edit left waits; once the run loop has laid that out, the
// caret is still in view and the lines are the whole text's.
TEST_F(TextEditingTest, AKeyToTheEndRightAfterAnEditLaysOutOnlyWhatItShows) {
    window->setBackgroundColor(ui::Color::white());
    const std::string han = "孩子最近总是说不想上学早起床很困难我们试过多办法周末带去哪儿明天午请家长签字";
    const std::vector<std::string> flags = {"🇨🇳", "🇭🇰", "🇯🇵", "🇰🇷", "🇸🇬", "🇫🇷", "🇩🇪"};
    std::string chinese, row;
    std::uint32_t seed = 11;
    for (int i = 0; i < 24000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        chinese += han.substr((seed >> 8) % (han.size() / 3) * 3, 3);
        if (i < 8000) row += flags[(seed >> 8) % flags.size()];
    }
    struct Case {
        const char* what;
        std::string text;
        const char* typed;  // as wide as the characters after it: every line after it moves
        bool selecting;
    };
    const std::vector<Case> cases = {{"Chinese without a stop, Ctrl+End", chinese, "字", false},
                                     {"Chinese without a stop, Ctrl+Shift+End", chinese, "字", true},
                                     {"a row of flags, Ctrl+End", row, "🇨🇳", false},
                                     {"a row of flags, Ctrl+Shift+End", row, "🇨🇳", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = addTextView(c.text, {10, 40, 300, 200});
        ASSERT_TRUE(ui::test::beginEditing(*view));
        ui::TextStyle style;
        style.font = view->font();
        const double width = view->textRectForBounds(view->bounds()).width();
        const std::size_t units = foundation::utf16Length(c.text);
        const std::size_t place = ui::previousCharacterBoundary(c.text, units / 20 + 1);
        view->setSelectedRange({place, 0});
        (void)ui::renderView(*window);

        const auto before = ui::internal::layoutTally();
        ASSERT_TRUE(ui::test::typeText(*view, c.typed));
        const std::size_t typed = foundation::utf16Length(c.typed);
        ui::test::pressKey(TextKey::TextEnd, c.selecting);
        const ui::Image shown = ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, c.text.size() / 4) << "the lines shown";
        EXPECT_TRUE(view->textPositions().pending());
        const ui::Range selected = view->selectedRange();
        EXPECT_EQ(selected.end(), units + typed);
        EXPECT_EQ(selected.location, c.selecting ? place + typed : units + typed);
        // The end shows on the last line shown, and the caret is drawn where it is said to be.
        const ui::TextPositions positions = view->textPositions();
        const ui::Rect caret = positions.caretRect(units + typed);
        EXPECT_EQ(positions.lineAt(units + typed).end(), units + typed);
        const double y = 40 + caret.midY() - view->contentOffset().y;
        EXPECT_GT(y, 40 + 200 - 2 * caret.height());
        EXPECT_LT(y, 40 + 200);
        if (!c.selecting) {
            EXPECT_NEAR(caretShownAt(shown, y, 10, 310), 10 + caret.x() - ui::kCaretWidth / 2, 1);
        }

        // The run loop lays out what waits: the caret stays in view, the lines are the whole's.
        advance(1);
        EXPECT_FALSE(view->textPositions().pending());
        EXPECT_EQ(lineStartsGoingDown(view->textPositions()), wholeLayoutLineStarts(view->text(), style, width));
        const ui::Rect settled = view->textPositions().caretRect(units + typed);
        EXPECT_GE(settled.y(), view->contentOffset().y);
        EXPECT_LE(settled.maxY(), view->contentOffset().y + 200);
        const double whole = ui::internal::layoutText(view->text(), nullptr, style, {width, 0}).height;
        const ui::EdgeInsets inset = view->textContainerInset();
        EXPECT_DOUBLE_EQ(view->contentSize().height, std::ceil(whole) + inset.top + inset.bottom);
        view->removeFromSuperview();
    }
}

// A long paragraph pasted into an empty text view is the view's text at once, and the paste lays
// out what shows where the caret lands (the end); the run loop lays out the rest, after which
// the lines and the content's height are those of one layout of the text and the caret is still
// in view.
TEST_F(TextEditingTest, APastedLongParagraphLaysOutWhatShowsAndTheRestInTurns) {
    window->setBackgroundColor(ui::Color::white());
    const std::string han = "孩子最近总是说不想上学早起床很困难我们试过多办法周末带去哪儿明天午请家长签字";
    const std::vector<std::string> flags = {"🇨🇳", "🇭🇰", "🇯🇵", "🇰🇷", "🇸🇬", "🇫🇷", "🇩🇪"};
    std::string chinese, row;
    std::uint32_t seed = 5;
    for (int i = 0; i < 24000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        chinese += han.substr((seed >> 8) % (han.size() / 3) * 3, 3);
        if (i < 8000) row += flags[(seed >> 8) % flags.size()];
    }
    for (const std::string& text : {chinese, row}) {
        SCOPED_TRACE(text.substr(0, 8));
        auto view = addTextView("", {10, 40, 300, 200});
        ASSERT_TRUE(ui::test::beginEditing(*view));
        (void)ui::renderView(*window);
        const auto before = ui::internal::layoutTally();
        ASSERT_TRUE(ui::test::paste(*view, text));
        const ui::Image shown = ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, text.size() / 4) << "what shows";
        EXPECT_EQ(view->text(), text);
        const std::size_t units = foundation::utf16Length(text);
        EXPECT_EQ(view->selectedRange(), ui::Range(units, 0));
        EXPECT_TRUE(view->textPositions().pending());
        const ui::Rect caret = view->textPositions().caretRect(units);
        const double y = 40 + caret.midY() - view->contentOffset().y;
        EXPECT_GT(y, 40);
        EXPECT_LT(y, 40 + 200);
        EXPECT_NEAR(caretShownAt(shown, y, 10, 310), 10 + caret.x() - ui::kCaretWidth / 2, 1);
        // At once a letter near the start, far into what waits, and the end again: each lays out
        // only what it shows.
        const std::size_t near = ui::previousCharacterBoundary(text, units / 20 + 1);
        view->setSelectedRange({near, 0});
        ASSERT_TRUE(ui::test::typeText(*view, "a"));
        ui::test::pressKey(TextKey::TextEnd);
        (void)ui::renderView(*window);
        EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, text.size() / 4) << "what the keys show";
        std::string edited = text;
        edited.insert(foundation::utf16ToByteOffset(text, near), "a");
        ASSERT_EQ(view->text(), edited);

        advance(1);
        EXPECT_FALSE(view->textPositions().pending());
        ui::TextStyle style;
        style.font = view->font();
        const double width = view->textRectForBounds(view->bounds()).width();
        EXPECT_EQ(lineStartsGoingDown(view->textPositions()), wholeLayoutLineStarts(edited, style, width));
        const double whole = ui::internal::layoutText(edited, nullptr, style, {width, 0}).height;
        const ui::EdgeInsets inset = view->textContainerInset();
        EXPECT_DOUBLE_EQ(view->contentSize().height, std::ceil(whole) + inset.top + inset.bottom);
        const ui::Rect settled = view->textPositions().caretRect(units + 1);
        EXPECT_GE(settled.y(), view->contentOffset().y);
        EXPECT_LE(settled.maxY(), view->contentOffset().y + 200);
        view->removeFromSuperview();
    }
}

// A long paragraph pasted into a text view already holding one, at its start, its middle or its
// end, lays out what shows where the caret lands (the end of what was put in), not the text it
// put in nor the text that was there; the run loop lays out the rest. Taken back at once, before
// that, and made again, the lines are each time those of one layout of the text and the caret
// is drawn where it is.
TEST_F(TextEditingTest, ALongParagraphPastedIntoALongOneLaysOutWhatShowsAndTheRestInTurns) {
    window->setBackgroundColor(ui::Color::white());
    const std::string han = "孩子最近总是说不想上学早起床很困难我们试过多办法周末带去哪儿明天午请家长签字";
    const std::vector<std::string> flags = {"🇨🇳", "🇭🇰", "🇯🇵", "🇰🇷", "🇸🇬", "🇫🇷", "🇩🇪"};
    std::string chinese[2], row[2];
    std::uint32_t seed = 13;
    for (int i = 0; i < 24000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        chinese[i % 2] += han.substr((seed >> 8) % (han.size() / 3) * 3, 3);
        if (i < 8000) row[i % 2] += flags[(seed >> 8) % flags.size()];
    }
    struct Case {
        const char* what;
        const std::string& held;
        const std::string& pasted;
    };
    const Case cases[] = {{"Chinese without a stop", chinese[0], chinese[1]}, {"a row of flags", row[0], row[1]}};
    for (const Case& c : cases) {
        const std::size_t units = foundation::utf16Length(c.held);
        const std::size_t places[] = {0, ui::previousCharacterBoundary(c.held, units / 2 + 1), units};
        for (const std::size_t place : places) {
            SCOPED_TRACE(std::string(c.what) + ", pasted at " + std::to_string(place));
            auto view = addTextView(c.held, {10, 40, 300, 200});
            ASSERT_TRUE(ui::test::beginEditing(*view));
            advance(1);
            ASSERT_FALSE(view->textPositions().pending());
            view->setSelectedRange({place, 0});
            (void)ui::renderView(*window);
            ui::TextStyle style;
            style.font = view->font();
            const double width = view->textRectForBounds(view->bounds()).width();
            std::string edited = c.held;
            edited.insert(foundation::utf16ToByteOffset(c.held, place), c.pasted);
            const std::size_t landed = place + foundation::utf16Length(c.pasted);
            auto settles = [&](const std::string& text, std::size_t caretAt) {
                advance(1);
                EXPECT_FALSE(view->textPositions().pending());
                EXPECT_EQ(lineStartsGoingDown(view->textPositions()), wholeLayoutLineStarts(text, style, width));
                const double whole = ui::internal::layoutText(text, nullptr, style, {width, 0}).height;
                const ui::EdgeInsets inset = view->textContainerInset();
                EXPECT_DOUBLE_EQ(view->contentSize().height, std::ceil(whole) + inset.top + inset.bottom);
                const ui::Rect settled = view->textPositions().caretRect(caretAt);
                EXPECT_GE(settled.y(), view->contentOffset().y);
                EXPECT_LE(settled.maxY(), view->contentOffset().y + 200);
            };

            const auto before = ui::internal::layoutTally();
            ASSERT_TRUE(ui::test::paste(*view, c.pasted));
            const ui::Image shown = ui::renderView(*window);
            EXPECT_LT(ui::internal::layoutTally().bytes - before.bytes, c.pasted.size() / 3) << "what shows";
            ASSERT_EQ(view->text(), edited);
            EXPECT_EQ(view->selectedRange(), ui::Range(landed, 0));
            EXPECT_TRUE(view->textPositions().pending());
            const ui::Rect caret = view->textPositions().caretRect(landed);
            const double y = 40 + caret.midY() - view->contentOffset().y;
            EXPECT_GT(y, 40);
            EXPECT_LT(y, 40 + 200);
            EXPECT_NEAR(caretShownAt(shown, y, 10, 310), 10 + caret.x() - ui::kCaretWidth / 2, 1);

            ASSERT_TRUE(ui::test::pressKey(TextKey::Undo));
            (void)ui::renderView(*window);
            ASSERT_EQ(view->text(), c.held);
            settles(c.held, place);
            ASSERT_TRUE(ui::test::pressKey(TextKey::Redo));
            (void)ui::renderView(*window);
            ASSERT_EQ(view->text(), edited);
            settles(edited, landed);
            view->removeFromSuperview();
        }
    }
}

// A long text finds its places from marks along it, which its edits move: after edits before,
// across and after marks (a surrogate pair's middle asked for among them), every range reads and
// clamps as in the text read from its start.
TEST(EditableTextPlaces, ALongTextFindsItsPlacesAsReadFromItsStartThroughItsEdits) {
    std::string text;
    for (int i = 0; i < 900; ++i) text += i % 3 == 0 ? "周末😀" : (i % 3 == 1 ? "words " : "🇨🇳家");
    ui::EditableText editing;
    editing.setText(text);
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const std::string& now = editing.text();
        const std::size_t length = foundation::utf16Length(now);
        ASSERT_EQ(editing.length(), length);
        for (std::size_t at = 0; at < length; at += 97) {
            // The range's ends moved back off a pair's middle, as reading from the start does.
            auto snapped = [&](std::size_t units) {
                return foundation::utf16Length(now.substr(0, foundation::utf16ToByteOffset(now, units)));
            };
            const std::size_t from = snapped(at);
            const std::size_t to = 41 >= length - from ? length : snapped(from + 41);
            EXPECT_EQ(editing.clamp(Range(at, 41)), Range(from, to - from)) << "at " << at;
            EXPECT_EQ(editing.substring(Range(at, 41)), foundation::utf16Substring(now, from, to - from))
                << "at " << at;
        }
    };
    check("set");
    std::uint32_t seed = 3;
    for (int edit = 0; edit < 60; ++edit) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t at = (seed >> 8) % editing.length();
        const std::size_t removed = edit % 4 == 0 ? 700 : edit % 4;
        const std::string put = edit % 10 == 0 ? std::string(1500, 'x') : (edit % 2 ? "字😀" : "");
        editing.replace(Range(at, removed), put);
        check(fmt::format("{} units at {} replaced by {} bytes", removed, at, put.size()));
    }
}

// Backspace reads only the text before the caret, yet takes what reading the whole text from its
// start makes the character before it: in a long row of flags (paired from the row's start, the
// caret between two flags or inside one), among families and marks, and after a letter with more
// marks than Backspace reads.
TEST(EditableTextPlaces, BackspaceTakesTheCharacterTheWholeTextHasBeforeTheCaret) {
    std::string marks = "e";
    for (int i = 0; i < 1500; ++i) marks += "\u0301";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a row of flags",
         [] {
             std::string row;
             for (int i = 0; i < 700; ++i) row += i % 2 ? "🇨🇳" : "🇯🇵";
             return row;
         }()},
        {"a row of flags after one letter alone", std::string("🇨") +
                                                      [] {
                                                          std::string row;
                                                          for (int i = 0; i < 300; ++i) row += "🇨🇳";
                                                          return row;
                                                      }()},
        {"families, thumbs and marks",
         [] {
             std::string mixed;
             for (int i = 0; i < 200; ++i) mixed += "👨‍👩‍👧‍👦👍🏽é字";
             return mixed;
         }()},
        {"a letter with more marks than Backspace reads", "字字" + marks + "字" + marks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::EditableText editing;
        editing.setText(c.text);
        const std::size_t length = editing.length();
        for (std::size_t at = 1; at <= length; at += at < 40 || length - at < 40 ? 1 : 37) {
            editing.setSelectedRange(Range(at, 0));
            const std::size_t caret = editing.selectedRange().location;
            const std::size_t from = ui::previousCharacterBoundary(c.text, caret);
            EXPECT_EQ(editing.deletionRange(), Range(from, caret - from)) << "at " << caret;
        }
    }
}

// Asked from any byte of a character, the boundaries answer that character's own two ends:
// its start before, its end after (from inside a code point ICU would start one character
// early). A cut, a piece of a long paragraph or a caret put there lands around the whole of it.
TEST(ByteBoundariesTest, AnyByteOfACharacterAnswersItsOwnEnds) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string cases[] = {family, "\U0001F1E8\U0001F1F3", "e\u0301", "\u1112\u1161\u11AB", "\u4E2D"};
    for (const std::string& character : cases) {
        const std::string text = "a" + character + "b";
        ui::ByteBoundaries boundaries(text);
        for (std::size_t byte = 2; byte <= character.size(); ++byte) {
            SCOPED_TRACE(fmt::format("{} at byte {}", character, byte));
            EXPECT_EQ(boundaries.characterBoundaryAtOrBefore(byte), 1u);
            EXPECT_EQ(boundaries.characterBoundaryAtOrAfter(byte), 1 + character.size());
        }
        EXPECT_EQ(boundaries.characterBoundaryAtOrBefore(1), 1u);
        EXPECT_EQ(boundaries.characterBoundaryAtOrBefore(1 + character.size()), 1 + character.size());
    }
}
