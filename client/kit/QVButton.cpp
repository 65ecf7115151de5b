/*
 * Draws a button as a coloured face over a darker edge and lowers the face while it is pressed or
 * selected. Colour tables keyed by the exact state feed drawRect(), which paints the face into an
 * off-screen image and lays that over the edge. drawRect() and layoutSubviews() both ask
 * isLowered(), so title and icon sink as far as the face. The state setters and setFrame() call
 * the base class first, then request a redraw.
 */
#include "kit/QVButton.h"

#include <algorithm>
#include <bit>
#include <numbers>

#include "ui/Control.h"

namespace {

constexpr unsigned kAllStates[] = {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected,
                                   ui::ControlState::Disabled};

}  // namespace

QVButton::QVButton() : ui::Button(ui::ButtonType::Custom) { flatButtonInit(); }

QVButton::~QVButton() = default;

std::shared_ptr<QVButton> QVButton::button() { return ui::make<QVButton>(ui::Rect{}); }

// Puts back every default, so a later call also drops custom colours and attached images. The
// tables are emptied first because the setters below fill only the four single states and would
// leave a combined state's entry behind.
void QVButton::flatButtonInit() {
    faceColors_.clear();
    sideColors_.clear();
    borderColors_.clear();
    attachImages_.clear();
    setFaceColor(kDefaultFaceColor);
    setSideColor(kDefaultSideColor);
    setBorderColor(kDefaultSideColor);
    radius_ = 6;
    margin_ = 4;
    depth_ = 3;
    borderWidth_ = 0;
    setTitleColor(ui::Color::white(), ui::ControlState::Normal);
}

// --- Colours ---

void QVButton::store(ColorTable& table, std::optional<ui::Color> color, unsigned state) {
    // A table holds at most one entry per state: a known state is overwritten in place, a new one
    // is appended, and nullopt for an absent state changes nothing.
    auto it = std::find_if(table.begin(), table.end(), [state](const auto& e) { return e.first == state; });
    if (!color) {
        if (it != table.end()) table.erase(it);
        return;
    }
    if (it != table.end()) {
        it->second = *color;
    } else {
        table.emplace_back(state, *color);
    }
}

std::optional<ui::Color> QVButton::find(const ColorTable& table, unsigned state) {
    for (const auto& [s, c] : table) {
        if (s == state) return c;
    }
    return std::nullopt;
}

std::optional<ui::Color> QVButton::drawingColor(const ColorTable& table, unsigned state) {
    if (auto own = find(table, state)) return own;
    // Highlighted and selected together give 1 | 4 = 5, two bits, so the normal colour stands in.
    // A single state whose colour was removed gets nullopt instead.
    if (std::popcount(state) > 1) return find(table, ui::ControlState::Normal);
    return std::nullopt;
}

void QVButton::setFaceColor(const ui::Color& color) {
    for (unsigned s : kAllStates) store(faceColors_, color, s);
}
void QVButton::setSideColor(const ui::Color& color) {
    for (unsigned s : kAllStates) store(sideColors_, color, s);
}
void QVButton::setBorderColor(const ui::Color& color) {
    for (unsigned s : kAllStates) store(borderColors_, color, s);
}
void QVButton::setFaceColor(std::optional<ui::Color> color, unsigned state) { store(faceColors_, color, state); }
void QVButton::setSideColor(std::optional<ui::Color> color, unsigned state) { store(sideColors_, color, state); }
void QVButton::setBorderColor(std::optional<ui::Color> color, unsigned state) { store(borderColors_, color, state); }
std::optional<ui::Color> QVButton::faceColorForState(unsigned state) const { return find(faceColors_, state); }
std::optional<ui::Color> QVButton::sideColorForState(unsigned state) const { return find(sideColors_, state); }
std::optional<ui::Color> QVButton::borderColorForState(unsigned state) const { return find(borderColors_, state); }

void QVButton::addAttachImage(const ui::Image& image, const ui::Rect& frame) {
    // Frames must be exactly equal to match. A replaced image keeps its place in the paint order.
    auto it =
        std::find_if(attachImages_.begin(), attachImages_.end(), [&frame](const auto& e) { return e.first == frame; });
    if (it != attachImages_.end()) {
        it->second = image;
    } else {
        attachImages_.emplace_back(frame, image);
    }
    setNeedsLayout();
}

// --- Layout and drawing ---

bool QVButton::isLowered() const {
    const unsigned s = state();
    return s == ui::ControlState::Highlighted || s == ui::ControlState::Selected;
}

void QVButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // The face stands `margin` above the bottom, so its contents sit half of that higher;
    // lowered, they sink with the face.
    const double shift = -margin_ / 2 + (isLowered() ? depth_ : 0);
    // With margin 4 and depth 3 the shift is -2 while up and -2 + 3 = 1 while lowered. It is added
    // to the current centre, so the base layout has to place the parts first.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(titleLabel()), std::static_pointer_cast<ui::View>(imageView())}) {
        ui::Point c = part->center();
        c.y += shift;
        part->setCenter(c);
    }
}

void QVButton::setFrame(const ui::Rect& frame) {
    ui::Button::setFrame(frame);
    setNeedsDisplay();
}

void QVButton::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    setNeedsDisplay();
}

void QVButton::setSelected(bool selected) {
    ui::Button::setSelected(selected);
    setNeedsDisplay();
}

void QVButton::setEnabled(bool enabled) {
    ui::Button::setEnabled(enabled);
    setNeedsDisplay();
}

void QVButton::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::Button::drawRect(ctx, rect);
    const double w = bounds().width();
    const double h = bounds().height();
    if (w <= 0 || h <= 0) return;
    const unsigned s = state();

    // The face is drawn on its own first, then laid over the edge: up it covers the top
    // h - margin; lowered it starts `depth` further down.
    ui::Image face;
    {
        ui::ImageContext faceContext(ui::Size(w, h), false, 0);
        ui::GraphicsContext& fc = faceContext.context();
        // The border is a full-size shape under the face, and the inset face leaves only a ring of
        // it showing. With radius 6 and border width 2 the face is inset by 2 and gets corner
        // radius 4.
        if (auto border = drawingColor(borderColors_, s)) {
            fc.setFillColor(*border);
            fc.setStrokeColor(*border);
            drawRoundedRect(ui::Rect(0, 0, w, h), radius_, fc);
        }
        if (auto color = drawingColor(faceColors_, s)) {
            fc.setFillColor(*color);
            fc.setStrokeColor(*color);
        }
        drawRoundedRect(ui::Rect(0, 0, w, h).insetBy(borderWidth_, borderWidth_), radius_ - borderWidth_, fc);
        for (const auto& [frame, image] : attachImages_) image.drawInRect(frame);
        face = faceContext.image();
    }

    if (auto side = drawingColor(sideColors_, s)) {
        ctx.setFillColor(*side);
        ctx.setStrokeColor(*side);
    }
    // The edge starts a quarter down, away from the gap above a lowered face. At height 44 with
    // the defaults it spans 11 to 44; the face covers 0 to 40 while up and 3 to 43 while lowered,
    // so 4 points or 1 point of edge remain below it.
    drawRoundedRect(ui::Rect(0, h / 4, w, 3 * h / 4), radius_, ctx);
    ctx.drawImage(face, ui::Rect(0, isLowered() ? depth_ : 0, w, h - margin_));
}

void QVButton::drawRoundedRect(const ui::Rect& rect, double radius, ui::GraphicsContext& context) {
    // The inset below takes a whole point off each dimension, so a smaller rectangle would get a
    // negative size.
    if (rect.isNull() || rect.width() < 1 || rect.height() < 1) return;
    constexpr double kPi = std::numbers::pi;
    const ui::Rect r(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1);
    const double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY();
    // Radii below zero (a border wider than the corner, a strip lower than the corner)
    // are drawn as square corners.
    radius = std::max(radius, 0.0);
    // At height 10 and radius 6 the inset height is 9; half of that is below 6, so the top radius
    // is 9 - 6 = 3 and the two arcs just meet on the side.
    const double top = std::max(r.height() / 2 < radius ? r.height() - radius : radius, 0.0);

    context.beginPath();
    // The path runs down the left side, along the bottom and up the right, each arc passing
    // through falling angles, so the last one starts at 2 pi. closePath() adds the top edge.
    context.moveTo(minX + top, minY);
    context.addArc(minX + top, minY + top, top, 3 * kPi / 2, kPi, true);
    context.addLineTo(minX, maxY - radius);
    context.addArc(minX + radius, maxY - radius, radius, kPi, kPi / 2, true);
    context.addLineTo(maxX - radius, maxY);
    context.addArc(maxX - radius, maxY - radius, radius, kPi / 2, 0, true);
    context.addLineTo(maxX, minY + top);
    context.addArc(maxX - top, minY + top, top, 2 * kPi, 3 * kPi / 2, true);
    context.closePath();
    context.drawPath(ui::PathDrawingMode::FillStroke);
}
