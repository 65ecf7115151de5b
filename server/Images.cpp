/*
 * Draws two-colour pictures, encodes them as PNG or JPEG bytes, and reads a picture's size without
 * decoding it. Both encoders start from the same RGB buffer: one packs it with zlib and writes the
 * PNG chunks by hand, the other feeds it row by row to libjpeg. The size reader shares nothing
 * with them, and no state is kept between calls.
 */
#include "Images.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tolvane_server {

namespace {

std::vector<uint8_t> pixels(int width, int height, Rgb from, Rgb to) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            // Multiplying before dividing keeps the diagonal's slope: at 100 by 50, row 25 is
            // centred on x = 50 and lightened from 41 to 59. Under 10 pixels wide there is no
            // band.
            bool band = std::abs(x - y * width / height) < width / 10;
            auto mix = [&](uint8_t a, uint8_t b) {
                int value = static_cast<int>(a + (b - a) * t);
                return static_cast<uint8_t>(band ? (value + 255) / 2 : value);
            };
            size_t at = (static_cast<size_t>(y) * width + x) * 3;
            out[at] = mix(from.r, to.r);
            out[at + 1] = mix(from.g, to.g);
            out[at + 2] = mix(from.b, to.b);
        }
    }
    return out;
}

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length counts the data alone, but the CRC also covers the four type letters, so the two are
// joined first.
void chunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBig32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string makePng(int width, int height, Rgb from, Rgb to) {
    auto rgb = pixels(width, height, from, to);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each PNG row begins with its filter type; 0 leaves the bytes as they are.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
                   static_cast<size_t>(width) * 3);
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 9) != Z_OK) {
        throw std::runtime_error("png compression failed");
    }
    // compress2 has replaced the bound in packedSize with the number of bytes it wrote.
    packed.resize(packedSize);
    std::string header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

std::string makeJpeg(int width, int height, Rgb from, Rgb to) {
    auto rgb = pixels(width, height, from, to);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer libjpeg allocated is the caller's to free, and its address and size are final
    // only after jpeg_finish_compress.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

ImageSize imageSize(const std::string& bytes) {
    auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    if (bytes.size() >= 24 && bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) {
        auto big = [&](size_t i) { return (at(i) << 24) | (at(i + 1) << 16) | (at(i + 2) << 8) | at(i + 3); };
        // 8 signature bytes, then 4 of chunk length and 4 of type, put the width at 16.
        return {big(16), big(20)};
    }
    if (bytes.size() < 4 || at(0) != 0xff || at(1) != 0xd8) return {};
    size_t i = 2;
    while (i + 9 < bytes.size()) {
        if (at(i) != 0xff) return {};
        uint8_t marker = at(i + 1);
        size_t length = (at(i + 2) << 8) | at(i + 3);
        // c4, c8 and cc lie in the range of frame markers but carry no frame size.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) return {(at(i + 7) << 8) | at(i + 8), (at(i + 5) << 8) | at(i + 6)};
        if (length < 2) return {};
        // length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20.
        i += 2 + length;
    }
    return {};
}

}  // namespace tolvane_server
