/*
 * Turns what the chooser, the pickers, the camera and the photo editor report into changes of the
 * photo model, then reloads the images the screen shows. An added, removed or replaced photo goes
 * into model_ first, and loadPhotoImages() then empties the image lists, refills them as the
 * lookups answer and ends in didReselectedImages(). A view's tag is its photo's position in the
 * model: a tap carries it to the editor, whose delete and rotate answers bring an index back to
 * the same lists. Callbacks that may run later hold the screen weakly and do nothing once it has
 * gone.
 */
#include "sharing/PhotoAlbumScreen.h"

#include <fmt/format.h>

#include <vector>

#include "foundation/RunLoop.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "sharing/SystemScreenDress.h"
#include "ui/NavigationController.h"
#include "widgets/ModalPopup.h"
#include "widgets/ProgressPrompt.h"

PhotoAlbumScreen::~PhotoAlbumScreen() = default;

// The host must already be owned by a shared_ptr, so this cannot be used while the screen is being
// constructed or destroyed. Weak pointers made from the result expire together with the host.
std::shared_ptr<PhotoAlbumScreen> PhotoAlbumScreen::selfScreen() {
    // Aliases the screen's own control block: the pointer keeps the whole screen alive.
    return std::shared_ptr<PhotoAlbumScreen>(photoHost().shared_from_this(), this);
}

void PhotoAlbumScreen::clearPhotoImages() {
    photoImags_.clear();
    photoImageViews_.clear();
}

void PhotoAlbumScreen::photoButtonAction() {
    auto& host = photoHost();
    if (host.isViewLoaded()) host.view()->endEditing(true);
    GGPhotoPoupView::showWithDelegate(std::static_pointer_cast<GGPhotoPoupViewDelegate>(selfScreen()));
}

void PhotoAlbumScreen::tapPhoto(ui::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped) return;
    // A negative tag wraps to a huge unsigned value, so the one comparison below rejects both
    // ends: with 3 photos, tags 3 and -1 are both refused. An absent photo list counts as 0, which
    // also guards the dereference of photos() further down.
    const auto position = static_cast<unsigned long>(static_cast<long>(tapped->tag()));
    if (position >= model_.photoCount()) return;

    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(std::static_pointer_cast<GGEditImageViewControllerDelegate>(selfScreen()));
    editor->setAlasset((*model_.photos())[position]);
    editor->setSelectItemIndex(static_cast<std::int32_t>(position));
    photoHost().presentViewController(editor, true);
}

// --- Chooser ---

void PhotoAlbumScreen::didClickPhotoAlbumButton() { showPhotoAlbumAction(); }

void PhotoAlbumScreen::didClickTakePhotoButton() { showTakePhotoAction(); }

void PhotoAlbumScreen::showPhotoAlbumAction() {
    showImagePickerControllerWithType(services::ImagePickerSourceType::PhotoLibrary);
}

// With a maximum of 6, five held photos still allow a shot; at six the warning reads "已选择6张照片".
void PhotoAlbumScreen::showTakePhotoAction() {
    const long maximum = maxNumberOfPhotos();
    if (static_cast<long>(model_.photoCount()) < maximum) {
        if (services::ImagePickerController::isSourceTypeAvailable(services::ImagePickerSourceType::Camera))
            showImagePickerControllerWithType(services::ImagePickerSourceType::Camera);
        else widgets::ProgressPrompt::showWarning(kNoCameraText);
        return;
    }
    widgets::ProgressPrompt::showWarning(fmt::format(kMaximumReachedFormat, maximum));
}

