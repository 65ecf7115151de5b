#pragma once
// Reads a folder of pictures the way the photo library takes it: the image files (.jpg,
// .jpeg, .png) directly in the folder, and those of each sub-folder; hidden files and
// folders are passed over. A folder keeps at most `maxImages` pictures (the newest by
// modification time) and at most `maxAlbums` sub-folders (the first by name).
//
// A reader keeps what it last found in each folder with the folder's modification time,
// and lists again only a folder whose time moved (a file added, removed or renamed in it):
// a library of a hundred folders that did not change is read with a hundred stats. A
// folder whose time lies within the last seconds is listed again on the next read too,
// since a second change within the clock's resolution would not move it. A picture
// rewritten in place keeps the date it was first read with until its folder changes.
//
// One reader reads on one thread at a time (its own lock). What it hands out is never
// changed afterwards, so it can pass to another thread; a folder that did not change hands
// out the same listing again, which is how a reader of the result tells it unchanged.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace services {

// A picture of a folder: its name there (the folder is the reader's to know, so that a
// library of a hundred thousand pictures holds each one's path parts once).
struct PictureFile {
    std::string name;
    double modified = 0;  // seconds since the epoch
};

// One folder's pictures, in name order.
struct PictureListing {
    std::vector<PictureFile> files;
};

struct PictureFolderScan {
    bool readable = false;
    std::shared_ptr<const PictureListing> roll;  // the folder's own pictures
    // Sub-folders by name, each with its pictures.
    std::vector<std::pair<std::string, std::shared_ptr<const PictureListing>>> albums;
};

class PictureFolderReader {
  public:
    PictureFolderReader(std::size_t maxImages, std::size_t maxAlbums);
    PictureFolderScan read(const std::filesystem::path& folder);

  private:
    struct Kept {
        std::filesystem::file_time_type modified;
        std::shared_ptr<const PictureListing> listing;
        std::vector<std::filesystem::path> subfolders;  // in name order
    };
    // The folder's pictures (and its sub-folders when `withSubfolders`), from what was kept
    // while the folder's time stands still. Null when the folder cannot be read.
    const Kept* folderLocked(const std::filesystem::path& folder, bool withSubfolders,
                             std::map<std::filesystem::path, Kept>& seen);

    const std::size_t maxImages_;
    const std::size_t maxAlbums_;
    std::mutex mutex_;
    std::map<std::filesystem::path, Kept> kept_;
};

}  // namespace services
