// Text fields and text views: the delegate order and vetoes, change notifications on user
// edits only, IME composition, the clear and return keys, first responder hand-over and
// the simulated keyboard's notifications.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "tests/support/ScreenFixture.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/TextBoundaries.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextKeys.h"
#include "ui/TextView.h"
#include "ui/TextViewDelegate.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using TextInputCalls = std::vector<std::string>;

// Records every delegate call of the fields it serves, "name:call".
class FieldRecorder : public ui::TextFieldDelegate {
  public:
    // The recorder keeps only a reference, so the log passed in must outlive it. The fixture sees
    // to this by declaring its log ahead of its recorder.
    explicit FieldRecorder(TextInputCalls& log) : log_(log) {}
    std::optional<bool> textFieldShouldBeginEditing(ui::TextField& f) override {
        add(f, "shouldBegin");
        // A plain bool turned into a filled optional: false is an outright refusal. The empty
        // optional that shouldChangeCharactersInRange can return means no answer at all, and the
        // typing tests show such edits going through.
        return allowBegin;
    }
    void textFieldDidBeginEditing(ui::TextField& f) override { add(f, "didBegin"); }
    std::optional<bool> textFieldShouldEndEditing(ui::TextField& f) override {
        add(f, "shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(ui::TextField& f) override { add(f, "didEnd"); }
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& f, ui::Range r, const std::string& s) override {
        // Logged before the rule is consulted, so a refused change still leaves its entry.
        // "change(2,0,a)" is "a" put in at unit 2 replacing nothing; "change(3,1,)" takes out the
        // unit at 3.
        add(f, fmt::format("change({},{},{})", r.location, r.length, s));
        if (changeRule) return changeRule(f, r, s);
        return std::nullopt;
    }
    std::optional<bool> textFieldShouldClear(ui::TextField& f) override {
        add(f, "shouldClear");
        return allowClear;
    }
    std::optional<bool> textFieldShouldReturn(ui::TextField& f) override {
        add(f, "shouldReturn");
        return allowReturn;
    }

    bool allowBegin = true;
    bool allowEnd = true;
    bool allowClear = true;
    bool allowReturn = true;
    // Empty unless a test sets it. It gets the field by reference, so a rule may edit the field
    // itself and then refuse the original change.
    std::function<std::optional<bool>(ui::TextField&, ui::Range, const std::string&)> changeRule;

  private:
    // The tag in front tells fields apart when several share one recorder, as in the tests that
    // hand over from field 1 to field 2.
    void add(ui::TextField& f, const std::string& what) { log_.push_back(fmt::format("{}:{}", f.tag(), what)); }
    TextInputCalls& log_;
};

// Puts delegate calls and notifications into one log, so a test can compare the order between the
// two kinds and not just within each. Tests call take() after each phase, so that every comparison
// covers only what happened since the last one.
class TextInputTest : public tolvane::test::ScreenTest {
  protected:
    TextInputTest() {
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name :
             {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification, ui::kKeyboardWillHideNotification,
              ui::kKeyboardDidHideNotification, ui::kTextFieldTextDidChangeNotification,
              ui::kTextFieldTextDidBeginEditingNotification, ui::kTextFieldTextDidEndEditingNotification}) {
            // Registered for the name alone, with no object given, so one observer serves all the
            // fields a test adds. The callback holds this and writes to the fixture's log and
            // notes.
            tokens.push_back(center.addObserver(name, [this](const foundation::Notification& n) {
                std::string who;
                // The cast succeeds only where a text field is the notification's object. Keyboard
                // notifications fail it and are logged without a tag, hence "1:beganNote" next to
                // a bare "kbWillShow".
                if (auto field = n.object.as<ui::TextField>()) who = fmt::format("{}:", field->tag());
                log.push_back(who + shortName(n.name));
                // rfind with position 0 can match only at the start, so this is a prefix test.
                // Just the keyboard's notifications are kept whole, because tests read their
                // userInfo and count them; a field's notification in here would upset those
                // counts.
                if (n.name.rfind("UIKeyboard", 0) == 0) notes.push_back(n);
            }));
        }
    }

