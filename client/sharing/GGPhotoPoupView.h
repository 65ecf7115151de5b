#pragma once
// The photo source chooser: one panel of the process with a camera button and an album
// button, shown in the modal popup container over the window. It only reports the tap to
// the screen that opened it last; that screen hides the container and opens the camera or
// the photo picker. A tap outside the panel closes the container.
//
// Built by the interface "GGPhotoPoupView".

#include <memory>

#include "sharing/GGPhotoPoupViewDelegate.h"
#include "ui/Button.h"
#include "ui/View.h"

class GGPhotoPoupView : public ui::View {
  public:
    static constexpr const char* kNibName = "GGPhotoPoupView";

    // The chooser of the process, built once from its interface.
    static std::shared_ptr<GGPhotoPoupView> sharedInstance();
    // Sets the chooser's delegate, then shows it in the modal popup container.
    static void showWithDelegate(std::weak_ptr<GGPhotoPoupViewDelegate> delegate);

    // Both buttons get a plain near-white background, light grey while touched.
    void awakeFromNib();

    void photoAlbumButtonAction();
    void takePhotoButtonAction();

    // --- Accessors ---
    std::shared_ptr<ui::Button> photoAlbumButton() const { return photoAlbumButton_.lock(); }
    void setPhotoAlbumButton(std::weak_ptr<ui::Button> button) { photoAlbumButton_ = std::move(button); }
    std::shared_ptr<ui::Button> takePhotoButton() const { return takePhotoButton_.lock(); }
    void setTakePhotoButton(std::weak_ptr<ui::Button> button) { takePhotoButton_ = std::move(button); }
    std::shared_ptr<GGPhotoPoupViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPhotoPoupViewDelegate> delegate) { delegate_ = std::move(delegate); }

  private:
    std::weak_ptr<ui::Button> photoAlbumButton_;
    std::weak_ptr<ui::Button> takePhotoButton_;
    std::weak_ptr<GGPhotoPoupViewDelegate> delegate_;
};
