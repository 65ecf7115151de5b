/*
 * Gives the circle composers their header title and the way they send a post with photos. The
 * photos and the JSON text are checked before a request is made, so a post goes out whole or not
 * at all. After that the result reaches the caller through its blocks: an accepted and a refused
 * reply both go to the success block, other failures except offline to the failure block.
 */
#include "circles/CircleComposers.h"

#include "core/ImageUploadForm.h"
#include "core/QVConvertor.h"
#include "kit/ScreenRequest.h"
#include "ui/Font.h"
#include "widgets/ProgressPrompt.h"

namespace circle_composers {

// The lines take fixed space, 0 to 20 and 20 to 35, whatever the holder's height. A height of 44,
// for example, leaves 9 points free below the second line.
Title makeTitle(double height) {
    Title title;
    title.holder = ui::make<ui::View>(ui::Rect{0, 0, 160, height});
    title.up = ui::make<ui::Label>(ui::Rect{0, 0, 160, 20});
    title.up->setTextColor(ui::Color::white());
    title.up->setFont(ui::Font::systemFont(18));
    title.up->setTextAlignment(ui::TextAlignment::Center);
    title.down = ui::make<ui::Label>(ui::Rect{0, 20, 160, 15});
    title.down->setTextColor(ui::Color::black());
    title.down->setFont(ui::Font::systemFont(12));
    title.down->setTextAlignment(ui::TextAlignment::Center);
    title.holder->addSubview(title.up);
    title.holder->addSubview(title.down);
    return title;
}

bool postWithPhotos(QVPhotoAlbumViewController& screen, std::string_view path, const char* field,
                    const foundation::Value& dictionary, QVAFViewController::SuccessBlock success,
                    QVAFViewController::FailureBlock failure, QVAFViewController::ProgressBlock uploadProgress) {
    // A screen without a list of photo addresses counts as one with an empty list.
    const ImageUploadForm form(screen.photos().value_or(PhotoAlbumScreen::Urls{}), screen.photoImags());
    const auto json = QVConvertor::getJSONFromArrayOrDictionary(dictionary);
    if (!form.photosMatch() || !json) {
        screen.hiddenPromt();
        widgets::ProgressPrompt::showWarning(PhotoAlbumModel::kLookupFailedText);
        return false;
    }
    // The composers read a refusal as they read a success; the road has shown its words.
    auto heard = [success = std::move(success)](const ReplyEnvelope& reply) {
        // The caller must read the reply itself to tell a refusal from an acceptance, since both
        // arrive here.
        if (success) success(reply.reply());
    };
    ScreenRequest::post(std::string(path))
        .multipart(
            [form, field, json = *json](net::MultipartForm& parts) {
                // Photos come before the JSON field in the body. `field` is captured as a bare
                // pointer, so its text must outlive the building of the form, as a string literal
                // does; the JSON is copied.
                form.appendPhotoParts(parts, 0.8);
                parts.appendText(field, json);
            },
            std::move(uploadProgress))
        .onRefusal(heard)
        .onFailure([failure = std::move(failure)](const ScreenRequest::Failure& why) {
            // Offline the road has said so and nothing was sent.
            if (why.kind == ScreenRequest::Failure::Kind::Offline || !failure) return;
            // Every failure passed on carries the same "transport" and 0, so only the words tell
            // one from another.
            failure(foundation::Error{"transport", 0, why.words, {}});
        })
        .send(screen, [heard](ReplyEnvelope& reply) { heard(reply); });
    // True means the request was handed over, not that the server accepted it.
    return true;
}

}  // namespace circle_composers
