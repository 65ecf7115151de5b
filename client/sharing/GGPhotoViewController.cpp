/*
 * Sends a form with the screen's photos once the photo model has finished loading their images.
 * postToUrl queues the work on the model, sendPostWithPhotos then builds the multipart request and
 * either refuses it on the spot or sends it. Both endings clear the spinner overlays before the
 * caller's block runs. The screen is held weakly throughout, so a pending post does not keep it
 * alive.
 */
#include "sharing/GGPhotoViewController.h"

#include "core/APIClient.h"
#include "core/ImageUploadForm.h"
#include "net/HttpErrors.h"
#include "widgets/ProgressPrompt.h"

GGPhotoViewController::~GGPhotoViewController() = default;

std::shared_ptr<GGPhotoViewController> GGPhotoViewController::selfPhoto() {
    // Needs a screen already owned by a shared_ptr, so it cannot be used from the constructor.
    return std::static_pointer_cast<GGPhotoViewController>(shared_from_this());
}

void GGPhotoViewController::initParams() {
    GGViewController::initParams();
    clearPhotoImages();
}

// --- Posting ---

void GGPhotoViewController::postToUrl(std::string_view path, const foundation::Value& parameters,
                                      std::string_view parameterKey, SuccessBlock success, FailureBlock failure) {
    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    // The path and key are copied into strings because the work may run after the caller's views
    // have ended. If the screen is gone by then, nothing is sent and neither block is called.
    photoModel().whenLoaded([weak, path = std::string(path), parameters, key = std::string(parameterKey),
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
    const ImageUploadForm form(photos().value_or(Urls{}), photoImags());
    const auto* writer = ImageUploadForm::writer("GGPhotoViewController");
    // With no writer, an empty error stands in for the request, so this case takes the same
    // refusal path as a form that fails to build.
    auto request = writer ? form.makeRequest(*writer, path, parameters, parameterKey, parameters)
                          : foundation::Result<net::HttpRequest>(foundation::Error());
    if (!request) {
        const foundation::Error& error = request.error();
        // A photo whose image never loaded, or a form that cannot be written: nothing is
        // sent, and the post is not taken for a success.
        removeSpinnerOverlays();
        widgets::ProgressPrompt::showWarning(form.photosMatch() ? error.message : PhotoAlbumModel::kLookupFailedText);
        if (failure) failure(error);
        return;
    }

    std::weak_ptr<GGPhotoViewController> weak = selfPhoto();
    net::HttpCallbacks callbacks;
    // The caller's block is captured by copy and runs even when the screen is gone; only the
    // spinner removal depends on the screen.
    callbacks.success = [weak, success](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (self) self->removeSpinnerOverlays();
        if (success) success(response.json);
    };
    callbacks.failure = [weak, failure](const foundation::Error& error) {
        auto self = weak.lock();
        if (self) self->removeSpinnerOverlays();
        // Cancelled: the session ended (logout), which is nothing to warn about.
        if (!net::isCancelled(error)) widgets::ProgressPrompt::showWarning(error.message);
        // A cancelled request skips the warning but still reaches the failure block.
        if (failure) failure(error);
    };
    APIClient::sharedClient().send(std::move(*request), std::move(callbacks));
}
