/*
 * Stacks a reply's name, tips, text, pictures and extra views from top to bottom, then sizes the
 * view to the stack and draws the bubble outline to fit. initParams makes the labels and the
 * outline layer, and has to run before setUserName, which reuses them. responseHeightForEdgeInsets
 * repeats the same sums without a view, through the same helpers, so a change to the stacking in
 * one must be made in the other.
 */
#include "campus/GGResponseView.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "core/ViewImageLoader.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"

namespace {

constexpr const char* kPlaceholder = "placeholder_topic_photo_detail";

// Shared by the live view and the height calculation: font, line height and wrapping must match,
// or the predicted height drifts from the real one.
std::shared_ptr<widgets::LinkLabel> makeContentLabel() {
    auto label = ui::make<widgets::LinkLabel>(ui::Rect(0, 0, 10, 10));
    label->setDetectsLinks(true);
    label->setMinimumLineHeight(22);
    label->setFont(ui::Font::systemFont(16.5));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setClipsToBounds(true);
    label->setUserInteractionEnabled(true);
    return label;
}

// Rounding up keeps a fractional height from cutting into the last line.
double responseViewFittedHeight(ui::Label& label, double width) {
    return std::ceil(label.sizeThatFits({width, std::numeric_limits<double>::max()}).height);
}

// Keeps the picture's proportions: 400 by 300 at width 200 gives 200 * 300 / 400 = 150. If either
// side is not positive the result is a square, which also avoids dividing by zero.
double imageHeight(const GGImageItem& image, double width) {
    const double w = image.imageWidth.doubleValue();
    const double h = image.imageHeight.doubleValue();
    return w > 0 && h > 0 ? width * h / w : width;
}

bool placeable(const ui::View& v) { return v.frame().width() > 0 && v.frame().height() > 0; }

// Shrinks but does not enlarge: a 400 by 200 view at width 250 becomes 200 * 250 / 400 = 125 tall,
// while one 100 wide keeps its height.
double scaledHeight(const ui::View& v, double width) {
    const ui::Rect f = v.frame();
    return f.width() > width ? f.height() * width / f.width() : f.height();
}

}  // namespace

void GGResponseView::initParams() {
    QVBaseView::initParams();
    setClipsToBounds(true);
    userNameLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, 10, 10));
    userNameLabel_->setTextAlignment(ui::TextAlignment::Left);
    userNameLabel_->setTextColor(ui::Color::rgb255(21, 140, 243));
    userNameLabel_->setFont(ui::Font::systemFont(18));
    userNameLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    userNameLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    userTipsLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, 10, 10));
    userTipsLabel_->setTextAlignment(ui::TextAlignment::Left);
    userTipsLabel_->setTextColor(ui::Color::rgb255(183, 183, 183));
    userTipsLabel_->setFont(ui::Font::systemFont(14));
    userTipsLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    userTipsLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    placeHolderImage_ = ui::Image::named(kPlaceholder);
    contentLabel_ = makeContentLabel();
    arrowLayer_ = std::make_shared<ui::ShapeLayer>();
    arrowLayer_->setLineWidth(1);
    arrowLayer_->setFillColor(ui::Color::white());
    arrowLayer_->setStrokeColor(ui::Color::rgb255(233, 233, 233));
    arrowLayer_->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
    layer().addSublayer(arrowLayer_);
}

