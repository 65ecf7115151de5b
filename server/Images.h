#pragma once

#include <cstdint>
#include <string>

namespace tolvane_server {

struct Rgb {
    uint8_t r, g, b;
};

// Simple pictures drawn by code for the demo data: a diagonal blend of two colours with a
// lighter band, so pictures of one seed differ at a glance.
std::string makePng(int width, int height, Rgb from, Rgb to);
std::string makeJpeg(int width, int height, Rgb from, Rgb to);

struct ImageSize {
    int width = 0;
    int height = 0;
};
// Reads the size from a PNG or JPEG header; {0, 0} when the bytes are neither.
ImageSize imageSize(const std::string& bytes);

}  // namespace tolvane_server
