/*
 * Sends a form together with the screen's photos once the photo model reports its images loaded.
 * postToUrl() puts up a progress ring and waits, sendPostWithPhotos() checks the photos and the
 * JSON before handing the parts to the inherited post(), and refusePost() ends the attempt when
 * either check fails. The waiting and progress callbacks hold the screen weakly, so a screen that
 * is gone neither posts nor updates a ring.
 */
#include "kit/QVPhotoAlbumViewController.h"

#include "core/ImageUploadForm.h"
#include "core/QVConvertor.h"
#include "widgets/ModalPopup.h"
#include "widgets/ProgressPrompt.h"

namespace {

// The quality comes from the writer that ImageUploadForm finds under this class name; 0.8 stands
// in when it finds none.
double uploadQuality() {
    const auto* writer = ImageUploadForm::writer("QVPhotoAlbumViewController");
    return writer ? writer->quality : 0.8;
}

}  // namespace

QVPhotoAlbumViewController::~QVPhotoAlbumViewController() = default;

// shared_from_this() needs a screen already owned by a shared_ptr, so this cannot be used from the
// constructor.
std::shared_ptr<QVPhotoAlbumViewController> QVPhotoAlbumViewController::selfAlbum() {
    return std::static_pointer_cast<QVPhotoAlbumViewController>(shared_from_this());
}

void QVPhotoAlbumViewController::initParams() {
    QVAFViewController::initParams();
    clearPhotoImages();
}

void QVPhotoAlbumViewController::hidenSelectedView() { widgets::ModalPopup::sharedInstance()->hide(true); }

// --- Posting ---

void QVPhotoAlbumViewController::postToUrl(std::string_view path, const foundation::Value& bodyParameters,
                                           std::string_view parameterKey, SuccessBlock success, FailureBlock failure) {
    // Put up before the wait, so the ring also covers the time the images take to load; the delay
    // of 0 leaves it up until it is hidden.
    showPromtWithMode(QVPromt::Mode::AnnularDeterminate, std::nullopt, std::nullopt, false, 0);
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    // The path and key are copied into strings because the caller's views may no longer be valid
    // when the images have loaded.
    photoModel().whenLoaded([weak, path = std::string(path), bodyParameters, key = std::string(parameterKey),
                             success = std::move(success), failure = std::move(failure)] {
        if (auto self = weak.lock()) self->sendPostWithPhotos(path, bodyParameters, key, success, failure);
    });
}

// The user sees one fixed text whichever check failed; the precise reason goes only to the failure
// block, which may be empty.
void QVPhotoAlbumViewController::refusePost(const FailureBlock& failure, const std::string& reason) {
    hiddenPromt();
    widgets::ProgressPrompt::showWarning(PhotoAlbumModel::kLookupFailedText);
    if (failure) failure(ImageUploadForm::refusal(reason));
}

void QVPhotoAlbumViewController::sendPostWithPhotos(const std::string& path, const foundation::Value& bodyParameters,
                                                    const std::string& parameterKey, const SuccessBlock& success,
                                                    const FailureBlock& failure) {
    // Built only after the wait, since the images are read here; no photo list at all counts as an
    // empty one.
    const ImageUploadForm form(photos().value_or(Urls{}), photoImags());
    if (!form.photosMatch()) {
        refusePost(failure, "a photo could not be loaded from the library");
        return;
    }
    const std::optional<std::string> json = QVConvertor::getJSONFromArrayOrDictionary(bodyParameters);
    if (!json) {
        refusePost(failure, "the form cannot be written as JSON");
        return;
    }
    std::weak_ptr<QVPhotoAlbumViewController> weak = selfAlbum();
    // The parts builder owns copies of the form, key and JSON text, so it does not need the screen
    // to be alive when it runs.
    post(
        path, bodyParameters,
        [form, parameterKey, json = *json](net::MultipartForm& parts) {
            form.appendPhotoParts(parts, uploadQuality());
            parts.appendText(parameterKey, json);
        },
        success, failure,
        [weak](float fraction) {
            // A progress report can arrive after the screen, its prompt or the overlay has gone,
            // so each is tested before the ring is touched.
            auto self = weak.lock();
            if (!self || !self->promt()) return;
            if (auto hud = self->promt()->hud()) hud->setProgress(fraction);
        },
        {});
}
