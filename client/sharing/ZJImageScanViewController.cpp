/*
 * Shows one picture full screen: it loads the picture each time the viewer appears, lets the user
 * save it and closes on a tap. The views are built once in initLoadedView, and willAppear then
 * starts a load, so the address must be set before the viewer appears. A load ends in
 * loadDidFinish or loadDidFail, and both stop the spinner. The load counter ties each answer to
 * its request, so just the newest load may touch the views.
 */
#include "sharing/ZJImageScanViewController.h"

#include <utility>

#include "foundation/RunLoop.h"
#include "net/HttpErrors.h"
#include "services/AssetsLibrary.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/RemoteImage.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Touch.h"
#include "ui/View.h"
#include "widgets/WebViewScreen.h"

void ZJImageScanViewController::initLoadedView() {
    QVCompoundViewController::initLoadedView();
    // A picture shown full screen sits on black (the white spinner needs a dark ground).
    view()->setBackgroundColor(ui::Color::black());
    // The order matters: the button reads the image view to decide whether it is enabled, and each
    // later subview lies above the earlier ones, so button and spinner stay visible over the
    // picture.
    p_initImageView();
    p_initDownloadButton();
    p_initAnimationView();

    // shared_from_this needs the controller to be owned by a shared_ptr already, so this setup
    // cannot move into a constructor.
    auto self = std::static_pointer_cast<ZJImageScanViewController>(shared_from_this());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget<ZJImageScanViewController>(
        self, [](ZJImageScanViewController& me, ui::GestureRecognizer&) { me.backAction(); });
    // The delegate is what keeps a tap on the save button from closing the viewer; see
    // gestureRecognizerShouldReceiveTouch.
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
    view()->addGestureRecognizer(tap);
}

void ZJImageScanViewController::willAppear() {
    QVCompoundViewController::willAppear();
    p_handleImage();
}

void ZJImageScanViewController::backAction() { dismissViewController(true); }

void ZJImageScanViewController::p_initImageView() {
    imageView_ = ui::make<widgets::ZoomableImageView>(view()->frame());
    view()->addSubview(imageView_);
}

void ZJImageScanViewController::p_initDownloadButton() {
    const ui::Rect frame = view()->frame();
    downloadButton_ = ui::Button::withType(ui::ButtonType::Custom);
    // In a 320 by 480 view the button starts at (277, 440). With its side of 33 that leaves 10
    // points at the right and 7 at the bottom.
    downloadButton_->setFrame(
        {frame.size.width - 43, frame.size.height - 40, kDownloadButtonSide, kDownloadButtonSide});
    downloadButton_->setImage(ui::Image::named(kDownloadImageName), ui::ControlState::Normal);
    downloadButton_->addTarget<ZJImageScanViewController>(
        std::static_pointer_cast<ZJImageScanViewController>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](ZJImageScanViewController& me, ui::Control& sender) { me.downloadImage(sender); });
    // There is nothing to save until the picture has arrived.
    downloadButton_->setEnabled(imageView_ && !imageView_->image().isNull());
    view()->addSubview(downloadButton_);
}

void ZJImageScanViewController::p_initAnimationView() {
    animationView_ = ui::make<ui::ActivityIndicatorView>(ui::Rect{}, ui::ActivityIndicatorStyle::White);
    animationView_->setFrame({0, 0, kAnimationViewSide, kAnimationViewSide});
    animationView_->startAnimating();
    // Centred after the size is set, since the centre replaces the zero origin given above.
    animationView_->setCenter(view()->center());
    view()->addSubview(animationView_);
}

