/*
 * Keeps a screen's chosen photos in model_, shows them as thumbnails and posts them with a form.
 * Photos come in from the album picker or the camera and are changed by the editor. Each of these
 * paths updates model_ first and then calls handleSelectedPhoto, which throws away the thumbnail
 * views and images and has model_ supply them again. Posting waits on model_.whenLoaded, because
 * the form is built from the images those rebuilds collect. Blocks given to the model, the pickers
 * and the network hold the controller weakly, so pending work does not keep it alive.
 */
#include "sharing/GGPhotoViewController.h"

#include <fmt/format.h>

#include "core/APIClient.h"
#include "core/ImageUploadForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ModalPopup.h"
#include "platform/widgets/ProgressPrompt.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"

GGPhotoViewController::~GGPhotoViewController() = default;

std::shared_ptr<GGPhotoViewController> GGPhotoViewController::selfPhoto() {
    return std::static_pointer_cast<GGPhotoViewController>(shared_from_this());
}

// Empties the two thumbnail lists and leaves the photos in model_ alone; handleSelectedPhoto can
// fill the lists from it again.
void GGPhotoViewController::initParams() {
    GGViewController::initParams();
    photoImags_.clear();
    photoImageViews_.clear();
}

void GGPhotoViewController::photoButtonAction() {
    if (isViewLoaded()) view()->endEditing(true);
    GGPhotoPoupView::showWithDelegate(std::static_pointer_cast<GGPhotoPoupViewDelegate>(selfPhoto()));
}

void GGPhotoViewController::tapPhoto(ui::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped) return;
    // The view's tag is the photo's position in model_. Going through an unsigned type lets the
    // single comparison below refuse negative tags too: -1 becomes the largest unsigned long,
    // which is not below the photo count.
    const auto position = static_cast<unsigned long>(static_cast<long>(tapped->tag()));
    if (position >= model_.photoCount()) return;

    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(std::static_pointer_cast<GGEditImageViewControllerDelegate>(selfPhoto()));
    // The list is optional and is dereferenced unchecked here, so this must stay after the range
    // check, which passes when there is at least one photo.
    editor->setAlasset((*model_.photos())[position]);
    editor->setSelectItemIndex(static_cast<std::int32_t>(position));
    presentViewController(editor, true, [] { ui::Application::shared().setStatusBarHidden(true); });
}

// --- Chooser ---

void GGPhotoViewController::didClickPhotoAlbumButton() { showPhotoAlbumAction(); }

void GGPhotoViewController::didClickTakePhotoButton() { showTakePhotoAction(); }

void GGPhotoViewController::showPhotoAlbumAction() {
    showImagePickerControllerWithType(services::ImagePickerSourceType::PhotoLibrary);
}

// The limit is checked before the camera is. With a maximum of 9, 8 photos still lead to the
// camera, while at 9 the test 9 < 9 fails and the warning names the maximum. The album route has
// no such check, since its picker is given the maximum itself.
void GGPhotoViewController::showTakePhotoAction() {
    const long maximum = maxNumberOfPhotos();
    if (static_cast<long>(model_.photoCount()) < maximum) {
        if (services::ImagePickerController::isSourceTypeAvailable(services::ImagePickerSourceType::Camera))
            showImagePickerControllerWithType(services::ImagePickerSourceType::Camera);
        else
            widgets::ProgressPrompt::showWarning("设备无法拍照");
        return;
    }
    widgets::ProgressPrompt::showWarning(fmt::format("已选择{}张照片", maximum));
}

