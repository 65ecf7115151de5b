#include "ui/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "ui/GraphicsContext.h"
#include "ui/internal/TextEngine.h"

namespace ui {

struct Label::DrawnText {
    // What it was laid out for: the rect's size, on the thread whose Pango context made it.
    Size size;
    PangoContext* context = nullptr;
    double height = 0;  // of the text block, at most the rect's
    internal::LayoutSettings settings;
    internal::LaidOutText text;
    // The plain-string layout an attributed text's shadow is drawn with, made on first use.
    std::optional<internal::LaidOutText> shadow;
    // Where its glyphs leave ink from the text block's origin, found on first use: a frame
    // drawn over the last one asks every label, most of them unchanged.
    std::optional<std::optional<Rect>> ink;
};

Label::Label() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::Label(const Rect& frame) : Label() { setFrame(frame); }

struct Label::MeasuredText {
    PangoContext* context = nullptr;
    internal::LayoutSettings settings;
    internal::LaidOutText text;
};

Label::~Label() = default;

void Label::changed() {
    forgetLayout();
    setNeedsDisplay();
    setNeedsLayout();
}

void Label::forgetLayout() {
    drawn_.reset();
    measured_.reset();
}

void Label::setText(const std::string& text) {
    // A row given its text again keeps its layout and its kept picture.
    if (!attributedText_ && text == text_) return;
    text_ = text;
    attributedText_.reset();
    changed();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
    changed();
}

void Label::setFont(const Font& font) {
    // A page or a row given its font again keeps its layout and its kept picture.
    if (font == font_) return;
    font_ = font;
    changed();
}
void Label::setTextColor(const Color& color) {
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}
void Label::setHighlightedTextColor(std::optional<Color> c) {
    highlightedTextColor_ = c;
    setNeedsDisplay();
}
void Label::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}
void Label::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    forgetLayout();
    setNeedsDisplay();
}
void Label::setNumberOfLines(int n) {
    if (std::max(0, n) == numberOfLines_) return;
    numberOfLines_ = std::max(0, n);
    changed();
}
void Label::setLineBreakMode(LineBreakMode m) {
    if (m == lineBreakMode_) return;
    lineBreakMode_ = m;
    changed();
}
void Label::setShadowColor(std::optional<Color> c) {
    shadowColor_ = c;
    setNeedsDisplay();
}
void Label::setShadowOffset(Size s) {
    shadowOffset_ = s;
    setNeedsDisplay();
}
void Label::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    forgetLayout();
    setNeedsDisplay();
}
void Label::setMinimumScaleFactor(double f) {
    minimumScaleFactor_ = std::clamp(f, 0.0, 1.0);
    forgetLayout();
    setNeedsDisplay();
}

TextStyle Label::textStyle() const {
    TextStyle s;
    s.font = font_;
    s.alignment = alignment_;
    s.lineBreakMode = lineBreakMode_;
    s.numberOfLines = numberOfLines_;
    return s;
}

Font Label::fittedFont(double width) const {
    if (!adjustsFontSize_ || numberOfLines_ != 1 || width <= 0 || text_.empty()) return font_;
    double minSize = minimumScaleFactor_ > 0 ? font_.pointSize() * minimumScaleFactor_ : font_.pointSize();
    Font f = font_;
    TextStyle style = textStyle();
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::Clip;
    for (double size = font_.pointSize(); size >= minSize - 1e-9; size -= 0.5) {
        f = font_.withSize(size);
        style.font = f;
        // At its own size the text is measured as sizeThatFits measures it: the layout kept
        // for that serves (a button's title is measured to place it, then drawn).
        const double measured = size == font_.pointSize() && !attributedText_
                                    ? laidOut(style, {0, 0}).width
                                    : measureText(text_, style, {0, 0}).size.width;
        if (measured <= width) return f;
    }
    return font_.withSize(minSize);
}

