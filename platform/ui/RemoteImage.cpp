#include "ui/RemoteImage.h"

#include <string_view>

#include "ui/DecodedImageCache.h"

namespace ui {

void loadRemoteImage(const std::string& url, RemoteImageCompletion completion) {
    DecodedImageCache* decoded = &DecodedImageCache::shared();
    net::ImageCache::shared().fetchDecoded<Image>(
        url,
        [url, decoded](const foundation::Bytes& bytes) {
            // A picture shown before is shared, not decoded again.
            const std::size_t fingerprint = net::ImageCache::fingerprintOf(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (Image kept = decoded->find(url, fingerprint)) return kept;
            Image image = Image::fromData(bytes);
            decoded->insert(url, fingerprint, image);
            return image;
        },
        [completion = std::move(completion)](const net::ImageCache::Result& fetch, Image image) {
            if (completion) completion(fetch, image);
        });
}

Image rememberedRemoteImage(const std::string& url) {
    const auto fingerprint = net::ImageCache::shared().heldFingerprint(url);
    return fingerprint ? DecodedImageCache::shared().find(url, *fingerprint) : Image();
}

}  // namespace ui
