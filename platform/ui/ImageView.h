#pragma once
// Shows an image by its content mode. Ignores touches by default, as the platform's.

#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

class ImageView : public View {
  public:
    ImageView();
    // Frame (0, 0, image size), as initWithImage:.
    explicit ImageView(Image image);
    ImageView(Image image, Image highlightedImage);

    const Image& image() const { return image_; }
    virtual void setImage(Image image);
    const Image& highlightedImage() const { return highlightedImage_; }
    virtual void setHighlightedImage(Image image);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    // The image shown now (the highlighted one while highlighted, when there is one).
    const Image& displayedImage() const;

    // Where the image is drawn within the bounds for the content mode.
    Rect imageRectForBounds(const Rect& bounds) const;
    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;
    void renderContents(GraphicsContext& ctx) override;
    // An image view draws its picture alone; a subclass answers for what it adds.
    std::optional<Rect> ownDrawingReach() override;
    const Image* solePicture(Rect& at) const override;

  private:
    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
