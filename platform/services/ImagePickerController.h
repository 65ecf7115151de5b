#pragma once
// The system image picker: a navigation controller that offers the camera, the photo
// library or the saved-photos album. Source availability: the camera when the device has
// one (services::Camera), the library sources always. The user's side (a test) picks an
// image, takes the camera's picture or cancels; the picker only tells its delegate, which
// dismisses it.

#include <memory>

#include "services/ImagePickerControllerDelegate.h"
#include "ui/NavigationController.h"

namespace services {

// The platform's raw values.
enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

class ImagePickerController : public ui::NavigationController {
  public:
    ImagePickerController();
    ~ImagePickerController() override;
    void setUp() override;

    static bool isSourceTypeAvailable(ImagePickerSourceType source);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType s) { sourceType_ = s; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    // The picker's delegate; its navigation delegate is the navigation controller's.
    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { pickerDelegate_ = std::move(d); }

    // --- The user's side ---
    // Picks `image` (from the library: `referenceUrl` is the asset's URL). With editing
    // on, the edited image is the middle square of the upright image.
    void pickImage(const ui::Image& image, const std::string& referenceUrl = {});
    // Takes the camera's configured picture; false (nothing happens) when the source is
    // not the camera, or the camera is missing or has no picture.
    bool takePicture();
    void cancel();

  private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
};

}  // namespace services
