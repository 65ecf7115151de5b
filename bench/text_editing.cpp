// Editing a long text as a person does at the app's window: keys go in as the desktop's key
// events through the window (`window::ScreenWindow`, its own Xvfb when $DISPLAY is unset),
// which hands them to the text being edited and puts the frame they change on the screen.
//
// - A text view (300 x 400 points, 16-point type) holding 100 and 5,000 characters of mixed
//   Chinese and Latin, the caret in its middle: Right, Shift+Right and a typed character
//   (with the Backspace that takes it away again, so the text keeps its size), each key with
//   its frame. The main thread's CPU per key, the median of its keys in a round; the ratio
//   5,000 / 100 taken within each round, the median of the rounds.
// - The layouts of the whole text a typed key and its frame make, as the text engine counts
//   them.
// - A one-line field holding a pasted page (256 KB, the clipboard's most) against one holding
//   100 characters: a typed character and its frame.
// - A text view the clipboard's most of short lines ("a\n" 131,072 times) was pasted into with
//   Ctrl+V, against one with 100 and one with 16,384 of them: the paste with its frame, then
//   Right and a typed character (with its Backspace) in the middle of the text, each with its
//   frame.
// - A text view one paragraph of a letter without a place to break ("W") was pasted into with
//   Ctrl+V, the clipboard's most (256 KB) against 32 KB: the paste with its frame, then a typed
//   character (with its Backspace) in the middle of the 256 KB, with its frame.
//
// Targets: an arrow key and Shift+arrow at 5,000 characters within 2x of the same at 100; a
// typed key at most 2 layouts of the text; a key in the field holding the page within a 60 Hz
// frame (16.7 ms); Right among 131,072 lines within 2x of the same among 100, a typed key there
// within a 60 Hz frame, and the paste of 131,072 lines at most 12x that of 16,384 (8x the text:
// its cost grows with the text, not faster); a typed key in the 256 KB paragraph within 2x of
// one at 5,000 characters, and its paste at most 12x that of 32 KB; a key anywhere in a 256 KB
// paragraph of Chinese, flags, mixed emoji or families within 2x of the same key at 16 KB, and
// none over 33 ms (neither the median of a round's keys nor any single key); a letter at 5 % of
// such a paragraph then at once Ctrl+End or Ctrl+Shift+End, none over 33 ms; the paste of such a
// paragraph into an empty text view, one turn with its frame, within 100 ms, and a letter at 5 %
// and Ctrl+End at once after it within the 33 ms.
// - A text view holding one long paragraph, 16 KB against 256 KB (the clipboard's most), of
//   Chinese without a space (an article: clauses between commas and stops, and one without a
//   stop, where every line after a key moves), of flags, of mixed emoji (skin tones, joined
//   sequences, keycaps) and of families, edited at 5 %, 50 % and 95 % of it: a letter typed,
//   Backspace, Ctrl+Z and Ctrl+Y, each with its frame. And what a character of the paragraph's
//   own typed at 5 % leaves to lay out, laid out a piece a turn as the run loop does: each turn
//   within a 60 Hz frame. Then, as a person who edits near the start and goes to the end at once
//   does, a letter at 5 % and straight after it Ctrl+End (or Ctrl+Shift+End), the two keys with
//   their frames, before what the letter left waiting is laid out. And the 256 KB paragraph
//   pasted with Ctrl+V into an empty text view, its turn with its frame, then a letter at 5 %
//   and Ctrl+End.
// - A text view holding such a paragraph of 256 KB, laid out, another of 256 KB pasted into it
//   with Ctrl+V at its start, its middle and its end: the paste's turn with its frame, Ctrl+End
//   and Ctrl+Z at once after it, what they left laid out a piece a turn, the paste made again
//   with Ctrl+Y and taken back once all is laid out. Target: the paste's turn (and Ctrl+Y's)
//   within 33 ms or, where the paste into an empty text view already takes more, within 2x that
//   (what a paste must lay out at once is what shows, whatever the text held before); the keys
//   after it within the 33 ms, each turn after them within a 60 Hz frame.
// - A text view (300 x 400) whose text is set to one character (grapheme cluster) of 256 KB, as a
//   paste may bring: men joined by U+200D, or an "e" under ~120,000 combining accents. The text
//   set with its frame, then a letter typed after it and before it, each with its Backspace and
//   its frame. Target: no key over 33 ms. The family of men in a one-line field (300 x 30) being
//   edited: a letter typed after it and before it, each with its Backspace and its frame. Target:
//   no key over 33 ms.
// Usage: bench_text_editing [--rounds N] [--paragraphs [--kind NAME]] (the long paragraphs
// alone, of the kinds whose name begins so: Chinese, flags, mixed, families) [--full-paste]
// (of those, the pastes alone) [--long-character] (the character of 256 KB alone)
//
// Figures (medians, a shared machine): before the text view kept its layout and the field laid
// out only around its caret (3 rounds), Right 5,000 / 100 = 7.55 (13.2 ms a key), Shift+Right
// 9.65, 3.0 layouts of the text a typed key (10.4 ms); the field holding the page was left out
// (seconds a key). After (5 rounds): Right 1.50 (1.21 ms), Shift+Right 1.39, 1.0 layout a typed
// key (4.44 ms), the field holding the page 4.44 ms a key against 0.82 ms holding 100
// characters. One paragraph of "W": before it was laid out in pieces, one Pango layout of
// 32,000 of them took 3.9 s (each key as long), and 256 KB overflowed Pango's widths onto one
// line; after (5 rounds), a typed key in 256 KB 4.59 ms against 5.62 ms at 5,000 characters
// (0.82), the paste of 256 KB 962 ms against 127 ms for 32 KB (8.07). Once each piece was laid
// out once, with the start of the next (whole lines), and an edit laid out on until its lines
// met the old ones (5 rounds): a typed key in 256 KB 3.95 ms against 2.74 ms at 5,000
// characters (1.41), the paste of 256 KB 541 ms against 65 ms for 32 KB (8.27).
// The long paragraphs (1 round, a shared machine), before: a key laid out the paragraph from
// its edit to its end where no line meets an old one again (flags, emoji), and Backspace read a
// row of flags back to its start for each piece after it: flags 98-439 ms a key at 256 KB
// (16-30x the same at 16 KB), mixed emoji 26-113 ms (up to 6.1x), families 15-47 ms (4.0x),
// Chinese 5-20 ms (8.5x at 95 %: every place in the text found by reading it from its start).
// After (an edit lays out the lines about it and the rest of the paragraph waits, pieces of half
// the cost, places found from marks along the text; 5 rounds, a busy machine): the worst key at
// 256 KB / the same at 16 KB 1.85 (Chinese), 1.35 (Chinese without a stop), 1.98 (flags), 1.43
// (mixed emoji), 1.24 (families); the worst at 256 KB 5.4, 5.7, 9.0, 10.8 and 15.2 ms (the
// slowest single key 28 ms). What a character typed at 5 % leaves waiting in Chinese without a
// stop (what such a key cost before, as one piece of work) is 168 ms in 127 turns of at most
// 3.2 ms; in flags 340 ms in 138 turns of at most 5.2 ms. A key typed into the 256 KB run of
// "W" then laid out four pieces (a Chinese character put a break in the run, and the piece
// about it ended short there): 2.95 ms against 1.79 ms at 5,000 characters, up to 2.26 a round.
// After (a run cut into pieces of 140 bytes, the edit's piece taking its share of the run, the
// blocks moved rather than copied; 5 runs of 5 rounds, a busy machine): the median round of
// each run 0.75-0.97 of the key at 5,000 characters, no round over 1.39.
// Before a key far into what an edit left waiting took the lines there as they were, a letter at
// 5 % then Ctrl+End laid out all that waited (0.17-1.8 s at 256 KB, from outside), and a paste
// of 256 KB laid it all out in its turn (0.2-1.4 s). After (3 runs of 1 round, a shared
// machine): Ctrl+End 0.8-2.7 ms, Ctrl+Shift+End 3-8 ms, the paste's turn 9-43 ms (families
// the most); one run's Chinese paragraph with stops came to 2.94 at 95 % (4.3 ms against 1.45).
// Before a paste into a text view holding a long paragraph laid out all it put in, in its turn
// (1 round, a shared machine): 256 KB into 256 KB of Chinese 103-131 ms (178-251 ms pasting the
// same text), without a stop 103-131 ms, flags 397-431 ms, mixed emoji 870-1362 ms, families
// 997-1643 ms; the feedback screen's box 172-215 ms, a chat's input bar 175-226 ms. After it laid
// out what shows of it and left the rest to the turns after, as a paste into an empty view does
// (3 rounds, a machine busy with a build): Chinese 7-24 ms, without a stop 7-33 ms, flags
// 12-25 ms, mixed emoji 35-56 ms, families 41-73 ms (as their paste into an empty view, 29-67 ms:
// shaping joined emoji is most of it); the feedback box 9-23 ms, the chat input 8-25 ms;
// Ctrl+End and Ctrl+Z after it at most 31.5 ms, a turn after them at most 17.2 ms. Emoji and
// families stay near the lines on a loaded machine (Ctrl+Z of the paste once all is laid out
// 23-35 ms, as before; a turn after it up to 22.7 ms).
// Before a piece of a paragraph counted an emoji as its bytes (2 KB of emoji a piece, some
// eighteen lines), a key at 256 KB among mixed emoji took 11.5 ms (the worst median of 3 rounds,
// a machine at load 20-55 on 8 cores) and among families 11.1 ms, the slowest 26-39 ms; counted
// dearer (a handful of lines a piece), 6.1 ms and 5.4-8.1 ms; the slowest, 29-31 ms, is the
// letter at 5 % typed at once after the paste (it lays out the pasted text up to it), and one
// round at load 40 had a single key of 91 ms.
// Before a character longer than any a person writes was laid out in slices, a text view set to
// one of 256 KB (1 round) took 799 ms (men joined) and 97 ms (accents) to show it, and a key
// after or before it 730-1542 ms and 45-115 ms. After (3 rounds, load 2 on 8 cores): the text
// set 18-28 ms and 9-10 ms, a key at most 13.7 ms and 8.2 ms, the rest laid out in 251 turns of
// at most 7.6 ms. The family in a one-line field being edited (3 rounds, a machine busy with
// builds): a key 9.8-19.6 ms, the median 13.3.

