#pragma once
// The dynamic value of the client: decoded JSON, user-defaults values, notification
// objects and every model field that takes a value "as it comes". Headers that only name
// or hold one include foundation/ValueDecl.h; this adds the dictionary's entries, the
// shared key text and the formatters.
//
// nil (absent) and null (a JSON null) are different kinds. The readers never throw and
// answer the way the client's logic expects from loosely typed data: see each reader.

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/Blocks.h"
#include "foundation/ValueDecl.h"
#include "foundation/internal/ValueNodes.h"

namespace foundation {

// An immutable text held once however many values and keys carry it: a dictionary key read
// from a reply is made once per reply rather than once per entry, and copying a string
// value costs a count. It reads as the std::string it holds.
class SharedString {
  public:
    SharedString() noexcept = default;
    SharedString(const char* s);  // nullptr gives the empty text
    // Explicit, so that a choice between a key and a std::string reads as a std::string.
    explicit SharedString(std::string s);
    explicit SharedString(std::string_view s);
    SharedString(const SharedString& other) noexcept : node_(other.node_) {
        if (node_) node_->retain();
    }
    SharedString(SharedString&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    SharedString& operator=(const SharedString& other) noexcept {
        SharedString(other).swap(*this);
        return *this;
    }
    SharedString& operator=(SharedString&& other) noexcept {
        SharedString(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedString() {
        if (node_ && node_->release()) destroy(node_);
    }
    void swap(SharedString& other) noexcept { std::swap(node_, other.node_); }

    const std::string& str() const noexcept { return node_ ? node_->value : emptyText(); }
    std::string_view view() const noexcept { return str(); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }

    // The std::string readers, for code that takes a key as a string.
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::string::const_iterator begin() const noexcept { return str().begin(); }
    std::string::const_iterator end() const noexcept { return str().end(); }
    char operator[](std::size_t i) const { return str()[i]; }
    char front() const { return str().front(); }
    char back() const { return str().back(); }
    template <class... Args>
    std::size_t find(Args&&... args) const {
        return str().find(std::forward<Args>(args)...);
    }
    template <class... Args>
    std::size_t rfind(Args&&... args) const {
        return str().rfind(std::forward<Args>(args)...);
    }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
    template <class T>
    bool starts_with(const T& s) const noexcept {
        return view().starts_with(s);
    }
    template <class T>
    bool ends_with(const T& s) const noexcept {
        return view().ends_with(s);
    }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    // Whether two keys hold the very same text object (an interned key).
    bool sameAs(const SharedString& other) const noexcept { return node_ == other.node_; }

    friend bool operator==(const SharedString& a, const SharedString& b) noexcept {
        return a.node_ == b.node_ || a.view() == b.view();
    }
    friend bool operator==(const SharedString& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedString& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedString& a, const char* b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedString& a, const SharedString& b) noexcept {
        if (a.node_ == b.node_) return std::strong_ordering::equal;
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const SharedString& a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const SharedString& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::strong_ordering operator<=>(const SharedString& a, const char* b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::string operator+(const SharedString& a, std::string_view b) {
        std::string out(a.view());
        out += b;
        return out;
    }
    friend std::string operator+(std::string_view a, const SharedString& b) {
        std::string out(a);
        out += b.view();
        return out;
    }
    friend std::string operator+(const SharedString& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const SharedString& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& os, const SharedString& s);

  private:
    friend class Value;
    template <class T>
    friend class BulkCopies;
    using Node = detail::Shared<std::string>;
    explicit SharedString(Node* adopted) noexcept : node_(adopted) {}
    static const std::string& emptyText() noexcept;
    static void destroy(Node* node) noexcept;
    Node* node_ = nullptr;
};

// Copies of one key or one value made by the thousand, as a reader makes them for every
// record that repeats a key or a short text. The references are taken on the node a large
// block at a time, so that a copy costs no locked add, and the ones not handed out go back
// when this goes. Each copy is a real reference, let go as any other, on any thread and at
// any time: the count cannot reach zero while this lives. T is SharedString or Value.
template <class T>
class BulkCopies {
  public:
    BulkCopies() noexcept = default;
    explicit BulkCopies(T original) noexcept : original_(std::move(original)) {}
    BulkCopies(BulkCopies&& other) noexcept
        : original_(std::move(other.original_)), unused_(std::exchange(other.unused_, 0)) {}
    BulkCopies& operator=(BulkCopies&& other) noexcept {
        BulkCopies(std::move(other)).swap(*this);
        return *this;
    }
    ~BulkCopies() {
        if (unused_ != 0) detail::nodeOf(node())->releaseUnused(unused_);
    }
    void swap(BulkCopies& other) noexcept {
        original_.swap(other.original_);
        std::swap(unused_, other.unused_);
    }

    const T& original() const noexcept { return original_; }

    T copy() noexcept {
        detail::RefCounted* const n = node();
        if (!n) return original_;
        if (unused_ == 0) {
            detail::nodeOf(n)->retainMany(kBlock);
            unused_ = kBlock;
        }
        --unused_;
        return adopt(n);
    }

  private:
    // Far more than one reader hands out, far less than the count can hold.
    static constexpr std::size_t kBlock = std::size_t{1} << (sizeof(std::size_t) * 4);

    detail::RefCounted* node() const noexcept {
        if constexpr (std::is_same_v<T, SharedString>) {
            return original_.node_;
        } else {
            return original_.holdsNode() ? original_.bits_.node : nullptr;
        }
    }
    T adopt(detail::RefCounted* n) const noexcept {
        if constexpr (std::is_same_v<T, SharedString>) {
            return SharedString(static_cast<SharedString::Node*>(n));
        } else {
            T v;
            v.kind_ = original_.kind_;
            v.bits_.node = n;
            return v;
        }
    }

    T original_;
    std::size_t unused_ = 0;  // references taken and not yet handed out
};

// Key order (std::string_view's): keys of one dictionary mostly differ in their first byte,
// which settles the order without a call to compare the rest.
inline bool keyBefore(std::string_view a, std::string_view b) noexcept {
    if (!a.empty() && !b.empty() && a.front() != b.front())
        return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
    return a < b;
}

namespace detail {

// Where a dictionary's entries live: on the heap, or, for a reader's tree (Value::InBlock),
// carved from this thread's block next to the nodes, so that a reply's dictionaries cost no
// heap allocation each and go back with their block on whichever thread lets the tree go.
// The choice travels with the entries when they move; a copy is the heap's. A large
// dictionary is the heap's all the same: the block gives small pieces only.
template <class T>
using EntriesAllocator = blocks::Allocator<T, blocks::kMaxPieceBytes, true>;

}  // namespace detail

// The entries of a dictionary value: keys kept sorted, so enumeration and JSON output are
// deterministic, in one flat array rather than a node per entry (replies hold millions of
// small fields, and a node costs more than the field). The interface is the ordered map's,
// with one difference to mind: inserting or erasing moves the entries, so references and
// iterators into a dictionary do not survive a change of its keys.
class Dictionary {
  public:
    using key_type = SharedString;
    using mapped_type = Value;
    using value_type = std::pair<SharedString, Value>;
    using Entries = std::vector<value_type, detail::EntriesAllocator<value_type>>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;
    using size_type = std::size_t;

    Dictionary() = default;
    // As the ordered map: of repeated keys the first is kept.
    Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries);
    template <class It>
    Dictionary(It first, It last) {
        for (; first != last; ++first) emplace(first->first, first->second);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }
    auto rbegin() const { return entries_.rbegin(); }
    auto rend() const { return entries_.rend(); }

    bool empty() const { return entries_.empty(); }
    size_type size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    void reserve(size_type n) { entries_.reserve(n); }
    void shrink_to_fit() { entries_.shrink_to_fit(); }

    iterator lower_bound(std::string_view key);
    const_iterator lower_bound(std::string_view key) const;
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // The value under `key`, made (nil) when missing.
    Value& operator[](std::string_view key);
    // Throws std::out_of_range when missing, as the ordered map does.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const;

    // Adds the entry when the key is missing; answers where the key's entry is and whether
    // it was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args);
    template <class V>
    std::pair<iterator, bool> emplace(std::string_view key, V&& v) {
        return try_emplace(key, std::forward<V>(v));
    }
    std::pair<iterator, bool> insert(value_type entry);
    template <class V>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, V&& v);
    template <class V>
    iterator insert_or_assign(const_iterator, std::string_view key, V&& v) {
        return insert_or_assign(key, std::forward<V>(v)).first;
    }

    iterator erase(const_iterator it) { return entries_.erase(it); }
    iterator erase(const_iterator first, const_iterator last) { return entries_.erase(first, last); }
    size_type erase(std::string_view key);

    // Entries for fromSorted that are carved from this thread's block, for a reader's tree.
    static Entries blockEntries() { return Entries(Entries::allocator_type(true)); }
    // Takes entries that are already in key order without repeats, as a reader that sorted
    // them does; the order is not checked again.
    static Dictionary fromSorted(Entries entries) {
        Dictionary d;
        d.entries_ = std::move(entries);
        return d;
    }

    bool operator==(const Dictionary& other) const { return entries_ == other.entries_; }

  private:
    Entries entries_;
};

inline Dictionary::iterator Dictionary::lower_bound(std::string_view key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, std::string_view k) { return keyBefore(e.first.view(), k); });
}
inline Dictionary::const_iterator Dictionary::lower_bound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, std::string_view k) { return keyBefore(e.first.view(), k); });
}
inline Dictionary::iterator Dictionary::find(std::string_view key) {
    const auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
}
inline Dictionary::const_iterator Dictionary::find(std::string_view key) const {
    const auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
}
inline Value& Dictionary::operator[](std::string_view key) { return try_emplace(key).first->second; }
inline Value& Dictionary::at(std::string_view key) {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("Dictionary::at");
    return it->second;
}
inline const Value& Dictionary::at(std::string_view key) const {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("Dictionary::at");
    return it->second;
}
template <class... Args>
std::pair<Dictionary::iterator, bool> Dictionary::try_emplace(std::string_view key, Args&&... args) {
    auto it = lower_bound(key);
    if (it != end() && it->first == key) return {it, false};
    it = entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    return {it, true};
}
inline std::pair<Dictionary::iterator, bool> Dictionary::insert(value_type entry) {
    auto it = lower_bound(entry.first);
    if (it != end() && it->first == entry.first) return {it, false};
    return {entries_.insert(it, std::move(entry)), true};
}
template <class V>
std::pair<Dictionary::iterator, bool> Dictionary::insert_or_assign(std::string_view key, V&& v) {
    auto it = lower_bound(key);
    if (it != end() && it->first == key) {
        it->second = std::forward<V>(v);
        return {it, false};
    }
    return {entries_.emplace(it, SharedString(key), std::forward<V>(v)), true};
}
inline Dictionary::size_type Dictionary::erase(std::string_view key) {
    const auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
}

}  // namespace foundation

template <>
struct std::hash<foundation::SharedString> {
    std::size_t operator()(const foundation::SharedString& s) const noexcept {
        return std::hash<std::string_view>()(s.view());
    }
};

template <>
struct fmt::formatter<foundation::SharedString> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const foundation::SharedString& s, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(s.view(), ctx);
    }
};

// "%@"-style formatting: nil prints "(null)", null prints "".
template <>
struct fmt::formatter<foundation::Value> : fmt::formatter<std::string> {
    template <class Ctx>
    auto format(const foundation::Value& v, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(v.description(), ctx);
    }
};