    static std::string shortName(const std::string& name) {
        static const std::map<std::string, std::string> names = {
            {ui::kKeyboardWillShowNotification, "kbWillShow"},
            {ui::kKeyboardDidShowNotification, "kbDidShow"},
            {ui::kKeyboardWillHideNotification, "kbWillHide"},
            {ui::kKeyboardDidHideNotification, "kbDidHide"},
            {ui::kTextFieldTextDidChangeNotification, "changed"},
            {ui::kTextFieldTextDidBeginEditingNotification, "beganNote"},
            {ui::kTextFieldTextDidEndEditingNotification, "endedNote"},
        };
        // A name without an entry is logged in full. A notification added to the constructor's
        // list but not to this map therefore still appears, only longer.
        auto it = names.find(name);
        return it == names.end() ? name : it->second;
    }

    // The fields share the one recorder, so its allow flags and changeRule act on all of them at
    // once. The tag passed in becomes the prefix of the field's log entries, so give two fields in
    // one test different tags.
    std::shared_ptr<ui::TextField> addField(int tag, double y) {
        auto field = ui::make<ui::TextField>(ui::Rect{10, y, 300, 30});
        field->setTag(tag);
        field->setDelegate(recorder);
        window->addSubview(field);
        return field;
    }

    // Hands over the entries so far and empties the log in place. The recorder and the observers
    // go on writing to the same vector, so it has to stay the same object.
    TextInputCalls take() {
        TextInputCalls out = std::move(log);
        // A vector that was moved from is valid but its contents are unspecified; clearing makes
        // it surely empty.
        log.clear();
        return out;
    }

    // Declared before recorder and tokens, so it is built before them and destroyed after them;
    // both lead to code that writes here.
    TextInputCalls log;
    // The keyboard's notifications.
    std::vector<foundation::Notification> notes;
    std::shared_ptr<FieldRecorder> recorder = std::make_shared<FieldRecorder>(log);
    // The last member, hence the first to be destroyed, while the log and notes its observers
    // write to still exist.
    std::vector<foundation::ObserverToken> tokens;
};

TEST_F(TextInputTest, BeginningAndEndingFollowTheDelegateOrderAndBringTheKeyboard) {
    auto field = addField(1, 100);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // The delegate is asked, then told, then the notification goes out, and only after that does
    // the keyboard come up. Ending below runs in the same order with the keyboard going down last.
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldBegin", "1:didBegin", "1:beganNote", "kbWillShow", "kbDidShow"}));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldEnd", "1:didEnd", "1:endedNote", "kbWillHide", "kbDidHide"}));
}

// The keyboard is no view of the tree, yet a picture of the window it is up over shows its
// panel in the keyboard's frame, keys and all; once the keyboard is down, it does not.
TEST_F(TextInputTest, APictureOfTheWindowShowsTheKeyboardWhileItIsUp) {
    // The samples below compare with white, so the window needs a known background that the
    // panel's colour differs from.
    window->setBackgroundColor(ui::Color::white());
    auto field = addField(1, 100);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Taken while the keyboard is up and used again after it has gone, to look at the very same
    // spot in the second picture.
    const ui::Rect keyboard = ui::Keyboard::shared().frame();
    const ui::Image up = ui::renderView(*window);
    // Takes a place in points and finds its pixel: at a scale of 2, the point (1, 353) is the
    // pixel (2, 706). Tests can thus use the keyboard's frame as it is, whatever the picture's
    // scale.
    auto sample = [](const ui::Image& picture, double x, double y) {
        return picture.pixelAt(static_cast<int>(x * picture.scale()), static_cast<int>(y * picture.scale()));
    };
    // One point in from the corner, so that the sample is clear of the frame's very edge.
    const ui::Color panel = sample(up, keyboard.x() + 1, keyboard.y() + 1);
    EXPECT_NE(panel, ui::Color::white());
    EXPECT_EQ(sample(up, keyboard.x() + 1, keyboard.y() - 2), ui::Color::white()) << "only the keyboard's frame";
    // Keys: the first letter key is white on the grey panel, in the panel's top row.
    bool keyFound = false;
    // Walks up to 40 points to the right, 30 below the panel's top, and stops at the first white
    // pixel. The key's exact place is thus not fixed by the test, only that one lies there.
    for (double x = keyboard.x(); x < keyboard.x() + 40 && !keyFound; x += 1)
        keyFound = sample(up, x, keyboard.y() + 30) == ui::Color::white();
    EXPECT_TRUE(keyFound);

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(sample(ui::renderView(*window), keyboard.x() + 1, keyboard.y() + 1), ui::Color::white());
}

