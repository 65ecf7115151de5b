/*
 * Keeps one image view fitted and centred within a scroll view's bounds. A new image, a new frame
 * and a layout pass each end in placeImage, which recomputes the picture's frame from scratch.
 */
#include "widgets/ZoomableImageView.h"

#include <algorithm>

namespace widgets {

ZoomableImageView::ZoomableImageView() {
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setMinimumZoomScale(1);
    setMaximumZoomScale(3);
    setBackgroundColor(ui::Color::clear());
}

void ZoomableImageView::setUp() {
    ScrollView::setUp();
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(imageView_);
    placeImage();
}

// Needs setUp to have run, as setImage does, since that is where imageView_ is made.
const ui::Image& ZoomableImageView::image() const { return imageView_->image(); }

void ZoomableImageView::setImage(ui::Image image) {
    imageView_->setImage(std::move(image));
    placeImage();
}

void ZoomableImageView::setFrame(const ui::Rect& frame) {
    ScrollView::setFrame(frame);
    placeImage();
}

void ZoomableImageView::layoutSubviews() {
    ScrollView::layoutSubviews();
    placeImage();
}

void ZoomableImageView::placeImage() {
    // A setFrame or layout pass that comes before setUp finds no image view yet.
    if (!imageView_) return;
    const ui::Size b = bounds().size;
    setContentSize(b);
    const ui::Size s = imageView_->image().size();
    // An empty image would mean dividing by zero below, so the view just fills the bounds.
    if (s.width <= 0 || s.height <= 0 || b.width <= 0 || b.height <= 0) {
        imageView_->setFrame(ui::Rect(0, 0, b.width, b.height));
        return;
    }
    // The smaller ratio keeps both sides inside: a 640x480 picture in 320x480 bounds gets min(0.5,
    // 1) = 0.5, so it is 320x240 and sits at (0, 120).
    const double scale = std::min(b.width / s.width, b.height / s.height);
    const double w = s.width * scale;
    const double h = s.height * scale;
    imageView_->setFrame(ui::Rect((b.width - w) / 2, (b.height - h) / 2, w, h));
}

}  // namespace widgets
