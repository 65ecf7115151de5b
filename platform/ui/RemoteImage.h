#pragma once
// Pictures from the network for the screens: bytes through the shared image cache, decoded
// on the global background queue, handed over on the main loop. A large picture costs the
// main loop nothing but the hand-over. Decoded pictures are kept within a byte budget
// (DecodedImageCache::shared()), so one shown again is handed over without a decode.

#include <functional>
#include <string>

#include "net/ImageCache.h"
#include "ui/Image.h"

namespace ui {

// `image` is null when the fetch failed or the bytes are no picture; `fetch` tells which
// (its error, or the bytes that did not decode).
using RemoteImageCompletion = std::function<void(const net::ImageCache::Result& fetch, const Image& image)>;

// Main loop only. The completion runs on the main loop, always after this call returned,
// also when the bytes were cached.
void loadRemoteImage(const std::string& url, RemoteImageCompletion completion);

// The picture loadRemoteImage would hand over for `url` when it is kept decoded from the very
// bytes the image cache holds for it: a list showing an author's picture again has it at
// once, without a placeholder, a read of the file, or a trip through the background queue.
// Null otherwise (loadRemoteImage then does the work). Main loop only.
Image rememberedRemoteImage(const std::string& url);

}  // namespace ui
