#pragma once
// Pictures from the network for the screens: bytes through the shared image cache, decoded
// on the global background queue, handed over on the main loop. A large picture costs the
// main loop nothing but the hand-over. Decoded pictures are kept within a byte budget
// (DecodedImageCache::shared()), so one shown again is handed over without a decode.
//
// A picture is decoded to the size its view draws (Image::fromDataReduced), never to the
// size its file declares: a few kilobytes of PNG may declare a picture of hundreds of
// megabytes, and an avatar needs a few thousand pixels of it. One shown whole (a photo at
// full size) is decoded whole, within kMaxRemotePicturePixels; past that it is reduced.

#include <functional>
#include <string>

#include "net/ImageCache.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace ui {

class View;

// The most pixels one picture from the network may be decoded into: a 12-megapixel photo.
inline constexpr long long kMaxRemotePicturePixels = 12'000'000;

// `image` is null when the fetch failed or the bytes are no picture (or one refused by its
// bounds); `fetch` tells which (its error, or the bytes that did not decode).
using RemoteImageCompletion = std::function<void(const net::ImageCache::Result& fetch, const Image& image)>;

// Main loop only. The completion runs on the main loop, always after this call returned,
// also when the bytes were cached. `drawn` is the size in pixels of what the view draws the
// picture into (its bounds at the screen's scale): the picture is decoded to the smallest
// reduction whose sides are still at least that, for any content mode, and within a few
// times the view's own pixels (a strip far longer than the view is reduced past it). Zero:
// the whole picture, for one shown whole.
void loadRemoteImage(const std::string& url, Size drawn, RemoteImageCompletion completion);
inline void loadRemoteImage(const std::string& url, RemoteImageCompletion completion) {
    loadRemoteImage(url, Size{}, std::move(completion));
}

// The picture loadRemoteImage would hand over for `url` and a view drawing `drawn` pixels
// when it is kept decoded from the very bytes the image cache holds for it: a list showing
// an author's picture again has it at once, without a placeholder, a read of the file, or a
// trip through the background queue. Null otherwise (loadRemoteImage then does the work).
// Main loop only.
Image rememberedRemoteImage(const std::string& url, Size drawn = {});

// The pixels a view of `points` draws on the main screen: its size at the screen's scale,
// rounded up; zero for no size.
Size drawnPixels(Size points);
// The pixels `view` draws a picture into: its bounds at the screen's scale. One not laid out
// yet draws at most the screen.
Size drawnPixels(const View& view);

}  // namespace ui
