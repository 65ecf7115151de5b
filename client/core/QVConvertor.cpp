/*
 * Converts between JSON text, plain containers and model objects, leaving the mapping itself to
 * QVAssist. On the way in, text is parsed, its top-level kind and the class names are checked, and
 * the container is mapped with a threshold of at least 0. On the way out, objects become
 * containers first, then sets held in them become arrays, and the result is written only if JSON
 * can express it. Failures along either path come back as nil, null or an empty optional.
 */
#include "core/QVConvertor.h"

#include <algorithm>
#include <cmath>

#include "core/QVAssist.h"
#include "core/ValueSet.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// The set drops duplicates and sorts, so the caller's order does not decide ties: with {"B", "A"}
// and equal unmatched counts, "A" is chosen.
QVAssist::ClassNameSet convertorNameSet(const QVConvertor::ClassNames& names) {
    return QVAssist::ClassNameSet(names.begin(), names.end());
}

// A threshold of -3 becomes 0, which accepts only a candidate that has a property for every key of
// the dictionary.
int nonNegative(int threshold) { return std::max(threshold, 0); }

// An empty list, or one whose first name is empty, names no class.
bool noNames(const QVConvertor::ClassNames& names) { return names.empty() || names.front().empty(); }

// What the platform's JSON writer accepts: strings, finite numbers, null, and arrays and
// dictionaries of those, no deeper than JSON may nest.
bool isJsonExpressible(const Value& v, int depth) {
    switch (v.kind()) {
        case Value::Kind::Null:
        case Value::Kind::Bool:
        case Value::Kind::Integer:
        case Value::Kind::String: return true;
        // NaN and the infinities have no JSON form, so one of them anywhere makes the whole
        // container inexpressible.
        case Value::Kind::Double: return std::isfinite(v.doubleValue());
        case Value::Kind::Array:
            // The outermost container has depth 0, so kJsonMaxDepth nested containers pass and one
            // more fails. Plain values are not limited, as they add no level.
            if (depth >= foundation::kJsonMaxDepth) return false;
            return std::all_of(v.asArray()->begin(), v.asArray()->end(),
                               [&](const Value& e) { return isJsonExpressible(e, depth + 1); });
        case Value::Kind::Dictionary:
            if (depth >= foundation::kJsonMaxDepth) return false;
            return std::all_of(v.asDictionary()->begin(), v.asDictionary()->end(),
                               [&](const auto& e) { return isJsonExpressible(e.second, depth + 1); });
        default: return false;  // nil, bytes, dates, objects
    }
}

Value convertSets(const Value& value, int depth);

Value convertElement(const Value& element, int depth) {
    // A set's elements are copied as they stand, with no further walk into them.
    if (auto set = element.as<ValueSet>()) return Value(Array(set->elements()));
    if (element.isArray() || element.isDictionary()) return convertSets(element, depth + 1);
    return element;
}

Value convertSets(const Value& value, int depth) {
    // Bounds the recursion. What lies deeper is returned unconverted, but it does not reach the
    // JSON writer, because isJsonExpressible refuses containers from kJsonMaxDepth on.
    if (depth > foundation::kJsonMaxDepth) return value;
    if (const Array* elements = value.asArray()) {
        Array result;
        result.reserve(elements->size());
        for (const Value& e : *elements) result.push_back(convertElement(e, depth));
        return Value(std::move(result));
    }
    if (const Dictionary* entries = value.asDictionary()) {
        Dictionary result;
        result.reserve(entries->size());
        // In key order already: each entry goes to the end.
        for (const auto& [key, e] : *entries) result.emplace(key, convertElement(e, depth));
        return Value(std::move(result));
    }
    // A set given as the top value also ends here unchanged; sets are replaced only where an array
    // or dictionary holds them.
    return value;
}

}  // namespace

Value QVConvertor::getArrayOrDictionaryFromJSON(std::string_view json) {
    Value parsed = foundation::parseJson(json);
    // A top-level string, number, bool or null counts as no container and gives nil.
    return parsed.isArray() || parsed.isDictionary() ? parsed : Value();
}

