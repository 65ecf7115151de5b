/*
 * Shows one of two pictures, chosen by the highlighted flag, where the content mode puts it in the
 * bounds. displayedImage() makes that choice for sizing, placement, painting and the reported
 * drawing reach alike, so these agree on the picture.
 */
#include "ui/ImageView.h"

#include <typeinfo>

#include "ui/GraphicsContext.h"
#include "ui/internal/Painting.h"

namespace ui {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(Image image) : ImageView() {
    image_ = std::move(image);
    // Read from image_, since the parameter has just been moved from.
    Size s = image_.size();
    setFrame({0, 0, s.width, s.height});
}

ImageView::ImageView(Image image, Image highlightedImage) : ImageView(std::move(image)) {
    highlightedImage_ = std::move(highlightedImage);
}

void ImageView::setImage(Image image) {
    // The same picture again (a row shown again with its author's face) changes nothing.
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
    // The intrinsic size comes from the picture, so a new one can move other views as well as
    // repaint this one.
    setNeedsLayout();
}

void ImageView::setHighlightedImage(Image image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    // A cell let go or handed out again unlights its picture whether or not it was lit.
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

const Image& ImageView::displayedImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Rect ImageView::imageRectForBounds(const Rect& bounds) const {
    const Image& img = displayedImage();
    if (img.isResizable()) return bounds;  // caps stay, the middle takes the rest
    return internal::contentModeRect(contentMode(), img.size(), bounds);
}

Size ImageView::sizeThatFits(const Size&) const { return displayedImage().size(); }

Size ImageView::intrinsicContentSize() const {
    const Image& img = displayedImage();
    // Without a picture each dimension is -1, the platform's mark for no intrinsic size, not zero.
    return img ? img.size() : Size{-1, -1};
}

void ImageView::renderContents(GraphicsContext& ctx) {
    View::renderContents(ctx);
    const Image& img = displayedImage();
    if (img) ctx.drawImage(img, imageRectForBounds(bounds()));
}

std::optional<Rect> ImageView::ownDrawingReach() {
    // Compares the exact type: a subclass may draw more than the picture, so nothing is promised
    // for it.
    if (typeid(*this) != typeid(ImageView)) return std::nullopt;
    Rect at;
    const Rect b = bounds();
    // The content mode can place a picture past the bounds: 100 points centred in 40 run from -30
    // to 70, so the union is needed. solePicture() fills `at` before it is read.
    return solePicture(at) ? b.unionWith(at) : b;
}

const Image* ImageView::solePicture(Rect& at) const {
    if (typeid(*this) != typeid(ImageView)) return nullptr;
    const Image& picture = displayedImage();
    if (!picture) return nullptr;
    at = imageRectForBounds(bounds());
    // Points at a member, so it must not outlive the view.
    return &picture;
}

}  // namespace ui
