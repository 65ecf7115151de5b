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
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// One folder's pictures, in name order: their names in one block of text and their
// modification times (seconds since the epoch) side by side, so that a folder of thousands
// of pictures costs some thirty bytes a picture and a handful of allocations (the folder is
// the reader's to know).
class PictureListing {
  public:
    std::size_t size() const { return modified_.size(); }
    bool empty() const { return modified_.empty(); }
    std::string_view name(std::size_t i) const {
        return std::string_view(names_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }
    double modified(std::size_t i) const { return modified_[i]; }
    // The position of the picture named `name`, if there is one.
    std::optional<std::size_t> find(std::string_view name) const;
    bool operator==(const PictureListing& other) const {
        return names_ == other.names_ && starts_ == other.starts_ && modified_ == other.modified_;
    }

    // Appends a picture; the caller adds them in name order.
    void add(std::string_view name, double modified);
    void reserve(std::size_t pictures, std::size_t nameBytes);

  private:
    std::string names_;
    std::vector<std::uint32_t> starts_{0};  // one more than the pictures: each name's end too
    std::vector<double> modified_;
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
