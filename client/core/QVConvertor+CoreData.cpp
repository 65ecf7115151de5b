/*
 * Maps JSON text or ready containers onto the entity classes of a data model. The JSON forms parse
 * through QVConvertor, which answers nil unless the top level is an array or dictionary, and then
 * check for the kind they map. Names become a sorted set and a negative threshold becomes 0 before
 * the set-based mapping functions take over.
 */
#include "core/QVAssist+CoreData.h"
#include "core/QVConvertor+CoreData.h"
#include "core/QVConvertor.h"

using foundation::Value;

namespace coredata {

namespace {

// The candidate names as a set; empty when the list is unusable (no names, or an empty
// first name, the end of the list).
QVAssist::ClassNameSet nameSet(const EntityClassNames& names) {
    QVAssist::ClassNameSet set;
    for (const auto& name : names) {
        // {"A", "", "B"} gives {"A"}: names after the first empty one are ignored.
        if (name.empty()) break;
        set.insert(name);
    }
    return set;
}

}  // namespace

std::shared_ptr<ManagedObject> createObjectByEntityNameFromJSON(std::string_view className,
                                                                const ManagedObjectModel& model,
                                                                std::string_view json) {
    Value dictionary = QVConvertor::getArrayOrDictionaryFromJSON(json);
    if (!dictionary.isDictionary()) return nullptr;
    return createObjectByEntityName(className, model, dictionary);
}

Value getArrayFromArray(const Value& array, const ManagedObjectModel& model, int threshold,
                        const EntityClassNames& entityClassNames) {
    auto names = nameSet(entityClassNames);
    if (names.empty()) return {};
    // Tested before isArray(), which a nil value fails, but after the names, so a nil array with
    // no usable names still gives nil.
    if (array.isNil()) return Value(foundation::Array{});
    if (!array.isArray()) return {};
    // Passing the set instead of the name list selects the mapping overload; with the list this
    // would call itself.
    return getArrayFromArray(array, names, model, threshold < 0 ? 0 : threshold);
}

Value getArrayFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                       const EntityClassNames& entityClassNames) {
    Value array = QVConvertor::getArrayOrDictionaryFromJSON(json);
    if (!array.isArray()) return {};
    return getArrayFromArray(array, model, threshold, entityClassNames);
}

Value getDictionaryFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                            const EntityClassNames& entityClassNames) {
    Value dictionary = QVConvertor::getArrayOrDictionaryFromJSON(json);
    if (!dictionary.isDictionary()) return {};
    auto names = nameSet(entityClassNames);
    if (names.empty()) return {};
    return getDictionaryFromDictionary(dictionary, names, model, threshold < 0 ? 0 : threshold);
}

Value getArrayOrDictionaryFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                                   const EntityClassNames& entityClassNames) {
    Value top = QVConvertor::getArrayOrDictionaryFromJSON(json);
    // The raw name list and threshold go on unchanged, since that overload builds the set and
    // raises the threshold itself.
    if (top.isArray()) return getArrayFromArray(top, model, threshold, entityClassNames);
    auto names = nameSet(entityClassNames);
    if (!top.isDictionary() || names.empty()) return {};
    return getDictionaryFromDictionary(top, names, model, threshold < 0 ? 0 : threshold);
}

}  // namespace coredata
