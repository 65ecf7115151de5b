#include "ui/RemoteImage.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ui/DecodedImageCache.h"
#include "ui/Screen.h"
#include "ui/View.h"

namespace ui {

namespace {

// What a picture for a view drawing `drawn` pixels may take: a few times the view's own
// pixels, room for a panorama filling a square (whose sides must both cover it) but not for
// a strip of a few rows and sixteen thousand columns in an avatar.
long long pixelBudgetFor(Size drawn) {
    constexpr double kCovering = 8;
    if (!(drawn.width > 0) || !(drawn.height > 0)) return kMaxRemotePicturePixels;
    return static_cast<long long>(
        std::min(kCovering * drawn.width * drawn.height, static_cast<double>(kMaxRemotePicturePixels)));
}

}  // namespace

void loadRemoteImage(const std::string& url, Size drawn, RemoteImageCompletion completion) {
    DecodedImageCache* decoded = &DecodedImageCache::shared();
    net::ImageCache::shared().fetchDecoded<Image>(
        url,
        [url, decoded, drawn](const foundation::Bytes& bytes) {
            // A picture shown before is shared, not decoded again.
            const std::size_t fingerprint = net::ImageCache::fingerprintOf(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            // A picture kept whole serves a small view only when it is no larger than the
            // view's own would be: an avatar never holds a photo's bitmap.
            if (Image kept = decoded->find(url, fingerprint, drawn, pixelBudgetFor(drawn))) return kept;
            Size picture;
            Image image = Image::fromDataReduced(bytes, static_cast<int>(drawn.width), static_cast<int>(drawn.height),
                                                 pixelBudgetFor(drawn), &picture);
            // Not reduced at all (a picture no larger than its view), it serves every view.
            const bool whole = Size(image.pixelWidth(), image.pixelHeight()) == picture;
            decoded->insert(url, fingerprint, image, whole ? Size{} : drawn);
            return image;
        },
        [completion = std::move(completion)](const net::ImageCache::Result& fetch, Image image) {
            if (completion) completion(fetch, image);
        });
}

Image rememberedRemoteImage(const std::string& url, Size drawn) {
    const auto fingerprint = net::ImageCache::shared().heldFingerprint(url);
    return fingerprint ? DecodedImageCache::shared().find(url, *fingerprint, drawn, pixelBudgetFor(drawn)) : Image();
}

Size drawnPixels(Size points) {
    if (!(points.width > 0) || !(points.height > 0)) return {};
    const double scale = Screen::main().scale();
    // No view draws more than a few screens' worth; a wild frame asks for no more.
    constexpr double kMaxSide = 16384;
    return {std::min(std::ceil(points.width * scale), kMaxSide), std::min(std::ceil(points.height * scale), kMaxSide)};
}

Size drawnPixels(const View& view) {
    const Size drawn = drawnPixels(view.bounds().size);
    return drawn.width > 0 ? drawn : drawnPixels(Screen::main().bounds().size);
}

}  // namespace ui
