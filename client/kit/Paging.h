#pragma once
// How a list that the server hands out by page number (1 first) asks for its next page.
//
// PageCursor is for a list that counts the pages it received rather than the rows it holds:
// a full page moves it on, a short one ends the list.
// PageTrail is for a list that asks, at every pull, for the page after the last one that came
// back listing anything, a short one too: the rows a page brought (a server may list more than
// it was asked, or entries that make no row) never move it.

#include <cstddef>

class PageCursor {
  public:
    explicit PageCursor(int pageSize) : pageSize_(pageSize > 0 ? pageSize : 1) {}

    int pageSize() const { return pageSize_; }
    // The page to ask for: the first after reset(), else the one after the last full page.
    int next() const { return next_; }
    bool noMore() const { return noMore_; }
    void reset() {
        next_ = 1;
        noMore_ = false;
    }
    // A page came back with `count` rows: a full one moves on, a short one ends the list.
    void arrived(std::size_t count) {
        if (count >= static_cast<std::size_t>(pageSize_)) ++next_;
        else noMore_ = true;
    }

  private:
    int pageSize_;
    int next_ = 1;
    bool noMore_ = false;
};

class PageTrail {
  public:
    // The page to ask for: 1 after reset(), else the one after the last that listed anything.
    int next() const { return last_ + 1; }
    void reset() { last_ = 0; }
    // Page `page` came back listing `listed` entries; one that listed none holds no place, so
    // it is asked for again.
    void arrived(int page, std::size_t listed) {
        if (listed > 0) last_ = page;
    }

  private:
    int last_ = 0;
};
