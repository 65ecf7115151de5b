#pragma once

#include <string>

#include "Images.h"

namespace tolvane_server {

// The largest picture the server keeps: a phone photo fits with room to spare.
inline constexpr int kMaxPictureSide = 10000;
inline constexpr int64_t kMaxPicturePixels = 40'000'000;

// Decodes a whole PNG or JPEG upload: its size when every byte of it is a picture within the
// limits above, {0, 0} otherwise (a header alone, a cut-off or damaged file, a giant).
ImageSize decodePicture(const std::string& bytes);

}  // namespace tolvane_server
