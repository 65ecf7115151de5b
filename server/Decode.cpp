#include "Decode.h"

#include <jpeglib.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tolvane_server {

namespace {

bool withinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

uint32_t big32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Every chunk with its checksum, a sane header, and image data that inflates to exactly the
// rows the header promises, each with a known filter.
ImageSize decodePng(const std::string& bytes) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 8;
    int64_t width = 0, height = 0;
    int depth = 0, colour = 0;
    bool header = false, end = false;
    std::string compressed;
    while (!end) {
        if (at + 12 > bytes.size()) return {};
        uint32_t length = big32(data + at);
        if (length > bytes.size() - at - 12) return {};
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, length + 4));
        if (crc != big32(body + length)) return {};
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (!header && name != "IHDR") return {};
        if (name == "IHDR") {
            if (header || length != 13) return {};
            header = true;
            width = big32(body), height = big32(body + 4);
            depth = body[8], colour = body[9];
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) return {};  // no interlacing
            if (!withinLimits(width, height)) return {};
        } else if (name == "IDAT") {
            compressed.append(reinterpret_cast<const char*>(body), length);
        } else if (name == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
    bool depthOk = depth == 8 || (depth == 16 && colour != 3) ||
                   ((colour == 0 || colour == 3) && depth < 8 && (depth == 1 || depth == 2 || depth == 4));
    if (channels == 0 || !depthOk) return {};
    size_t row = 1 + static_cast<size_t>((width * channels * depth + 7) / 8);
    size_t expected = row * static_cast<size_t>(height);
    std::vector<unsigned char> pixels(expected + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = pixels.data();
    stream.avail_out = static_cast<uInt>(pixels.size());
    int result = inflate(&stream, Z_FINISH);
    size_t produced = pixels.size() - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != expected) return {};
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        if (pixels[y * row] > 4) return {};
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged = false;
};

ImageSize decodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
    };
    // A warning is damaged data (a cut-off file is filled with grey): not a picture we keep.
    errors.base.emit_message = [](j_common_ptr common, int level) {
        if (level < 0) reinterpret_cast<JpegErrors*>(common->err)->damaged = true;
    };
    errors.base.output_message = [](j_common_ptr) {};
    ImageSize size;
    std::vector<JSAMPLE> line;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && withinLimits(info.image_width, info.image_height)) {
            jpeg_start_decompress(&info);
            line.resize(static_cast<size_t>(info.output_width) * info.output_components);
            while (info.output_scanline < info.output_height && !errors.damaged) {
                JSAMPROW row = line.data();
                jpeg_read_scanlines(&info, &row, 1);
            }
            if (!errors.damaged) {
                jpeg_finish_decompress(&info);
                if (!errors.damaged) size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return size;
}

}  // namespace

ImageSize decodePicture(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) return decodePng(bytes);
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8) {
        return decodeJpeg(bytes);
    }
    return {};
}

}  // namespace tolvane_server
