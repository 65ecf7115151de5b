#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "Api.h"
#include "Images.h"

namespace tolvane_server {

// The largest picture the server keeps: a phone photo fits with room to spare.
inline constexpr int kMaxPictureSide = 10000;
inline constexpr int64_t kMaxPicturePixels = 40'000'000;
// What checking a PNG may cost, from its header alone: the bytes its rows inflate to (pixels
// times the bytes of one), at most those of the largest picture in 8-bit RGBA. A deeper one is
// refused before a row of it is inflated. (A JPEG's samples, at most 4 a pixel, stay within.)
inline constexpr int64_t kMaxPictureBytes = kMaxPicturePixels * 4;

// Decodes a whole PNG or JPEG upload: its size when every byte of it is a picture within the
// limits above, {0, 0} otherwise (a header alone, a cut-off or damaged file, a giant, one that
// would inflate past kMaxPictureBytes, a JPEG of more than 100 scans, one that takes longer
// than the time limit).
// Nothing may follow the picture's end. Memory stays small whatever the header declares.
ImageSize decodePicture(const std::string& bytes);
// A picture taking longer than this to decode is refused (10 s unless changed).
void setDecodeTimeLimit(std::chrono::milliseconds limit);
// Runs before each picture is decoded; empty: nothing. Tests count decodes with it.
void setDecodeWatcher(std::function<void()> watcher);
// decodePicture of an upload's content, decoded on the first call only.
ImageSize decodeUpload(const Upload& upload);

}  // namespace tolvane_server