TEST_F(TextInputTest, VetoesKeepTheStateAsItIs) {
    auto field = addField(1, 100);
    recorder->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    // A refusal at this stage leaves a single entry: no didBegin, no notification and no keyboard.
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldBegin"}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    recorder->allowBegin = true;
    recorder->allowEnd = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    // Drops the entries of the successful start, so that the next comparison sees only the attempt
    // to resign.
    take();
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldEnd"}));

    // endEditing(true) cannot be refused and does not ask.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    // allowEnd is still false here, yet there is no shouldEnd in the list; the delegate is merely
    // told afterwards.
    EXPECT_EQ(take(), (TextInputCalls{"1:didEnd", "1:endedNote", "kbWillHide", "kbDidHide"}));
}

TEST_F(TextInputTest, SwitchingFieldsResignsTheOldOneFirstAndKeepsTheKeyboardUp) {
    auto a = addField(1, 100);
    auto b = addField(2, 150);
    ASSERT_TRUE(a->becomeFirstResponder());
    take();
    ASSERT_TRUE(b->becomeFirstResponder());
    // The new field is asked before the old one, so a new field that refuses would leave the old
    // one undisturbed. The old one then ends completely before the new one begins, and no keyboard
    // entry appears in between.
    EXPECT_EQ(take(),
              (TextInputCalls{"2:shouldBegin", "1:shouldEnd", "1:didEnd", "1:endedNote", "2:didBegin", "2:beganNote"}));
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    EXPECT_EQ(ui::test::firstResponder(), b);

    // The old field refuses to end: the new one does not begin, the keyboard stays.
    recorder->allowEnd = false;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    // Field 1 has already agreed to begin when field 2 refuses to end. It gets no didBegin, so a
    // delegate cannot take shouldBegin as a sign that editing follows.
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldBegin", "2:shouldEnd"}));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, KeyboardShowsOncePerShowWithTheScreenFrame) {
    struct Case {
        ui::Size screen;
        // The keyboard's top edge when shown, which is the screen's height less the keyboard's
        // 216: 568 - 216 = 352 and 480 - 216 = 264.
        double top;
    };
    for (Case c : {Case{{320, 568}, 352}, Case{{320, 480}, 264}}) {
        ui::Device::current().setScreenSize(c.screen);
        auto a = addField(1, 100);
        auto b = addField(2, 150);
        // Empties what the previous screen size left behind, since the counts and the index below
        // start from zero for each case.
        notes.clear();
        ASSERT_TRUE(ui::test::beginEditing(*a));
        ASSERT_TRUE(ui::test::beginEditing(*b));
        ASSERT_TRUE(ui::test::beginEditing(*a));
        ASSERT_EQ(notes.size(), 2u) << "one will-show and one did-show for three hand-overs";
        for (const auto& n : notes) {
            // The end frame sits on the bottom edge of the screen, while the begin frame checked
            // next starts at the screen's full height, just below what is visible. Both follow the
            // screen size set for this case.
            EXPECT_EQ(ui::GeometryValue::rectValue(n.userInfo[ui::kKeyboardFrameEndUserInfoKey]),
                      (ui::Rect{0, c.top, 320, 216}));
            EXPECT_EQ(ui::GeometryValue::rectValue(n.userInfo[ui::kKeyboardFrameBeginUserInfoKey]).y(),
                      c.screen.height);
            EXPECT_DOUBLE_EQ(n.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue(), 0.25);
            EXPECT_EQ(n.userInfo[ui::kKeyboardAnimationCurveUserInfoKey].intValue(), 7);
        }
        ASSERT_TRUE(ui::test::endEditing());
        ASSERT_EQ(notes.size(), 4u);
        // Entries 0 and 1 are the pair from showing, so 2 is the will-hide and 3 the did-hide. On
        // hiding, the end frame is the one below the screen.
        EXPECT_EQ(notes[2].name, ui::kKeyboardWillHideNotification);
        EXPECT_EQ(ui::GeometryValue::rectValue(notes[2].userInfo[ui::kKeyboardFrameEndUserInfoKey]).y(),
                  c.screen.height);
        // Both cases use the same window and the same tags, so the fields of this round must go
        // before the next adds its own.
        a->removeFromSuperview();
        b->removeFromSuperview();
    }
}

