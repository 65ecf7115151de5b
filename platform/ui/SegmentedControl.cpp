/*
 * Keeps a list of segments and one selected index, and works out all geometry on demand from the
 * current bounds. segmentWidths divides the width, rectForSegment turns that into rectangles, and
 * both hit testing and drawing use those, so what is tapped matches what is drawn. A touch runs
 * from endTracking through segmentAtPoint to userSelectSegment, the one place that sends
 * value-changed. Methods that edit segments keep selected_ either at kNoSegment or on a valid
 * index, and ask for a redraw.
 */
#include "ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "ui/GraphicsContext.h"
#include "ui/TextLayout.h"

namespace ui {

namespace {
// Added once to the content's width, so centred content has 8 on either side.
constexpr double kContentPadding = 16;
const Font& segmentFont() {
    static const Font font = Font::systemFont(13);
    return font;
}
}  // namespace

SegmentedControl::SegmentedControl() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : SegmentedControl() {
    // Segments must be in place before measuring. The starting width is the sum of the contents:
    // texts 24 and 44 wide give 40 + 60 = 100.
    for (const std::string& t : titles) segments_.push_back(Segment{t, {}, 0, true});
    double width = 0;
    for (const Segment& s : segments_) width += contentSize(s).width;
    Control::setFrame(Rect{0, 0, width, kHeight});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, {}, 0, true});
    // Keeps the same segment selected when it moves right: with 1 selected, inserting at 1 makes
    // it 2. kNoSegment is -1, below any clamped index, so it stays.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(Image image, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::nullopt, std::move(image), 0, true});
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected rather than passing the selection to a
    // neighbour; no event is sent.
    if (selected_ == index) {
        selected_ = kNoSegment;
    } else if (selected_ > index) {
        --selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::optional<std::string> title, int segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(segment)].title = std::move(title);
    // A segment holds a title or an image. The old image has to go, since measuring and drawing
    // prefer an image over a title.
    segments_[static_cast<std::size_t>(segment)].image = Image();
    setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return std::nullopt;
    return segments_[static_cast<std::size_t>(segment)].title;
}

void SegmentedControl::setImage(Image image, int segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(segment)].image = std::move(image);
    segments_[static_cast<std::size_t>(segment)].title.reset();
    setNeedsDisplay();
}

Image SegmentedControl::imageForSegmentAtIndex(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return Image();
    return segments_[static_cast<std::size_t>(segment)].image;
}

void SegmentedControl::setWidth(double width, int segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    // A negative width becomes 0, which puts the segment back among those sharing the free room.
    segments_[static_cast<std::size_t>(segment)].width = std::max(0.0, width);
    setNeedsDisplay();
}

double SegmentedControl::widthForSegmentAtIndex(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return 0;
    return segments_[static_cast<std::size_t>(segment)].width;
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(segment)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const {
    // The false for a bad index also matters to userSelectSegment, which relies on it as its range
    // check.
    if (segment < 0 || segment >= numberOfSegments()) return false;
    return segments_[static_cast<std::size_t>(segment)].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any index out of range clears the selection.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setApportionsSegmentWidthsByContent(bool on) {
    apportionsByContent_ = on;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    titleAttributes_[state] = attributes;
    setNeedsDisplay();
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = titleAttributes_.find(state);
    if (it == titleAttributes_.end()) return std::nullopt;
    return it->second;
}

// The natural size of a segment. Titles are measured with the normal state's font even when
// selected, so selecting a segment does not shift the widths.
Size SegmentedControl::contentSize(const Segment& s) const {
    if (!s.image.isNull()) return Size{s.image.size().width + kContentPadding, s.image.size().height};
    auto attributes = titleTextAttributesForState(ControlState::Normal);
    Font font = attributes && attributes->font ? *attributes->font : segmentFont();
    Size text = sizeWithFont(s.title.value_or(""), font);
    return Size{text.width + kContentPadding, text.height};
}

// Segments with their own width get it in full, and the others divide what is left. With 300 in
// total and one fixed at 100, two free segments get 100 each; apportioned by contents of 40 and
// 60, they get 80 and 120.
std::vector<double> SegmentedControl::segmentWidths() const {
    std::vector<double> widths(segments_.size(), 0);
    double total = bounds().width();
    double fixed = 0;
    int free = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i].width > 0) {
            widths[i] = segments_[i].width;
            fixed += widths[i];
        } else {
            ++free;
        }
    }
    // Fixed widths are not shrunk to fit: when they exceed the total, free segments get 0 and the
    // row runs past the bounds.
    double room = std::max(0.0, total - fixed);
    // Nothing to share out, and the divisions below need free above 0. Fixed widths may then leave
    // part of the control uncovered.
    if (free == 0) return widths;
    if (apportionsByContent_) {
        double content = 0;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].width <= 0) content += contentSize(segments_[i]).width;
        }
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].width > 0) continue;
            widths[i] = content > 0 ? room * contentSize(segments_[i]).width / content : room / free;
        }
    } else {
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].width <= 0) widths[i] = room / free;
        }
    }
    return widths;
}

