#pragma once
// One photo or video of the library, as the client reads it. A snapshot handle: it keeps
// answering after its asset was removed from the library.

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
    // A square, upright crop of the middle, kThumbnailPixels wide, scale 1.
    ui::Image thumbnail() const;
    AssetType type() const { return record_->type; }
    // Seconds for a video; 0 for a photo.
    double duration() const { return record_->duration; }
    foundation::Date date() const { return record_->date; }
    ui::ImageOrientation orientation() const { return record_->orientation; }
    long long assetId() const { return record_->id; }
    std::string description() const override;

  private:
    std::shared_ptr<const PhotoLibrary::AssetRecord> record_;
};

}  // namespace services