TEST_F(TextInputTest, ANonTextResponderTakesTheKeyboardDown) {
    // Can be first responder but takes no text. That separates losing the text field from losing
    // the first responder altogether: here there is still one, and the keyboard goes down all the
    // same.
    class CopyLabel : public ui::Label {
      public:
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto field = addField(1, 100);
    auto label = ui::make<CopyLabel>(ui::Rect{10, 200, 100, 20});
    window->addSubview(label);
    ASSERT_TRUE(field->becomeFirstResponder());
    take();
    ASSERT_TRUE(label->becomeFirstResponder());
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldEnd", "1:didEnd", "1:endedNote", "kbWillHide", "kbDidHide"}));
}

TEST_F(TextInputTest, UserEditsNotifyWithTheFieldButSetTextIsSilent) {
    auto field = addField(1, 100);
    field->setText("xy");
    // setText reaches neither the delegate nor the observers. Code that reacts to a change, as the
    // length limit further down does, can therefore set the text without calling itself again.
    EXPECT_EQ(take(), TextInputCalls{});

    // typeText starts editing itself, as the log shows, and then sends one change per character.
    // The first lands at 2 because "xy" is already there, the second at 3.
    ASSERT_TRUE(ui::test::typeText(*field, "ab"));
    EXPECT_EQ(field->text(), "xyab");
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldBegin", "1:didBegin", "1:beganNote", "kbWillShow", "kbDidShow",
                                      "1:change(2,0,a)", "1:changed", "1:change(3,0,b)", "1:changed"}));
    ASSERT_TRUE(ui::test::deleteBackward(*field));
    EXPECT_EQ(take(), (TextInputCalls{"1:change(3,1,)", "1:changed"}));

    int editingChanged = 0;
    field->addTarget(ui::ControlEvent::EditingChanged, [&](ui::Control&) { ++editingChanged; });
    field->setText("z");
    // A paste is a single change with the whole string, so it counts once for EditingChanged too.
    // It goes in at 1, as setText("z") left the caret after the text.
    ASSERT_TRUE(ui::test::paste(*field, "123"));
    EXPECT_EQ(take(), (TextInputCalls{"1:change(1,0,123)", "1:changed"}));
    EXPECT_EQ(editingChanged, 1);
    EXPECT_EQ(field->text(), "z123");
}

TEST_F(TextInputTest, ShouldChangeVetoesAndDelegateEditsWin) {
    auto field = addField(1, 100);
    // Refuses digits; replaces "x" by "X" itself and refuses the original change.
    recorder->changeRule = [](ui::TextField& f, ui::Range r, const std::string& s) -> std::optional<bool> {
        if (s == "x") {
            std::string t = f.text();
            // The range counts UTF-16 units but the string is indexed in bytes, so the location
            // must be converted before it can serve as an insert position.
            t.insert(foundation::utf16ToByteOffset(t, r.location), "X");
            f.setText(t);
            // The field already holds the "X"; letting the change through would add the "x" as
            // well.
            return false;
        }
        return s.find_first_of("0123456789") == std::string::npos;
    };
    // False because not every character was accepted, yet typing goes on past a refusal: "a" goes
    // in, "1" is refused, "x" becomes "X" by the rule's own hand, and "b" goes in.
    EXPECT_FALSE(ui::test::typeText(*field, "a1xb"));
    EXPECT_EQ(field->text(), "aXb");
    TextInputCalls calls = take();
    // The two are for "a" and "b". The "X" came through setText, which does not notify.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "1:changed"), 2) << "only the accepted characters notify";
}

TEST_F(TextInputTest, RangesCountUtf16UnitsAndDeleteWholePairs) {
    auto field = addField(1, 100);
    ASSERT_TRUE(ui::test::typeText(*field, "😀a"));
    // The emoji is a surrogate pair of two units and "a" is one, so the caret stands at 3 after
    // two characters.
    EXPECT_EQ(field->selectedRange(), ui::Range(3, 0));
    take();
    ASSERT_TRUE(ui::test::deleteBackward(*field, 2));
    // One change for each character deleted, last one first: "a" is the unit at 2, then the emoji
    // goes as the range (0,2), never as half a pair.
    EXPECT_EQ(take(), (TextInputCalls{"1:change(2,1,)", "1:changed", "1:change(0,2,)", "1:changed"}));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(ui::test::deleteBackward(*field)) << "nothing to delete asks nothing";
    EXPECT_EQ(take(), TextInputCalls{});
}

