#pragma once
// The client's handle on the photo library. Lookups, album enumerations and writes
// answer on the main loop, on a later turn than the call, in call order.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/Asset.h"
#include "services/AssetsGroup.h"
#include "ui/Image.h"

namespace services {

class AssetsLibrary : public foundation::Object {
  public:
    // A null asset: the URL names no asset of the library (removed, or not one of ours).
    using ResultBlock = std::function<void(const std::shared_ptr<Asset>& asset)>;
    using FailureBlock = std::function<void(const foundation::Error& error)>;
    // One call per album of the asked kinds (camera roll first, then the others in
    // library order), then one call with a null group. Setting stop ends it.
    using GroupBlock = std::function<void(const std::shared_ptr<AssetsGroup>& group, bool& stop)>;
    // The new asset's URL, or "" with an error.
    using WriteCompletion = std::function<void(const std::string& url, const std::optional<foundation::Error>& error)>;

    static std::shared_ptr<AssetsLibrary> create();

    void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure);
    // `types`: AssetsGroupType bits. Access refused: only the failure block runs. The
    // albums are those known now; the library's folder is read again in the background
    // (PhotoLibrary::refreshInBackground), and what that read changes is told by
    // PhotoLibrary::kChangedNotification.
    void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure);
    // The image becomes the newest photo of the camera roll.
    void writeImageToSavedPhotosAlbum(const ui::Image& image, ui::ImageOrientation orientation,
                                      WriteCompletion completion);
    // The fire-and-forget save of an image (no completion); refused access or an injected
    // write failure drops it silently.
    static void saveImageToSavedPhotos(const ui::Image& image);

    static const foundation::Error& accessDeniedError();

  private:
    AssetsLibrary() = default;
};

}  // namespace services