void GGPhotoViewController::showImagePickerControllerWithType(services::ImagePickerSourceType type) {
    widgets::ModalPopup::sharedInstance()->hide(true);
    auto self = selfPhoto();
    if (type == services::ImagePickerSourceType::PhotoLibrary ||
        type == services::ImagePickerSourceType::SavedPhotosAlbum) {
        // A new picker is made on each call and starts from the positions held in model_, so those
        // must be kept in step with the photos.
        auto picker = PhotoAlbumModel::makePicker(
            maxNumberOfPhotos(), model_.positions(),
            std::static_pointer_cast<CTAssetsPickerControllerDelegate>(self));
        presentViewController(picker, true);
        return;
    }
    // The camera controller is created once and reused; its delegates and source type are set
    // again before each showing.
    if (!imagePicker_) imagePicker_ = ui::make<services::ImagePickerController>();
    imagePicker_->setPickerDelegate(std::static_pointer_cast<services::ImagePickerControllerDelegate>(self));
    // The controller serves as two delegates: the one above receives the capture or the cancel,
    // this one the navigation callbacks that style the bars.
    imagePicker_->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self));
    imagePicker_->setSourceType(type);
    // The camera is presented from the navigation controller, unlike the album picker; without
    // one, nothing is shown.
    if (auto nav = navigationController()) nav->presentViewController(imagePicker_, true);
}

// --- Photo picker ---

void GGPhotoViewController::assetsPickerControllerDidFinishPickingAssets(
    CTAssetsPickerController& picker, const Assets& assets,
    const std::optional<IndexPaths>& indexPathsForSelectedItems) {
    // The result has to reach model_ before the rebuild on the next line, which reads the photos
    // from there.
    model_.takePickerResult(assets, indexPathsForSelectedItems);
    handleSelectedPhoto();
    PhotoAlbumModel::resetStatusBarStyle();
    picker.dismissViewController(true);
}

void GGPhotoViewController::assetsPickerControllerDidCancel(CTAssetsPickerController&) {
    PhotoAlbumModel::resetStatusBarStyle();
}

// --- Camera ---

void GGPhotoViewController::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                          const services::ImagePickerMediaInfo& info) {
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    std::weak_ptr<services::ImagePickerController> weakCamera =
        std::static_pointer_cast<services::ImagePickerController>(picker.shared_from_this());
    // The list holds photos by URL, and a capture's URL arrives in this block, so adding it waits
    // until then.
    PhotoAlbumModel::saveCapturedImage(info.originalImage, picker, weak, [weak, weakCamera](const std::string& url) {
        if (auto self = weak.lock()) self->capturedPhotoSaved(weakCamera, url);
    });
}

void GGPhotoViewController::capturedPhotoSaved(const std::weak_ptr<services::ImagePickerController>& weakCamera,
                                               const std::string& url) {
    model_.appendPhoto(url);
    handleSelectedPhoto();
    // The positions list is made ready here, before the dismissal below can lead to a position
    // being appended.
    model_.ensurePositions();
    auto camera = weakCamera.lock();
    if (!camera) return;
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    // The position lookup runs once the dismissal completes. If the camera controller is already
    // gone, the return above skips both.
    camera->dismissViewController(true, [weak] {
        if (auto self = weak.lock()) self->addLastImageIndexToSelectArray();
    });
}

void GGPhotoViewController::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    PhotoAlbumModel::resetStatusBarStyle();
    picker.dismissViewController(true);
}

// Takes the newest camera roll entry to be the photo just saved, so call it straight after a save
// and not at other times.
void GGPhotoViewController::addLastImageIndexToSelectArray() {
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    PhotoAlbumModel::findNewestCameraRollPosition([weak](const ui::IndexPath& position) {
        if (auto self = weak.lock()) self->model_.appendPosition(position);
    });
}

// --- Both pickers' navigation ---

void GGPhotoViewController::willShowViewController(ui::NavigationController& navigationController,
                                                   ui::ViewController&, bool) {
    PhotoAlbumModel::stylePickerBeforeShowing(navigationController);
}

void GGPhotoViewController::didShowViewController(ui::NavigationController&, ui::ViewController&, bool) {
    setupStatusBarStyle();
}

void GGPhotoViewController::setupStatusBarStyle() { PhotoAlbumModel::setupStatusBarStyle(); }

// --- Editor ---

void GGPhotoViewController::didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) {
    model_.removePhoto(alasset, itemIndex);
    handleSelectedPhoto();
}

void GGPhotoViewController::deletePhotoAtIndex(std::size_t index) {
    // The thumbnails are rebuilt only if the model reports a removal.
    if (model_.removeAt(index)) handleSelectedPhoto();
}

