/*
 * Paints a count pill and its text from the stored settings whenever the view is drawn. A new
 * value is trimmed, tested for hiding and stored in a block queued on the main loop, which then
 * asks for the redraw. Drawing measures the stored text, builds the outline from that size and
 * places it by style. Pill and shine use coordinates moved to the pill's corner, the text
 * afterwards the view's own.
 */
#include "kit/QVBadgeView.h"

#include <cmath>
#include <numbers>

#include "ext/NSString+QVBadgeNSString.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"

namespace {

constexpr double kBadgeViewPi = std::numbers::pi;
constexpr double kShadowBlur = 4;
constexpr double kShineDepth = 0.65;

// One character that does not read as a count of 1 to 9 ("0", a letter, a sign).
bool isZeroCharacter(const std::string& text) {
    // The length test comes first, so text[0] is read only from a non-empty string. An empty
    // string gives false, which is why setValue tests for it separately.
    return foundation::utf16Length(text) == 1 && !(text[0] >= '1' && text[0] <= '9');
}

}  // namespace

QVBadgeView::QVBadgeView() { initializate(); }

QVBadgeView::QVBadgeView(const ui::Rect& frame) : ui::View(frame) { initializate(); }

QVBadgeView::~QVBadgeView() = default;

void QVBadgeView::initializate() {
    setOpaque(false);
    font_ = ui::Font::boldSystemFont(16);
    shadow_ = true;
    shadowOffset_ = ui::Size(0, 3);
    shadowColor_ = ui::Color(0, 0, 0, 0.5);
    shine_ = true;
    fillColor_ = ui::Color::red();
    strokeColor_ = ui::Color::white();
    strokeWidth_ = 2;
    textColor_ = ui::Color::white();
    hideWhenEmpty_ = false;
    style_ = 1;
    setBackgroundColor(ui::Color::clear());
}

void QVBadgeView::setValue(std::optional<std::string> value) {
    // The queued block holds the badge weakly: a badge destroyed before the block runs is skipped,
    // not kept alive.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    foundation::dispatchAsyncMain([weak, value = std::move(value)] {
        auto self = std::static_pointer_cast<QVBadgeView>(weak.lock());
        if (!self) return;
        std::optional<std::string> trimmed;
        if (value) trimmed = trim(*value);
        self->value_ = trimmed;
        const bool empty = !trimmed || trimmed->empty() || isZeroCharacter(*trimmed);
        // hideWhenEmpty is read when the block runs, so turning it on right after setValue in the
        // same main loop turn still counts. Changing it later has no effect until the next
        // setValue.
        self->setHidden(self->hideWhenEmpty_ && empty);
        self->setNeedsDisplay();
    });
}

ui::Path QVBadgeView::newBadgePathForTextSize(ui::Size textSize) {
    const double R = std::ceil(textSize.height / 2);
    // Text 9 by 19 gives R = 10 and extra = -0.5, so L = 20 and the pill is a circle. Text 27 by
    // 19 gives extra = 17.5 and L = 37.5.
    const double extra = textSize.width - textSize.height / 2;
    const double L = extra > 0 ? 2 * R + extra : 2 * R;
    ui::Path path;
    path.moveTo(ui::Point(R, 0));
    path.addArc(ui::Point(R, R), R, 3 * kBadgeViewPi / 2, kBadgeViewPi / 2, true);
    path.addLineTo(ui::Point(L - R, 2 * R));
    path.addArc(ui::Point(L - R, R), R, kBadgeViewPi / 2, 3 * kBadgeViewPi / 2, true);
    path.addLineTo(ui::Point(R, 0));
    return path;
}

void QVBadgeView::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    const double W = bounds().width();
    const double H = bounds().height();
    const double sw = strokeWidth_;

    const ui::Size textSize = value_ ? textSizeWithFont(*value_, font_, ui::Size(W, H)) : ui::Size();
    const ui::Path pill = newBadgePathForTextSize(textSize);
    const ui::Rect box = pill.boundingBox();
    const double bw = std::ceil(box.width()) + std::ceil(sw / 2);
    const double bh = std::ceil(box.height()) + std::ceil(sw / 2);

    ctx.saveGState();
    ctx.setLineWidth(sw);
    ctx.setStrokeColor(strokeColor_);
    ctx.setFillColor(fillColor_);
    const double y = std::round((H - bh) / 2);
    const double x = style_ == 0 ? 0 : style_ == 2 ? W - bw : std::round((W - bw) / 2);
    ctx.translate(x, y);

    if (shadow_) {
        ctx.saveGState();
        // The shadow stays inside its own saved state; otherwise the second pill and the shine
        // would cast one too.
        ctx.setShadow(shadowOffset_, kShadowBlur, shadowColor_);
        ctx.beginPath();
        ctx.addPath(pill);
        ctx.drawPath(ui::PathDrawingMode::FillStroke);
        ctx.restoreGState();
    }
    ctx.beginPath();
    ctx.addPath(pill);
    ctx.drawPath(ui::PathDrawingMode::FillStroke);

    if (shine_) {
        ctx.beginPath();
        ctx.addPath(pill);
        // Keeps the gloss inside the pill. The clip lasts until the outer restoreGState, which
        // also undoes the translation before the text is drawn.
        ctx.clip();
        const ui::Gradient gloss{{ui::Color(1, 1, 1, 0.8), ui::Color(1, 1, 1, 0)}, {0, 1}};
        ctx.saveGState();
        ctx.beginPath();
        ctx.moveTo(0, 0);
        ctx.addLineTo(0, bh / 4);
        // The curve starts and ends at a quarter of the height and sags to 0.55 of it in the
        // middle (0.25 * 0.25 + 0.75 * 0.65), just above where the gradient reaches zero alpha.
        ctx.addCurveTo(0, kShineDepth * bh, bw, kShineDepth * bh, bw, bh / 4);
        ctx.addLineTo(bw, 0);
        ctx.clip();
        ctx.drawLinearGradient(gloss, ui::Point(bw / 2, 0), ui::Point(bw / 2, kShineDepth * bh),
                               ui::GradientDrawing::DrawsBeforeStartLocation);
        ctx.restoreGState();
    }
    ctx.restoreGState();

    if (!value_ || foundation::startsWith(*value_, "0")) return;
    const double rw = rect.width();
    const double rh = rect.height();
    double tx = rw / 2 - textSize.width / 2;
    double ty = rh / 2 - textSize.height / 2;
    if (style_ == 0) {
        // Centres the text on the pill's box at the left edge, not on the view: bw = 21 and a text
        // width of 9 give 6.35.
        tx = (bw - textSize.width) / 2 + 0.35;
        ty = rh / 2 - textSize.height / 2 - 0.1;
    } else if (style_ == 2) {
        tx = rw - textSize.width;
    }
    ctx.saveGState();
    ctx.setFillColor(textColor_);
    ctx.drawText(*value_, ui::Point(tx, ty), font_, textColor_);
    ctx.restoreGState();
}