void ZJImageScanViewController::p_handleImage() {
    if (animationView_) {
        animationView_->setHidden(false);
        animationView_->startAnimating();
    }
    // The first appearance loads as 1 and the next as 2. A late answer still carrying 1 no longer
    // matches and is dropped; otherwise it could stop the new load's spinner or replace its
    // picture.
    const std::uint64_t generation = ++loadGeneration_;
    std::weak_ptr<ZJImageScanViewController> weakSelf =
        std::static_pointer_cast<ZJImageScanViewController>(shared_from_this());

    if (!widgets::WebViewScreen::isAcceptableURL(imageUrl_)) {
        // Refused before anything is fetched; reported on a later turn, as a download is.
        const foundation::Error error = net::requestError(kUnsupportedURLDescription);
        foundation::dispatchAsyncMain([weakSelf, generation, error] {
            auto self = weakSelf.lock();
            if (!self || self->loadGeneration_ != generation) return;
            self->loadDidFail(error);
        });
        return;
    }

    // The request holds nothing strongly: the controller owns the image view and the
    // spinner, so a load that ends after the viewer has gone finds nothing to change.
    // The picture is decoded off the main loop and handed over on a later turn.
    ui::loadRemoteImage(
        imageUrl_, [weakSelf, generation](const net::ImageCache::Result& result, const ui::Image& image) {
            auto self = weakSelf.lock();
            if (!self || self->loadGeneration_ != generation) return;
            if (image) {
                self->loadDidFinish(image);
                return;
            }
            // A reply can arrive without a transport error and still not decode as a picture. It
            // then has no error of its own, so one is made here to give the prompt a text.
            self->loadDidFail(result.error ? *result.error
                                           : foundation::Error(net::kDomainHttp, 0, kNotAPictureDescription));
        });
}

void ZJImageScanViewController::stopAnimationView() {
    if (!animationView_) return;
    animationView_->stopAnimating();
    animationView_->setHidden(true);
}

// Leaves the image view and the save button as they are. If a repeated load fails, the picture
// from the earlier one stays on screen and can still be saved.
void ZJImageScanViewController::loadDidFail(const foundation::Error& error) {
    stopAnimationView();
    showPromtWithErrorTitle(std::nullopt, error.message, ui::Image(), kErrorPromptSeconds);
}

void ZJImageScanViewController::loadDidFinish(const ui::Image& image) {
    stopAnimationView();
    // The views can be replaced through public setters, even with null, so each is checked before
    // use.
    if (imageView_) imageView_->setImage(image);
    if (downloadButton_) downloadButton_->setEnabled(true);
}

void ZJImageScanViewController::downloadImage(ui::Control&) {
    // Saves what the image view holds at the moment of the tap. The null check covers calls that
    // do not come through the button, which is disabled until a picture has arrived.
    const ui::Image image = imageView_ ? imageView_->image() : ui::Image();
    if (image.isNull()) return;
    // Held weakly so that a write still under way does not keep a closed viewer alive; the write
    // goes on and its message is dropped.
    std::weak_ptr<ZJImageScanViewController> weakSelf =
        std::static_pointer_cast<ZJImageScanViewController>(shared_from_this());
    auto library = services::AssetsLibrary::create();
    // The completion keeps the library alive until the album has answered.
    library->writeImageToSavedPhotosAlbum(
        image, image.orientation(),
        [weakSelf, library](const std::string&, const std::optional<foundation::Error>& error) {
            if (error) return;
            if (auto self = weakSelf.lock())
                self->showPromtWithCompleteTitle(std::nullopt, std::string(kSavedMessage), ui::Image(),
                                                 kSavedPromptSeconds);
        });
}

std::optional<bool> ZJImageScanViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                                                                   const ui::Touch& touch) {
    // A button that is hidden or not in a view cannot be hit, so its area counts as picture.
    // Returning nullopt states no answer of its own, while false refuses the touch.
    if (!downloadButton_ || downloadButton_->isHidden() || !downloadButton_->superview()) return std::nullopt;
    // The point is converted to the button's own coordinates, so it is compared with bounds, not
    // frame. With the button at (277, 440), a touch at (290, 450) becomes (13, 10) and lies
    // inside.
    const ui::Point p = touch.locationInView(downloadButton_.get());
    if (downloadButton_->bounds().contains(p)) return false;
    return std::nullopt;
}