void GGPhotoViewController::didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || !model_.replacePhoto(static_cast<std::size_t>(index), newAlAsset)) return;
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    PhotoAlbumModel::findNewestCameraRollPosition([weak, index](const ui::IndexPath& position) {
        auto self = weak.lock();
        if (!self) return;
        // The new position goes in at the index whose URL was replaced above, keeping photo and
        // position paired. The thumbnails are redrawn after this, so the old one stays until the
        // lookup answers.
        self->model_.replacePosition(static_cast<std::size_t>(index), position);
        self->handleSelectedPhoto();
    });
}

// --- Images ---

void GGPhotoViewController::handleSelectedPhoto() {
    // Detaching comes before clearing, because the list is what tells which views to detach.
    PhotoAlbumModel::detach(photoImageViews_);
    photoImageViews_.clear();
    photoImags_.clear();

    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    model_.rebuild(
        PhotoAlbumModel::ImageKind::Thumbnail,
        [weak](const ui::Image& image, int index) {
            if (auto self = weak.lock()) self->handleSelectedPhotoImage(image, index);
        },
        [weak] {
            if (auto self = weak.lock()) self->didReselectedImages();
        });
}

void GGPhotoViewController::handleSelectedPhotoImage(const ui::Image& image, int index) {
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    auto imageView = PhotoAlbumModel::makePhotoImageView(image, index, [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->tapPhoto(recognizer);
    });
    // View and image go in together, so the two lists stay matched; sendPostWithPhotos hands the
    // images to the form beside the photo URLs.
    PhotoAlbumModel::insertInPhotoOrder(photoImageViews_, photoImags_, imageView, image);
}

// --- Posting ---

void GGPhotoViewController::postToUrl(std::string_view path, const foundation::Value& parameters,
                                      std::string_view parameterKey, SuccessBlock success,
                                      FailureBlock failure) {
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    // The path and key are copied into strings, since the block may run after the caller's text
    // behind the views is gone.
    model_.whenLoaded([weak, path = std::string(path), parameters, key = std::string(parameterKey),
                       success = std::move(success), failure = std::move(failure)] {
        if (auto self = weak.lock()) self->sendPostWithPhotos(path, parameters, key, success, failure);
    });
}

void GGPhotoViewController::removeSpinnerOverlays() {
    if (isViewLoaded()) widgets::ProgressPrompt::hideAllPromptsForView(*view(), true);
}

void GGPhotoViewController::sendPostWithPhotos(const std::string& path, const foundation::Value& parameters,
                                               const std::string& parameterKey, const SuccessBlock& success,
                                               const FailureBlock& failure) {
    const ImageUploadForm form(model_.photos().value_or(Urls{}), photoImags_);
    net::HttpError error;
    // Stays empty both when there is no writer and when the form cannot be made, so one branch
    // below handles either case.
    std::optional<net::HttpRequest> request;
    if (const auto* writer = ImageUploadForm::writer("GGPhotoViewController"))
        request = form.makeRequest(*writer, path, parameters, parameterKey, parameters, &error);
    if (!request) {
        // A photo whose image never loaded, or a form that cannot be written: nothing is
        // sent, and the post is not taken for a success.
        removeSpinnerOverlays();
        widgets::ProgressPrompt::showWarning(form.photosMatch() ? error.message
                                                                : PhotoAlbumModel::kLookupFailedText);
        if (failure) failure(error);
        return;
    }

    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    net::HttpCallbacks callbacks;
    // The caller's block runs even if the controller has gone by the time the response arrives;
    // just the spinner removal needs it. The failure block follows the same rule and also shows
    // its warning.
    callbacks.success = [weak, success](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (self) self->removeSpinnerOverlays();
        if (success) success(response.json);
    };
    callbacks.failure = [weak, failure](const net::HttpError& error) {
        auto self = weak.lock();
        if (self) self->removeSpinnerOverlays();
        widgets::ProgressPrompt::showWarning(error.message);
        if (failure) failure(error);
    };
    // The request was checked above, so the dereference holds; it is moved out and must not be
    // read afterwards.
    APIClient::sharedClient().send(std::move(*request), std::move(callbacks));
}
