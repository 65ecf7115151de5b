#pragma once
// The photo road shared by the screens that let the user attach photos (the photo album
// screen base and the photo screen): the source chooser, the camera gate, the photo
// picker, the camera capture, the grid places, the editor, the status-bar styling and the
// images of the photos. The screens differ in their base screen, in the images they load
// and in how they post; they answer photoHost() and photoImageKind() and keep their posting.
//
// - photoButtonAction() offers the photo source chooser; from it the multi-photo picker
//   over the library (up to maxNumberOfPhotos(), the current photos ticked) or the camera
//   (only while fewer photos are held);
// - the photos are kept as library asset URLs, each with its place in the picker's grid;
// - after every change an image and a tappable image view are loaded for each photo, in
//   the order of the photos, and didReselectedImages() tells the screen, which lays them
//   out (nothing is placed here);
// - a tap on a photo opens the photo editor, whose delete and rotate results are applied.
//
// Everything runs on the main loop; the library's and the camera's answers hold the
// screen weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/ImagePickerController.h"
#include "services/ImagePickerControllerDelegate.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "sharing/GGEditImageViewControllerDelegate.h"
#include "sharing/GGPhotoPoupViewDelegate.h"
#include "sharing/PhotoAlbumModel.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/NavigationControllerDelegate.h"
#include "ui/ViewController.h"

class PhotoAlbumScreen : public GGPhotoPoupViewDelegate,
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

    ~PhotoAlbumScreen() override;

    // Ends editing, then shows the chooser with this screen as its delegate.
    void photoButtonAction();
    // The tap recogniser of a photo's image view: opens the editor for that photo.
    void tapPhoto(ui::GestureRecognizer& recognizer);
    // Called when the images have been rebuilt (at once when there is no photo).
    // Screens show photoImageViews() or photoImags() here.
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
    // Closes the chooser, then opens the photo picker (library and saved-photos sources)
    // or the camera (any other source).
    void showImagePickerControllerWithType(services::ImagePickerSourceType type);

    // --- Photo picker ---
    // The ticked photos become the screen's photos. One whose picture cannot be read by the
    // time its image loads (its file deleted after it was ticked) leaves the lists with a
    // warning, "获取照片信息失败"; the other photos stay.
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
    // The screen about to show wears the system screens' dress; the picker's bar is styled.
    void willShowViewController(ui::NavigationController& navigationController, ui::ViewController& viewController,
                                bool animated) override;

    // --- Editor ---
    // Removes position `itemIndex` from both lists, as deletePhotoAtIndex; the URL is not
    // consulted, and a position out of range changes nothing.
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

    // --- Accessors ---
    const std::optional<IndexPaths>& selecteIndexPathItem() const { return model_.positions(); }
    void setSelecteIndexPathItem(std::optional<IndexPaths> items) { model_.setPositions(std::move(items)); }
    const std::optional<Urls>& photos() const { return model_.photos(); }
    void setPhotos(std::optional<Urls> photos) { model_.setPhotos(std::move(photos)); }
    const std::shared_ptr<services::ImagePickerController>& imagePicker() const { return imagePicker_; }
    void setImagePicker(std::shared_ptr<services::ImagePickerController> picker) { imagePicker_ = std::move(picker); }
    const std::vector<ui::Image>& photoImags() const { return photoImags_; }
    void setPhotoImags(std::vector<ui::Image> images) { photoImags_ = std::move(images); }
    const std::vector<std::shared_ptr<ui::ImageView>>& photoImageViews() const { return photoImageViews_; }
    void setPhotoImageViews(std::vector<std::shared_ptr<ui::ImageView>> views) { photoImageViews_ = std::move(views); }

  protected:
    // The screen itself, which presents the pickers and the editor.
    virtual ui::ViewController& photoHost() = 0;
    // Which image of each photo the screen loads.
    virtual PhotoAlbumModel::ImageKind photoImageKind() const = 0;

    PhotoAlbumModel& photoModel() { return model_; }
    // Empties both image lists (the views stay where they are).
    void clearPhotoImages();

  private:
    // Shares the ownership of the screen, which is always held by a shared_ptr.
    std::shared_ptr<PhotoAlbumScreen> selfScreen();
    void capturedPhotoSaved(const std::weak_ptr<services::ImagePickerController>& camera, const std::string& url);
    // handleSelectedPhoto; with `dropUnread`, the photos that got no image then leave the lists.
    void loadPhotoImages(bool dropUnread);
    void dropUnreadPhotos();

    PhotoAlbumModel model_;
    std::shared_ptr<services::ImagePickerController> imagePicker_;
    std::vector<ui::Image> photoImags_;
    std::vector<std::shared_ptr<ui::ImageView>> photoImageViews_;
};