// Where a length limit cuts a text, a character goes whole or not at all; the lengths stay
// UTF-16 units.
TEST(CharacterPrefix, ALimitCutsBetweenCharacters) {
    // One call of characterPrefix: units is the most UTF-16 units that may stay, and kept is the
    // expected result, which may be shorter than the limit.
    struct Case {
        const char* what;
        std::string text;
        std::size_t units;
        std::string kept;
    };
    const std::string flag = "\U0001F1E8\U0001F1F3";                          // 4 units
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
    const std::string thumb = "\U0001F44D\U0001F3FD";                         // 4 units
    const std::string accented = "e\u0301";                                   // 2 units
    const std::string hangul = "\u1112\u1161\u11AB";                          // 3 units
    // A lone regional letter and then flags: the pairs are counted from the lone one, so the
    // letters pair up otherwise than the flags were written.
    std::string oddFlags = "\U0001F1E8";
    // This makes 41 letters of two units each. Paired from the start, 14 pairs take 56 units and a
    // fifteenth would need 60, so a limit of 58 keeps 28 letters, at four bytes each in UTF-8.
    for (int i = 0; i < 20; ++i) oddFlags += flag;
    // In the first case "ab" and the flag need 2 + 4 = 6 units, so a limit of 5 drops the flag
    // whole. In the last one the literal is split after \xFF because "c" and "d" are hex digits
    // and would be read as part of the escape.
    const std::vector<Case> cases{
        {"a flag is not left a lone letter box", "ab" + flag, 5, "ab"},
        {"a family is not cut to its first person", "a" + family, 7, "a"},
        {"a thumb keeps its skin tone or goes", thumb + thumb, 6, thumb},
        {"an accent stays with its letter", "caf" + accented, 4, "caf"},
        {"a syllable of jamo goes whole", "x" + hangul, 3, "x"},
        {"room for the whole character takes it", "ab" + flag, 6, "ab" + flag},
        {"a pair alone is never split", "a\U0001F600", 2, "a"},
        {"plain text cuts where it is asked", "一二三四", 2, "一二"},
        {"past the end, the whole text", "abc", 10, "abc"},
        {"nothing", "abc", 0, ""},
        {"letters pair into flags from the run's start, however far the cut", oddFlags, 58, oddFlags.substr(0, 4 * 28)},
        {"a broken byte is one character", std::string("ab\xFF") + "cd", 3, "ab\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::characterPrefix(c.text, c.units), c.kept) << c.what;
    }
}

// Ctrl with the arrows moves (with Shift selects) a word at a time and Ctrl with Backspace or
// Delete deletes one, by the words a double tap selects: spaces and punctuation are passed
// over, Chinese words are found without spaces, a password is one word, and each deletion
// asks the rule with the range it takes.
TEST_F(TextInputTest, CtrlWithTheArrowsAndTheDeleteKeysGoesAWordAtATime) {
    auto field = addField(1, 100);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto press = [&](ui::TextKey key, bool shift = false) { return ui::pressTextKey(*field, key, shift); };
    field->setText("hello, big world");
    // The caret goes to the end. The words lie at 0 to 5, 7 to 10 and 11 to 16, which is where the
    // positions in the steps come from.
    field->setSelectedRange({16, 0});
    struct Step {
        ui::TextKey key;
        bool shift;
        ui::Range selected;
    };
    // Each step starts from where the last one ended. Leftward moves stop at word starts,
    // rightward ones at word ends, and a move at the text's start stays put. With Shift the end at
    // 10 is fixed: the other goes to 16, back to 11, then past it to 7, giving (7,3). The last
    // step has no Shift and goes on from the selection's right end, 10, to 16.
    for (const Step& step : {Step{ui::TextKey::WordLeft, false, {11, 0}}, Step{ui::TextKey::WordLeft, false, {7, 0}},
                             Step{ui::TextKey::WordLeft, false, {0, 0}}, Step{ui::TextKey::WordLeft, false, {0, 0}},
                             Step{ui::TextKey::WordRight, false, {5, 0}}, Step{ui::TextKey::WordRight, false, {10, 0}},
                             Step{ui::TextKey::WordRight, true, {10, 6}}, Step{ui::TextKey::WordLeft, true, {10, 1}},
                             Step{ui::TextKey::WordLeft, true, {7, 3}}, Step{ui::TextKey::WordRight, false, {16, 0}}}) {
        press(step.key, step.shift);
        EXPECT_EQ(field->selectedRange(), step.selected);
    }
    take();
    EXPECT_TRUE(press(ui::TextKey::DeleteWordBackward));
    EXPECT_EQ(field->text(), "hello, big ");
    // The caret is right after "hello", so the deletion takes the comma and the space along with
    // "big": units 5 to 10, logged as change(5,5,). The space that followed "big" stays.
    field->setSelectedRange({5, 0});
    EXPECT_TRUE(press(ui::TextKey::DeleteWordForward));
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(take(), (TextInputCalls{"1:change(11,5,)", "1:changed", "1:change(5,5,)", "1:changed"}));
    EXPECT_TRUE(press(ui::TextKey::DeleteWordForward)) << "no word after the caret: to the end";
    EXPECT_EQ(field->text(), "hello");
    // The caret is at the end with nothing after it, so the key reports that it did nothing.
    EXPECT_FALSE(press(ui::TextKey::DeleteWordForward));

    // Chinese has no spaces: its words come from the dictionary, as a double tap finds them.
    field->setText("我们今天去公园");
    field->setSelectedRange({0, 0});
    press(ui::TextKey::WordRight);
    // Each of these characters is one UTF-16 unit, so a word of two characters moves the caret by
    // 2.
    EXPECT_EQ(field->selectedRange(), ui::Range(2, 0));
    press(ui::TextKey::WordRight);
    EXPECT_EQ(field->selectedRange(), ui::Range(4, 0));
    field->setSelectedRange({7, 0});
    EXPECT_TRUE(press(ui::TextKey::DeleteWordBackward));
    EXPECT_EQ(field->text(), "我们今天去");

    // A password's words would show where its spaces are.
    field->setSecureTextEntry(true);
    field->setText("open sesame");
    field->setSelectedRange({11, 0});
    press(ui::TextKey::WordLeft);
    // It goes to the very start and not to 5, where "sesame" begins.
    EXPECT_EQ(field->selectedRange(), ui::Range(0, 0));
    field->setSelectedRange({8, 0});
    EXPECT_TRUE(press(ui::TextKey::DeleteWordBackward));
    // From 8 the deletion reaches back over the space to the start, taking "open ses" in one go.
    EXPECT_EQ(field->text(), "ame");
}

TEST_F(TextInputTest, MarkedTextNotifiesWithTheCompositionAndAgainOnConfirming) {
    // The limit below depends on the input language, so this makes sure of the one the test starts
    // with.
    EXPECT_EQ(ui::TextInputMode::current().primaryLanguage(), "zh-Hans");
    auto field = addField(1, 100);
    // A length limit as the kit's checked field applies it: not while composing in zh-Hans.
    std::vector<std::string> seen;
    auto limit = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, foundation::Value(field), [&](const foundation::Notification& n) {
            auto f = n.object.as<ui::TextField>();
            // Noted before any cutting, so seen holds the text as each notification found it,
            // including texts over the limit.
            seen.push_back(f->text());
            // While text is marked the composition may run past the limit. Cutting it here would
            // shorten the letters being composed before they have become characters.
            if (f->textInputMode().primaryLanguage() == "zh-Hans" && f->markedTextRange()) return;
            if (foundation::utf16Length(f->text()) > 3) f->setText(foundation::utf16Prefix(f->text(), 3));
        });
    ASSERT_TRUE(ui::test::typeText(*field, "ab"));
    ASSERT_TRUE(ui::test::setMarkedText(*field, "ni"));
    ASSERT_TRUE(ui::test::setMarkedText(*field, "nihao"));
    EXPECT_EQ(field->text(), "abnihao");
    // The second call replaced the marked "ni" instead of adding to it, so the mark covers the
    // five letters of "nihao" after "ab".
    EXPECT_EQ(field->markedTextRange(), ui::Range(2, 5));
    ASSERT_TRUE(ui::test::confirmMarkedText(*field, "你好"));
    EXPECT_FALSE(field->markedTextRange());
    // Confirming sends one more notification, now without a marked range. "ab你好" is 4 units, so
    // the observer cuts it to 3. The cut adds no sixth entry, since setText is silent.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "abni", "abnihao", "ab你好"}));
    EXPECT_EQ(field->text(), "ab你") << "the limit applies once the composition is confirmed";

    // With an English keyboard the composition is cut at once.
    ui::Device::current().setTextInputLanguage("en-US");
    field->setText("");
    // The text is still marked, but the language no longer matches, so the observer does not
    // return early and cuts "abcd" to "abc" straight away.
    ASSERT_TRUE(ui::test::setMarkedText(*field, "abcd"));
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextInputTest, ClearButtonShowsByModeAndClearsThroughTheDelegate) {
    auto field = addField(1, 100);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_FALSE(field->isClearButtonShown()) << "not while not editing";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonShown());
    EXPECT_EQ(field->clearButton()->superview(), field);
    take();

    recorder->allowClear = false;
    // clearField goes the way a user's tap would, by asking the delegate first. A refusal leaves
    // the text alone and sends no change.
    EXPECT_FALSE(ui::test::clearField(*field));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldClear"}));

    recorder->allowClear = true;
    EXPECT_TRUE(ui::test::clearField(*field));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldClear", "1:changed"}));
    // Still editing, so the mode alone would show the button; it also takes some text to clear.
    EXPECT_FALSE(field->isClearButtonShown()) << "nothing left to clear";
}