void GGResponseView::setUserName(const std::string& name, const std::string& tips, const std::string& content,
                                 const Images& images, const Views& otherViews) {
    // Loops over a copy, since removeFromSuperview changes the list being walked. The three labels
    // survive because the members own them; the image views are made anew below.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(subviews())) sub->removeFromSuperview();
    const double x = edgeInsets_.left + contentInsets_.left;
    // Insets of 10 and 5 on both sides leave 320 - 30 = 290 of a 320 wide view.
    const double w =
        bounds().width() - edgeInsets_.left - contentInsets_.left - edgeInsets_.right - contentInsets_.right;
    const double top = edgeInsets_.top + contentInsets_.top;
    userNameLabel_->setText(name);
    userNameLabel_->setFrame(ui::Rect(x, top, w, nameLabelHeight_));
    addSubview(userNameLabel_);
    userTipsLabel_->setText(tips);
    userTipsLabel_->setFrame(ui::Rect(x, top + nameLabelHeight_, w, tipsLabelHeight_));
    addSubview(userTipsLabel_);
    contentLabel_->setText(content);
    const double textTop = top + nameLabelHeight_ + tipsLabelHeight_;
    contentLabel_->setFrame(ui::Rect(x, textTop, w, responseViewFittedHeight(*contentLabel_, w)));
    addSubview(contentLabel_);
    double y = textTop + contentLabel_->frame().height();
    for (const auto& image : images) {
        if (!image) continue;
        const double h = imageHeight(*image, w);
        auto view = ui::make<ui::ImageView>(ui::Rect(x, y, w, h));
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        ViewImageLoader::setImageForView(view, image->imageUrl, foundation::Value(kPlaceholder));
        addSubview(view);
        // The gap follows the last picture too, as in responseHeightForEdgeInsets.
        y += h + imageGap_;
    }
    for (const auto& other : otherViews) {
        if (!other || !placeable(*other)) continue;
        ui::Rect f = other->frame();
        if (f.width() > w) {
            f.size.height = scaledHeight(*other, w);
            f.size.width = w;
        }
        f.origin = {x, y};
        other->setFrame(f);
        addSubview(other);
        y += f.height();
    }
    // For example, top insets of 12 in all and label heights of 25 and 20 start the text at 57; 44
    // of text and one picture of 145 with a gap of 10 bring y to 256, and bottom insets of 10 make
    // the height 266.
    ui::Rect frame = this->frame();
    frame.size.height = y + edgeInsets_.bottom + contentInsets_.bottom;
    setFrame(frame);
    // The outline is computed from bounds, so it comes after the new frame.
    reDrawLayer();
}

double GGResponseView::responseHeightForEdgeInsets(const ui::EdgeInsets& edgeInsets,
                                                   const ui::EdgeInsets& contentEdgeInsets, double width,
                                                   double nameLabelHeight, double tipsLabelHeight,
                                                   const std::string& content, double imageGap, const Images& images,
                                                   const Views& otherViews) {
    const double w = width - edgeInsets.left - contentEdgeInsets.left - edgeInsets.right - contentEdgeInsets.right;
    auto label = makeContentLabel();
    label->setText(content);
    double height = edgeInsets.top + contentEdgeInsets.top + nameLabelHeight + tipsLabelHeight +
                    responseViewFittedHeight(*label, w);
    for (const auto& image : images) {
        if (image) height += imageHeight(*image, w) + imageGap;
    }
    for (const auto& other : otherViews) {
        if (other && placeable(*other)) height += scaledHeight(*other, w);
    }
    return height + contentEdgeInsets.bottom + edgeInsets.bottom;
}

void GGResponseView::reDrawLayer() {
    arrowLayer_->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
    arrowLayer_->setPath(pathForLayer());
}

// Starts at the arrow tip on the left edge, runs down and round the body, and returns to the
// arrow's upper corner. With arrowY 20 and an arrow of 10 by 10 the tip is at (0, 20) and the base
// spans y 15 to 25 at x 10. The base has to stay between the rounded corners, or the outline
// crosses itself.
ui::Path GGResponseView::pathForLayer() const {
    const double left = arrowSize_.width;
    const double right = bounds().width() - edgeInsets_.right;
    const double top = edgeInsets_.top;
    const double bottom = bounds().height() - edgeInsets_.bottom;
    const double r = arrowRadius_;
    constexpr double pi = std::numbers::pi;
    ui::Path path;
    path.moveTo({0, arrowY_});
    path.addLineTo({left, arrowY_ + arrowSize_.height / 2});
    path.addLineTo({left, bottom - r});
    // y grows downwards, so pi / 2 points at the bottom: this arc turns from the left side into
    // the bottom edge, and the other three go on the same way round.
    path.addBezierArc({left + r, bottom - r}, r, pi, pi / 2, false);
    path.addLineTo({right - r, bottom});
    path.addBezierArc({right - r, bottom - r}, r, pi / 2, 0, false);
    path.addLineTo({right, top + r});
    path.addBezierArc({right - r, top + r}, r, 0, -pi / 2, false);
    path.addLineTo({left + r, top});
    path.addBezierArc({left + r, top + r}, r, -pi / 2, -pi, false);
    path.addLineTo({left, arrowY_ - arrowSize_.height / 2});
    path.close();
    return path;
}
