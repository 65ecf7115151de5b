/*
 * Turns a picked image, a camera shot or a cancellation into one delegate callback. takePicture()
 * goes through pickImage(), so both share the same cropping and notification. The delegate's base
 * bodies dismiss the picker, and without a living delegate the picker dismisses itself.
 */
#include "services/ImagePickerController.h"

#include <algorithm>

#include "services/Camera.h"

namespace services {

void ImagePickerControllerDelegate::didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerMediaInfo&) {
    picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

void ImagePickerController::setUp() {
    // The picker's own first screen: the album list, or the camera's viewfinder.
    auto root = ui::make<ui::ViewController>();
    root->setTitle("照片");
    setViewControllers({root});
    ui::NavigationController::setUp();
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
    if (source == ImagePickerSourceType::Camera) return Camera::shared().isAvailable();
    return true;
}

// The picker must be owned by a shared_ptr, because shared_from_this() is used below.
void ImagePickerController::pickImage(const ui::Image& image, const std::string& referenceUrl) {
    ImagePickerMediaInfo info;
    info.originalImage = image;
    info.referenceUrl = referenceUrl;
    // Without editing, or for a null image, editedImage and cropRect keep their default values.
    if (allowsEditing_ && !image.isNull()) {
        const ui::Image upright = image.upright();
        const int w = upright.pixelWidth();
        const int h = upright.pixelHeight();
        const int side = std::min(w, h);
        // Integer halving keeps the corner on a whole pixel: for 400 x 301 the side is 301, x is
        // 99 / 2 = 49 and y is 0.
        info.cropRect = {static_cast<double>((w - side) / 2), static_cast<double>((h - side) / 2),
                         static_cast<double>(side), static_cast<double>(side)};
        // The pixels are already upright, so the orientation is Up; only the scale is carried over
        // from the original.
        info.editedImage =
            upright.cropped(info.cropRect).withScaleAndOrientation(image.scale(), ui::ImageOrientation::Up);
    }
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());  // alive through the call
    if (auto d = pickerDelegate_.lock()) d->didFinishPickingMediaWithInfo(*self, info);
    else dismissViewController(true);
}

bool ImagePickerController::takePicture() {
    auto& camera = Camera::shared();
    if (sourceType_ != ImagePickerSourceType::Camera || !camera.isAvailable() || camera.image().isNull()) return false;
    // No URL is passed, so referenceUrl stays empty for a camera shot.
    pickImage(camera.image());
    return true;
}

void ImagePickerController::cancel() {
    // Holds the picker, since the callback may release its last other owner.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidCancel(*self);
    else dismissViewController(true);
}

}  // namespace services
