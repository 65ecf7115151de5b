#pragma once
// The dynamic value of the client: decoded JSON, user-defaults values, notification
// objects and every model field that takes a value "as it comes".
//
// nil (absent) and null (a JSON null) are different kinds. The readers never throw and
// answer the way the client's logic expects from loosely typed data: see each reader.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
using Array = std::vector<Value>;
// Keys are kept sorted, so enumeration and JSON output are deterministic.
using Dictionary = std::map<std::string, Value, std::less<>>;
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

const Value& nilValue();

}  // namespace foundation

// "%@"-style formatting: nil prints "(null)", null prints "".
template <>
struct fmt::formatter<foundation::Value> : fmt::formatter<std::string> {
    template <class Ctx>
    auto format(const foundation::Value& v, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(v.description(), ctx);
    }
};
