#pragma once
// What the system image picker tells its delegate. The base bodies do what the platform
// does for a delegate that lacks the callback: they dismiss the picker, animated.

#include <string>

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace services {

class ImagePickerController;

// The picked media (the platform's info dictionary).
struct ImagePickerMediaInfo {
    std::string mediaType = "public.image";
    ui::Image originalImage;
    // Set when editing is allowed: the square the user kept, upright.
    ui::Image editedImage;
    ui::Rect cropRect;         // in the original's upright pixels
    std::string referenceUrl;  // the library asset's URL ("" for a camera shot)
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerMediaInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

}  // namespace services
