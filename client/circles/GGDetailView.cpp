/*
 * Stacks a post's title, text and pictures from top to bottom. A running y marks where the next
 * block starts: each block adds its height and a margin, and the last y becomes the height of the
 * scrolling content. Each call to setTitle throws the old views away and builds new ones. Widths
 * come from the bounds at that moment, so the view needs its frame first, and a later change of
 * width needs another call.
 */
#include "circles/GGDetailView.h"

#include <cmath>
#include <limits>

#include "core/ViewImageLoader.h"
#include "ui/Font.h"
#include "ui/ImageView.h"

namespace {

std::shared_ptr<ui::Label> makeLabel(double size, bool bold) {
    auto label = ui::make<ui::Label>(ui::Rect(0, 0, 10, 10));
    label->setFont(bold ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setBackgroundColor(ui::Color::clear());
    label->setNumberOfLines(0);
    return label;
}

double fittedHeight(ui::Label& label, double width) {
    // The height is left open so that only the width wraps the text. Rounding up keeps a fraction
    // of a point from cutting the last line.
    return std::ceil(label.sizeThatFits({width, std::numeric_limits<double>::max()}).height);
}

}  // namespace

void GGDetailView::setTitle(const std::string& title, const std::string& content,
                            const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup) {
    // The old views must leave the superview, which holds them too; dropping the pointers here
    // would leave them on screen.
    if (titleLabel_) titleLabel_->removeFromSuperview();
    if (contentLabel_) contentLabel_->removeFromSuperview();
    for (const auto& v : imageViews_) v->removeFromSuperview();
    imageViews_.clear();
    // A blank title makes no label, and titleLabel() must then return null rather than the
    // previous one.
    titleLabel_ = nullptr;

    const double width = bounds().width() - 2 * kMargin;
    double y = kMargin;
    if (title.find_first_not_of(" \t\n") != std::string::npos) {
        titleLabel_ = makeLabel(18, true);
        titleLabel_->setText(title);
        titleLabel_->setFrame(ui::Rect(kMargin, y, width, fittedHeight(*titleLabel_, width)));
        addSubview(titleLabel_);
        y += titleLabel_->frame().height() + kMargin;
    }
    contentLabel_ = makeLabel(15, false);
    contentLabel_->setText(content);
    contentLabel_->setFrame(ui::Rect(kMargin, y, width, fittedHeight(*contentLabel_, width)));
    addSubview(contentLabel_);
    y += contentLabel_->frame().height() + kMargin;
    for (const auto& image : imagesGroup) {
        if (!image) continue;
        const double w = image->imageWidth.doubleValue();
        const double h = image->imageHeight.doubleValue();
        // With bounds 320 wide, width is 300: a 600 by 400 picture gets a height of 200, and one
        // without a positive width and height gets 225.
        const double height = w > 0 && h > 0 ? width * h / w : width * 0.75;
        auto view = ui::make<ui::ImageView>(ui::Rect(kMargin, y, width, height));
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        ViewImageLoader::setImageForView(view, image->imageUrl, foundation::Value());
        addSubview(view);
        imageViews_.push_back(view);
        y += height + kMargin;
    }
    setContentSize({bounds().width(), y});
}
