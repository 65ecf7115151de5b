#pragma once
// One picture of a post, full screen: downloaded from its address while a spinner turns,
// zoomable, saved to the photo album with a button, closed by a tap anywhere else.
//
// The opener makes it with controller<ZJImageScanViewController>(), sets imageUrl to the
// picture's full address and presents it modally, without a navigation controller.
//
// Only http and https addresses are fetched: anything else (file:, ftp:, a bare path)
// fails like a download that could not be made, so content can never make the viewer
// read a local file. The save button stays disabled until a picture has arrived, and
// "图片已保存" shows only once the album has reported that the write succeeded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "kit/QVCompoundViewController.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/GestureRecognizerDelegate.h"
#include "widgets/ZoomableImageView.h"

class ZJImageScanViewController : public QVCompoundViewController, public ui::GestureRecognizerDelegate {
  public:
    static constexpr const char* kDownloadImageName = "icon_download.png";
    static constexpr const char* kSavedMessage = "图片已保存";
    // The description of a refused address, as the platform words an unsupported URL.
    static constexpr const char* kUnsupportedURLDescription = "unsupported URL";
    // What a reply that does not decode as a picture is reported as.
    static constexpr const char* kNotAPictureDescription = "the reply is not a picture";
    static constexpr double kErrorPromptSeconds = 1;
    static constexpr double kSavedPromptSeconds = 0.5;
    static constexpr double kDownloadButtonSide = 33;
    static constexpr double kAnimationViewSide = 35;

    using QVCompoundViewController::QVCompoundViewController;

    // The base's hook, then the image view, the save button and the spinner, and a tap
    // recogniser on the whole view that closes the viewer.
    void initLoadedView() override;
    // The base's hook, then the download again.
    void willAppear() override;
    // No header bar.
    bool showHeaderView() const override { return false; }

    // Dismisses the viewer, animated.
    void backAction();
    void p_initImageView();
    void p_initDownloadButton();
    void p_initAnimationView();
    // Starts the spinner and fetches imageUrl; the result is applied on the main loop.
    void p_handleImage();
    // Writes the shown picture to the photo album.
    void downloadImage(ui::Control& sender);

    // A touch that lands on the save button never closes the viewer, even while the
    // button is disabled and the touch falls through to the view behind it.
    std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                            const ui::Touch& touch) override;

    // --- Accessors ---
    const std::string& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::string url) { imageUrl_ = std::move(url); }
    const std::shared_ptr<widgets::ZoomableImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<widgets::ZoomableImageView> view) { imageView_ = std::move(view); }
    const std::shared_ptr<ui::Button>& downloadButton() const { return downloadButton_; }
    void setDownloadButton(std::shared_ptr<ui::Button> button) { downloadButton_ = std::move(button); }
    const std::shared_ptr<ui::ActivityIndicatorView>& animationView() const { return animationView_; }
    void setAnimationView(std::shared_ptr<ui::ActivityIndicatorView> view) { animationView_ = std::move(view); }

  private:
    // Both run on the main loop with the controller alive.
    void loadDidFail(const foundation::Error& error);
    void loadDidFinish(const ui::Image& image);
    void stopAnimationView();

    std::string imageUrl_;
    std::shared_ptr<widgets::ZoomableImageView> imageView_;
    std::shared_ptr<ui::Button> downloadButton_;
    std::shared_ptr<ui::ActivityIndicatorView> animationView_;
    // Each appearance starts a new load; only the newest one may change the screen.
    std::uint64_t loadGeneration_ = 0;
};