internal::LaidOutText Label::laidOut(const TextStyle& style, Size constraint, bool singleLine,
                                     internal::LayoutSettings* made, bool measuring) const {
    PangoContext* context = internal::pangoContext();
    const internal::LayoutSettings settings = internal::layoutSettings(style, constraint, singleLine);
    const internal::LaidOutText* kept = nullptr;
    const internal::LayoutSettings* keptSettings = nullptr;
    if (drawn_ && drawn_->context == context && internal::layoutServes(drawn_->text, drawn_->settings, settings)) {
        kept = &drawn_->text;
        keptSettings = &drawn_->settings;
    } else if (measured_ && measured_->context == context &&
               internal::layoutServes(measured_->text, measured_->settings, settings)) {
        kept = &measured_->text;
        keptSettings = &measured_->settings;
    }
    if (kept) {
        internal::LaidOutText laid = internal::servedFor(*kept, settings);
        internal::countVisibleLines(laid, style.numberOfLines, constraint.height);
        if (made) *made = *keptSettings;
        return laid;
    }
    const AttributedString* attributed = attributedText_ ? &*attributedText_ : nullptr;
    internal::LaidOutText laid = internal::layoutText(text_, attributed, style, constraint, singleLine, true);
    if (measuring) measured_ = std::make_unique<MeasuredText>(MeasuredText{context, settings, internal::shared(laid)});
    if (made) *made = settings;
    return laid;
}

Size Label::sizeThatFits(const Size& size) const {
    if (text_.empty()) return {0, 0};
    TextStyle style = textStyle();
    Size constraint{size.width, 0};
    if (numberOfLines_ == 1) {
        // One line reports its whole width; wrapping never applies.
        constraint = {0, 0};
        style.lineBreakMode = LineBreakMode::Clip;
    } else if (preferredMaxLayoutWidth_ > 0 && (size.width <= 0 || size.width > preferredMaxLayoutWidth_)) {
        constraint.width = preferredMaxLayoutWidth_;
    }
    internal::LaidOutText m = laidOut(style, constraint);
    return {std::ceil(m.width), std::ceil(m.height)};
}

Size Label::intrinsicContentSize() const { return sizeThatFits({preferredMaxLayoutWidth_, 0}); }

namespace {

// Where a text block `height` points high is drawn in `rect`, and so where its ink lands: the
// platform centres it vertically. What the label draws and where it says it draws both ask
// here.
Point textBlockOrigin(const Rect& rect, double height) {
    return {rect.origin.x, rect.origin.y + std::max(0.0, (rect.size.height - height) / 2)};
}

}  // namespace

Rect Label::textRectForBounds(const Rect& bounds, int lines) const {
    TextStyle style = textStyle();
    style.numberOfLines = lines;
    style.font = fittedFont(bounds.size.width);
    internal::LaidOutText m = laidOut(style, bounds.size);
    double w = std::min(std::ceil(m.width), bounds.size.width);
    double h = std::min(std::ceil(m.height), bounds.size.height);
    return {bounds.origin.x, bounds.origin.y + (bounds.size.height - h) / 2, w, h};
}

