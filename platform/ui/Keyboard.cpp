/*
 * Simulates a keyboard whose visibility follows the first responder, and paints its panel. Text
 * inputs call update(), which compares what the responder wants with the current state and posts a
 * will/did pair when they differ. A Handover suspends that comparison until the last one ends.
 * Painting is separate: drawPanel() works from the frame it is given and reads none of the shared
 * state.
 */
#include "ui/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/DisplayChanges.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/GraphicsContext.h"
#include "ui/Responder.h"
#include "ui/Screen.h"
#include "ui/TextInput.h"
#include "ui/View.h"

namespace ui {

namespace {

const Color kKeyboardPanelColor = Color::rgb255(209, 213, 219);
const Color kLetterKeyColor = Color::white();
const Color kFunctionKeyColor = Color::rgb255(172, 179, 188);
const Color kKeyShadowColor = Color::rgb255(136, 138, 142);

enum class Glyph { None, Shift, Delete };

struct Key {
    Rect rect;
    std::string label;
    bool function = false;
    Glyph glyph = Glyph::None;
};

// The keys of a Chinese full keyboard in the letters layout, laid out for `width` points
// and the panel's height: four rows, the middle row set in by half a key.
std::vector<Key> layoutKeys(double width, double height) {
    // Ten letters fill the top row: at 320 points wide the pitch is 32 and a key 26, with 3 points
    // free on each side.
    const double pitch = width / 10;
    const double gap = 6;
    const double keyWidth = pitch - gap;
    const double rowPitch = height / 4;
    // At the default height of 216 a row takes 54 points, a key 39, and the first key starts at 9.
    // Below 60 the subtraction would go negative, hence the floor of zero.
    const double keyHeight = std::max(0.0, rowPitch - 15);
    const double firstTop = (rowPitch - keyHeight) / 2 + 1.5;
    auto top = [&](int row) { return firstTop + row * rowPitch; };
    std::vector<Key> keys;
    const std::string rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // At 320 points the nine middle keys span 16 to 304, and the seven lower ones 48 to 272,
    // leaving 48 at each end for shift and delete.
    const double rowStart[3] = {0, pitch / 2, pitch * 1.5};
    for (int row = 0; row < 3; ++row) {
        for (std::size_t i = 0; i < rows[row].size(); ++i) {
            keys.push_back(
                {Rect{rowStart[row] + static_cast<double>(i) * pitch + gap / 2, top(row), keyWidth, keyHeight},
                 std::string(1, rows[row][i])});
        }
    }
    const double side = pitch * 1.5 - gap;
    keys.push_back({Rect{gap / 2, top(2), side - gap / 2, keyHeight}, "", true, Glyph::Shift});
    keys.push_back({Rect{width - side, top(2), side - gap / 2, keyHeight}, "", true, Glyph::Delete});
    const double returnWidth = pitch * 2.5 - gap;
    keys.push_back({Rect{gap / 2, top(3), side - gap / 2, keyHeight}, "123", true});
    // Takes what the other two leave: at 320 points, "123" ends at 42, this key runs from 45 to
    // 240 and the last from 243 to 317.
    keys.push_back({Rect{side + gap / 2, top(3), width - side - returnWidth - gap * 1.5, keyHeight}, "空格"});
    keys.push_back({Rect{width - returnWidth - gap / 2, top(3), returnWidth, keyHeight}, "换行", true});
    return keys;
}

// Uses fixed offsets from the key's centre, so the glyph does not scale with the panel. Whatever
// is not Shift is drawn as Delete, so the caller must keep None out.
void drawGlyph(GraphicsContext& ctx, const Key& key) {
    const Point c{key.rect.midX(), key.rect.midY()};
    ctx.setStrokeColor(Color::black());
    ctx.setLineWidth(1.5);
    ctx.setLineJoin(LineJoin::Round);
    ctx.setLineCap(LineCap::Round);
    ctx.beginPath();
    if (key.glyph == Glyph::Shift) {
        // An outlined arrow pointing up.
        ctx.moveTo(c.x, c.y - 8);
        ctx.addLineTo(c.x + 8, c.y);
        ctx.addLineTo(c.x + 4, c.y);
        ctx.addLineTo(c.x + 4, c.y + 7);
        ctx.addLineTo(c.x - 4, c.y + 7);
        ctx.addLineTo(c.x - 4, c.y);
        ctx.addLineTo(c.x - 8, c.y);
        ctx.closePath();
    } else {
        // A tag pointing left with a cross in it.
        ctx.moveTo(c.x - 11, c.y);
        ctx.addLineTo(c.x - 5, c.y - 7);
        ctx.addLineTo(c.x + 10, c.y - 7);
        ctx.addLineTo(c.x + 10, c.y + 7);
        ctx.addLineTo(c.x - 5, c.y + 7);
        ctx.closePath();
        // moveTo starts a new subpath, so the cross shares the single stroke below without a line
        // joining it to the tag.
        ctx.moveTo(c.x - 1, c.y - 3.5);
        ctx.addLineTo(c.x + 6, c.y + 3.5);
        ctx.moveTo(c.x + 6, c.y - 3.5);
        ctx.addLineTo(c.x - 1, c.y + 3.5);
    }
    ctx.strokePath();
}

}  // namespace

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    static std::once_flag once;
    // shared() runs on each access; the flag keeps the reset from being registered more than once.
    std::call_once(once, [] { foundation::registerTestReset([] { Keyboard::shared().reset(); }); });
    return keyboard;
}

