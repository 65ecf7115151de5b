#pragma once
// The property mapper of the plain models: each model declares, once and next to its
// class, a key table (JSON key -> field) and fills itself from a reply dictionary with it.
//
//     const ModelMapping<GGClassItem>& GGClassItem::mappingDict() {
//         static const ModelMapping<GGClassItem> table{
//             {"id", "classId", &GGClassItem::classId},
//             {"name", "className", &GGClassItem::className},
//         };
//         return table;
//     }
//
// Values are copied as they come, without any conversion: a number stays a number even
// where the screens read text, and the reverse. A JSON null clears the field; keys the
// table does not list are ignored; fields whose keys are missing keep their value.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/MutableList.h"
#include "core/RecordAllocator.h"
#include "foundation/Value.h"

namespace models::detail {

// A JSON key against a table's key in the dictionary's order (foundation::keyBefore's):
// negative, zero or positive. Keys are short and often share their first letters, so a loop
// here answers sooner than a call to compare them.
inline int compareKeys(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace models::detail

template <class T>
class ModelMapping {
  public:
    // For the rare field that must see the value itself (set through a function).
    using Setter = void (*)(T&, foundation::Value);

    struct Entry {
        Entry(std::string_view key, std::string_view property, foundation::Value T::*member)
            : jsonKey(key), propertyName(property), field(member) {}
        Entry(std::string_view key, std::string_view property, Setter set)
            : jsonKey(key), propertyName(property), setter(set) {}

        std::string_view jsonKey;
        std::string_view propertyName;
        foundation::Value T::*field = nullptr;
        Setter setter = nullptr;
    };

    ModelMapping(std::initializer_list<Entry> entries) : entries_(entries) {
        byKey_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) byKey_.push_back(i);
        std::stable_sort(byKey_.begin(), byKey_.end(),
                         [this](std::size_t a, std::size_t b) { return entries_[a].jsonKey < entries_[b].jsonKey; });
    }

    // Copies every listed key of `source` into `record`. Anything but a dictionary maps
    // nothing.
    void apply(T& record, const foundation::Value& source) const {
        const foundation::Dictionary* dict = source.asDictionary();
        if (!dict) return;
        walk(*dict, [&](const Entry& e, const foundation::Value& v) { assign(record, e, v); });
    }

    // As apply, but takes the listed values out of `source` (they are left nil there)
    // instead of copying them: for a reply tree that is built into records and then
    // dropped. A dictionary shared with other holders is copied once first, so they see
    // no change.
    void applyTaking(T& record, foundation::Value& source) const {
        if (!source.isDictionary()) return;
        walk(source.mutableDictionary(),
             [&](const Entry& e, foundation::Value& v) { assign(record, e, std::exchange(v, foundation::Value())); });
    }

    // The table as a dictionary, JSON key -> field name.
    foundation::Value dictionary() const {
        foundation::Dictionary d;
        for (const Entry& e : entries_) d.emplace(std::string(e.jsonKey), e.propertyName);
        return foundation::Value(std::move(d));
    }

    // Starts bringing in the nodes `record`'s listed fields hold, for its destructor to call
    // before its members go: a page of records is let go on another thread than the one that
    // made it, so each field's node is a cache miss, and asked for together the misses
    // overlap instead of coming one after another.
    void prefetchFields(const T& record) const noexcept {
        for (const Entry& e : entries_)
            if (e.field) (record.*e.field).prefetchNode();
    }
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // Sets the field of `e` in `record` to `v`; a JSON null clears the field.
    static void assign(T& record, const Entry& e, foundation::Value v) {
        if (v.isNull()) v = foundation::Value();
        if (e.field) {
            record.*(e.field) = std::move(v);
        } else if (e.setter) {
            e.setter(record, std::move(v));
        }
    }

  private:
    // Calls `visit` for every entry of the table whose key `dict` holds. Both the table (by
    // key) and the dictionary are sorted: one merged walk instead of a lookup per entry,
    // since feeds map thousands of records.
    template <class Dict, class Visit>
    void walk(Dict& dict, Visit&& visit) const {
        auto it = dict.begin();
        for (std::size_t index : byKey_) {
            const Entry& e = entries_[index];
            int order = -1;
            while (it != dict.end() && (order = models::detail::compareKeys(it->first, e.jsonKey)) < 0) ++it;
            if (it == dict.end()) break;
            if (order != 0 || it->second.isNil()) continue;
            visit(e, it->second);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::size_t> byKey_;  // positions in entries_, ordered by JSON key
};

namespace models {

// How many records of one kind may nest inside each other (a repost of a repost ..., a
// reply to a reply ...). Deeper levels of hostile or broken input are dropped.
inline constexpr int kMaxNesting = 16;

// The keys a builder reads of one record: its key table's and the `N` it reads itself (nested
// records and lists, values it needs first). A feed maps thousands of records of a dozen keys
// or more each, so they are all found in one merged walk over the record's sorted entries
// rather than by a search per key.
template <class T, std::size_t N>
class RecordKeys {
  public:
    static constexpr std::size_t kMaxKeys = 64;

    // The values of one record found by the walk: each in place in the record's dictionary
    // (which must not change its keys meanwhile). V is `foundation::Value` to take them,
    // `const foundation::Value` to copy them.
    template <class V>
    class Found {
      public:
        // The value under the builder's own key `index` (its position in the list the keys
        // were made with), or nil.
        template <class Index>
        V& operator[](Index index) {
            V* v = slots_[table_.size() + static_cast<std::size_t>(index)];
            return v ? *v : none();
        }

        // Fills the key table's fields of `record`, taking or copying as V says; as
        // ModelMapping's apply: a null clears a field, missing keys leave it.
        void assign(T& record) {
            const auto& entries = table_.entries();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                V* v = slots_[i];
                if (!v) continue;
                if constexpr (std::is_const_v<V>) {
                    ModelMapping<T>::assign(record, entries[i], *v);
                } else {
                    ModelMapping<T>::assign(record, entries[i], std::exchange(*v, foundation::Value()));
                }
            }
        }

      private:
        friend class RecordKeys;
        // Only the slots of this kind's keys are cleared: the whole array is several times
        // what most kinds use, and a feed makes thousands of these.
        explicit Found(const ModelMapping<T>& table) : table_(table) { std::fill_n(slots_, table.size() + N, nullptr); }
        V& none() {
            if constexpr (std::is_const_v<V>) {
                return foundation::nilValue();
            } else {
                none_ = foundation::Value();
                return none_;
            }
        }

        const ModelMapping<T>& table_;
        V* slots_[kMaxKeys];  // the first table_.size() + N in use
        foundation::Value none_;
    };

    RecordKeys(const ModelMapping<T>& table, const std::array<std::string_view, N>& own) : table_(table) {
        if (table.size() + N > kMaxKeys) throw std::length_error("RecordKeys: too many keys");
        for (std::size_t i = 0; i < table.size(); ++i) byKey_.push_back({table.entries()[i].jsonKey, i});
        for (std::size_t i = 0; i < N; ++i) byKey_.push_back({own[i], table.size() + i});
        std::stable_sort(byKey_.begin(), byKey_.end(),
                         [](const Key& a, const Key& b) { return foundation::keyBefore(a.text, b.text); });
    }

    // Finds every key in `dictionary`. Taking, a dictionary shared with other holders is
    // copied once first, so they see no change. Anything but a dictionary finds nothing.
    template <class Source>
    Found<Source> find(Source& dictionary) const {
        Found<Source> found(table_);
        if (!dictionary.isDictionary()) return found;
        auto& entries = [&]() -> auto& {
            if constexpr (std::is_const_v<Source>) {
                return *dictionary.asDictionary();
            } else {
                return dictionary.mutableDictionary();
            }
        }
        ();
        // Records of one kind come with the same key objects (a reply makes each key text
        // once): where this record's keys are the very ones of the last record this thread
        // walked, the keys' places are known without comparing a text.
        Shape& shape = lastShape();
        if (shape.owner == this && shape.keys.size() == entries.size() &&
            std::equal(
                entries.begin(), entries.end(), shape.keys.begin(),
                [](const auto& entry, const foundation::SharedString& key) { return entry.first.sameAs(key); })) {
            for (const Place& place : shape.places) {
                auto& value = entries.begin()[static_cast<std::ptrdiff_t>(place.entry)].second;
                if (!value.isNil()) found.slots_[place.slot] = &value;
            }
            return found;
        }
        shape.owner = nullptr;
        shape.places.clear();
        auto it = entries.begin();
        for (const Key& key : byKey_) {
            int order = -1;
            while (it != entries.end() && (order = detail::compareKeys(it->first, key.text)) < 0) ++it;
            if (it == entries.end()) break;
            // A key both in the table and read by the builder stays where it is for both.
            if (order != 0) continue;
            shape.places.push_back({static_cast<std::size_t>(it - entries.begin()), key.slot});
            if (!it->second.isNil()) found.slots_[key.slot] = &it->second;
        }
        // The key objects are held, so that a later record's keys at the same addresses
        // are these very texts.
        shape.keys.clear();
        for (const auto& entry : entries) shape.keys.push_back(entry.first);
        shape.owner = this;
        return found;
    }

  private:
    struct Key {
        std::string_view text;
        std::size_t slot;  // a table entry, then the builder's own keys
    };
    struct Place {
        std::size_t entry;  // position in the record's sorted entries
        std::size_t slot;
    };
    // The keys of the last record walked on this thread, and where the walk placed them.
    struct Shape {
        const RecordKeys* owner = nullptr;
        std::vector<foundation::SharedString> keys;
        std::vector<Place> places;
    };
    static Shape& lastShape() {
        thread_local Shape shape;
        return shape;
    }

    const ModelMapping<T>& table_;
    std::vector<Key> byKey_;
};

// The value under `key`, taken out of `dictionary` (left nil there); nil when missing or
// when `dictionary` is no dictionary.
inline foundation::Value take(foundation::Value& dictionary, std::string_view key) {
    if (!dictionary.isDictionary()) return {};
    foundation::Dictionary& entries = dictionary.mutableDictionary();
    const auto it = entries.find(key);
    return it == entries.end() ? foundation::Value() : std::exchange(it->second, foundation::Value());
}

// One record per element of `list` when it is an array, appended to `into`; the list is
// made on the first element, so an empty array leaves an absent list absent. Elements
// that are not dictionaries give records with empty fields.
template <class T, class Build>
void appendEach(MutableList<T>& into, const foundation::Value& list, Build&& build) {
    const foundation::Array* elements = list.asArray();
    if (!elements) return;
    for (const foundation::Value& element : *elements) {
        std::shared_ptr<T> record = build(element);
        if (!record) continue;
        if (!into) {
            // Made at the list's size, rather than grown one record at a time.
            into = makeRecordList<T>();
            into->reserve(elements->size());
        }
        into->push_back(std::move(record));
    }
}

// For a builder named by its function, which may be overloaded with the one that takes.
template <class T>
void appendEach(MutableList<T>& into, const foundation::Value& list,
                std::shared_ptr<T> (*build)(const foundation::Value&)) {
    appendEach(into, list, [build](const foundation::Value& element) { return build(element); });
}

// As above, taking each element's parts out of `list` for its record.
template <class T, class Build>
void appendEach(MutableList<T>& into, foundation::Value& list, Build&& build) {
    if (!list.isArray()) return;
    foundation::Array& elements = list.mutableArray();
    for (foundation::Value& element : elements) {
        std::shared_ptr<T> record = build(std::move(element));
        if (!record) continue;
        if (!into) {
            into = makeRecordList<T>();
            into->reserve(elements.size());
        }
        into->push_back(std::move(record));
    }
}

template <class T, class Build>
void appendEach(MutableList<T>& into, foundation::Value&& list, Build&& build) {
    appendEach(into, list, std::forward<Build>(build));
}

}  // namespace models
