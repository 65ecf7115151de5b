/*
 * Draws an on/off control of fixed size and flips it when a tracked touch ends inside. A tap runs
 * through endTracking and toggleByUser to setOn, and the action is sent last; code that calls
 * setOn directly changes the state and redraws without sending an action.
 */
#include "ui/Switch.h"

#include "ui/GraphicsContext.h"

namespace ui {

Switch::Switch() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    Control::setFrame(Rect{Point{}, kSize});
}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect{frame.origin, kSize}); }

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(std::optional<Color> c) {
    onTintColor_ = c;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(std::optional<Color> c) {
    thumbTintColor_ = c;
    setNeedsDisplay();
}

void Switch::toggleByUser() {
    if (!isEnabled()) return;
    // Keeps the switch alive through the send, in case an action drops the last other reference to
    // it.
    auto keep = self();
    // The state changes before the actions go out, so a receiver that reads isOn() sees the new
    // value.
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    if (touch && isTouchInside()) toggleByUser();
}

void Switch::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    // Half a point in on each side, so the 1 point outline centred on this edge stays inside the
    // bounds.
    Rect track = b.insetBy(0.5, 0.5);
    double radius = track.height() / 2;
    ctx.beginPath();
    ctx.addRoundedRect(track, radius);
    if (on_) {
        ctx.setFillColor(onTintColor_.value_or(Color::rgb255(76, 217, 100)));
        ctx.fillPath();
    } else {
        ctx.setFillColor(Color::white());
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(track, radius);
        ctx.setStrokeColor(Color::withWhite(0.9));
        ctx.setLineWidth(1);
        ctx.strokePath();
    }
    // At 51 x 31 the thumb is 29 across, with a 1 point margin: its x is 1 when off and 51 - 29 -
    // 1 = 21 when on.
    double d = b.height() - 2;
    Rect thumb{on_ ? b.maxX() - d - 1 : b.x() + 1, b.y() + 1, d, d};
    ctx.setFillColor(thumbTintColor_.value_or(Color::white()));
    ctx.fillEllipseInRect(thumb);
    ctx.setStrokeColor(Color::withWhite(0.85));
    ctx.setLineWidth(0.5);
    ctx.strokeEllipseInRect(thumb);
}

}  // namespace ui
