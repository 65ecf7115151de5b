#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

// File format. The file is one JSON object: key -> encoded value. JSON alone cannot tell
// every Value kind apart, so a few kinds are written as a one-member object whose member
// name starts with "$":
//   null, bool, integer, string, array   plain JSON (integers without a ".", doubles with
//                                         one: 1.0 stays "1.0")
//   double that is NaN or infinite       {"$double": "nan" | "inf" | "-inf"}
//   bytes                                {"$bytes": "<standard Base64>"}
//   date                                 {"$date": <seconds since 1970>}
//   dictionary                           a plain object, unless one of its keys starts
//                                         with "$": then {"$dict": {...}}, so a stored
//                                         dictionary can never read back as a tag
// Reading takes a one-member object whose member name starts with "$" as a tag; any
// other object is a dictionary. The top-level object is always read as plain members.
// Nil and object handles cannot be stored: inside containers they are left out, as the
// platform's property lists cannot hold them either.

namespace foundation {

namespace {

// Values nest up to kMaxDepth levels; each level takes at most two JSON levels (a
// dictionary inside its "$dict" tag), below the file's own object.
constexpr int kMaxDepth = 256;
constexpr int kFileJsonDepth = 2 * kMaxDepth + 1;
constexpr const char* kStandardFileName = "tolvane.defaults.json";

// The tagged form of `v`, or nil when it cannot be stored.
Value encode(const Value& v, int depth);

Value tagged(const char* tag, Value body) {
    Dictionary d;
    d.emplace(tag, std::move(body));
    return Value(std::move(d));
}

Dictionary encodeMembers(const Dictionary& d, int depth) {
    Dictionary out;
    for (const auto& [key, value] : d) {
        if (Value e = encode(value, depth + 1); !e.isNil()) out.emplace(key, std::move(e));
    }
    return out;
}

Value encode(const Value& v, int depth) {
    if (depth > kMaxDepth) return Value();
    switch (v.kind()) {
        case Value::Kind::Nil:
        case Value::Kind::Object: return Value();
        case Value::Kind::Null:
        case Value::Kind::Bool:
        case Value::Kind::Integer:
        case Value::Kind::String: return v;
        case Value::Kind::Double: {
            const double d = v.doubleValue();
            if (std::isnan(d)) return tagged("$double", "nan");
            if (std::isinf(d)) return tagged("$double", d > 0 ? "inf" : "-inf");
            return v;
        }
        case Value::Kind::Array: {
            Array arr;
            for (const Value& item : *v.asArray()) {
                if (Value e = encode(item, depth + 1); !e.isNil()) arr.push_back(std::move(e));
            }
            return Value(std::move(arr));
        }
        case Value::Kind::Dictionary: {
            const Dictionary& d = *v.asDictionary();
            Value obj(encodeMembers(d, depth));
            const bool needsWrap =
                std::any_of(d.begin(), d.end(), [](const auto& kv) { return kv.first.starts_with('$'); });
            if (needsWrap) return tagged("$dict", std::move(obj));
            return obj;
        }
        case Value::Kind::Bytes: {
            const Bytes& b = *v.asBytes();
            return tagged("$bytes", base64Encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
        }
        case Value::Kind::Date: {
            // A date with no finite time has always been written as {"$date": null}.
            const double seconds = v.asDate().secondsSince1970;
            return tagged("$date", std::isfinite(seconds) ? Value(seconds) : Value::null());
        }
    }
    return Value();
}

Value decode(const Value& j, int depth);

Dictionary decodeMembers(const Dictionary& obj, int depth) {
    Dictionary d;
    for (const auto& [key, value] : obj) {
        Value v = decode(value, depth + 1);
        if (!v.isNil()) d.emplace(key, std::move(v));
    }
    return d;
}

Value decodeTag(const std::string& tag, const Value& body, int depth, bool& known) {
    known = true;
    if (tag == "$dict" && body.isDictionary()) return Value(decodeMembers(*body.asDictionary(), depth));
    if (tag == "$date" && (body.isInteger() || body.isDouble())) return Value(Date{body.doubleValue()});
    if (tag == "$bytes" && body.isString()) {
        auto raw = base64Decode(body.str());
        if (!raw) return Value();
        return Value(Bytes(raw->begin(), raw->end()));
    }
    if (tag == "$double" && body.isString()) {
        const auto& s = body.str();
        if (s == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (s == "inf") return Value(std::numeric_limits<double>::infinity());
        if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
        return Value();
    }
    known = false;
    return Value();
}

// `j` is parsed JSON: null, bool, integer, double, string, array or dictionary.
Value decode(const Value& j, int depth) {
    if (depth > kMaxDepth) return Value();
    switch (j.kind()) {
        case Value::Kind::Array: {
            Array a;
            a.reserve(j.count());
            for (const Value& item : *j.asArray()) {
                Value v = decode(item, depth + 1);
                if (!v.isNil()) a.push_back(std::move(v));
            }
            return Value(std::move(a));
        }
        case Value::Kind::Dictionary: {
            const Dictionary& obj = *j.asDictionary();
            if (obj.size() == 1 && obj.begin()->first.starts_with('$')) {
                bool known = false;
                Value tag = decodeTag(obj.begin()->first, obj.begin()->second, depth, known);
                if (known) return tag;
            }
            return Value(decodeMembers(obj, depth));
        }
        default: return j;
    }
}

std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<UserDefaults>& standardInstance() {
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static std::once_flag registered;
    std::call_once(registered, [] { registerTestReset([] { UserDefaults::resetStandard(); }); });
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance) instance = std::make_unique<UserDefaults>(AppHome::preferences() / kStandardFileName);
    return *instance;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex());
    standardInstance().reset();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // A missing or unreadable file is an empty store, as on a fresh install.
    removeStaleTempFiles(file_);
    const auto text = readFile(file_);
    if (!text) return;
    const Value j = parseJson(*text, kFileJsonDepth);
    if (j.isDictionary()) values_ = decodeMembers(*j.asDictionary(), 0);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    const Value v = objectForKey(key);
    return v.isString() ? v.str() : std::string();
}

bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

long long UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).integerValue(); }

double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }

void UserDefaults::setObject(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNil()) {
        if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
        return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
}

void UserDefaults::removeObject(std::string_view key) { setObject(key, Value()); }

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    // Everything encoded is representable and within the depth, so this always writes.
    const auto text = toJson(Value(encodeMembers(values_, 0)), true, kFileJsonDepth);
    if (!text) return false;
    if (file_.has_parent_path()) createPrivateDirectories(file_.parent_path());
    if (!writeFileAtomically(file_, *text, 0600)) return false;
    ++writes_;
    return true;
}

int UserDefaults::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace foundation