TEST_F(TextInputTest, ReturnKeyAsksTheDelegateAndEndsOnExitActions) {
    auto field = addField(1, 100);
    field->setEnablesReturnKeyAutomatically(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    take();
    EXPECT_FALSE(ui::test::pressReturn(*field)) << "disabled while empty";
    // A disabled return key does not get as far as the delegate, so not even shouldReturn is
    // logged.
    EXPECT_EQ(take(), TextInputCalls{});

    ASSERT_TRUE(ui::test::typeText(*field, "a"));
    take();
    recorder->allowReturn = false;
    EXPECT_FALSE(ui::test::pressReturn(*field));
    EXPECT_TRUE(field->isFirstResponder());
    recorder->allowReturn = true;
    // The action does nothing itself. It is there so that the field has one for this event when
    // return is accepted, and the field then gives up first responder.
    field->addTarget(ui::ControlEvent::EditingDidEndOnExit, [](ui::Control&) {});
    EXPECT_TRUE(ui::test::pressReturn(*field));
    EXPECT_FALSE(field->isFirstResponder());
    // The two shouldReturn entries are the refused press and the accepted one. After the second,
    // editing ends the usual way, shouldEnd included.
    EXPECT_EQ(take(), (TextInputCalls{"1:shouldReturn", "1:shouldReturn", "1:shouldEnd", "1:didEnd", "1:endedNote",
                                      "kbWillHide", "kbDidHide"}));
}

TEST_F(TextInputTest, LeavingTheWindowEndsEditingWithoutAsking) {
    auto field = addField(1, 100);
    // Set to refuse so that the test would fail if removal asked: the field has left the window
    // and cannot go on editing.
    recorder->allowEnd = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    take();
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(take(), (TextInputCalls{"1:didEnd", "1:endedNote", "kbWillHide", "kbDidHide"}));
}

TEST_F(TextInputTest, AFieldOutsideAWindowCannotEdit) {
    // Made directly and not by addField, which would put it into the window.
    auto field = ui::make<ui::TextField>(ui::Rect{0, 0, 100, 30});
    field->setDelegate(recorder);
    EXPECT_FALSE(ui::test::typeText(*field, "a"));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, SecureEntryShowsBulletsAndFindersReadPlaceholders) {
    auto field = addField(1, 100);
    field->setPlaceholder("请输入密码");
    EXPECT_EQ(ui::test::findByText("请输入密码"), field);
    field->setSecureTextEntry(true);
    field->setText("密码ab");
    // Secure entry changes only what is displayed; text() still gives the real characters.
    EXPECT_EQ(field->text(), "密码ab");
    // One bullet per character, not per byte: the two Chinese characters take three bytes each in
    // UTF-8 but show as one bullet each.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
}

// --- Text view ---

class ViewRecorder : public ui::TextViewDelegate {
  public:
    explicit ViewRecorder(TextInputCalls& log) : log_(log) {}
    // Logs without a tag, unlike FieldRecorder, as it serves a single view. The empty optional is
    // no answer, and the view goes on to begin editing.
    std::optional<bool> textViewShouldBeginEditing(ui::TextView&) override {
        log_.push_back("shouldBegin");
        return std::nullopt;
    }
    void textViewDidBeginEditing(ui::TextView&) override { log_.push_back("didBegin"); }
    std::optional<bool> shouldChangeTextInRange(ui::TextView& v, ui::Range r, const std::string& s) override {
        // A line break is written as a backslash and an n, so that a logged change stays on one
        // line and is easy to compare.
        log_.push_back(fmt::format("change({},{},{})", r.location, r.length, s == "\n" ? "\\n" : s));
        // At 5 units only deletions pass (a cap of 5, as the share editor caps at 140).
        if (foundation::utf16Length(v.text()) >= 5 && !s.empty()) return false;
        return std::nullopt;
    }
    void textViewDidChange(ui::TextView&) override { log_.push_back("didChange"); }

  private:
    TextInputCalls& log_;
};

TEST_F(TextInputTest, TextViewEditsCallTheDelegateAndNotifyButSetTextDoesNot) {
    auto view = ui::make<ui::TextView>(ui::Rect{0, 0, 300, 100});
    window->addSubview(view);
    auto delegate = std::make_shared<ViewRecorder>(log);
    view->setDelegate(delegate);
    // The fixture's own observers cover fields and the keyboard but not text views, so this one
    // writes to the same log, for this view only.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, foundation::Value(view),
        [&](const foundation::Notification&) { log.push_back("notified"); });

    view->setText("abc");
    EXPECT_EQ(take(), TextInputCalls{});
    ASSERT_TRUE(ui::test::typeText(*view, "d"));
    // In a text view return is an ordinary edit that inserts a line break, and it goes through the
    // same delegate question as typing.
    ASSERT_TRUE(ui::test::pressReturn(*view));
    EXPECT_EQ(view->text(), "abcd\n");
    // "abcd" and the line break make 5 units, so the cap refuses the "e". Its change(5,0,e) is
    // logged with neither didChange nor notified after it.
    EXPECT_FALSE(ui::test::typeText(*view, "e"));
    EXPECT_TRUE(ui::test::deleteBackward(*view));
    EXPECT_EQ(view->text(), "abcd");
    // For each accepted edit the delegate hears of the change before the observers do.
    EXPECT_EQ(take(), (TextInputCalls{"shouldBegin", "didBegin", "kbWillShow", "kbDidShow", "change(3,0,d)",
                                      "didChange", "notified", "change(4,0,\\n)", "didChange", "notified",
                                      "change(5,0,e)", "change(4,1,)", "didChange", "notified"}));

    // insertText is typing, also when called by code.
    view->setText("");
    EXPECT_TRUE(view->insertText("x"));
    EXPECT_EQ(take(), (TextInputCalls{"change(0,0,x)", "didChange", "notified"}));
}

