#pragma once
// One photo or video of the library, as the client reads it. A snapshot handle: it keeps
// answering after its asset was removed from the library.

#include <cstddef>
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
    // Pixel size of the square thumbnail: 78 points on the phone's screen of scale 2, the
    // size the picker's grid cells and album rows show it at. Drawn at any other size, a
    // picture gets a scaled copy kept beside it, and a grid of them would hold each twice.
    static constexpr int kThumbnailPixels = 156;

    // How many thumbnails stay kept once nothing shows them: about a screenful of the grid
    // (four columns of seven rows) and a few album posters, so that a grid shown again or
    // scrolled back a little finds them made, while a person who looked through album after
    // album does not keep every screen of them.
    static constexpr std::size_t kKeptThumbnails = 32;

    explicit Asset(std::shared_ptr<const PhotoLibrary::AssetRecord> record);

    AssetRepresentation defaultRepresentation() const { return AssetRepresentation(record_); }
    // Held by whoever waits for a thumbnail: letting it go before the thumbnail is made
    // saves the decode, and after, the hand-over.
    using ThumbnailRequest = std::shared_ptr<void>;

    // A square, upright crop of the middle, kThumbnailPixels wide, scale 1, made from a
    // reduced decode of the picture (never the whole of a large one) on the calling thread
    // unless it is kept. Thumbnails are kept among the decoded pictures, within their one
    // budget (ui::DecodedImageCache::shared()), the kKeptThumbnails most recently used.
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