void PhotoAlbumScreen::showImagePickerControllerWithType(services::ImagePickerSourceType type) {
    widgets::ModalPopup::sharedInstance()->hide(true);
    auto self = selfScreen();
    if (type == services::ImagePickerSourceType::PhotoLibrary ||
        type == services::ImagePickerSourceType::SavedPhotosAlbum) {
        // A new picker is made for each opening, so its preselection and maximum are those of this
        // moment.
        auto picker = PhotoAlbumModel::makePicker(maxNumberOfPhotos(), model_.positions(),
                                                  std::static_pointer_cast<CTAssetsPickerControllerDelegate>(self));
        photoHost().presentViewController(picker, true);
        return;
    }
    // The camera controller, unlike the photo picker, is kept and reused, and may have been
    // supplied through setImagePicker(). Its delegates and source type are therefore set again
    // before every showing.
    if (!imagePicker_) imagePicker_ = ui::make<services::ImagePickerController>();
    imagePicker_->setPickerDelegate(std::static_pointer_cast<services::ImagePickerControllerDelegate>(self));
    imagePicker_->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self));
    imagePicker_->setSourceType(type);
    if (auto shot = imagePicker_->topViewController()) dressAsSystemScreen(*shot);
    if (auto nav = photoHost().navigationController()) nav->presentViewController(imagePicker_, true);
}

// --- Photo picker ---

void PhotoAlbumScreen::assetsPickerControllerDidFinishPickingAssets(
    CTAssetsPickerController& picker, const Assets& assets,
    const std::optional<IndexPaths>& indexPathsForSelectedItems) {
    // The model must take the result before the reload, which looks up the URLs it finds there.
    // Passing true makes photos without an image leave the lists afterwards.
    model_.takePickerResult(assets, indexPathsForSelectedItems);
    loadPhotoImages(true);
    picker.dismissViewController(true);
    PhotoAlbumModel::resetStatusBarStyle();
}

// The picker closes itself once this returns, putting the opener's dress on: the default
// style comes after that.
void PhotoAlbumScreen::assetsPickerControllerDidCancel(CTAssetsPickerController&) {
    foundation::RunLoop::main().post([] { PhotoAlbumModel::resetStatusBarStyle(); });
}

// --- Camera ---

void PhotoAlbumScreen::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                     const services::ImagePickerMediaInfo& info) {
    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    std::weak_ptr<services::ImagePickerController> weakCamera =
        std::static_pointer_cast<services::ImagePickerController>(picker.shared_from_this());
    PhotoAlbumModel::saveCapturedImage(info.originalImage, picker, photoHost().shared_from_this(),
                                       [weak, weakCamera](const std::string& url) {
                                           if (auto self = weak.lock()) self->capturedPhotoSaved(weakCamera, url);
                                       });
}

void PhotoAlbumScreen::capturedPhotoSaved(const std::weak_ptr<services::ImagePickerController>& weakCamera,
                                          const std::string& url) {
    // The URL goes in at once, but its grid place is only looked up after the camera's dismissal
    // completes. With two picked photos and one shot there are three URLs and two positions in
    // between, so code reading positions must not assume equal lengths. A first photo taken by
    // camera finds no position list, hence ensurePositions().
    model_.appendPhoto(url);
    handleSelectedPhoto();
    model_.ensurePositions();
    auto camera = weakCamera.lock();
    if (!camera) return;
    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    camera->dismissViewController(true, [weak] {
        if (auto self = weak.lock()) self->addLastImageIndexToSelectArray();
    });
    PhotoAlbumModel::resetStatusBarStyle();
}

void PhotoAlbumScreen::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    picker.dismissViewController(true);
    PhotoAlbumModel::resetStatusBarStyle();
}

void PhotoAlbumScreen::addLastImageIndexToSelectArray() {
    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    PhotoAlbumModel::findNewestCameraRollPosition([weak](const ui::IndexPath& position) {
        if (auto self = weak.lock()) self->model_.appendPosition(position);
    });
}

// --- Both pickers' navigation ---

void PhotoAlbumScreen::willShowViewController(ui::NavigationController& navigationController,
                                              ui::ViewController& viewController, bool) {
    dressAsSystemScreen(viewController);
    PhotoAlbumModel::stylePickerBeforeShowing(navigationController);
}

// --- Editor ---