#include <SDL.h>
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ShownFrames.h"
#include "bench/ThreadCpu.h"
#include "foundation/Strings.h"
#include "services/FeedbackViewController.h"
#include "ui/Font.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "ui/internal/TextEngine.h"
#include "widgets/GrowingTextView.h"

namespace {

constexpr int kKeysARound = 40;
constexpr double kFrameBudgetMs = 1000.0 / 60;
// Two 60 Hz frames: the most a key may take before a person sees it lag.
constexpr double kKeyBudgetMs = 33;
// A paste of the clipboard's most, a turn of the main loop a person waits for once.
constexpr double kPasteBudgetMs = 100;

std::string textOf(std::size_t units) {
    static const std::string kSentence = "周末带孩子去哪儿？A weekend out with the children, 明天上午请家长签字。";
    std::string text;
    while (text.size() < units * 2) text += kSentence;
    // Cut at a character: the sentence's characters are 1 or 3 bytes.
    std::size_t cut = std::min(text.size(), units * 2);
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

class Keys {
  public:
    explicit Keys(window::ScreenWindow& screen) : screen_(screen) {}
    void key(SDL_Keycode code, std::uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = screen_.windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = screen_.windowId();
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    // The events in, handled, and the frame they changed on the screen.
    void frame() { bench::ShownFrames::shared()->frame(); }

  private:
    window::ScreenWindow& screen_;
};

enum class Step { Right, ShiftRight, Typed };

// The main thread's CPU (ms) per key of `step` with its frame, the median of a round's keys.
double perKey(Keys& keys, Step step) {
    std::vector<double> costs;
    for (int i = 0; i < kKeysARound; ++i) {
        const double start = bench::callingThreadCpu();
        switch (step) {
            case Step::Right: keys.key(SDLK_RIGHT); break;
            case Step::ShiftRight: keys.key(SDLK_RIGHT, KMOD_LSHIFT); break;
            case Step::Typed: keys.type("字"); break;
        }
        keys.frame();
        costs.push_back((bench::callingThreadCpu() - start) * 1e3);
        if (step == Step::Typed) {
            keys.key(SDLK_BACKSPACE);
            keys.frame();
        }
    }
    return bench::median(costs);
}

struct TextViewRound {
    double right = 0, shiftRight = 0, typed = 0, layoutsTyped = 0;
};

TextViewRound textViewRound(Keys& keys, std::size_t units) {
    auto window = ui::make<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    auto view = ui::make<ui::TextView>(ui::Rect{10, 40, 300, 400});
    view->setFont(ui::Font::systemFont(16));
    const std::string text = textOf(units);
    view->setText(text);
    window->addSubview(view);
    view->becomeFirstResponder();
    const std::size_t middle = view->selectedRange().location / 2;
    keys.frame();
    TextViewRound round;
    view->setSelectedRange({middle, 0});
    round.right = perKey(keys, Step::Right);
    view->setSelectedRange({middle, 0});
    round.shiftRight = perKey(keys, Step::ShiftRight);
    view->setSelectedRange({middle, 0});
    const auto before = ui::internal::layoutTally();
    round.typed = perKey(keys, Step::Typed);
    const auto after = ui::internal::layoutTally();
    // Each typed key came with a Backspace: half the bytes laid out are the typed keys'.
    round.layoutsTyped = static_cast<double>(after.bytes - before.bytes) / 2 / kKeysARound / text.size();
    view->resignFirstResponder();
    window->setHidden(true);
    return round;
}

double fieldRound(Keys& keys, std::size_t bytes) {
    auto window = ui::make<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    auto field = ui::make<ui::TextField>(ui::Rect{10, 100, 300, 30});
    window->addSubview(field);
    field->becomeFirstResponder();
    ui::Pasteboard::general().setString(std::string(bytes, 'W'));
    keys.key(SDLK_v, KMOD_LCTRL);
    keys.frame();
    const double cost = perKey(keys, Step::Typed);
    field->resignFirstResponder();
    window->setHidden(true);
    return cost;
}

// A text view (300 x 400 points, 16-point type) holding `text`, shown being edited in a window
// of its own, its first frame drawn.
struct ShownTextView {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> view;
    void close() {
        view->resignFirstResponder();
        window->setHidden(true);
    }
};

ShownTextView showTextView(Keys& keys, const std::string& text = {}) {
    ShownTextView shown;
    shown.window = ui::make<ui::Window>();
    shown.window->setBackgroundColor(ui::Color::white());
    shown.window->makeKeyAndVisible();
    shown.view = ui::make<ui::TextView>(ui::Rect{10, 40, 300, 400});
    shown.view->setFont(ui::Font::systemFont(16));
    if (!text.empty()) shown.view->setText(text);
    shown.window->addSubview(shown.view);
    shown.view->becomeFirstResponder();
    keys.frame();
    return shown;
}

// A text view being edited in a window of its own, `text` pasted into it with Ctrl+V through
// the window's keys.
struct PastedView {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> view;
    double paste = 0;  // the paste's main-thread CPU with its frame (ms)
    void close() {
        view->resignFirstResponder();
        window->setHidden(true);
    }
};

PastedView pasteIntoTextView(Keys& keys, const std::string& text) {
    ShownTextView shown = showTextView(keys);
    PastedView pasted;
    pasted.window = shown.window;
    pasted.view = shown.view;
    ui::Pasteboard::general().setString(text);
    const double start = bench::callingThreadCpu();
    keys.key(SDLK_v, KMOD_LCTRL);
    keys.frame();
    pasted.paste = (bench::callingThreadCpu() - start) * 1e3;
    if (pasted.view->text() != text) std::fprintf(stderr, "the paste of %zu bytes did not land\n", text.size());
    return pasted;
}

struct PastedLinesRound {
    double paste = 0, right = 0, typed = 0;
};

// Short lines pasted into a text view, then keys in their middle.
PastedLinesRound pastedLinesRound(Keys& keys, int lines) {
    std::string text;
    text.reserve(2 * static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) text += "a\n";
    PastedView pasted = pasteIntoTextView(keys, text);
    PastedLinesRound round;
    round.paste = pasted.paste;
    // An "a" of the middle line (its start, its end in turn as Right moves).
    const ui::Range middle{static_cast<std::size_t>(lines / 2) * 2, 0};
    pasted.view->setSelectedRange(middle);
    round.right = perKey(keys, Step::Right);
    pasted.view->setSelectedRange(middle);
    round.typed = perKey(keys, Step::Typed);
    pasted.close();
    return round;
}

struct PastedParagraphRound {
    double paste = 0, typed = 0;
};

// One paragraph of "W" pasted into a text view, then (with `typing`) keys in its middle.
PastedParagraphRound pastedParagraphRound(Keys& keys, std::size_t bytes, bool typing) {
    PastedView pasted = pasteIntoTextView(keys, std::string(bytes, 'W'));
    PastedParagraphRound round;
    round.paste = pasted.paste;
    if (typing) {
        pasted.view->setSelectedRange({bytes / 2, 0});
        round.typed = perKey(keys, Step::Typed);
    }
    pasted.close();
    return round;
}

// One long paragraph as a person pastes it: an article of Chinese without a space (with its
// commas and stops, or without a stop), a row of
// flags, of mixed emoji (skin tones, joined sequences, keycaps, a variation selector) or of
// families, whole characters up to `bytes`. `starts` gets each character's place (UTF-16
// units), so an edit lands between two characters.
enum class Kind { Chinese, ChineseRun, Flags, Emoji, Families };
constexpr Kind kKinds[] = {Kind::Chinese, Kind::ChineseRun, Kind::Flags, Kind::Emoji, Kind::Families};

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Chinese: return "Chinese";
        case Kind::ChineseRun: return "Chinese without a stop";
        case Kind::Flags: return "flags";
        case Kind::Emoji: return "mixed emoji";
        case Kind::Families: return "families";
    }
    return "";
}

std::string paragraphOf(Kind kind, std::size_t bytes, std::vector<std::size_t>& starts, std::uint32_t seed = 20240611) {
    static const char* const kHan =
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多"
        "定"
        "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由"
        "其"
        "些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意"
        "建"
        "月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统"
        "接"
        "知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导"
        "器"
        "压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示"
        "议"
        "声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布"
        "复"
        "容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选"
        "标"
        "写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞";
    static const char* const kFlags[] = {"🇨🇳", "🇭🇰", "🇲🇴", "🇹🇼", "🇯🇵", "🇰🇷", "🇸🇬", "🇺🇸", "🇬🇧", "🇫🇷",
                                         "🇩🇪", "🇮🇹", "🇪🇸", "🇨🇦", "🇦🇺", "🇳🇿", "🇧🇷", "🇮🇳", "🇷🇺", "🇿🇦"};
    static const char* const kEmoji[] = {"😀",
                                         "👍🏽",
                                         "❤️",
                                         "👩‍💻",
                                         "🏳️‍🌈",
                                         "🇨🇳",
                                         "✨",
                                         "🎉",
                                         "👨🏻‍🏫",
                                         "1️⃣",
                                         "🐼",
                                         "🙏🏿",
                                         "🧑‍🤝‍🧑",
                                         "☀️",
                                         "😂",
                                         "🎒",
                                         "✍🏻",
                                         "🍎",
                                         "👩🏾‍🎓",
                                         "⚽"};
    static const char* const kFamilies[] = {"👨‍👩‍👧‍👦",
                                            "👩‍👩‍👦",
                                            "👨‍👨‍👧‍👧",
                                            "👨‍👩‍👧",
                                            "👩‍👦",
                                            "👨🏻‍👩🏽‍👧🏾",
                                            "👨‍👧‍👦",
                                            "👩‍👩‍👧‍👦"};
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string text;
    starts.clear();
    std::size_t units = 0;
    int sinceComma = 0, sinceStop = 0;
    for (;;) {
        std::string piece;
        switch (kind) {
            case Kind::Chinese:
            case Kind::ChineseRun: {
                // A clause of a few characters, a comma, a sentence of a few clauses, a full stop.
                // Without a stop, every line after a key moves and no new line meets an old one.
                if (kind == Kind::Chinese && sinceComma > 6 && next(10) < 2) {
                    piece = sinceStop > 2 && next(3) == 0 ? "。" : "，";
                    sinceStop = piece == "。" ? 0 : sinceStop + 1;
                    sinceComma = 0;
                } else {
                    const std::size_t count = std::strlen(kHan) / 3;
                    piece.assign(kHan + 3 * next(static_cast<std::uint32_t>(count)), 3);
                    ++sinceComma;
                }
                break;
            }
            case Kind::Flags: piece = kFlags[next(std::size(kFlags))]; break;
            case Kind::Emoji: piece = kEmoji[next(std::size(kEmoji))]; break;
            case Kind::Families: piece = kFamilies[next(std::size(kFamilies))]; break;
        }
        if (text.size() + piece.size() > bytes) break;
        starts.push_back(units);
        text += piece;
        units += foundation::utf16Length(piece);
    }
    return text;
}

constexpr double kPlaces[] = {0.05, 0.5, 0.95};
constexpr int kPlaceCount = 3;
enum Edit { Letter, Backspace, Undo, Redo, kEditCount };
const char* const kEditNames[] = {"letter", "Backspace", "undo", "redo"};
// Each edit this many times at a place in a round.
constexpr int kEditsAPlace = 6;

// The main thread's CPU (ms) of each edit at each place, with its frame: the median of a
// round's, and every one.
struct ParagraphRound {
    double cost[kPlaceCount][kEditCount] = {};
    std::vector<double> all;
    // What a character of its own typed at 5 % left of the paragraph to lay out, laid out a piece a turn as
    // the run loop does it: the main thread's CPU (ms) of each turn.
    std::vector<double> waitingTurns;
    // A letter typed at 5 %, then at once Ctrl+End or Ctrl+Shift+End while what the letter left
    // waits: the second key of each pair (they are in `all` too).
    std::vector<double> toEnd, selectToEnd;
};

// Lays out all a text view's edit left waiting, as the run loop would in the turns after it.
void layOutWaiting(ui::TextView& view) {
    while (view.textPositions().layOutMore()) {
    }
}

// A text view holding one paragraph of `kind` (`bytes` of it), edited at 5 %, 50 % and 95 % of
// it as a person does: a letter typed (and taken away with Backspace), a character of the
// paragraph taken away with Backspace, that taken back with Ctrl+Z, made again with Ctrl+Y and
// taken back again; the text is the paragraph again after each turn.
ParagraphRound paragraphRound(Keys& keys, Kind kind, std::size_t bytes) {
    std::vector<std::size_t> starts;
    const std::string text = paragraphOf(kind, bytes, starts);
    ShownTextView shown = showTextView(keys, text);
    ui::TextView* view = shown.view.get();
    ParagraphRound round;
    auto timed = [&](auto&& press) {
        const double start = bench::callingThreadCpu();
        press();
        keys.frame();
        const double ms = (bench::callingThreadCpu() - start) * 1e3;
        round.all.push_back(ms);
        return ms;
    };
    for (int place = 0; place < kPlaceCount; ++place) {
        const std::size_t at = starts[static_cast<std::size_t>(kPlaces[place] * static_cast<double>(starts.size()))];
        std::vector<double> costs[kEditCount];
        for (int i = 0; i < kEditsAPlace; ++i) {
            view->setSelectedRange({at, 0});
            keys.frame();
            costs[Letter].push_back(timed([&] { keys.type("a"); }));
            costs[Backspace].push_back(timed([&] { keys.key(SDLK_BACKSPACE); }));
            // The caret set again ends the step of typing and deleting: undo takes back only
            // the next Backspace.
            view->setSelectedRange({at, 0});
            keys.frame();
            costs[Backspace].push_back(timed([&] { keys.key(SDLK_BACKSPACE); }));
            costs[Undo].push_back(timed([&] { keys.key(SDLK_z, KMOD_LCTRL); }));
            costs[Redo].push_back(timed([&] { keys.key(SDLK_y, KMOD_LCTRL); }));
            costs[Undo].push_back(timed([&] { keys.key(SDLK_z, KMOD_LCTRL); }));
        }
        if (view->text() != text) std::fprintf(stderr, "the %s paragraph did not come back\n", kindName(kind));
        for (int edit = 0; edit < kEditCount; ++edit) round.cost[place][edit] = bench::median(costs[edit]);
    }
    // A letter near the start, then at once a key that needs the end of the text.
    const std::size_t near = starts[static_cast<std::size_t>(kPlaces[0] * static_cast<double>(starts.size()))];
    for (int i = 0; i < kEditsAPlace; ++i) {
        const bool selecting = i % 2 == 1;
        view->setSelectedRange({near, 0});
        keys.frame();
        timed([&] { keys.type("a"); });
        const double end =
            timed([&] { keys.key(SDLK_END, static_cast<std::uint16_t>(KMOD_LCTRL | (selecting ? KMOD_LSHIFT : 0))); });
        (selecting ? round.selectToEnd : round.toEnd).push_back(end);
        layOutWaiting(*view);
        view->setSelectedRange({near + 1, 0});
        keys.key(SDLK_BACKSPACE);
        keys.frame();
        layOutWaiting(*view);
    }
    if (view->text() != text) std::fprintf(stderr, "the %s paragraph did not come back\n", kindName(kind));
    view->setSelectedRange({near, 0});
    // A character of the paragraph's own, as wide as those after it: every line after it moves.
    static const char* const kOwn[] = {"字", "字", "🇨🇳", "😀", "👨‍👩‍👧‍👦"};
    keys.type(kOwn[static_cast<int>(kind)]);
    keys.frame();
    for (bool more = view->textPositions().pending(); more;) {
        const double start = bench::callingThreadCpu();
        more = view->textPositions().layOutMore();
        round.waitingTurns.push_back((bench::callingThreadCpu() - start) * 1e3);
    }
    keys.key(SDLK_BACKSPACE);
    keys.frame();
    shown.close();
    return round;
}

// One paragraph of `kind` (`bytes` of it) pasted into an empty text view with Ctrl+V: the
// paste's turn with its frame (ms), then at once a letter at 5 % of it and Ctrl+End, each with its
// frame, into `after`.
double pastedParagraph(Keys& keys, Kind kind, std::size_t bytes, std::vector<double>& after) {
    std::vector<std::size_t> starts;
    const std::string text = paragraphOf(kind, bytes, starts);
    PastedView pasted = pasteIntoTextView(keys, text);
    auto timed = [&](auto&& press) {
        const double start = bench::callingThreadCpu();
        press();
        keys.frame();
        after.push_back((bench::callingThreadCpu() - start) * 1e3);
    };
    pasted.view->setSelectedRange({starts[starts.size() / 20], 0});
    timed([&] { keys.type("a"); });
    timed([&] { keys.key(SDLK_END, KMOD_LCTRL); });
    pasted.close();
    return pasted.paste;
}

// A text view already holding one paragraph of `kind` (`bytes` of it, all laid out), another
// such paragraph pasted into it with Ctrl+V at its start, middle or end, as a person pastes a
// second page beside the first: the paste's turn with its frame, then at once Ctrl+End and
// Ctrl+Z, each with its frame; what they left waiting laid out a piece a turn; then the paste
// made again with Ctrl+Y (its turn counts as a paste's), what it left waiting, and Ctrl+Z once
// all is laid out. The main thread's CPU (ms) of each.
struct FullPaste {
    std::vector<double> pastes, keys, waitingTurns;
};
constexpr const char* kPastePlaces[] = {"start", "middle", "end"};
constexpr int kPastePlaceCount = 3;

// Where the text is pasted: the benchmark's text view, the feedback screen's box, a chat's
// input bar (a growing text view of one to six lines, as the chat sets it up).
enum class Box { TextView, Feedback, ChatInput };
const char* boxName(Box box) {
    switch (box) {
        case Box::TextView: return "text view";
        case Box::Feedback: return "feedback box";
        case Box::ChatInput: return "chat input";
    }
    return "";
}

FullPaste pastedIntoFull(Keys& keys, Kind kind, std::size_t bytes, int place, Box box = Box::TextView) {
    std::vector<std::size_t> starts;
    const std::string text = paragraphOf(kind, bytes, starts);
    auto window = ui::make<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<widgets::GrowingTextView> growing;
    switch (box) {
        case Box::TextView:
            view = ui::make<ui::TextView>(ui::Rect{10, 40, 300, 400});
            view->setFont(ui::Font::systemFont(16));
            window->addSubview(view);
            view->setText(text);
            break;
        case Box::Feedback: {
            auto feedback = ui::make<services::FeedbackViewController>("bench");
            window->setRootViewController(feedback);
            view = feedback->textView();
            view->setText(text);
            break;
        }
        case Box::ChatInput:
            growing = ui::make<widgets::GrowingTextView>(ui::Rect(50, 7, 240, 40));
            growing->setScrollable(false);
            growing->setContentInset({0, 5, 0, 5});
            growing->setMinNumberOfLines(1);
            growing->setMaxNumberOfLines(6);
            growing->setFont(ui::Font::systemFont(15));
            growing->setPlaceholder("输入内容");
            window->addSubview(growing);
            growing->setText(text);
            view = growing->internalTextView();
            break;
    }
    view->becomeFirstResponder();
    keys.frame();
    layOutWaiting(*view);
    const std::size_t at = place == 0 ? 0 : place == 1 ? starts[starts.size() / 2] : foundation::utf16Length(text);
    view->setSelectedRange({at, 0});
    keys.frame();
    std::vector<std::size_t> pastedStarts;
    const std::string pasted = paragraphOf(kind, bytes, pastedStarts, 20261218);
    ui::Pasteboard::general().setString(pasted);
    FullPaste round;
    auto timed = [&](auto&& press) {
        const double start = bench::callingThreadCpu();
        press();
        keys.frame();
        return (bench::callingThreadCpu() - start) * 1e3;
    };
    auto waiting = [&] {
        for (bool more = view->textPositions().pending(); more;) {
            const double start = bench::callingThreadCpu();
            more = view->textPositions().layOutMore();
            round.waitingTurns.push_back((bench::callingThreadCpu() - start) * 1e3);
        }
    };
    auto landed = [&] {
        if (view->text().size() != text.size() + pasted.size())
            std::fprintf(stderr, "the paste into the full %s paragraph did not land\n", kindName(kind));
    };
    round.pastes.push_back(timed([&] { keys.key(SDLK_v, KMOD_LCTRL); }));
    landed();
    round.keys.push_back(timed([&] { keys.key(SDLK_END, KMOD_LCTRL); }));
    round.keys.push_back(timed([&] { keys.key(SDLK_z, KMOD_LCTRL); }));
    waiting();
    round.pastes.push_back(timed([&] { keys.key(SDLK_y, KMOD_LCTRL); }));
    landed();
    waiting();
    round.keys.push_back(timed([&] { keys.key(SDLK_z, KMOD_LCTRL); }));
    waiting();
    if (view->text() != text) std::fprintf(stderr, "the %s paragraph did not come back\n", kindName(kind));
    view->resignFirstResponder();
    window->setHidden(true);
    return round;
}

// One character (grapheme cluster) of 256 KB, as a paste may bring: a family of men joined by
// U+200D, or an "e" under ~120,000 combining acute accents.
std::string longCharacter(bool family) {
    std::string text = family ? "\U0001F468" : "e";
    const char* const link = family ? "\u200D\U0001F468" : "\u0301";
    const std::size_t linkBytes = std::strlen(link);
    while (text.size() + linkBytes <= ui::Pasteboard::kMaxDesktopTextBytes) text += link;
    return text;
}

// A text view (300 x 400) whose text is set to one such character, shown: the setting with its
// frame, then a letter typed after it and before it (each with the Backspace that takes it away
// again), each key with its frame; then what the setting left waiting, a part a turn. The main
// thread's CPU (ms): the setting into `set`, every key into `pressed`, every turn into `turns`.
void longCharacterRound(Keys& keys, bool family, std::vector<double>& set, std::vector<double>& pressed,
                        std::vector<double>& turns) {
    const std::string text = longCharacter(family);
    ShownTextView shown = showTextView(keys);
    ui::TextView* view = shown.view.get();
    auto timed = [&](auto&& press) {
        const double start = bench::callingThreadCpu();
        press();
        keys.frame();
        return (bench::callingThreadCpu() - start) * 1e3;
    };
    set.push_back(timed([&] { view->setText(text); }));
    const std::size_t end = foundation::utf16Length(text);
    for (const std::size_t at : {end, std::size_t{0}}) {
        for (int i = 0; i < kEditsAPlace; ++i) {
            view->setSelectedRange({at, 0});
            keys.frame();
            pressed.push_back(timed([&] { keys.type("a"); }));
            pressed.push_back(timed([&] { keys.key(SDLK_BACKSPACE); }));
        }
    }
    if (view->text() != text) std::fprintf(stderr, "the long character did not come back\n");
    // What the setting left waiting, laid out a part a turn as the run loop does.
    for (bool more = view->textPositions().pending(); more;) {
        const double start = bench::callingThreadCpu();
        more = view->textPositions().layOutMore();
        turns.push_back((bench::callingThreadCpu() - start) * 1e3);
    }
    shown.close();
}

// A one-line field (300 x 30) holding the family of 256 KB, being edited: a letter typed after it
// and before it, each with the Backspace that takes it away again, each key with its frame. The
// main thread's CPU (ms) of every key into `pressed`.
void longCharacterFieldRound(Keys& keys, std::vector<double>& pressed) {
    const std::string text = longCharacter(true);
    auto window = ui::make<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    auto field = ui::make<ui::TextField>(ui::Rect{10, 100, 300, 30});
    window->addSubview(field);
    field->setText(text);
    field->becomeFirstResponder();
    keys.frame();
    const std::size_t end = foundation::utf16Length(text);
    for (const std::size_t at : {end, std::size_t{0}}) {
        for (int i = 0; i < kEditsAPlace; ++i) {
            field->setSelectedRange({at, 0});
            keys.frame();
            for (const bool letter : {true, false}) {
                const double start = bench::callingThreadCpu();
                if (letter) keys.type("a");
                else keys.key(SDLK_BACKSPACE);
                keys.frame();
                pressed.push_back((bench::callingThreadCpu() - start) * 1e3);
            }
        }
    }
    if (field->text() != text) std::fprintf(stderr, "the long character did not come back in the field\n");
    field->resignFirstResponder();
    window->setHidden(true);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    bool paragraphsOnly = false;
    std::string onlyKind;  // one kind of paragraph alone (its name's first word)
    bool fullPasteOnly = false;
    bool longCharacterOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--paragraphs") == 0) paragraphsOnly = true;
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) onlyKind = argv[i + 1];
        if (std::strcmp(argv[i], "--full-paste") == 0) fullPasteOnly = paragraphsOnly = true;
        if (std::strcmp(argv[i], "--long-character") == 0) longCharacterOnly = true;
    }
    ui::Screen::main();
    bench::ShownFrames* shown = bench::ShownFrames::shared();
    if (shown == nullptr) return 1;
    Keys keys(shown->screen());

    // One character of 256 KB in a text view, of each shape.
    bool longCharacterMet = true;
    for (const bool family : {true, false}) {
        std::vector<double> set, pressed, turns;
        for (int round = 0; round < rounds; ++round) longCharacterRound(keys, family, set, pressed, turns);
        const bool met = bench::maxOf(pressed) <= kKeyBudgetMs;
        const bool turnsMet = bench::maxOf(turns) <= kFrameBudgetMs;
        longCharacterMet = longCharacterMet && met && turnsMet;
        std::printf(
            "text view holding one character of 256 KB (%s), main-thread CPU with its frame (ms), min/median/max of "
            "%d rounds: the text set %s; a letter and Backspace after it and before it %s, the slowest %.2f (target "
            "<= %.0f): %s; the rest laid out a part a turn, %zu turns, the longest %.2f (target <= %.1f): %s\n",
            family ? "men joined by U+200D" : "\"e\" under combining accents", rounds, bench::spread(set).c_str(),
            bench::spread(pressed).c_str(), bench::maxOf(pressed), kKeyBudgetMs, met ? "met" : "missed",
            turns.size() / static_cast<std::size_t>(rounds), bench::maxOf(turns), kFrameBudgetMs,
            turnsMet ? "met" : "missed");
    }
    // The family in a one-line field being edited.
    {
        std::vector<double> pressed;
        for (int round = 0; round < rounds; ++round) longCharacterFieldRound(keys, pressed);
        const bool met = bench::maxOf(pressed) <= kKeyBudgetMs;
        longCharacterMet = longCharacterMet && met;
        std::printf(
            "one-line field holding one character of 256 KB (men joined by U+200D), main-thread CPU with its frame "
            "(ms), min/median/max of %d rounds: a letter and Backspace after it and before it %s, the slowest %.2f "
            "(target <= %.0f): %s\n",
            rounds, bench::spread(pressed).c_str(), bench::maxOf(pressed), kKeyBudgetMs, met ? "met" : "missed");
    }
    if (longCharacterOnly) {
        std::printf("target met: %s\n", longCharacterMet ? "yes" : "no");
        bench::ShownFrames::close();
        return 0;
    }

    std::vector<double> right100, right5000, shift100, shift5000, typed100, typed5000, rightRatio, shiftRatio, layouts,
        field100, fieldPage, linesPaste16k, linesPaste128k, linesRight100, linesRight128k, linesTyped100,
        linesTyped128k, linesRightRatio, linesPasteRatio, paragraphPaste32k, paragraphPaste256k, paragraphTyped256k,
        paragraphTypedRatio, paragraphPasteRatio;
    // Of each kind of paragraph, each edit at each place: 16 KB and 256 KB, the ratio within
    // each round, and every key at 256 KB.
    struct Cell {
        std::vector<double> small, large, ratio;
    };
    std::vector<std::array<std::array<Cell, kEditCount>, kPlaceCount>> cells(std::size(kKinds));
    std::vector<std::vector<double>> largeKeys(std::size(kKinds)), waitingTurns(std::size(kKinds)),
        waitingTotals(std::size(kKinds)), toEnd(std::size(kKinds)), selectToEnd(std::size(kKinds)),
        pastes(std::size(kKinds)), afterPaste(std::size(kKinds)), fullTurns(std::size(kKinds)),
        fullKeys(std::size(kKinds));
    std::vector<std::array<std::vector<double>, kPastePlaceCount>> fullPastes(std::size(kKinds));
    // The Chinese paragraph pasted into the middle of the other boxes.
    constexpr Box kBoxes[] = {Box::Feedback, Box::ChatInput};
    std::vector<double> boxPastes[std::size(kBoxes)], boxKeys[std::size(kBoxes)], boxTurns[std::size(kBoxes)];
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < std::size(kKinds); ++k) {
            if (!onlyKind.empty() && std::string(kindName(kKinds[k])).rfind(onlyKind, 0) != 0) continue;
            pastes[k].push_back(pastedParagraph(keys, kKinds[k], ui::Pasteboard::kMaxDesktopTextBytes, afterPaste[k]));
            for (int place = 0; place < kPastePlaceCount; ++place) {
                const FullPaste full = pastedIntoFull(keys, kKinds[k], ui::Pasteboard::kMaxDesktopTextBytes, place);
                std::vector<double>& costs = fullPastes[k][static_cast<std::size_t>(place)];
                costs.insert(costs.end(), full.pastes.begin(), full.pastes.end());
                fullKeys[k].insert(fullKeys[k].end(), full.keys.begin(), full.keys.end());
                fullTurns[k].insert(fullTurns[k].end(), full.waitingTurns.begin(), full.waitingTurns.end());
            }
            if (kKinds[k] == Kind::Chinese) {
                for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
                    const FullPaste full =
                        pastedIntoFull(keys, kKinds[k], ui::Pasteboard::kMaxDesktopTextBytes, 1, kBoxes[b]);
                    boxPastes[b].insert(boxPastes[b].end(), full.pastes.begin(), full.pastes.end());
                    boxKeys[b].insert(boxKeys[b].end(), full.keys.begin(), full.keys.end());
                    boxTurns[b].insert(boxTurns[b].end(), full.waitingTurns.begin(), full.waitingTurns.end());
                }
            }
            if (fullPasteOnly) continue;
            const ParagraphRound small = paragraphRound(keys, kKinds[k], 16 * 1024);
            const ParagraphRound large = paragraphRound(keys, kKinds[k], ui::Pasteboard::kMaxDesktopTextBytes);
            for (int place = 0; place < kPlaceCount; ++place) {
                for (int edit = 0; edit < kEditCount; ++edit) {
                    Cell& cell = cells[k][static_cast<std::size_t>(place)][static_cast<std::size_t>(edit)];
                    cell.small.push_back(small.cost[place][edit]);
                    cell.large.push_back(large.cost[place][edit]);
                    cell.ratio.push_back(large.cost[place][edit] / small.cost[place][edit]);
                }
            }
            largeKeys[k].insert(largeKeys[k].end(), large.all.begin(), large.all.end());
            waitingTurns[k].insert(waitingTurns[k].end(), large.waitingTurns.begin(), large.waitingTurns.end());
            double total = 0;
            for (const double turn : large.waitingTurns) total += turn;
            waitingTotals[k].push_back(total);
            toEnd[k].insert(toEnd[k].end(), large.toEnd.begin(), large.toEnd.end());
            selectToEnd[k].insert(selectToEnd[k].end(), large.selectToEnd.begin(), large.selectToEnd.end());
        }
    }
    bool paragraphsMet = longCharacterMet;
    std::printf(
        "text view of one long paragraph, main-thread CPU per edit with its frame (ms), min/median/max of %d "
        "rounds:\n",
        rounds);
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        if (pastes[k].empty()) continue;
        // A paste into a full text view lays out what an empty one does (the text that shows and
        // the rest a piece a turn): its turn may cost what that paste's does, twice over on a
        // busy machine, but nothing of the text that was there before.
        const double emptyPaste = bench::median(pastes[k]);
        double worstPaste = 0;
        std::string worstPasteAt;
        for (int place = 0; place < kPastePlaceCount; ++place) {
            const std::vector<double>& costs = fullPastes[k][static_cast<std::size_t>(place)];
            std::printf(
                "%s paragraph, 256 KB pasted at the %s of 256 KB, Ctrl+V and Ctrl+Y, each turn with its frame "
                "(ms): %s\n",
                kindName(kKinds[k]), kPastePlaces[place], bench::spread(costs).c_str());
            if (bench::maxOf(costs) > worstPaste) {
                worstPaste = bench::maxOf(costs);
                worstPasteAt = kPastePlaces[place];
            }
        }
        const double pasteLine = std::max(kKeyBudgetMs, 2 * emptyPaste);
        const bool fullPasteMet = worstPaste <= pasteLine;
        const bool fullKeysMet = bench::maxOf(fullKeys[k]) <= kKeyBudgetMs;
        const bool fullTurnsMet = bench::maxOf(fullTurns[k]) <= kFrameBudgetMs;
        paragraphsMet = paragraphsMet && fullPasteMet && fullKeysMet && fullTurnsMet;
        std::printf(
            "%s paragraph, 256 KB pasted into 256 KB (Ctrl+V, Ctrl+Y), the worst turn (at the %s): %.2f ms (target <= "
            "%.1f: %.0f ms or 2x the paste into an empty view, %.2f ms): %s\n",
            kindName(kKinds[k]), worstPasteAt.c_str(), worstPaste, pasteLine, kKeyBudgetMs, emptyPaste,
            fullPasteMet ? "met" : "missed");
        std::printf(
            "%s paragraph, after 256 KB pasted into 256 KB: Ctrl+End and Ctrl+Z at once, Ctrl+Z later %s ms (target "
            "<= %.0f): %s; what they left waiting, the longest turn %.2f ms (target <= %.1f): %s\n",
            kindName(kKinds[k]), bench::spread(fullKeys[k]).c_str(), kKeyBudgetMs, fullKeysMet ? "met" : "missed",
            bench::maxOf(fullTurns[k]), kFrameBudgetMs, fullTurnsMet ? "met" : "missed");
        for (std::size_t b = 0; kKinds[k] == Kind::Chinese && b < std::size(kBoxes); ++b) {
            const bool boxMet = bench::maxOf(boxPastes[b]) <= pasteLine && bench::maxOf(boxKeys[b]) <= kKeyBudgetMs &&
                                bench::maxOf(boxTurns[b]) <= kFrameBudgetMs;
            paragraphsMet = paragraphsMet && boxMet;
            std::printf(
                "%s paragraph, 256 KB pasted into the middle of 256 KB in the %s: Ctrl+V and Ctrl+Y %s ms (target <= "
                "%.1f), the keys after %s ms (target <= %.0f), the longest turn after %.2f ms (target <= %.1f): %s\n",
                kindName(kKinds[k]), boxName(kBoxes[b]), bench::spread(boxPastes[b]).c_str(), pasteLine,
                bench::spread(boxKeys[b]).c_str(), kKeyBudgetMs, bench::maxOf(boxTurns[b]), kFrameBudgetMs,
                boxMet ? "met" : "missed");
        }
        if (largeKeys[k].empty()) continue;
        double worstRatio = 0, worstKey = 0;
        std::string worstRatioAt, worstKeyAt;
        for (int place = 0; place < kPlaceCount; ++place) {
            for (int edit = 0; edit < kEditCount; ++edit) {
                const Cell& cell = cells[k][static_cast<std::size_t>(place)][static_cast<std::size_t>(edit)];
                const std::string at = fmt::format("{} at {:.0f} %", kEditNames[edit], kPlaces[place] * 100);
                std::printf("%s, %s: 16 KB %s, 256 KB %s, 256 KB / 16 KB %s\n", kindName(kKinds[k]), at.c_str(),
                            bench::spread(cell.small).c_str(), bench::spread(cell.large).c_str(),
                            bench::spread(cell.ratio).c_str());
                if (bench::median(cell.ratio) > worstRatio) {
                    worstRatio = bench::median(cell.ratio);
                    worstRatioAt = at;
                }
                if (bench::median(cell.large) > worstKey) {
                    worstKey = bench::median(cell.large);
                    worstKeyAt = at;
                }
            }
        }
        const bool ratioMet = worstRatio <= 2;
        const double slowest = std::max(bench::maxOf(largeKeys[k]), bench::maxOf(afterPaste[k]));
        const bool keyMet = worstKey <= kKeyBudgetMs && slowest <= kKeyBudgetMs;
        const bool endMet = bench::maxOf(toEnd[k]) <= kKeyBudgetMs && bench::maxOf(selectToEnd[k]) <= kKeyBudgetMs;
        const bool pasteMet = bench::median(pastes[k]) <= kPasteBudgetMs;
        const bool turnMet = bench::maxOf(waitingTurns[k]) <= kFrameBudgetMs;
        paragraphsMet = paragraphsMet && ratioMet && keyMet && turnMet && endMet && pasteMet;
        std::printf("%s paragraph, a key at 256 KB / the same at 16 KB, the worst (%s): %.2f (target <= 2): %s\n",
                    kindName(kKinds[k]), worstRatioAt.c_str(), worstRatio, ratioMet ? "met" : "missed");
        std::printf(
            "%s paragraph, a key at 256 KB (ms), the worst (%s): %.2f, the slowest of all %.2f (target: both "
            "<= %.0f): %s\n",
            kindName(kKinds[k]), worstKeyAt.c_str(), worstKey, slowest, kKeyBudgetMs, keyMet ? "met" : "missed");
        std::printf(
            "%s paragraph, a letter at 5 %% of 256 KB then at once Ctrl+End %s ms, Ctrl+Shift+End %s ms, the slowest "
            "%.2f (target <= %.0f): %s\n",
            kindName(kKinds[k]), bench::spread(toEnd[k]).c_str(), bench::spread(selectToEnd[k]).c_str(),
            std::max(bench::maxOf(toEnd[k]), bench::maxOf(selectToEnd[k])), kKeyBudgetMs, endMet ? "met" : "missed");
        std::printf(
            "%s paragraph, a paste of 256 KB with its frame, one turn (ms): %s, then a letter at 5 %% and Ctrl+End "
            "%s (target <= %.0f): %s\n",
            kindName(kKinds[k]), bench::spread(pastes[k]).c_str(), bench::spread(afterPaste[k]).c_str(), kPasteBudgetMs,
            pasteMet ? "met" : "missed");
        std::printf(
            "%s paragraph, what a character of its own typed at 5 %% of 256 KB left waiting, laid out a piece a turn: "
            "all of it "
            "%s ms, %zu turns, the longest turn %.2f ms (target <= %.1f): %s\n",
            kindName(kKinds[k]), bench::spread(waitingTotals[k]).c_str(),
            waitingTurns[k].size() / std::max<std::size_t>(1, waitingTotals[k].size()), bench::maxOf(waitingTurns[k]),
            kFrameBudgetMs, turnMet ? "met" : "missed");
    }
    if (paragraphsOnly) {
        std::printf("target met: %s\n", paragraphsMet ? "yes" : "no");
        bench::ShownFrames::close();
        return 0;
    }

    for (int round = 0; round < rounds; ++round) {
        // Each size in turn in every round, so a busy moment falls on both alike.
        const TextViewRound small = textViewRound(keys, 100);
        const TextViewRound large = textViewRound(keys, 5000);
        right100.push_back(small.right);
        right5000.push_back(large.right);
        shift100.push_back(small.shiftRight);
        shift5000.push_back(large.shiftRight);
        typed100.push_back(small.typed);
        typed5000.push_back(large.typed);
        rightRatio.push_back(large.right / small.right);
        shiftRatio.push_back(large.shiftRight / small.shiftRight);
        layouts.push_back(large.layoutsTyped);
        field100.push_back(fieldRound(keys, 100));
        fieldPage.push_back(fieldRound(keys, ui::Pasteboard::kMaxDesktopTextBytes));
        const PastedLinesRound few = pastedLinesRound(keys, 100);
        const PastedLinesRound some = pastedLinesRound(keys, 16384);
        const PastedLinesRound most =
            pastedLinesRound(keys, static_cast<int>(ui::Pasteboard::kMaxDesktopTextBytes / 2));
        linesPaste16k.push_back(some.paste);
        linesPaste128k.push_back(most.paste);
        linesRight100.push_back(few.right);
        linesRight128k.push_back(most.right);
        linesTyped100.push_back(few.typed);
        linesTyped128k.push_back(most.typed);
        linesRightRatio.push_back(most.right / few.right);
        linesPasteRatio.push_back(most.paste / some.paste);
        const PastedParagraphRound part = pastedParagraphRound(keys, ui::Pasteboard::kMaxDesktopTextBytes / 8, false);
        const PastedParagraphRound page = pastedParagraphRound(keys, ui::Pasteboard::kMaxDesktopTextBytes, true);
        paragraphPaste32k.push_back(part.paste);
        paragraphPaste256k.push_back(page.paste);
        paragraphTyped256k.push_back(page.typed);
        paragraphTypedRatio.push_back(page.typed / large.typed);
        paragraphPasteRatio.push_back(page.paste / part.paste);
    }

    std::printf("text view, main-thread CPU per key with its frame (ms), min/median/max of %d rounds:\n", rounds);
    std::printf("Right: 100 chars %s, 5,000 chars %s\n", bench::spread(right100).c_str(),
                bench::spread(right5000).c_str());
    std::printf("Shift+Right: 100 chars %s, 5,000 chars %s\n", bench::spread(shift100).c_str(),
                bench::spread(shift5000).c_str());
    std::printf("typed key: 100 chars %s, 5,000 chars %s\n", bench::spread(typed100).c_str(),
                bench::spread(typed5000).c_str());
    const bool rightMet = bench::median(rightRatio) <= 2;
    const bool shiftMet = bench::median(shiftRatio) <= 2;
    const bool layoutsMet = bench::median(layouts) <= 2;
    std::printf("Right, 5,000 / 100: %s (target <= 2): %s\n", bench::spread(rightRatio).c_str(),
                rightMet ? "met" : "missed");
    std::printf("Shift+Right, 5,000 / 100: %s (target <= 2): %s\n", bench::spread(shiftRatio).c_str(),
                shiftMet ? "met" : "missed");
    std::printf("layouts of the text a typed key makes, 5,000 chars: %s (target <= 2): %s\n",
                bench::spread(layouts).c_str(), layoutsMet ? "met" : "missed");
    const bool fieldMet = bench::median(fieldPage) <= kFrameBudgetMs;
    std::printf(
        "one-line field, typed key with its frame (ms): 100 chars %s, a pasted page (256 KB) %s (target <= "
        "%.1f): %s\n",
        bench::spread(field100).c_str(), bench::spread(fieldPage).c_str(), kFrameBudgetMs, fieldMet ? "met" : "missed");
    std::printf("text view of pasted short lines, main-thread CPU with its frame (ms):\n");
    std::printf("paste: 16,384 lines %s, 131,072 lines %s\n", bench::spread(linesPaste16k).c_str(),
                bench::spread(linesPaste128k).c_str());
    std::printf("Right: 100 lines %s, 131,072 lines %s\n", bench::spread(linesRight100).c_str(),
                bench::spread(linesRight128k).c_str());
    std::printf("typed key: 100 lines %s, 131,072 lines %s\n", bench::spread(linesTyped100).c_str(),
                bench::spread(linesTyped128k).c_str());
    const bool linesRightMet = bench::median(linesRightRatio) <= 2;
    const bool linesTypedMet = bench::median(linesTyped128k) <= kFrameBudgetMs;
    const bool linesPasteMet = bench::median(linesPasteRatio) <= 12;
    std::printf("Right, 131,072 / 100 lines: %s (target <= 2): %s\n", bench::spread(linesRightRatio).c_str(),
                linesRightMet ? "met" : "missed");
    std::printf("typed key at 131,072 lines (ms): %s (target <= %.1f): %s\n", bench::spread(linesTyped128k).c_str(),
                kFrameBudgetMs, linesTypedMet ? "met" : "missed");
    std::printf("paste, 131,072 / 16,384 lines: %s (target <= 12): %s\n", bench::spread(linesPasteRatio).c_str(),
                linesPasteMet ? "met" : "missed");
    std::printf("text view of one pasted paragraph of \"W\", main-thread CPU with its frame (ms):\n");
    std::printf("paste: 32 KB %s, 256 KB %s\n", bench::spread(paragraphPaste32k).c_str(),
                bench::spread(paragraphPaste256k).c_str());
    std::printf("typed key: 5,000 chars %s, 256 KB paragraph %s\n", bench::spread(typed5000).c_str(),
                bench::spread(paragraphTyped256k).c_str());
    const bool paragraphTypedMet = bench::median(paragraphTypedRatio) <= 2;
    const bool paragraphPasteMet = bench::median(paragraphPasteRatio) <= 12;
    std::printf("typed key, 256 KB paragraph / 5,000 chars: %s (target <= 2): %s\n",
                bench::spread(paragraphTypedRatio).c_str(), paragraphTypedMet ? "met" : "missed");
    std::printf("paste, 256 KB / 32 KB paragraph: %s (target <= 12): %s\n", bench::spread(paragraphPasteRatio).c_str(),
                paragraphPasteMet ? "met" : "missed");
    const bool met = paragraphsMet && rightMet && shiftMet && layoutsMet && fieldMet && linesRightMet &&
                     linesTypedMet && linesPasteMet && paragraphTypedMet && paragraphPasteMet;
    std::printf("target met: %s\n", met ? "yes" : "no");
    bench::ShownFrames::close();
    return 0;
}
