#pragma once
// The device camera: whether there is one, and the picture it takes (set by tests or
// the app's settings). No camera by default.

#include "ui/Image.h"

namespace services {

class Camera {
  public:
    static Camera& shared();

    bool isAvailable() const { return available_; }
    void setAvailable(bool available) { available_ = available; }
    // What the next shot gives.
    const ui::Image& image() const { return image_; }
    void setImage(ui::Image image) { image_ = std::move(image); }
    void reset();

  private:
    Camera() = default;
    bool available_ = false;
    ui::Image image_;
};

}  // namespace services