void PhotoAlbumScreen::didDeletePhotoWithAlAsset(const std::string&, std::int32_t itemIndex) {
    // The position the editor showed is what goes; a photo held twice, or at another place,
    // is never taken in its stead.
    if (itemIndex < 0) return;
    deletePhotoAtIndex(static_cast<std::size_t>(itemIndex));
}

void PhotoAlbumScreen::deletePhotoAtIndex(std::size_t index) {
    // The reload also renumbers the tags: after position 1 of three photos is removed, the former
    // photo 2 gets a new view tagged 1.
    if (model_.removeAt(index)) handleSelectedPhoto();
}

void PhotoAlbumScreen::didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) {
    if (index < 0 || !model_.replacePhoto(static_cast<std::size_t>(index), newAlAsset)) return;
    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    // The new asset is taken to be the newest photo of the camera roll, so that photo's place
    // replaces the old one. The images are reloaded from inside the callback, once the place is
    // known.
    PhotoAlbumModel::findNewestCameraRollPosition([weak, index](const ui::IndexPath& position) {
        auto self = weak.lock();
        if (!self) return;
        self->model_.replacePosition(static_cast<std::size_t>(index), position);
        self->handleSelectedPhoto();
    });
}

// --- Images ---

void PhotoAlbumScreen::handleSelectedPhoto() { loadPhotoImages(false); }

void PhotoAlbumScreen::loadPhotoImages(bool dropUnread) {
    // Detaching comes before clearing, because this list is what tells which views to take off;
    // cleared first, the old views would stay on screen beside the new ones.
    PhotoAlbumModel::detach(photoImageViews_);
    photoImageViews_.clear();
    photoImags_.clear();

    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    model_.rebuild(
        photoImageKind(),
        [weak](const ui::Image& image, int index) {
            if (auto self = weak.lock()) self->handleSelectedPhotoImage(image, index);
        },
        [weak, dropUnread] {
            auto self = weak.lock();
            if (!self) return;
            // Dropping comes before the notice, so the screen lays out views whose tags already
            // match the shortened photo list.
            if (dropUnread) self->dropUnreadPhotos();
            self->didReselectedImages();
        });
}

// Finds the photos without a view by marking the tags that did arrive. With four photos and views
// tagged 0, 2 and 3, position 1 stays unmarked and is removed. The removal runs from the end so
// that the lower positions still to be checked do not shift.
void PhotoAlbumScreen::dropUnreadPhotos() {
    const std::size_t count = model_.photoCount();
    if (photoImageViews_.size() >= count) return;
    std::vector<bool> read(count, false);
    for (const auto& v : photoImageViews_)
        if (v->tag() >= 0 && static_cast<std::size_t>(v->tag()) < count)
            read[static_cast<std::size_t>(v->tag())] = true;
    // Held, a photo nobody can see would stop the post later, and its place in the grid
    // (now another picture's) would be ticked at the next opening.
    for (std::size_t i = count; i-- > 0;)
        if (!read[i]) model_.removeAt(i);
    // The views stand in photo order, so their place in the list is their photo's new position:
    // tags 0, 2, 3 become 0, 1, 2. Stale tags would open the wrong photo in the editor.
    for (std::size_t i = 0; i < photoImageViews_.size(); ++i) photoImageViews_[i]->setTag(static_cast<int>(i));
    widgets::ProgressPrompt::showWarning(PhotoAlbumModel::kLookupFailedText);
}

void PhotoAlbumScreen::handleSelectedPhotoImage(const ui::Image& image, int index) {
    std::weak_ptr<PhotoAlbumScreen> weak = selfScreen();
    // The screen owns the view and the view's tap action refers back to the screen; a strong
    // pointer here would keep both alive forever.
    auto imageView = PhotoAlbumModel::makePhotoImageView(image, index, [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->tapPhoto(recognizer);
    });
    // Images arriving as 2, 0, 1 still end up as 0, 1, 2, with each image at the same index as its
    // view.
    PhotoAlbumModel::insertInPhotoOrder(photoImageViews_, photoImags_, imageView, image);
}
