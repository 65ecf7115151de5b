#pragma once
// The base of every screen that lets the user attach photos to what they write, and of the
// table screen. On top of the request methods it carries the whole photo road:
//
// - photoButtonAction() offers the photo source chooser; from it the multi-photo picker
//   over the library (up to maxNumberOfPhotos(), the current photos ticked) or the camera
//   (only while fewer photos are held);
// - the photos are kept as library asset URLs, each with its place in the picker's grid;
// - after every change an image and a tappable image view are loaded for each photo, in
//   the order of the photos, and didReselectedImages() tells the subclass, which lays them
//   out (this base places nothing);
// - a tap on a photo opens the photo editor, whose delete and rotate results are applied;
// - postToUrl() posts a JSON form with the photos in the upload form, with a progress
//   ring on the screen's prompt. A post waits for the images still loading; if a photo
//   could not be loaded it is not sent at all: the prompt "获取照片信息失败" shows and
//   the failure block hears a refusal.
//
// Everything runs on the main loop; the library's and the camera's answers hold the
// screen weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/QVAFViewController.h"
#include "platform/foundation/Value.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/ImagePickerControllerDelegate.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "sharing/GGEditImageViewControllerDelegate.h"
#include "sharing/GGPhotoPoupViewDelegate.h"
#include "sharing/PhotoAlbumModel.h"

class QVPhotoAlbumViewController : public QVAFViewController,
                                   public GGPhotoPoupViewDelegate,
                                   public CTAssetsPickerControllerDelegate,
                                   public services::ImagePickerControllerDelegate,
                                   public virtual ui::NavigationControllerDelegate,
                                   public GGEditImageViewControllerDelegate {
  public:
    using Urls = PhotoAlbumModel::Urls;
    using IndexPaths = PhotoAlbumModel::IndexPaths;

    static constexpr const char* kNoCameraText = "设备无法拍照";
    // fmt pattern with the maximum.
    static constexpr const char* kMaximumReachedFormat = "已选择{}张照片";

    using QVAFViewController::QVAFViewController;
    ~QVPhotoAlbumViewController() override;

    // Then the two image lists, empty.
    void initParams() override;

    // Ends editing, then shows the chooser with this screen as its delegate.
    void photoButtonAction();
    // The tap recogniser of a photo's image view: opens the editor for that photo.
    void tapPhoto(ui::GestureRecognizer& recognizer);
    // Called when the images have been rebuilt (at once when there is no photo).
    // Subclasses show photoImageViews() or photoImags() here.
    virtual void didReselectedImages() {}
    // 6 here; single-photo screens answer 1.
    virtual long maxNumberOfPhotos() const { return 6; }

    // --- Chooser ---
    void didClickPhotoAlbumButton() override;
    void didClickTakePhotoButton() override;
    void showPhotoAlbumAction();
    // The camera while fewer than the maximum are held and the device has one; else a
    // warning, and the chooser stays.
    void showTakePhotoAction();
    // Closes the chooser (its popup container).
    void hidenSelectedView();
    // Closes the chooser, then opens the photo picker (library and saved-photos sources)
    // or the camera (any other source).
    void showImagePickerControllerWithType(services::ImagePickerSourceType type);

    // --- Photo picker ---
    void assetsPickerControllerDidFinishPickingAssets(
        CTAssetsPickerController& picker, const Assets& assets,
        const std::optional<IndexPaths>& indexPathsForSelectedItems) override;
    using CTAssetsPickerControllerDelegate::assetsPickerControllerDidFinishPickingAssets;
    void assetsPickerControllerDidCancel(CTAssetsPickerController& picker) override;

    // --- Camera ---
    // Saves the shot to the camera roll, adds it once the library has it, closes the
    // camera, then records its grid place.
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;
    // Appends the grid place of the newest camera-roll photo to the position list.
    void addLastImageIndexToSelectArray();

    // --- Both pickers' navigation ---
    void willShowViewController(ui::NavigationController& navigationController,
                                ui::ViewController& viewController, bool animated) override;
    void didShowViewController(ui::NavigationController& navigationController,
                               ui::ViewController& viewController, bool animated) override;
    // Black opaque before system 7.0, light content from it.
    void setupStatusBarStyle();

    // --- Editor ---
    void didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) override;
    // Removes the photo at `index` (nothing when there is none there).
    void deletePhotoAtIndex(std::size_t index);
    void didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) override;

    // --- Images ---
    // Rebuilds photoImags and photoImageViews from the photos.
    void handleSelectedPhoto();
    // Takes one loaded image: a tappable image view tagged with the photo's position, and
    // the image, both placed in the order of the photos.
    void handleSelectedPhotoImage(const ui::Image& image, int index);

    // --- Posting ---
    // Posts `bodyParameters` as plain fields, then one "images" part per photo, then the
    // parameters' JSON text under `parameterKey`, through the multipart post of this
    // screen (network check, headers, envelope check).
    void postToUrl(std::string_view path, const foundation::Value& bodyParameters,
                   std::string_view parameterKey, SuccessBlock success, FailureBlock failure);

    // --- Accessors ---
    const std::optional<IndexPaths>& selecteIndexPathItem() const { return model_.positions(); }
    void setSelecteIndexPathItem(std::optional<IndexPaths> items) { model_.setPositions(std::move(items)); }
    const std::optional<Urls>& photos() const { return model_.photos(); }
    void setPhotos(std::optional<Urls> photos) { model_.setPhotos(std::move(photos)); }
    const std::shared_ptr<services::ImagePickerController>& imagePicker() const { return imagePicker_; }
    void setImagePicker(std::shared_ptr<services::ImagePickerController> picker) {
        imagePicker_ = std::move(picker);
    }
    const std::vector<ui::Image>& photoImags() const { return photoImags_; }
    void setPhotoImags(std::vector<ui::Image> images) { photoImags_ = std::move(images); }
    const std::vector<std::shared_ptr<ui::ImageView>>& photoImageViews() const { return photoImageViews_; }
    void setPhotoImageViews(std::vector<std::shared_ptr<ui::ImageView>> views) {
        photoImageViews_ = std::move(views);
    }

  private:
    std::shared_ptr<QVPhotoAlbumViewController> selfAlbum();
    void sendPostWithPhotos(const std::string& path, const foundation::Value& bodyParameters,
                            const std::string& parameterKey, const SuccessBlock& success,
                            const FailureBlock& failure);
    void refusePost(const FailureBlock& failure, const std::string& reason);
    void capturedPhotoSaved(const std::weak_ptr<services::ImagePickerController>& camera,
                            const std::string& url);

    PhotoAlbumModel model_;
    std::shared_ptr<services::ImagePickerController> imagePicker_;
    std::vector<ui::Image> photoImags_;
    std::vector<std::shared_ptr<ui::ImageView>> photoImageViews_;
};
