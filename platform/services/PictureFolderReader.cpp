/*
 * Turns a folder and its direct sub-folders into name-sorted listings, reusing earlier results
 * while a folder's time stands still. read() takes the lock, runs folderLocked on the root and
 * then on each sub-folder the root reported. Each call looks in kept_ for the previous result and
 * writes its own into a new map, which replaces kept_ at the end.
 */
#include "services/PictureFolderReader.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "foundation/Strings.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// A folder changed this recently may change again within the same tick of its time.
constexpr auto kSettledAfter = std::chrono::seconds(2);

bool isHiddenEntry(const fs::path& path) { return path.filename().string().starts_with('.'); }

bool isPictureFile(const fs::path& path) {
    const std::string ext = foundation::toLower(path.extension().string());
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// One shared instance, so an album that stays unreadable hands out the same pointer on every read
// and counts as unchanged.
const std::shared_ptr<const PictureListing>& emptyListing() {
    static const auto empty = std::make_shared<const PictureListing>();
    return empty;
}

// The file clock's epoch is up to the implementation, so the time goes through the system clock
// before it is counted.
double secondsSinceEpoch(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

}  // namespace

// Lower-bound search, which relies on add() having been called in byte order of the names. With a,
// c, e, looking for "d" moves low to 2, where "e" differs, so the result is empty; an empty
// listing fails the low < size() test.
std::optional<std::size_t> PictureListing::find(std::string_view name) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (this->name(middle) < name) low = middle + 1;
        else high = middle;
    }
    if (low < size() && this->name(low) == name) return low;
    return std::nullopt;
}

// Since starts_ begins with 0, adding "a.jpg" and "bc.png" gives 0, 5, 11, and name(1) is the 6
// bytes from 5.
void PictureListing::add(std::string_view name, double modified) {
    names_.append(name);
    starts_.push_back(static_cast<std::uint32_t>(names_.size()));
    modified_.push_back(modified);
}

void PictureListing::reserve(std::size_t pictures, std::size_t nameBytes) {
    names_.reserve(nameBytes);
    starts_.reserve(pictures + 1);
    modified_.reserve(pictures);
}

PictureFolderReader::PictureFolderReader(std::size_t maxImages, std::size_t maxAlbums)
    : maxImages_(maxImages), maxAlbums_(maxAlbums) {}

// The caller holds mutex_. The result points into `seen`, whose map nodes stay in place while
// other folders are added.
const PictureFolderReader::Kept* PictureFolderReader::folderLocked(const fs::path& folder, bool withSubfolders,
                                                                   std::map<fs::path, Kept>& seen) {
    std::error_code ec;
    // Taken before the listing, so a change made during it leaves a later time than the one kept.
    const auto modified = fs::last_write_time(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return nullptr;
    const bool settled = fs::file_time_type::clock::now() - modified > kSettledAfter;
    if (const auto kept = kept_.find(folder); kept != kept_.end() && kept->second.modified == modified) {
        // An unsettled folder is listed again; what it lists is still compared with what was
        // kept, so an unchanged folder keeps handing out the same listing.
        if (settled) return &(seen[folder] = kept->second);
    }

    // What the folder holds is gathered as compactly as it is kept: a folder of a hundred
    // thousand pictures is read with a few large buffers, not one string a picture.
    PictureListing all;
    // Positions in `all`: choosing and sorting move these numbers, not the names.
    std::vector<std::uint32_t> order;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (isHiddenEntry(path)) continue;
        std::error_code typeEc;
        // Without `withSubfolders` a directory falls through and is dropped below as no regular
        // file, even if named "x.jpg".
        if (withSubfolders && it->is_directory(typeEc)) {
            subfolders.push_back(path);
            continue;
        }
        if (!isPictureFile(path) || !it->is_regular_file(typeEc)) continue;
        std::error_code timeEc;
        // A picture whose time can't be read gets 0 and so ranks among the oldest when the folder
        // is cut.
        const auto time = it->last_write_time(timeEc);
        order.push_back(static_cast<std::uint32_t>(all.size()));
        all.add(path.filename().native(), timeEc ? 0.0 : secondsSinceEpoch(time));
    }
    // With a limit of 2, times 10, 30, 20 keep 30 and 20. The selection leaves them in no set
    // order, hence the sort afterwards.
    if (order.size() > maxImages_) {
        const auto cut = order.begin() + static_cast<std::ptrdiff_t>(maxImages_);
        // The newest; between pictures of one time the first by name, so the choice is the
        // same on every read.
        std::nth_element(order.begin(), cut, order.end(), [&all](std::uint32_t a, std::uint32_t b) {
            return all.modified(a) != all.modified(b) ? all.modified(a) > all.modified(b) : all.name(a) < all.name(b);
        });
        order.erase(cut, order.end());
    }
    std::sort(order.begin(), order.end(),
              [&all](std::uint32_t a, std::uint32_t b) { return all.name(a) < all.name(b); });
    // Directory iteration has no fixed order, so sorting must come before the cut to keep the
    // first by name.
    std::sort(subfolders.begin(), subfolders.end());
    if (subfolders.size() > maxAlbums_) subfolders.resize(maxAlbums_);
    auto found = std::make_shared<PictureListing>();
    std::size_t nameBytes = 0;
    for (const std::uint32_t i : order) nameBytes += all.name(i).size();
    found->reserve(order.size(), nameBytes);
    for (const std::uint32_t i : order) found->add(all.name(i), all.modified(i));
    all = {};
    order = {};

    // An unsettled folder is kept under the minimum time, which its real time won't match, so the
    // next read lists it again.
    Kept fresh{settled ? modified : fs::file_time_type::min(), nullptr, std::move(subfolders)};
    const auto kept = kept_.find(folder);
    const bool same = kept != kept_.end() && kept->second.listing && kept->second.subfolders == fresh.subfolders &&
                      *kept->second.listing == *found;
    fresh.listing = same ? kept->second.listing : std::shared_ptr<const PictureListing>(std::move(found));
    return &(seen[folder] = std::move(fresh));
}

PictureFolderScan PictureFolderReader::read(const fs::path& folder) {
    std::lock_guard lock(mutex_);
    PictureFolderScan scan;
    std::map<fs::path, Kept> seen;
    const Kept* root = folderLocked(folder, true, seen);
    if (root) {
        scan.readable = true;
        scan.roll = root->listing;
        const auto subfolders = root->subfolders;
        for (const auto& sub : subfolders) {
            const Kept* album = folderLocked(sub, false, seen);
            // A sub-folder that vanished after the root was listed still appears, with no
            // pictures.
            scan.albums.emplace_back(sub.filename().string(), album ? album->listing : emptyListing());
        }
    }
    // Folders gone since are forgotten.
    kept_ = std::move(seen);
    return scan;
}

}  // namespace services
