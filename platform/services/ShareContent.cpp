/*
 * Builds share attachments from an address kept as given or a picture encoded at once, so sending
 * needs no image object.
 */
#include "services/ShareContent.h"

#include "ui/Image.h"

namespace services {

ShareAttachment ShareAttachment::fromUrl(std::string url) {
    ShareAttachment a;
    a.kind = Kind::Url;
    a.url = std::move(url);
    return a;
}

ShareAttachment ShareAttachment::jpegImage(const ui::Image& image, double quality) {
    ShareAttachment a;
    a.kind = Kind::Jpeg;
    a.quality = quality;
    a.jpeg = image.jpegData(quality);
    return a;
}

}  // namespace services