TEST_F(TextInputTest, TextViewContainerAndContentSizeFollowTheText) {
    auto view = ui::make<ui::TextView>(ui::Rect{0, 0, 100, 60});
    view->setFont(ui::Font::systemFont(15));
    ASSERT_NE(view->textContainer(), nullptr);
    EXPECT_DOUBLE_EQ(view->textContainer()->lineFragmentPadding(), 5);
    EXPECT_EQ(view->textContainerInset(), (ui::EdgeInsets{8, 0, 8, 0}));
    // A single character gives the height of one line, insets included, for comparison with the
    // wrapped text.
    view->setText("字");
    double oneLine = view->contentSize().height;
    EXPECT_EQ(view->contentSize().width, 100);
    view->setText("一二三四五六七八九十一二三四五六七八九十");
    EXPECT_GT(view->contentSize().height, oneLine) << "wrapped text is taller";
    // A height of 0 is no limit here: the width alone decides, so fitting to the view's own width
    // gives the height of its content.
    EXPECT_DOUBLE_EQ(view->sizeThatFits({100, 0}).height, view->contentSize().height);

    // The view already exists and had a container above, so the version is looked at on each call
    // and not fixed when the view is made.
    ui::Device::current().setSystemVersion("6.1");
    EXPECT_EQ(view->textContainer(), nullptr) << "no text container before 7.0";
}

}  // namespace
