#pragma once
// Pictures decoded from the network, kept by URL within a byte budget, so that a list that
// shows a picture again (a row scrolled back, the same avatar in many rows) neither decodes
// it again nor holds two bitmaps of it. Each is kept with a fingerprint of the bytes it was
// decoded from, and found only by the same one: a URL whose bytes changed is decoded
// anew. A picture costs its bitmap's bytes; once the pictures kept (with, for the shared
// cache, the scaled copies and drawings kept beside pictures) pass the budget, the least
// recently used go first. A picture larger than
// the whole budget is not kept. A picture decoded reduced, for a view that draws it small, is
// kept with the size it was made for and found only for a view that draws it no larger; one
// kept without a size (the whole picture) is found for every view. Any thread: the decode
// road looks pictures up and keeps them on the background queue.

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ui/Image.h"

namespace ui {

class DecodedImageCache {
  public:
    // Some 300 avatars as a list draws them, a dozen screens of rows back, or two
    // full-screen photos beside a screen of them: more is seldom shown again before it goes,
    // and each picture kept is resident for good.
    static constexpr std::size_t kDefaultBudget = 8u << 20;

    // The one loadRemoteImage uses.
    static DecodedImageCache& shared();

    explicit DecodedImageCache(std::size_t budgetBytes = kDefaultBudget);
    DecodedImageCache(const DecodedImageCache&) = delete;
    DecodedImageCache& operator=(const DecodedImageCache&) = delete;

    // The picture kept for `url` from bytes of that fingerprint that serves a view drawing
    // `drawn` pixels (zero: the whole picture) with at most `maxPixels` pixels (0: any), now
    // the most recently used; null when none is.
    Image find(const std::string& url, std::size_t fingerprint, Size drawn = {}, long long maxPixels = 0);
    // Keeps `image` for `url` (replacing what was kept), made for a view drawing `madeFor`
    // pixels (zero: the whole picture), then lets the least recently used go until the rest
    // fit the budget. A null image is not kept.
    void insert(const std::string& url, std::size_t fingerprint, const Image& image, Size madeFor = {});

    // Lets the least recently used of the pictures whose URL starts with `prefix` go, past
    // the `count` most recently used of them: a kind of picture of its own share.
    void keepAtMost(std::string_view prefix, std::size_t count);

    // What the kept pictures' bitmaps take.
    std::size_t bytes() const;
    std::size_t budget() const { return budget_; }
    std::size_t count() const;
    void clear();

    // The bytes a picture's bitmap takes.
    static std::size_t costOf(const Image& image);

  private:
    struct Entry {
        std::string url;
        std::size_t fingerprint = 0;
        Image image;
        std::size_t cost = 0;
        Size madeFor;  // zero for the whole picture
    };
    void removeLocked(std::list<Entry>::iterator it);

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

}  // namespace ui
