#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"

// File format. The file is one JSON object: key -> encoded value. JSON alone cannot tell
// every Value kind apart, so a few kinds are written as a one-member object whose member
// name starts with "$":
//   null, bool, integer, string, array   plain JSON (integers without a ".", doubles with
//                                         one: nlohmann keeps 1.0 as "1.0")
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

using Json = nlohmann::json;

constexpr int kMaxDepth = 256;
constexpr const char* kStandardFileName = "tolvane.defaults.json";

std::optional<Json> encode(const Value& v, int depth);

Json encodeMembers(const Dictionary& d, int depth) {
    Json obj = Json::object();
    for (const auto& [key, value] : d) {
        if (auto e = encode(value, depth + 1)) obj[key] = std::move(*e);
    }
    return obj;
}

std::optional<Json> encode(const Value& v, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (v.kind()) {
        case Value::Kind::Nil:
        case Value::Kind::Object:
            return std::nullopt;
        case Value::Kind::Null:
            return Json(nullptr);
        case Value::Kind::Bool:
            return Json(v.asBool());
        case Value::Kind::Integer:
            return Json(v.integerValue());
        case Value::Kind::Double: {
            const double d = v.doubleValue();
            if (std::isnan(d)) return Json{{"$double", "nan"}};
            if (std::isinf(d)) return Json{{"$double", d > 0 ? "inf" : "-inf"}};
            return Json(d);
        }
        case Value::Kind::String:
            return Json(v.str());
        case Value::Kind::Array: {
            Json arr = Json::array();
            for (const Value& item : *v.asArray()) {
                if (auto e = encode(item, depth + 1)) arr.push_back(std::move(*e));
            }
            return arr;
        }
        case Value::Kind::Dictionary: {
            const Dictionary& d = *v.asDictionary();
            Json obj = encodeMembers(d, depth);
            const bool needsWrap = std::any_of(
                d.begin(), d.end(), [](const auto& kv) { return kv.first.starts_with('$'); });
            if (needsWrap) return Json{{"$dict", std::move(obj)}};
            return obj;
        }
        case Value::Kind::Bytes: {
            const Bytes& b = *v.asBytes();
            return Json{{"$bytes", base64Encode(std::string_view(
                                       reinterpret_cast<const char*>(b.data()), b.size()))}};
        }
        case Value::Kind::Date:
            return Json{{"$date", v.asDate().secondsSince1970}};
    }
    return std::nullopt;
}

Value decode(const Json& j, int depth);

Dictionary decodeMembers(const Json& obj, int depth) {
    Dictionary d;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        Value v = decode(it.value(), depth + 1);
        if (!v.isNil()) d.emplace(it.key(), std::move(v));
    }
    return d;
}

Value decodeTag(const std::string& tag, const Json& body, int depth, bool& known) {
    known = true;
    if (tag == "$dict" && body.is_object()) return Value(decodeMembers(body, depth));
    if (tag == "$date" && body.is_number()) return Value(Date{body.get<double>()});
    if (tag == "$bytes" && body.is_string()) {
        auto raw = base64Decode(body.get_ref<const std::string&>());
        if (!raw) return Value();
        return Value(Bytes(raw->begin(), raw->end()));
    }
    if (tag == "$double" && body.is_string()) {
        const auto& s = body.get_ref<const std::string&>();
        if (s == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (s == "inf") return Value(std::numeric_limits<double>::infinity());
        if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
        return Value();
    }
    known = false;
    return Value();
}

Value decode(const Json& j, int depth) {
    if (depth > kMaxDepth) return Value();
    switch (j.type()) {
        case Json::value_t::null:
            return Value::null();
        case Json::value_t::boolean:
            return Value(j.get<bool>());
        case Json::value_t::number_integer:
            return Value(j.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
                return Value(static_cast<long long>(u));
            return Value(static_cast<double>(u));
        }
        case Json::value_t::number_float:
            return Value(j.get<double>());
        case Json::value_t::string:
            return Value(j.get<std::string>());
        case Json::value_t::array: {
            Array a;
            a.reserve(j.size());
            for (const Json& item : j) {
                Value v = decode(item, depth + 1);
                if (!v.isNil()) a.push_back(std::move(v));
            }
            return Value(std::move(a));
        }
        case Json::value_t::object: {
            if (j.size() == 1 && j.begin().key().starts_with('$')) {
                bool known = false;
                Value tagged = decodeTag(j.begin().key(), j.begin().value(), depth, known);
                if (known) return tagged;
            }
            return Value(decodeMembers(j, depth));
        }
        default:
            return Value();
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
    std::call_once(registered,
                   [] { registerTestReset([] { UserDefaults::resetStandard(); }); });
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance)
        instance = std::make_unique<UserDefaults>(AppHome::preferences() / kStandardFileName);
    return *instance;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex());
    standardInstance().reset();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // A missing or unreadable file is an empty store, as on a fresh install.
    const auto text = readFile(file_);
    if (!text) return;
    const Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (j.is_object()) values_ = decodeMembers(j, 0);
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

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).boolValue();
}

long long UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).integerValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    return objectForKey(key).doubleValue();
}

void UserDefaults::setObject(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNil()) {
        if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
        return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
}

void UserDefaults::removeObject(std::string_view key) {
    setObject(key, Value());
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    const std::string text =
        encodeMembers(values_, 0).dump(-1, ' ', false, Json::error_handler_t::replace);
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (!writeFileAtomically(file_, text, 0600)) return false;
    ++writes_;
    return true;
}

int UserDefaults::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace foundation
