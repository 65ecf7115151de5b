#include "sharing/CTAssetsTitleView.h"

#include <algorithm>
#include <cmath>

#include "ui/GraphicsContext.h"
#include "ui/NavigationBar.h"

namespace {
// A pressed title fades as the bar's system items do.
constexpr double kPressedAlpha = 0.2;
}  // namespace

void CTAssetsTitleView::setUp() {
    ui::Control::setUp();
    setBackgroundColor(std::nullopt);
    titleLabel_ = ui::make<ui::Label>(ui::Rect{});
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // The whole view takes the tap, not the label inside it.
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(titleLabel_);
    fitToTitle();
}

void CTAssetsTitleView::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    fitToTitle();
}

void CTAssetsTitleView::fitToTitle() {
    const ui::Size before = frame().size;
    sizeToFit();
    setNeedsLayout();
    setNeedsDisplay();
    // The bar centres its title view by the view's size when it lays out.
    if (auto bar = superview(); bar && frame().size != before) bar->setNeedsLayout();
}

ui::Size CTAssetsTitleView::sizeThatFits(const ui::Size&) const {
    const double text = titleLabel_ ? titleLabel_->sizeThatFits({0, 0}).width : 0;
    return {std::ceil(text) + kMarkGap + kMarkWidth, ui::NavigationBar::kHeight};
}

void CTAssetsTitleView::layoutSubviews() {
    ui::Control::layoutSubviews();
    const ui::Rect b = bounds();
    const double text = std::ceil(titleLabel_->sizeThatFits({0, 0}).width);
    const double room = std::max(0.0, b.width() - kMarkGap - kMarkWidth);
    // On whole points, so the mark's edges stay sharp.
    const double width = std::floor(std::min(text, room));
    titleLabel_->setFrame({0, 0, width, b.height()});
    markFrame_ = {width + kMarkGap, std::round((b.height() - kMarkHeight) / 2), kMarkWidth, kMarkHeight};
    setNeedsDisplay();
}

void CTAssetsTitleView::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    const ui::Color color = titleLabel_->textColor();
    ctx.setFillColor(isHighlighted() ? color.withAlpha(color.a * kPressedAlpha) : color);
    ctx.beginPath();
    ctx.moveTo(markFrame_.minX(), markFrame_.minY());
    ctx.addLineTo(markFrame_.maxX(), markFrame_.minY());
    ctx.addLineTo(markFrame_.midX(), markFrame_.maxY());
    ctx.closePath();
    ctx.fillPath();
}

void CTAssetsTitleView::didMoveToSuperview() {
    ui::Control::didMoveToSuperview();
    auto bar = std::dynamic_pointer_cast<ui::NavigationBar>(superview());
    if (!bar || !bar->titleLabel()) return;
    // The bar has dressed its own (hidden) title label in its title attributes.
    const auto& shown = *bar->titleLabel();
    titleLabel_->setFont(shown.font());
    titleLabel_->setTextColor(shown.textColor());
    titleLabel_->setShadowColor(shown.shadowColor());
    titleLabel_->setShadowOffset(shown.shadowOffset());
    fitToTitle();
}

void CTAssetsTitleView::stateDidChange() {
    ui::Control::stateDidChange();
    titleLabel_->setAlpha(isHighlighted() ? kPressedAlpha : 1.0);
    setNeedsDisplay();
}