std::optional<std::string> QVConvertor::getJSONFromArrayOrDictionary(const Value& container) {
    // Sets must be turned into arrays before the check below, which refuses objects, sets among
    // them. {"a": set of 1 and 2} thus passes as a dictionary holding an array.
    const Value converted = convertNSSetToArrayInArrayOrDictionary(container);
    if (!converted.isArray() && !converted.isDictionary()) return std::nullopt;
    if (!isJsonExpressible(converted, 0)) return std::nullopt;
    return foundation::toJson(converted, true);
}

Value QVConvertor::convertNSSetToArrayInArrayOrDictionary(const Value& value) { return convertSets(value, 0); }

std::shared_ptr<foundation::Object> QVConvertor::createObjectByClassName(std::string_view className,
                                                                         const Value& dictionary) {
    return QVAssist::createObjectByClassName(className, dictionary);
}

std::shared_ptr<foundation::Object> QVConvertor::createObjectByClassNameFromJSON(std::string_view className,
                                                                                 std::string_view json) {
    const Value parsed = foundation::parseJson(json);
    if (!parsed.isDictionary()) return nullptr;
    return createObjectByClassName(className, parsed);
}

Value QVConvertor::getArrayFromArray(const Value& array, int threshold, const ClassNames& classNames) {
    // A nil array gives nil here, while the entity store's function of the same name answers an
    // empty array.
    if (!array.isArray() || noNames(classNames)) return {};
    return QVAssist::getArrayFromArray(array, convertorNameSet(classNames), nonNegative(threshold));
}

Value QVConvertor::getArrayFromJSON(std::string_view json, int threshold, const ClassNames& classNames) {
    const Value parsed = foundation::parseJson(json);
    if (!parsed.isArray()) return {};
    return getArrayFromArray(parsed, threshold, classNames);
}

Value QVConvertor::getDictionaryFromJSON(std::string_view json, int threshold, const ClassNames& classNames) {
    const Value parsed = foundation::parseJson(json);
    if (!parsed.isDictionary() || noNames(classNames)) return {};
    return QVAssist::getDictionaryFromDictionary(parsed, convertorNameSet(classNames), nonNegative(threshold));
}

Value QVConvertor::getArrayOrDictionaryFromJSON(std::string_view json, int threshold, const ClassNames& classNames) {
    const Value parsed = foundation::parseJson(json);
    if (noNames(classNames)) return {};
    // Both branches call QVAssist directly, as the names have been checked and the kind is known.
    if (parsed.isArray()) {
        return QVAssist::getArrayFromArray(parsed, convertorNameSet(classNames), nonNegative(threshold));
    }
    if (parsed.isDictionary()) {
        return QVAssist::getDictionaryFromDictionary(parsed, convertorNameSet(classNames), nonNegative(threshold));
    }
    return {};
}

std::optional<std::string> QVConvertor::getJSONFromObject(const std::shared_ptr<foundation::Object>& object) {
    const Value dictionary = QVAssist::getDictionaryFromObject(object);
    if (dictionary.isNil()) return std::nullopt;
    return getJSONFromArrayOrDictionary(dictionary);
}

std::optional<std::string> QVConvertor::getJSONFromArray(const Value& array, const ClassNames& classNames) {
    if (noNames(classNames)) return std::nullopt;
    // Leaving out the threshold selects the overload that turns objects back into containers; the
    // one with a threshold maps the other way.
    const Value mapped = QVAssist::getArrayFromArray(array, convertorNameSet(classNames));
    if (mapped.isNil()) return std::nullopt;
    return getJSONFromArrayOrDictionary(mapped);
}

std::optional<std::string> QVConvertor::getJSONFromDictionary(const Value& dictionary, const ClassNames& classNames) {
    if (noNames(classNames)) return std::nullopt;
    // As for arrays, the named classes decide which objects inside are read. An object still left
    // in the result makes the JSON step answer nullopt.
    const Value mapped = QVAssist::getDictionaryFromDictionary(dictionary, convertorNameSet(classNames));
    if (mapped.isNil()) return std::nullopt;
    return getJSONFromArrayOrDictionary(mapped);
}
