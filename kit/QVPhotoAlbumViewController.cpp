/*
 * Feeds the results of the photo picker, the camera and the editor into one model and keeps the
 * images on screen in step with it. Picked, captured and deleted photos lead straight to
 * handleSelectedPhoto(); a rotated one gets there after its new grid place is known. That method
 * empties both image lists, which then fill up one callback at a time, so they can be shorter than
 * the photo list for a while. Posting therefore waits for the model to finish loading and then
 * checks photos against images before it sends.
 */
#include "kit/QVPhotoAlbumViewController.h"

#include <fmt/format.h>

#include "core/ImageUploadForm.h"
#include "core/QVConvertor.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ModalPopup.h"
#include "platform/widgets/ProgressPrompt.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"

namespace {

double uploadQuality() {
    // The quality comes from the writer registered under this class name, and 0.8 applies when
    // there is none. It is asked for while the form parts are being written, not when the post is
    // requested.
    const auto* writer = ImageUploadForm::writer("QVPhotoAlbumViewController");
    return writer ? writer->quality : 0.8;
}

}  // namespace

QVPhotoAlbumViewController::~QVPhotoAlbumViewController() = default;

std::shared_ptr<QVPhotoAlbumViewController> QVPhotoAlbumViewController::selfAlbum() {
    // shared_from_this() is typed for a base class, hence the cast. It needs an owning shared_ptr,
    // so this cannot be used during construction or destruction.
    return std::static_pointer_cast<QVPhotoAlbumViewController>(shared_from_this());
}

void QVPhotoAlbumViewController::initParams() {
    QVAFViewController::initParams();
    // Only the loaded images are dropped here; the photos and positions in model_ stay as they
    // are.
    photoImags_.clear();
    photoImageViews_.clear();
}

void QVPhotoAlbumViewController::photoButtonAction() {
    if (isViewLoaded()) view()->endEditing(true);
    GGPhotoPoupView::showWithDelegate(std::static_pointer_cast<GGPhotoPoupViewDelegate>(selfAlbum()));
}

void QVPhotoAlbumViewController::tapPhoto(ui::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped) return;
    // A negative tag turns into a huge unsigned number, so the single comparison below rejects
    // both ends. With three photos, tags 0 to 2 pass, while 3 and -1 are ignored.
    const auto position = static_cast<unsigned long>(static_cast<long>(tapped->tag()));
    if (position >= model_.photoCount()) return;

    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(std::static_pointer_cast<GGEditImageViewControllerDelegate>(selfAlbum()));
    // The list is optional and is read without a check of its own; this relies on photoCount()
    // being zero when there is no list.
    editor->setAlasset((*model_.photos())[position]);
    editor->setSelectItemIndex(static_cast<std::int32_t>(position));
    presentViewController(editor, true, [] { ui::Application::shared().setStatusBarHidden(true); });
}

// --- Chooser ---

void QVPhotoAlbumViewController::didClickPhotoAlbumButton() { showPhotoAlbumAction(); }

void QVPhotoAlbumViewController::didClickTakePhotoButton() { showTakePhotoAction(); }

void QVPhotoAlbumViewController::showPhotoAlbumAction() {
    showImagePickerControllerWithType(services::ImagePickerSourceType::PhotoLibrary);
}

void QVPhotoAlbumViewController::showTakePhotoAction() {
    const long maximum = maxNumberOfPhotos();
    // The count is made signed to match the maximum. With a maximum of 6, five photos still allow
    // a shot, and the sixth leads to the warning below.
    if (static_cast<long>(model_.photoCount()) < maximum) {
        if (services::ImagePickerController::isSourceTypeAvailable(services::ImagePickerSourceType::Camera))
            showImagePickerControllerWithType(services::ImagePickerSourceType::Camera);
        else
            widgets::ProgressPrompt::showWarning(kNoCameraText);
        return;
    }
    widgets::ProgressPrompt::showWarning(fmt::format(kMaximumReachedFormat, maximum));
}

void QVPhotoAlbumViewController::hidenSelectedView() { widgets::ModalPopup::sharedInstance()->hide(true); }

