#pragma once
// The multipart form of the composers that send text and photos in one request, and the
// upload progress value of the one-image upload.
//
// Parts, in order: the request parameters as plain text fields; one file part "images"
// per photo, in the order of the photo list, named by the MD5 of the photo's library
// address plus ".jpg", of type "image/jpeg", the photo as JPEG at the writer's quality;
// then, for the writers that put it after the photos, the form's JSON text under the
// writer's field. The other writers send the JSON text as a request parameter.
//
// The photo list is two parallel lists, library addresses and images. When they differ
// in count the form is refused (an error, nothing sent).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "net/HttpRequest.h"
#include "net/HttpTask.h"
#include "ui/Image.h"

class ImageUploadForm {
  public:
    // The user-defaults double holding the sent fraction (0..1) of the running image upload.
    static constexpr const char* kProgressKey = "WRITENDATA";
    static constexpr const char* kPhotoPartName = "images";
    static constexpr const char* kPhotoMimeType = "image/jpeg";

    // How a writer sends its form: through the screens' multipart post, which sends an
    // empty `accessToken` when signed out, or on the shared client, which then sends none.
    enum class Road { KitMultipartPost, SharedClient };
    enum class JsonPlacement { AfterPhotos, AsParameter };

    struct Writer {
        std::string_view name;  // the class that writes the form
        Road road;
        std::string_view path;       // empty: the caller's
        std::string_view jsonField;  // empty: the caller's parameter key
        JsonPlacement json;
        double quality;  // JPEG quality of the photos
    };
    // Every writer of the form.
    static const std::vector<Writer>& writers();
    // A writer by class name; nullptr when there is none of that name.
    static const Writer* writer(std::string_view name);

    ImageUploadForm() = default;
    ImageUploadForm(std::vector<std::string> libraryUrls, std::vector<ui::Image> images)
        : libraryUrls_(std::move(libraryUrls)), images_(std::move(images)) {}

    void addPhoto(std::string libraryUrl, ui::Image image) {
        libraryUrls_.push_back(std::move(libraryUrl));
        images_.push_back(std::move(image));
    }
    const std::vector<std::string>& libraryUrls() const { return libraryUrls_; }
    const std::vector<ui::Image>& images() const { return images_; }
    bool photosMatch() const { return libraryUrls_.size() == images_.size(); }

    // Appends one file part per photo. False (and nothing appended) when the lists differ.
    bool appendPhotoParts(net::MultipartForm& form, double quality) const;

    // The writer's whole request: POST to its path (or `path` when it has none), the
    // parameters as plain fields, the photos, and the JSON text of `form` (a dictionary)
    // under the writer's field (or `parameterKey` when it has none), after the photos or
    // as a parameter as the writer does. Carries the session headers of the writer's road.
    // A refusal when the photo lists differ or `form` cannot be written.
    foundation::Result<net::HttpRequest> makeRequest(const Writer& writer, std::string_view path,
                                                     foundation::Value parameters, std::string_view parameterKey,
                                                     const foundation::Value& form) const;

    // "<md5 of the address>.jpg": the same photo always gets the same name, by which a
    // form's JSON text can refer to it.
    static std::string photoFileName(std::string_view libraryUrl);
    // The failure of a refused form (domain "request": nothing was sent).
    static foundation::Error refusal(std::string message);

    // The fraction an upload progress report stands for: sent / expected * 100 in single
    // precision, then / 100 in double precision. nullopt when nothing is expected.
    static std::optional<double> progressFraction(std::int64_t sent, std::int64_t expected);
    // An upload progress block that records the fraction under kProgressKey.
    static net::ProgressBlock progressRecorder();

  private:
    std::vector<std::string> libraryUrls_;
    std::vector<ui::Image> images_;
};
