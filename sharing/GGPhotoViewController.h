#pragma once
// The photo road of the photo album screen base on the screens that keep the platform's
// navigation bar: the same chooser, camera gate, photo picker, camera capture, grid
// places, editor and status-bar styling, up to maxNumberOfPhotos() (6) photos. Its images
// are the library's small square thumbnails, and it posts its form on the shared client
// itself: no network check, no envelope check (the success block gets the parsed reply
// as it is), the session headers of the moment (no "accessToken" when signed out).
//
// Like the album base, a post waits for the images still loading, and a photo that could
// not be loaded stops the post: the prompt "获取照片信息失败" shows and the failure block
// hears a refusal.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/GGViewController.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpError.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/ImagePickerControllerDelegate.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "sharing/GGEditImageViewControllerDelegate.h"
#include "sharing/GGPhotoPoupViewDelegate.h"
#include "sharing/PhotoAlbumModel.h"

class GGPhotoViewController : public GGViewController,
                              public GGPhotoPoupViewDelegate,
                              public CTAssetsPickerControllerDelegate,
                              public services::ImagePickerControllerDelegate,
                              public virtual ui::NavigationControllerDelegate,
                              public GGEditImageViewControllerDelegate {
  public:
    using Urls = PhotoAlbumModel::Urls;
    using IndexPaths = PhotoAlbumModel::IndexPaths;
    // The parsed reply, whatever it holds (nil when the body is not JSON).
    using SuccessBlock = std::function<void(const foundation::Value& reply)>;
    using FailureBlock = std::function<void(const net::HttpError& error)>;

    using GGViewController::GGViewController;
    ~GGPhotoViewController() override;

    // Then the two image lists, empty.
    void initParams() override;

    void photoButtonAction();
    void tapPhoto(ui::GestureRecognizer& recognizer);
    virtual void didReselectedImages() {}
    virtual long maxNumberOfPhotos() const { return 6; }

    // --- Chooser ---
    void didClickPhotoAlbumButton() override;
    void didClickTakePhotoButton() override;
    void showPhotoAlbumAction();
    void showTakePhotoAction();
    void showImagePickerControllerWithType(services::ImagePickerSourceType type);

    // --- Photo picker ---
    void assetsPickerControllerDidFinishPickingAssets(
        CTAssetsPickerController& picker, const Assets& assets,
        const std::optional<IndexPaths>& indexPathsForSelectedItems) override;
    using CTAssetsPickerControllerDelegate::assetsPickerControllerDidFinishPickingAssets;
    void assetsPickerControllerDidCancel(CTAssetsPickerController& picker) override;

    // --- Camera ---
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;
    void addLastImageIndexToSelectArray();

    // --- Both pickers' navigation ---
    void willShowViewController(ui::NavigationController& navigationController,
                                ui::ViewController& viewController, bool animated) override;
    void didShowViewController(ui::NavigationController& navigationController,
                               ui::ViewController& viewController, bool animated) override;
    void setupStatusBarStyle();

    // --- Editor ---
    void didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) override;
    void deletePhotoAtIndex(std::size_t index);
    void didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) override;

    // --- Images ---
    void handleSelectedPhoto();
    void handleSelectedPhotoImage(const ui::Image& image, int index);

    // --- Posting ---
    // A multipart POST on the shared client: `parameters` as plain fields, one "images"
    // part per photo (JPEG at 0.5), then the parameters' JSON text under `parameterKey`.
    // Every spinner overlay of this screen's view goes when it ends; a failure shows the
    // error's description as a warning first.
    void postToUrl(std::string_view path, const foundation::Value& parameters,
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
    std::shared_ptr<GGPhotoViewController> selfPhoto();
    void sendPostWithPhotos(const std::string& path, const foundation::Value& parameters,
                            const std::string& parameterKey, const SuccessBlock& success,
                            const FailureBlock& failure);
    void removeSpinnerOverlays();
    void capturedPhotoSaved(const std::weak_ptr<services::ImagePickerController>& camera,
                            const std::string& url);

    PhotoAlbumModel model_;
    std::shared_ptr<services::ImagePickerController> imagePicker_;
    std::vector<ui::Image> photoImags_;
    std::vector<std::shared_ptr<ui::ImageView>> photoImageViews_;
};