void QVPhotoAlbumViewController::showImagePickerControllerWithType(services::ImagePickerSourceType type) {
    widgets::ModalPopup::sharedInstance()->hide(true);
    auto self = selfAlbum();
    // The library picker is made afresh each time, so it starts from the current positions, and
    // this screen presents it. The camera controller further down is kept and reused, and the
    // navigation controller presents it.
    if (type == services::ImagePickerSourceType::PhotoLibrary ||
        type == services::ImagePickerSourceType::SavedPhotosAlbum) {
        auto picker = PhotoAlbumModel::makePicker(
            maxNumberOfPhotos(), model_.positions(),
            std::static_pointer_cast<CTAssetsPickerControllerDelegate>(self));
        presentViewController(picker, true);
        return;
    }
    if (!imagePicker_) imagePicker_ = ui::make<services::ImagePickerController>();
    // Two delegates are needed: one receives the shot or the cancel, the other the willShow and
    // didShow calls. All settings are repeated on each use because the controller may be left over
    // from an earlier one.
    imagePicker_->setPickerDelegate(std::static_pointer_cast<services::ImagePickerControllerDelegate>(self));
    imagePicker_->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self));
    imagePicker_->setSourceType(type);
    if (auto nav = navigationController()) nav->presentViewController(imagePicker_, true);
}

// --- Photo picker ---

void QVPhotoAlbumViewController::assetsPickerControllerDidFinishPickingAssets(
    CTAssetsPickerController& picker, const Assets& assets,
    const std::optional<IndexPaths>& indexPathsForSelectedItems) {
    // The model must take the result first, because handleSelectedPhoto() loads whatever the model
    // holds at that moment.
    model_.takePickerResult(assets, indexPathsForSelectedItems);
    handleSelectedPhoto();
    PhotoAlbumModel::resetStatusBarStyle();
    picker.dismissViewController(true);
}

void QVPhotoAlbumViewController::assetsPickerControllerDidCancel(CTAssetsPickerController&) {
    PhotoAlbumModel::resetStatusBarStyle();
}

// --- Camera ---

void QVPhotoAlbumViewController::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                               const services::ImagePickerMediaInfo& info) {
    // Saving answers later, when the screen or the camera may be gone. Both are held weakly, and
    // capturedPhotoSaved() closes the camera only if it still exists.
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    std::weak_ptr<services::ImagePickerController> weakCamera =
        std::static_pointer_cast<services::ImagePickerController>(picker.shared_from_this());
    PhotoAlbumModel::saveCapturedImage(info.originalImage, picker, weak, [weak, weakCamera](const std::string& url) {
        if (auto self = weak.lock()) self->capturedPhotoSaved(weakCamera, url);
    });
}

void QVPhotoAlbumViewController::capturedPhotoSaved(
    const std::weak_ptr<services::ImagePickerController>& weakCamera, const std::string& url) {
    model_.appendPhoto(url);
    handleSelectedPhoto();
    // Makes sure that there is a position list before addLastImageIndexToSelectArray() appends to
    // it, which happens once the camera has been dismissed.
    model_.ensurePositions();
    auto camera = weakCamera.lock();
    if (!camera) return;
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    camera->dismissViewController(true, [weak] {
        if (auto self = weak.lock()) self->addLastImageIndexToSelectArray();
    });
}

void QVPhotoAlbumViewController::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    PhotoAlbumModel::resetStatusBarStyle();
    picker.dismissViewController(true);
}

void QVPhotoAlbumViewController::addLastImageIndexToSelectArray() {
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    // The new position goes to the end, just as the photo's URL did, so that both lists keep the
    // same order.
    PhotoAlbumModel::findNewestCameraRollPosition([weak](const ui::IndexPath& position) {
        if (auto self = weak.lock()) self->model_.appendPosition(position);
    });
}

// --- Both pickers' navigation ---

void QVPhotoAlbumViewController::willShowViewController(ui::NavigationController& navigationController,
                                                        ui::ViewController&, bool) {
    PhotoAlbumModel::stylePickerBeforeShowing(navigationController);
}

void QVPhotoAlbumViewController::didShowViewController(ui::NavigationController&, ui::ViewController&, bool) {
    setupStatusBarStyle();
}

void QVPhotoAlbumViewController::setupStatusBarStyle() { PhotoAlbumModel::setupStatusBarStyle(); }

// --- Editor ---

void QVPhotoAlbumViewController::didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) {
    model_.removePhoto(alasset, itemIndex);
    handleSelectedPhoto();
}

void QVPhotoAlbumViewController::deletePhotoAtIndex(std::size_t index) {
    // The images are reloaded only if a photo was really removed; an index past the end costs
    // nothing.
    if (model_.removeAt(index)) handleSelectedPhoto();
}

