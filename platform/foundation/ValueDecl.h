#pragma once
// What a header needs to name and hold a Value: the value itself (nil, null, numbers, texts,
// containers, dates, objects) and its readers. The dictionary's entries, the shared key text
// and the formatters are in foundation/Value.h, which sources that walk a dictionary, build
// one or format a value include.
//
// nil (absent) and null (a JSON null) are different kinds. The readers never throw and
// answer the way the client's logic expects from loosely typed data: see each reader.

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

namespace detail {

// The count of owners of a node that Values and keys share, which a copy adds to. What else a
// node is, how it was made (on the heap or carved from a block) and how its last owner lets
// it go are the business of foundation/internal/ValueNodes.h, which only the value's own
// sources and the few that look into a node include.
struct RefCounted {
    std::atomic<std::size_t> refs{1};
    void retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
};

template <class T>
struct Shared;

}  // namespace detail

class SharedString;
class Value;
template <class T>
class BulkCopies;
class Dictionary;
using Array = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

class Value {
  public:
    enum class Kind : std::uint8_t { Nil, Null, Bool, Integer, Double, String, Array, Dictionary, Bytes, Date, Object };

    Value() noexcept = default;  // nil
    Value(const Value& other) noexcept : kind_(other.kind_), bits_(other.bits_) {
        if (holdsNode()) bits_.node->retain();
    }
    Value(Value&& other) noexcept : kind_(std::exchange(other.kind_, Kind::Nil)), bits_(other.bits_) {}
    Value& operator=(const Value& other) noexcept {
        Value(other).swap(*this);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value(std::move(other)).swap(*this);
        return *this;
    }
    ~Value() {
        if (holdsNode()) releaseNode();
    }
    // Starts bringing the node this value holds into the cache. An owner about to let go of
    // many cold values (a record, a container's elements) asks for all of them first, so that
    // their misses overlap rather than come one after another.
    void prefetchNode() const noexcept {
        if (holdsNode()) __builtin_prefetch(bits_.node);
    }
    void swap(Value& other) noexcept {
        std::swap(kind_, other.kind_);
        std::swap(bits_, other.bits_);
    }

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
    Value(SharedString s);  // shares the text
    Value(Array a);
    Value(Dictionary d);
    Value(std::initializer_list<std::pair<const std::string, Value>> dict);
    Value(Bytes b);
    Value(Date d);
    Value(std::shared_ptr<Object> o);  // a null pointer gives nil
    template <class T>
    requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> o)
        : Value(std::static_pointer_cast<Object>(std::move(o))) {}
    // For a reader that makes trees of values by the thousand, let go as a whole and often
    // on another thread (a decoded reply): the value's node is carved from this thread's
    // block (foundation/Blocks.h) rather than made on the heap. A text kept from such a tree
    // keeps its block; what lives long is made the ordinary way.
    struct InBlock {};
    Value(InBlock, std::string_view s);
    Value(InBlock, Array a);
    Value(InBlock, Dictionary d);

    Kind kind() const { return kind_; }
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
    // The same characters read in place: never allocates, so it suits a reader that only
    // looks at a text or copies it on. Valid while this value (or a copy of it) lives.
    std::string_view view() const noexcept;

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
    template <class T>
    friend class BulkCopies;

    // Sixteen bytes: the kind and either the scalar itself or a node shared between copies.
    // Strings are immutable and shared as they are; arrays, dictionaries and bytes are copied
    // before the first write when another value shares them.
    bool holdsNode() const noexcept {
        return kind_ == Kind::String || kind_ == Kind::Array || kind_ == Kind::Dictionary || kind_ == Kind::Bytes ||
               kind_ == Kind::Object;
    }
    template <class T>
    detail::Shared<T>* node() const noexcept {
        return static_cast<detail::Shared<T>*>(bits_.node);
    }
    template <class T>
    void adopt(Kind kind, detail::Shared<T>* n) noexcept {
        kind_ = kind;
        bits_.node = n;
    }
    void releaseNode() noexcept;
    template <class T>
    T& unshare();

    Kind kind_ = Kind::Nil;
    union Bits {
        bool b;
        long long i;
        double d;  // doubles and dates
        detail::RefCounted* node;
    } bits_{.i = 0};
};

const Value& nilValue();

}  // namespace foundation
