#pragma once
// How a list that the server hands out by page number (1 first) asks for its next page.
//
// PageCursor is for a list that counts the pages it received rather than the rows it holds:
// a full page moves it on, a short one ends the list.
// PageTrail is for a list that asks, at every pull, for the page after the last one that came
// back listing anything, a short one too: the rows a page brought (a server may list more than
// it was asked, or entries that make no row) never move it.
//
// ShownIds and appendUnshown are how every list that adds a page to its rows (asked by number,
// or from its last row's time or id) shows each entry once. The list moves on the server while a
// person reads it (new fans come in, a reply is posted), so a page may begin with the entries the
// one before it ended with, or list one entry twice: an entry whose id is shown already is not
// shown again, the first one staying where it is. The pages are counted in what the server
// listed all the same, so a page of nothing but repeats still moves a numbered list on.

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"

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

// The ids of the entries a list shows. An id is known by its text (a string as it came, a
// number in its text form, so 7 and "7" are one); an entry whose id is anything else or shows
// nothing has none to be told apart by, and is always shown.
class ShownIds {
  public:
    ShownIds() = default;
    // The ids of `entries`, each read by `idOf`.
    template <class Entries, class IdOf>
    ShownIds(const Entries& entries, IdOf idOf) {
        for (const auto& entry : entries) admit(idOf(entry));
    }

    // Whether an entry with `id` is to be shown: it has no id, or one not shown yet (which is
    // shown from now on).
    bool admit(const foundation::Value& id);
    void clear() { shown_.clear(); }

  private:
    std::unordered_set<std::string> shown_;
};

// The id field `id` of a list's entry; an entry that is not there has none.
template <class Model>
const foundation::Value& entryId(const std::shared_ptr<Model>& entry, foundation::Value Model::*id) {
    static const foundation::Value none;
    return entry ? (*entry).*id : none;
}

// Appends to `shown` the entries of `page`, in their order, whose id (the field `id`) is not
// among those of `shown` nor of an entry of `page` before it. Returns how many went in.
template <class Model, class Allocator, class Page>
std::size_t appendUnshown(std::vector<std::shared_ptr<Model>, Allocator>& shown, Page&& page,
                          foundation::Value Model::*id) {
    ShownIds ids(shown,
                 [id](const std::shared_ptr<Model>& entry) -> const foundation::Value& { return entryId(entry, id); });
    const std::size_t before = shown.size();
    for (auto& entry : page) {
        if (!ids.admit(entryId(entry, id))) continue;
        if constexpr (std::is_lvalue_reference_v<Page>) shown.push_back(entry);
        else shown.push_back(std::move(entry));
    }
    return shown.size() - before;
}
