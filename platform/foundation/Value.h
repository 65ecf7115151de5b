#pragma once
// The dynamic value of the client: decoded JSON, user-defaults values, notification
// objects and every model field that takes a value "as it comes".
//
// nil (absent) and null (a JSON null) are different kinds. The readers never throw and
// answer the way the client's logic expects from loosely typed data: see each reader.

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

// Root of every shared object of the client (models, views, controllers).
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    // Text form used when an object is printed with "%@".
    virtual std::string description() const;
};

class Value;
class Dictionary;
using Array = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

class Value {
  public:
    enum class Kind { Nil, Null, Bool, Integer, Double, String, Array, Dictionary, Bytes, Date, Object };

    Value() = default;  // nil
    static Value null();
    Value(bool b);
    Value(int i);
    Value(long i);
    Value(long long i);
    Value(unsigned i);
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d);
    Value(const char* s);  // nullptr gives nil
    Value(std::string s);
    Value(std::string_view s);
    Value(Array a);
    Value(Dictionary d);
    Value(std::initializer_list<std::pair<const std::string, Value>> dict);
    Value(Bytes b);
    Value(Date d);
    Value(std::shared_ptr<Object> o);  // a null pointer gives nil
    template <class T>
    requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> o)
        : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    Kind kind() const;
    bool isNil() const { return kind() == Kind::Nil; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNilOrNull() const { return isNil() || isNull(); }
    bool isBool() const { return kind() == Kind::Bool; }
    // Bool, Integer and Double are all numbers, as the platform's number object.
    bool isNumber() const;
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isBytes() const { return kind() == Kind::Bytes; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isObject() const { return kind() == Kind::Object; }
    // nil, null, an empty string, array or dictionary.
    bool isEmpty() const;

    // --- Readers. None throws. ---
    // Text form ("%@"): strings as they are, integers in decimal, true "1", false "0",
    // doubles in the shortest form that reads back (0.5 -> "0.5"), null "", nil "(null)",
    // arrays and dictionaries in JSON form, objects by their description.
    std::string description() const;
    // Leading-number parse of strings ("12abc" -> 12, " -3" -> -3, "abc" -> 0), saturating;
    // doubles truncate; bools 0/1; anything else 0.
    long long integerValue() const;
    int intValue() const;
    // Numbers: != 0. Strings: first non-blank character is Y, y, T, t or 1-9.
    bool boolValue() const;
    // Numeric-prefix parse of strings; numbers as they are; anything else 0.
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // Length of a string in UTF-16 code units; 0 for anything else.
    std::size_t length() const;
    // True only for a string equal to the argument: null and numbers never equal a string.
    bool isEqualToString(std::string_view s) const;
    // A string as it is, a number as its text form, anything else (null too) nil.
    Value stringValue() const;
    // The string's contents, or empty for anything but a string.
    const std::string& str() const;

    // Dictionary lookup: nil when the key is missing or this is not a dictionary.
    const Value& operator[](std::string_view key) const;
    const Value& objectForKey(std::string_view key) const { return (*this)[key]; }
    // Array element: nil when out of range or this is not an array.
    const Value& operator[](std::size_t index) const;
    const Value& at(std::size_t index) const { return (*this)[index]; }
    // Elements of an array or entries of a dictionary; 0 for anything else.
    std::size_t count() const;

    // Typed access: nullptr when the kind differs.
    const Array* asArray() const;
    const Dictionary* asDictionary() const;
    const Bytes* asBytes() const;
    std::shared_ptr<Object> asObject() const;
    template <class T>
    std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(asObject());
    }
    Date asDate() const;  // zero date for anything but a date
    bool asBool() const;  // exact bool, false for anything else

    // Mutation. These make the value an array or dictionary first when it is not one.
    Array& mutableArray();
    Dictionary& mutableDictionary();
    // Setting nil removes the key, as the platform's setValue:forKey: does.
    void set(std::string_view key, Value v);
    void remove(std::string_view key);
    void append(Value v);

    // Deep equality in the platform's isEqual: sense: numbers compare by value (1 == 1.0 ==
    // true), objects by identity, nil only equals nil.
    bool operator==(const Value& other) const;

  private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    using Storage = std::variant<std::monostate, NullTag, bool, long long, double, std::string, std::shared_ptr<Array>,
                                 std::shared_ptr<Dictionary>, std::shared_ptr<Bytes>, Date, std::shared_ptr<Object>>;
    Storage storage_;
    // Containers are shared between copies and copied before the first write.
    template <class T>
    T& unshare(std::shared_ptr<T>& p);
};

// The entries of a dictionary value: keys kept sorted, so enumeration and JSON output are
// deterministic, in one flat array rather than a node per entry (replies hold millions of
// small fields, and a node costs more than the field). The interface is the ordered map's,
// with one difference to mind: inserting or erasing moves the entries, so references and
// iterators into a dictionary do not survive a change of its keys.
class Dictionary {
  public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using Entries = std::vector<value_type>;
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

const Value& nilValue();

inline Dictionary::iterator Dictionary::lower_bound(std::string_view key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
}
inline Dictionary::const_iterator Dictionary::lower_bound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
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
    return {entries_.emplace(it, std::string(key), std::forward<V>(v)), true};
}
inline Dictionary::size_type Dictionary::erase(std::string_view key) {
    const auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
}

}  // namespace foundation

// "%@"-style formatting: nil prints "(null)", null prints "".
template <>
struct fmt::formatter<foundation::Value> : fmt::formatter<std::string> {
    template <class Ctx>
    auto format(const foundation::Value& v, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(v.description(), ctx);
    }
};
