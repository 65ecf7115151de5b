#include "circles/CircleComposers.h"

#include "core/ImageUploadForm.h"
#include "core/QVConvertor.h"
#include "ui/Font.h"
#include "widgets/ProgressPrompt.h"

namespace circle_composers {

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
    const ImageUploadForm form(screen.photos().value_or(PhotoAlbumScreen::Urls{}), screen.photoImags());
    const auto json = QVConvertor::getJSONFromArrayOrDictionary(dictionary);
    if (!form.photosMatch() || !json) {
        screen.hiddenPromt();
        widgets::ProgressPrompt::showWarning(PhotoAlbumModel::kLookupFailedText);
        return false;
    }
    screen.post(path, foundation::Value(),
                [form, field, json = *json](net::MultipartForm& parts) {
                    form.appendPhotoParts(parts, 0.8);
                    parts.appendText(field, json);
                },
                std::move(success), std::move(failure), std::move(uploadProgress), {});
    return true;
}

}  // namespace circle_composers