Rect SegmentedControl::rectForSegment(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return Rect::zero();
    std::vector<double> widths = segmentWidths();
    Rect b = bounds();
    double x = b.x();
    for (int i = 0; i < segment; ++i) x += widths[static_cast<std::size_t>(i)];
    return Rect{x, b.y(), widths[static_cast<std::size_t>(segment)], b.height()};
}

int SegmentedControl::segmentAtPoint(Point p) const {
    for (int i = 0; i < numberOfSegments(); ++i) {
        if (rectForSegment(i).contains(p)) return i;
    }
    // Reached for a point outside the control or in room that no segment covers.
    return kNoSegment;
}

bool SegmentedControl::userSelectSegment(int segment) {
    if (!isEnabled() || !isEnabledForSegmentAtIndex(segment)) return false;
    // Tapping the selected segment again is no change, except in a momentary control, where every
    // tap counts.
    if (!momentary_ && segment == selected_) return false;
    // A handler of the event may release the control, so it is held until the method returns.
    auto keep = self();
    // Set before the event goes out, so that handlers read the new index.
    if (!momentary_) selected_ = segment;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    return true;
}

void SegmentedControl::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    // The segment under the finger when it lifts is what counts, not the one first touched.
    // Without a touch, or with the finger outside, nothing is selected.
    if (!touch || !isTouchInside()) return;
    int segment = segmentAtPoint(touch->locationInView(this));
    if (segment != kNoSegment) userSelectSegment(segment);
}

Size SegmentedControl::sizeThatFits(const Size&) const {
    double width = 0;
    double widest = 0;
    for (const Segment& s : segments_) widest = std::max(widest, contentSize(s).width);
    // Equal shares must each hold the widest content, so that width is counted for every segment
    // without its own: contents of 40 and 60 ask for 120, not 100.
    for (const Segment& s : segments_) width += s.width > 0 ? s.width : widest;
    return Size{width, kHeight};
}

void SegmentedControl::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds().insetBy(0.5, 0.5);
    Color tint = tintColor();
    ctx.setStrokeColor(tint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
    TextStyle style;
    auto normal = titleTextAttributesForState(ControlState::Normal);
    auto selectedAttributes = titleTextAttributesForState(ControlState::Selected);
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = rectForSegment(i);
        bool isSelected = i == selected_;
        if (isSelected) {
            ctx.setFillColor(tint);
            ctx.fillRect(r);
        }
        // Separators are drawn on left edges, skipping the first segment, whose left edge is the
        // outline.
        if (i > 0) ctx.strokeLineSegments({{r.x(), r.y()}, {r.x(), r.maxY()}});
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        if (!s.image.isNull()) {
            Size is = s.image.size();
            ctx.drawImage(s.image, Rect{r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height});
            continue;
        }
        // The selected attributes replace the normal ones as a whole. If they leave out the font,
        // the default font is used, not the normal state's.
        const auto& attributes = isSelected && selectedAttributes ? selectedAttributes : normal;
        style.font = attributes && attributes->font ? *attributes->font : segmentFont();
        style.alignment = TextAlignment::Center;
        style.numberOfLines = 1;
        style.lineBreakMode = LineBreakMode::TruncateTail;
        Color color = isSelected ? Color::white() : tint;
        if (attributes && attributes->foregroundColor) color = *attributes->foregroundColor;
        // Fading comes last so that it also applies to a colour taken from the attributes.
        if (!s.enabled) color = color.withAlpha(0.4);
        double lineHeight = std::ceil(style.font.lineHeight());
        // Centres one line vertically: in a segment 29 high, a line height of 15.5 rounds up to 16
        // and the text box starts at 14.5 - 8 = 6.5.
        ctx.drawText(s.title.value_or(""), Rect{r.x(), r.midY() - lineHeight / 2, r.width(), lineHeight}, style, color);
    }
}

}  // namespace ui