Label::DrawnText& Label::drawnText(const Rect& rect) {
    PangoContext* context = internal::pangoContext();
    if (drawn_ && drawn_->size == rect.size && drawn_->context == context) return *drawn_;
    TextStyle style = textStyle();
    style.font = fittedFont(rect.size.width);
    // The layout the label was just measured with, when it is the same (a cell measures its
    // labels when it is given new texts, then draws them).
    internal::LayoutSettings made;
    internal::LaidOutText laid = laidOut(style, rect.size, false, &made, false);
    double h = std::min(laid.height, rect.size.height);
    // The text is drawn in a box of the height it measured, which may cut lines the measure
    // in the whole rect kept. Where the box cuts nothing more, the layout is the same; only
    // its shown lines are counted again.
    Size box{rect.size.width, h + 0.5};
    const internal::LayoutSettings boxSettings = internal::layoutSettings(style, box);
    if (internal::layoutServes(laid, made, boxSettings)) {
        internal::countVisibleLines(laid, style.numberOfLines, box.height);
    } else {
        const AttributedString* attributed = attributedText_ ? &*attributedText_ : nullptr;
        laid = internal::layoutText(text_, attributed, style, box, false, true);
        made = boxSettings;
    }
    auto drawn = std::make_unique<DrawnText>();
    drawn->size = rect.size;
    drawn->context = context;
    drawn->height = h;
    drawn->settings = made;
    drawn->text = std::move(laid);
    drawn_ = std::move(drawn);
    // Measuring again finds the drawn layout where it serves; a measure it does not serve (a
    // centred title's one line, a cut text's whole width) keeps its own layout for the next
    // layout pass.
    if (measured_ && internal::layoutServes(drawn_->text, drawn_->settings, measured_->settings)) measured_.reset();
    return *drawn_;
}

void Label::drawTextInRect(GraphicsContext& ctx, const Rect& rect) {
    if (text_.empty()) return;
    DrawnText& drawn = drawnText(rect);
    const Point origin = textBlockOrigin(rect, drawn.height);
    Color color = textColor_;
    if (highlighted_ && highlightedTextColor_) color = *highlightedTextColor_;
    if (!enabled_) color = color.withAlpha(color.a * 0.5);
    if (shadowColor_ && shadowColor_->a > 0 && !(shadowOffset_ == Size{0, 0})) {
        const internal::LaidOutText* shadow = &drawn.text;
        if (attributedText_) {
            // An attributed text's shadow is its plain string in the shadow's colour.
            if (!drawn.shadow) {
                TextStyle style = textStyle();
                style.font = fittedFont(rect.size.width);
                AttributedString plain(attributedText_->string());
                drawn.shadow = internal::layoutText(plain.string(), &plain, style,
                                                    {rect.size.width, drawn.height + 0.5}, false, true);
            }
            shadow = &*drawn.shadow;
        }
        ctx.drawText(*shadow, Point{origin.x + shadowOffset_.width, origin.y + shadowOffset_.height}, *shadowColor_);
    }
    ctx.drawText(drawn.text, origin, color);
}

void Label::drawRect(GraphicsContext& ctx, const Rect&) { drawTextInRect(ctx, bounds()); }

std::optional<Rect> Label::ownDrawingReach() {
    if (typeid(*this) != typeid(Label)) return std::nullopt;
    const std::optional<Rect> ink = drawnInk();
    if (!ink) return std::nullopt;
    if (ink->isEmpty()) return bounds();
    // A glyph's smoothing, and Cairo's rounding of where a line starts, reach a little past
    // the ink Pango tells.
    return bounds().unionWith({ink->x() - 1, ink->y() - 1, ink->width() + 2, ink->height() + 2});
}

std::optional<Rect> Label::drawnInk() {
    if (text_.empty()) return Rect{};
    // A context that draws glyphs as a bitmap does, which is all inkBox asks of it.
    thread_local cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    thread_local cairo_t* probe = cairo_create(surface);
    const Rect rect = bounds();
    DrawnText& drawn = drawnText(rect);
    if (!drawn.ink) {
        Rect box;
        drawn.ink = internal::inkBox(probe, drawn.text, {0, 0}, box) ? std::optional<Rect>(box) : std::nullopt;
    }
    if (!*drawn.ink) return std::nullopt;
    const Point origin = textBlockOrigin(rect, drawn.height);
    Rect ink = drawn.ink->value().offsetBy(origin.x, origin.y);
    if (shadowColor_ && shadowColor_->a > 0 && !(shadowOffset_ == Size{0, 0})) {
        // An attributed text's shadow is laid out apart.
        if (attributedText_) return std::nullopt;
        ink = ink.unionWith(ink.offsetBy(shadowOffset_.width, shadowOffset_.height));
    }
    return ink;
}

}  // namespace ui
