#pragma once
// One photo or video of the library, as the client reads it. A snapshot handle: it keeps
// answering after its asset was removed from the library.

#include <functional>
#include <memory>
#include <string>

#include "foundation/ValueDecl.h"
#include "services/AssetRepresentation.h"
#include "services/AssetTypes.h"
#include "services/PhotoLibrary.h"
#include "ui/Image.h"

namespace services {

class Asset : public foundation::Object {
  public:
    // Pixel size of the square thumbnail.
    static constexpr int kThumbnailPixels = 150;

    explicit Asset(std::shared_ptr<const PhotoLibrary::AssetRecord> record);

    AssetRepresentation defaultRepresentation() const { return AssetRepresentation(record_); }
    // Held by whoever waits for a thumbnail: letting it go before the thumbnail is made
    // saves the decode, and after, the hand-over.
    using ThumbnailRequest = std::shared_ptr<void>;

    // A square, upright crop of the middle, kThumbnailPixels wide, scale 1, made from a
    // reduced decode of the picture (never the whole of a large one) on the calling thread
    // unless it is kept. Thumbnails are kept among the decoded pictures, within their one
    // budget (ui::DecodedImageCache::shared()), so a grid shown again finds them made.
    ui::Image thumbnail() const;
    // The thumbnail when it is kept; null otherwise (nothing is decoded).
    ui::Image readyThumbnail() const;
    // The thumbnail made on the background queue and handed to `done` on the main loop on a
    // later turn (null when the picture cannot be read), while the request is held.
    ThumbnailRequest requestThumbnail(std::function<void(const ui::Image& thumbnail)> done) const;
    AssetType type() const { return record_->type; }
    // Seconds for a video; 0 for a photo.
    double duration() const { return record_->duration; }
    foundation::Date date() const { return record_->date; }
    ui::ImageOrientation orientation() const { return record_->shownOrientation(); }
    long long assetId() const { return record_->id; }
    std::string description() const override;

  private:
    std::shared_ptr<const PhotoLibrary::AssetRecord> record_;
};

}  // namespace services
