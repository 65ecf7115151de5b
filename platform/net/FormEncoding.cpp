/*
 * Turns a parameter value into ordered name/value pairs and, separately, joins such pairs into
 * query text. flattenParameters checks the top level, then flatten recurses depth first, appending
 * to one shared list. Names and values stay raw there; only queryString percent-encodes them.
 */
#include "net/FormEncoding.h"

#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

namespace net {
namespace {

// On false, `out` may already hold pairs from earlier entries, so the caller must drop the whole
// list.
bool flatten(const std::string& name, const foundation::Value& value, int depth, std::vector<FormPair>& out) {
    if (depth > foundation::kJsonMaxDepth) return false;
    using Kind = foundation::Value::Kind;
    switch (value.kind()) {
        case Kind::Nil:
        case Kind::Null: out.emplace_back(name, std::nullopt); return true;
        case Kind::Bool:
        case Kind::Integer:
        case Kind::Double:
        case Kind::String: out.emplace_back(name, value.description()); return true;
        case Kind::Dictionary:
            for (const auto& [key, item] : *value.asDictionary()) {
                // Depth, not an empty name, marks the top level: {"a": {"b": 1}} passes "a", then
                // "a[b]", while an empty top-level key still yields "[b]" below it.
                std::string itemName = depth == 0 ? key : name + "[" + key + "]";
                if (!flatten(itemName, item, depth + 1, out)) return false;
            }
            return true;
        case Kind::Array:
            for (const auto& item : *value.asArray()) {
                if (!flatten(name + "[]", item, depth + 1, out)) return false;
            }
            return true;
        case Kind::Bytes:
        case Kind::Date:
        case Kind::Object: return false;
    }
    return false;
}

}  // namespace

std::optional<std::vector<FormPair>> flattenParameters(const foundation::Value& parameters) {
    std::vector<FormPair> pairs;
    if (parameters.isNilOrNull()) return pairs;
    if (!parameters.isDictionary()) return std::nullopt;
    if (!flatten(std::string(), parameters, 0, pairs)) return std::nullopt;
    return pairs;
}

std::string queryString(const std::vector<FormPair>& pairs) {
    std::string query;
    for (const auto& [name, value] : pairs) {
        if (!query.empty()) query += '&';
        query += foundation::percentEncode(name);
        // An empty text still gets its '=' ("a="), unlike an absent value ("a").
        if (value) {
            query += '=';
            query += foundation::percentEncode(*value);
        }
    }
    return query;
}

}  // namespace net
