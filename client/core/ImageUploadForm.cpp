/*
 * Builds the multipart POST that carries a composer's text and photos, driven by a fixed table of
 * sending screens. A caller looks up its row with writer() and passes it to makeRequest, which
 * checks the input, writes the form as JSON, then fills in headers, parameters and photo parts.
 * The finished request is returned, not sent. The progress functions stand apart and use no form
 * state.
 */
#include "core/ImageUploadForm.h"

#include "core/APIClient.h"
#include "core/NSString+MD5.h"
#include "core/QVConvertor.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "net/HttpErrors.h"

using foundation::Value;

const std::vector<ImageUploadForm::Writer>& ImageUploadForm::writers() {
    using enum Road;
    using enum JsonPlacement;
    // Built once on the first call and never changed, so the pointers writer() hands out stay
    // valid between calls.
    static const std::vector<Writer> table{
        {"QVPhotoAlbumViewController", KitMultipartPost, "", "", AfterPhotos, 0.8},
        {"GGPhotoViewController", SharedClient, "", "", AfterPhotos, 0.5},
        {"GGPostViewController", SharedClient, "topic/publish.do", "topic", AsParameter, 0.5},
        {"ZJCirclePostController", KitMultipartPost, "circle/publishPost.do", "publishCirclePost", AfterPhotos, 0.8},
        {"GGPostCircleViewController", SharedClient, "circle/publishPost.do", "publishCirclePost", AsParameter, 0.5},
        {"GGGroupReplyViewController", KitMultipartPost, "circle/postReply.do", "postReply", AfterPhotos, 0.8},
        {"GGPostMeetingViewController", SharedClient, "pm/publish.do", "pm", AsParameter, 0.5},
    };
    return table;
}

const ImageUploadForm::Writer* ImageUploadForm::writer(std::string_view name) {
    for (const Writer& w : writers()) {
        if (w.name == name) return &w;
    }
    return nullptr;
}

std::string ImageUploadForm::photoFileName(std::string_view libraryUrl) { return MD5Hash(libraryUrl) + ".jpg"; }

foundation::Error ImageUploadForm::refusal(std::string message) { return net::requestError(std::move(message)); }

bool ImageUploadForm::appendPhotoParts(net::MultipartForm& form, double quality) const {
    // The loop below indexes both lists with the same i, so a shorter libraryUrls_ would be read
    // past its end.
    if (!photosMatch()) return false;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        form.appendFile(kPhotoPartName, photoFileName(libraryUrls_[i]), kPhotoMimeType, images_[i].jpegData(quality));
    }
    return true;
}

foundation::Result<net::HttpRequest> ImageUploadForm::makeRequest(const Writer& writer, std::string_view path,
                                                                  Value parameters, std::string_view parameterKey,
                                                                  const Value& form) const {
    if (!photosMatch()) return refusal("the photo addresses and images differ in count");
    if (!parameters.isNilOrNull() && !parameters.isDictionary()) return refusal("parameters must be a dictionary");

    // The road picks the JSON writer as well as the session headers.
    const std::optional<std::string> json = writer.road == Road::KitMultipartPost
                                                ? QVConvertor::getJSONFromArrayOrDictionary(form)
                                                : foundation::toJson(form, true);
    if (!json) return refusal("the form cannot be written as JSON");
    // "GGPostMeetingViewController" gets "pm" here; "GGPhotoViewController" has an empty field and
    // takes parameterKey.
    const std::string field(writer.jsonField.empty() ? parameterKey : writer.jsonField);

    net::HttpRequest request;
    request.method = "POST";
    request.url = std::string(writer.path.empty() ? path : writer.path);
    request.headers = APIClient::sessionHeaders(writer.road == Road::KitMultipartPost);
    // Has to come before the next line moves the parameters into the request.
    if (writer.json == JsonPlacement::AsParameter) parameters.set(field, *json);
    request.parameters = std::move(parameters);
    net::MultipartForm parts;
    // The result can be ignored because photosMatch() already held at the top.
    appendPhotoParts(parts, writer.quality);
    if (writer.json == JsonPlacement::AfterPhotos) parts.appendText(field, *json);
    request.multipart = std::move(parts);
    return request;
}

std::optional<double> ImageUploadForm::progressFraction(std::int64_t sent, std::int64_t expected) {
    if (expected <= 0 || sent < 0) return std::nullopt;
    // For 512 of 2048 this is 25.0f, and the result is 0.25.
    const float percent = static_cast<float>(sent) / static_cast<float>(expected) * 100.0f;
    return static_cast<double>(percent) / 100.0;
}

net::ProgressBlock ImageUploadForm::progressRecorder() {
    // Captures nothing, so the block may outlive any form; a report without a fraction leaves the
    // stored value as it was.
    return [](std::int64_t, std::int64_t sent, std::int64_t expected) {
        if (auto fraction = progressFraction(sent, expected)) {
            foundation::UserDefaults::standard().setObject(kProgressKey, *fraction);
        }
    };
}
