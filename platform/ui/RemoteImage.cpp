#include "ui/RemoteImage.h"

namespace ui {

void loadRemoteImage(const std::string& url, RemoteImageCompletion completion) {
    net::ImageCache::shared().fetchDecoded<Image>(
        url, [](const foundation::Bytes& bytes) { return Image::fromData(bytes); },
        [completion = std::move(completion)](const net::ImageCache::Result& fetch, Image image) {
            if (completion) completion(fetch, image);
        });
}

}  // namespace ui
