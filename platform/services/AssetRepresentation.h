#pragma once
// An asset's default representation: its URL and its images.

#include <memory>
#include <string>

#include "services/PhotoLibrary.h"
#include "ui/Image.h"

namespace services {

class AssetRepresentation {
  public:
    explicit AssetRepresentation(std::shared_ptr<const PhotoLibrary::AssetRecord> record);

    std::string url() const;
    std::string filename() const;  // "asset.JPG"-style name of the stored file
    // The stored pixels as they are, scale 1; orientation() tells how to show them. A
    // picture of the folder is decoded whole for each call and kept by nobody but the caller.
    ui::Image fullResolutionImage() const;
    // Upright, at most the main screen's size in pixels, scale 1; decoded from a reduced
    // read of a large picture, never its whole.
    ui::Image fullScreenImage() const;
    // The stored pixels' size, from the file's header (nothing is decoded); zero when the
    // picture cannot be read.
    ui::Size dimensions() const;
    double scale() const { return 1.0; }
    ui::ImageOrientation orientation() const;

  private:
    std::shared_ptr<const PhotoLibrary::AssetRecord> record_;
};

}  // namespace services
