#pragma once
// A scroll view holding one picture: the image view inside fits the picture to the bounds
// (aspect fit, centred). The zoom limits are kept for the screens that set them; zooming
// itself is not driven here.

#include <memory>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

namespace widgets {

class ZoomableImageView : public ui::ScrollView {
  public:
    ZoomableImageView();
    void setUp() override;

    const ui::Image& image() const;
    void setImage(ui::Image image);
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }

    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;

  private:
    void placeImage();
    std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace widgets
