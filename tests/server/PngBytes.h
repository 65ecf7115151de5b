#pragma once
// PNG bytes built by hand, for the server's picture checks and the strangers' bench.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane_server::test {

inline std::string big32(uint32_t value) {
    std::string out;
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((value >> shift) & 0xff));
    return out;
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big32(static_cast<uint32_t>(data.size())) + body + big32(static_cast<uint32_t>(crc));
}

// A whole PNG of zeros, `width` x `height` pixels of `depth` bits and PNG colour type `colour`
// (6: RGBA), deflated as it is made: a few hundred KB can inflate to hundreds of MB.
inline std::string zeroPng(uint32_t width, uint32_t height, int depth, int colour) {
    int channels = colour == 6 ? 4 : colour == 2 ? 3 : colour == 4 ? 2 : 1;
    size_t row = 1 + (size_t{width} * channels * depth + 7) / 8;
    z_stream stream{};
    deflateInit(&stream, 9);
    std::vector<unsigned char> zeros(row * 64, 0), out(1 << 20);
    std::string packed;
    for (uint32_t y = 0; y < height; y += 64) {
        uint32_t rows = std::min<uint32_t>(64, height - y);
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(row * rows);
        bool last = y + rows >= height;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (last && stream.avail_in > 0));
    }
    deflateEnd(&stream);
    std::string header =
        big32(width) + big32(height) + static_cast<char>(depth) + static_cast<char>(colour) + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

}  // namespace tolvane_server::test
