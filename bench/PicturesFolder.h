#pragma once
// A person's Pictures folder for the photo library's benchmarks: many small pictures, since
// what is measured is the library's work and memory per picture, not decoding.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/Color.h"
#include "ui/Image.h"

namespace bench {

// The folder's time an hour old, as a library nobody writes to while it is looked at.
inline void setOld(const std::filesystem::path& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// `folders` sub-folders ("Album 0", ...) of `perFolder` pictures each, or with `folders` 0
// that many pictures in the folder itself. Every picture is the same small PNG.
inline std::filesystem::path picturesFolder(const std::filesystem::path& root, int folders, int perFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    const auto png = ui::Image::filled({4, 4}, ui::Color(0.3, 0.6, 0.9, 1), 1.0).pngData();
    auto fill = [&](const fs::path& folder, int count) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            std::ofstream(folder / ("IMG_" + std::to_string(100000 + i) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        setOld(folder);
    };
    if (folders == 0) {
        fill(root, perFolder);
    } else {
        for (int f = 0; f < folders; ++f) fill(root / ("Album " + std::to_string(f)), perFolder);
        setOld(root);
    }
    return root;
}

}  // namespace bench