void QVPhotoAlbumViewController::didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) {
    // The sign is tested before the cast, since -1 would become a very large index. If the model
    // has no photo to replace, the position lookup is skipped too.
    if (index < 0 || !model_.replacePhoto(static_cast<std::size_t>(index), newAlAsset)) return;
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    // The newest camera-roll entry is taken to be the rotated copy. The images are rebuilt inside
    // the callback, when both the URL and the position have been replaced.
    PhotoAlbumModel::findNewestCameraRollPosition([weak, index](const ui::IndexPath& position) {
        auto self = weak.lock();
        if (!self) return;
        self->model_.replacePosition(static_cast<std::size_t>(index), position);
        self->handleSelectedPhoto();
    });
}

// --- Images ---

void QVPhotoAlbumViewController::handleSelectedPhoto() {
    // Detaching must come before clear(): the list is what leads to the old image views, and once
    // it is empty they could no longer be taken off the screen.
    PhotoAlbumModel::detach(photoImageViews_);
    photoImageViews_.clear();
    photoImags_.clear();

    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    model_.rebuild(
        PhotoAlbumModel::ImageKind::FullScreen,
        [weak](const ui::Image& image, int index) {
            if (auto self = weak.lock()) self->handleSelectedPhotoImage(image, index);
        },
        [weak] {
            if (auto self = weak.lock()) self->didReselectedImages();
        });
}

void QVPhotoAlbumViewController::handleSelectedPhotoImage(const ui::Image& image, int index) {
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    auto imageView = PhotoAlbumModel::makePhotoImageView(image, index, [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->tapPhoto(recognizer);
    });
    // Images may finish loading in a different order from the photos. If positions 0 and 2 are
    // already in, position 1 goes between them. Both lists are updated together, and the order
    // matters because the upload form is given photoImags_ next to the photo URLs.
    PhotoAlbumModel::insertInPhotoOrder(photoImageViews_, photoImags_, imageView, image);
}

// --- Posting ---

void QVPhotoAlbumViewController::postToUrl(std::string_view path, const foundation::Value& bodyParameters,
                                           std::string_view parameterKey, SuccessBlock success,
                                           FailureBlock failure) {
    // Shown before the wait, so the user sees it while images are still loading. It is also the
    // ring that the upload progress moves later.
    showPromtWithMode(QVPromt::Mode::AnnularDeterminate, std::nullopt, std::nullopt, false, 0);
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    // The path and key are copied into strings because the block can run after the caller's
    // buffers are gone. If the screen has gone by then, nothing is sent and neither block is
    // called.
    model_.whenLoaded([weak, path = std::string(path), bodyParameters, key = std::string(parameterKey),
                       success = std::move(success), failure = std::move(failure)] {
        if (auto self = weak.lock()) self->sendPostWithPhotos(path, bodyParameters, key, success, failure);
    });
}

void QVPhotoAlbumViewController::refusePost(const FailureBlock& failure, const std::string& reason) {
    // The prompt's hide is only queued, while the warning is shown at once through a separate
    // prompt. The user sees the same text for either refusal; the exact reason goes to the failure
    // block alone.
    hiddenPromt();
    widgets::ProgressPrompt::showWarning(PhotoAlbumModel::kLookupFailedText);
    if (failure) failure(ImageUploadForm::refusal(reason));
}

void QVPhotoAlbumViewController::sendPostWithPhotos(const std::string& path,
                                                    const foundation::Value& bodyParameters,
                                                    const std::string& parameterKey,
                                                    const SuccessBlock& success, const FailureBlock& failure) {
    // An absent photo list counts as an empty one. The form is built from the photos and images as
    // they stand now, after loading has ended.
    const ImageUploadForm form(model_.photos().value_or(Urls{}), photoImags_);
    if (!form.photosMatch()) {
        refusePost(failure, "a photo could not be loaded from the library");
        return;
    }
    // Converted before the request starts, so that parameters which cannot become JSON are refused
    // with nothing sent.
    const std::optional<std::string> json = QVConvertor::getJSONFromArrayOrDictionary(bodyParameters);
    if (!json) {
        refusePost(failure, "the form cannot be written as JSON");
        return;
    }
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    post(
        path, bodyParameters,
        [form, parameterKey, json = *json](net::MultipartForm& parts) {
            form.appendPhotoParts(parts, uploadQuality());
            parts.appendText(parameterKey, json);
        },
        success, failure,
        [weak](float fraction) {
            // Progress can arrive after the screen has closed or while its prompt has no
            // indicator, so each link is checked before the ring is moved.
            auto self = weak.lock();
            if (!self || !self->promt()) return;
            if (auto hud = self->promt()->hud()) hud->setProgress(fraction);
        },
        {});
}
