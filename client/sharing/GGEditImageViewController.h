#pragma once
// The photo editor: a full-screen screen presented over a composer for one attached photo.
// It shows the photo at full resolution and offers back, delete (after a confirmation),
// rotate a quarter turn clockwise (any number of times) and confirm. Confirming a
// rotation saves a rotated copy as the newest photo of the camera roll and reports the
// new asset's URL; a delete only reports the photo's URL. The library is otherwise never
// changed. Every way out shows the status bar again and closes the editor.
//
// Built by the interface "GGEditImageViewController".

#include <cstdint>
#include <memory>
#include <string>

#include "sharing/GGEditImageViewControllerDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/ViewController.h"

class GGEditImageViewController : public ui::ViewController, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kNibName = "GGEditImageViewController";
    static constexpr double kRotationDuration = 0.3;

    GGEditImageViewController();
    ~GGEditImageViewController() override;

    // Clears the rotation flag and loads the photo, each time the editor has appeared.
    void viewDidAppear(bool animated) override;

    // Looks the asset up and shows it (nothing shows when it cannot be found).
    void loadPhoto();
    // Shows the status bar and closes; nothing is reported.
    void backButtonAction();
    // Asks "您确定删除该照片吗？".
    void deleteButtonAction();
    // Turns the preview a quarter turn clockwise; a save would write the next orientation.
    void ratateButtonAction();
    // The orientation after a clockwise quarter turn of `orientation` (raw values 0 to 7),
    // stored as currentOrientation and returned. Mirrored ones stay mirrored.
    std::int32_t newOrientation(std::int32_t orientation);
    // Without a rotation: closes. With one: saves the rotated copy, reports it and closes;
    // a failed save warns "更换图片失败" and stays.
    void okButtonAction();
    // The delete confirmation's "确定" reports the deletion and closes.
    void clickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

    // --- Accessors ---
    const ui::Image& photo() const { return photo_; }
    void setPhoto(ui::Image photo) { photo_ = std::move(photo); }
    const std::string& alasset() const { return alasset_; }
    void setAlasset(std::string url) { alasset_ = std::move(url); }
    std::int32_t selectItemIndex() const { return selectItemIndex_; }
    void setSelectItemIndex(std::int32_t index) { selectItemIndex_ = index; }
    std::shared_ptr<GGEditImageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGEditImageViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_.lock(); }
    void setPhotoImageView(std::weak_ptr<ui::ImageView> v) { photoImageView_ = std::move(v); }
    std::shared_ptr<ui::ImageView> testImage() const { return testImage_.lock(); }
    void setTestImage(std::weak_ptr<ui::ImageView> v) { testImage_ = std::move(v); }
    bool isRotetaImage() const { return isRotetaImage_; }
    void setIsRotetaImage(bool on) { isRotetaImage_ = on; }
    std::int32_t currentOrientation() const { return currentOrientation_; }
    void setCurrentOrientation(std::int32_t o) { currentOrientation_ = o; }

  private:
    void addSpinner();
    void removeSpinners();
    // Shows the status bar again, then dismisses the editor, animated.
    void close();
    std::weak_ptr<GGEditImageViewController> weakSelf();

    ui::Image photo_;
    std::string alasset_;
    std::int32_t selectItemIndex_ = 0;
    std::weak_ptr<GGEditImageViewControllerDelegate> delegate_;
    std::weak_ptr<ui::ImageView> photoImageView_;
    std::weak_ptr<ui::ImageView> testImage_;
    bool isRotetaImage_ = false;
    std::int32_t currentOrientation_ = 0;
};
