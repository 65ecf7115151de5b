#pragma once
// Camera photos too large to decode whole, for the tests of what is shown of them.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tolvane::test {

// A camera photo too large to decode whole (red left half, blue right half), written row by
// row as a camera writes it: no bitmap of its size is made to make it.
inline void writeLargeHalves(const std::filesystem::path& file, unsigned w, unsigned h, bool png) {
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3, 0);
    for (unsigned x = 0; x < w; ++x) row[x * 3 + (x < w / 2 ? 0 : 2)] = 0xff;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    if (png) {
        png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(write);
        png_init_io(write, out);
        png_set_IHDR(write, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(write, 1);
        png_write_info(write, info);
        for (unsigned y = 0; y < h; ++y) png_write_row(write, row.data());
        png_write_end(write, info);
        png_destroy_write_struct(&write, &info);
    } else {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = w;
        cinfo.image_height = h;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 80, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < h) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
    }
    std::fclose(out);
}

}  // namespace tolvane::test