Rect Keyboard::shownFrame() const {
    Rect screen = Screen::main().bounds();
    // On a 320 x 568 screen with the default height this is y 352; hiddenFrame() has the same size
    // at y 568.
    return {0, screen.height() - height_, screen.width(), height_};
}

Rect Keyboard::hiddenFrame() const {
    Rect screen = Screen::main().bounds();
    return {0, screen.height(), screen.width(), height_};
}

std::shared_ptr<View> Keyboard::window() const {
    if (!visible_) return nullptr;
    // The responder may have changed since the last update(), so it can be absent or not a view;
    // the cast then gives null.
    auto view = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    return view ? view->window() : nullptr;
}

void Keyboard::drawPanel(GraphicsContext& ctx, const Rect& frame) {
    ctx.saveGState();
    ctx.clipToRect(frame);
    ctx.setFillColor(kKeyboardPanelColor);
    ctx.fillRect(frame);
    // Comes after the clip and fill, which use the caller's coordinates; the keys are laid out
    // from (0, 0).
    ctx.translate(frame.x(), frame.y());
    TextStyle style;
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    for (const Key& key : layoutKeys(frame.width(), frame.height())) {
        Rect shadow = key.rect;
        // Painted first and one point lower, so the key covers all but a thin lower edge.
        shadow.origin.y += 1;
        ctx.beginPath();
        ctx.addRoundedRect(shadow, 5);
        ctx.setFillColor(kKeyShadowColor);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(key.rect, 5);
        ctx.setFillColor(key.function ? kFunctionKeyColor : kLetterKeyColor);
        ctx.fillPath();
        if (key.glyph != Glyph::None) {
            drawGlyph(ctx, key);
            continue;
        }
        // size() counts bytes: a single letter gets 22 points, while "123" and the Chinese labels,
        // several bytes each in UTF-8, get 16.
        style.font = Font::systemFont(key.label.size() == 1 ? 22 : 16);
        const double lineHeight = std::ceil(style.font.lineHeight());
        ctx.drawText(key.label, Rect{key.rect.x(), key.rect.midY() - lineHeight / 2, key.rect.width(), lineHeight},
                     style, Color::black());
    }
    ctx.restoreGState();
}

void Keyboard::update() {
    // Nothing is lost by returning: the end of the last Handover calls update() again.
    if (handovers_ > 0) return;
    auto responder = Responder::currentFirstResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    bool wanted = input != nullptr && input->usesKeyboard();
    // Moving between two inputs that both use the keyboard ends here, so nothing is posted.
    if (wanted == visible_) return;
    // Set before posting, because observers run inside post(): they already see the new
    // isVisible() and frame(), and a nested update() with the same responder returns early.
    visible_ = wanted;
    noteDisplayChange();
    if (wanted) {
        post(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
        post(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
    } else {
        post(kKeyboardWillHideNotification, shownFrame(), hiddenFrame());
        post(kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
    }
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) const {
    foundation::Value info = foundation::Dictionary{};
    info.set(kKeyboardFrameBeginUserInfoKey, GeometryValue::withRect(begin));
    info.set(kKeyboardFrameEndUserInfoKey, GeometryValue::withRect(end));
    info.set(kKeyboardAnimationDurationUserInfoKey, foundation::Value(kAnimationDuration));
    info.set(kKeyboardAnimationCurveUserInfoKey, foundation::Value(kAnimationCurve));
    foundation::NotificationCenter::defaultCenter().post(name, foundation::Value(), info);
}

// A count, not a flag, so hand-overs can nest: with two alive it goes 2, 1, 0 and update() runs
// once.
Keyboard::Handover::Handover() { ++Keyboard::shared().handovers_; }

Keyboard::Handover::~Handover() {
    Keyboard& keyboard = Keyboard::shared();
    // update() reads the first responder at this moment, so the Handover must last until the
    // incoming input has become it; ending sooner would take the keyboard down.
    if (--keyboard.handovers_ == 0) keyboard.update();
}

void Keyboard::reset() {
    height_ = kDefaultHeight;
    handovers_ = 0;
    // Written directly, since update() would post. The first responder is left alone, so if it
    // still wants the keyboard the next update() shows it again.
    visible_ = false;
}

}  // namespace ui
