/*
 * Rebuilds a value tree recursively with fresh strings and containers, so that the copy can
 * outlive the blocks its source was read into.
 */
#include "foundation/KeptValue.h"

#include <string>
#include <utility>

#include "foundation/Value.h"

namespace foundation {

Value keptCopy(const Value& value, int maxDepth) {
    if (value.isString()) return Value(std::string(value.view()));
    // Strings are copied before this test, so a text exactly at the limit still becomes its own.
    if (maxDepth <= 0) return value;
    if (const Array* list = value.asArray()) {
        Array out;
        out.reserve(list->size());
        for (const Value& element : *list) out.push_back(keptCopy(element, maxDepth - 1));
        return Value(std::move(out));
    }
    if (const Dictionary* entries = value.asDictionary()) {
        Dictionary out;
        out.reserve(entries->size());
        for (const auto& [key, element] : *entries) out.emplace(key.view(), keptCopy(element, maxDepth - 1));
        return Value(std::move(out));
    }
    return value;
}

}  // namespace foundation
