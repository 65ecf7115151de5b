/*
 * Makes store objects out of dictionaries, alone or nested in arrays and other dictionaries. The
 * container walk hands each dictionary element to the best matching description; if none fits, the
 * walk goes on into its values, and plain values pass through. Making an object recurses on its
 * own for properties typed with a registered class. The two recursions are bounded separately, the
 * objects by a depth argument and the containers by a counter per thread. The overloads taking
 * names build the descriptions first and then use the same walk.
 */
#include "core/QVAssist+CoreData.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Value;

namespace coredata {

namespace {

// Nested dictionaries deeper than this are not followed (the JSON reader's own cap, for
// containers built elsewhere).
constexpr int kMaxDepth = foundation::kJsonMaxDepth;

std::shared_ptr<ManagedObject> makeEntityObject(const QVAssist& assist, const ManagedObjectModel& model,
                                                const Value& dictionary, int depth);

// Calls makeEntityObject and is called back by it for nested objects, with depth one higher each
// time. The description is built anew on each call.
std::shared_ptr<ManagedObject> makeByName(std::string_view className, const ManagedObjectModel& model,
                                          const Value& dictionary, int depth) {
    auto assist = assistEncodingWithEntityName(className);
    return assist ? makeEntityObject(*assist, model, dictionary, depth) : nullptr;
}

// Entity and class are joined by name alone. A value that is no dictionary still gives an object,
// with nothing set on it.
std::shared_ptr<ManagedObject> makeEntityObject(const QVAssist& assist, const ManagedObjectModel& model,
                                                const Value& dictionary, int depth) {
    if (depth > kMaxDepth || !assist.clazz()) return nullptr;
    auto entity = model.entityNamed(assist.clazzName());
    if (!entity) return nullptr;
    // A registered class that is no ManagedObject ends here with null.
    auto object = std::dynamic_pointer_cast<ManagedObject>(assist.clazz()->makeInstance());
    if (!object) return nullptr;
    // Bound before any value is set, so setValueForKey already works on an object that has its
    // entity.
    object->bindEntity(entity);
    const auto* entries = dictionary.asDictionary();
    if (!entries) return object;
    const auto& properties = assist.propertyDictionary();
    for (const auto& [key, value] : *entries) {
        if (value.isNull()) continue;
        auto it = properties.find(key);
        if (it == properties.end() || !it->second) continue;
        const std::string& type = it->second->propertyType;
        if (assist.isStaticSetIncludeType(type)) {
            object->setValueForKey(key, value);
        } else if (assist.isValuableSetIncludeType(type) && value.isDictionary()) {
            // When the nested object cannot be made the property is left untouched, not set to
            // nil.
            if (auto nested = makeByName(type, model, value, depth + 1)) object->setValueForKey(key, Value(nested));
        }
    }
    return object;
}

// The object depth starts at 0 for each element because making an object never comes back to this
// walk: an array under a plain property type is set as it is. A chosen class that gives no object,
// for instance when the model lacks its entity, falls back to mapping the dictionary's values.
Value mapElement(const Value& element, const QVAssist::AssistSet& assists, const ManagedObjectModel& model,
                 int threshold) {
    if (element.isDictionary()) {
        if (auto chosen = QVAssist::getMostMatchingAssistFrom(assists, element, threshold)) {
            if (auto object = makeEntityObject(*chosen, model, element, 0)) return Value(object);
        }
        return getDictionaryFromDictionary(element, assists, model, threshold);
    }
    if (element.isArray()) return getArrayFromArray(element, assists, model, threshold);
    return element;
}

// Keeps the order of the names, which decides between descriptions that match equally well.
QVAssist::AssistSet assistsFor(const QVAssist::ClassNameSet& names) {
    QVAssist::AssistSet assists;
    for (const auto& name : names)
        if (auto assist = assistEncodingWithEntityName(name)) assists.push_back(std::move(assist));
    return assists;
}

// Shared by the array and the dictionary walk, so mixed nesting counts as one depth.
thread_local int containerDepth = 0;

// Bounds the recursion through nested containers.
struct DepthGuard {
    // Counts even when the level is then refused, so the destructor's decrement balances on each
    // way out.
    DepthGuard() { ++containerDepth; }
    ~DepthGuard() { --containerDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool allowed() const { return containerDepth <= kMaxDepth; }
};

}  // namespace

// methodListParser is not run, so the description's set of setter names stays unfilled.
std::shared_ptr<QVAssist> assistEncodingWithEntityName(std::string_view className) {
    const QVClass* cls = QVClass::named(className);
    if (!cls) return nullptr;
    auto assist = std::make_shared<QVAssist>(cls);
    assist->propertyListParser();
    return assist;
}

std::shared_ptr<ManagedObject> createEntityObjectByManagedObjectModel(const QVAssist& assist,
                                                                      const ManagedObjectModel& model,
                                                                      const Value& valueDictionary) {
    return makeEntityObject(assist, model, valueDictionary, 0);
}

std::shared_ptr<ManagedObject> createObjectByEntityName(std::string_view className, const ManagedObjectModel& model,
                                                        const Value& valueDictionary) {
    return makeByName(className, model, valueDictionary, 0);
}

Value getArrayFromArray(const Value& array, const QVAssist::AssistSet& assists, const ManagedObjectModel& model,
                        int threshold) {
    const auto* items = array.asArray();
    // Input of the wrong kind gives an empty array here, where QVAssist's own walk gives nil.
    if (!items) return Value(foundation::Array{});
    DepthGuard guard;
    if (!guard.allowed()) return array;
    foundation::Array out;
    out.reserve(items->size());
    for (const auto& element : *items) out.push_back(mapElement(element, assists, model, threshold));
    return Value(std::move(out));
}

// Only the values are matched against the descriptions; the outer dictionary stays a dictionary
// even if it would fit one.
Value getDictionaryFromDictionary(const Value& dictionary, const QVAssist::AssistSet& assists,
                                  const ManagedObjectModel& model, int threshold) {
    const auto* entries = dictionary.asDictionary();
    if (!entries) return Value(foundation::Dictionary{});
    DepthGuard guard;
    if (!guard.allowed()) return dictionary;
    foundation::Dictionary out;
    for (const auto& [key, value] : *entries) out.emplace(key, mapElement(value, assists, model, threshold));
    return Value(std::move(out));
}

Value getArrayFromArray(const Value& array, const QVAssist::ClassNameSet& entityNames, const ManagedObjectModel& model,
                        int threshold) {
    auto assists = assistsFor(entityNames);
    // Nil thus tells that no name was usable.
    if (assists.empty()) return {};
    return getArrayFromArray(array, assists, model, threshold);
}

Value getDictionaryFromDictionary(const Value& dictionary, const QVAssist::ClassNameSet& entityNames,
                                  const ManagedObjectModel& model, int threshold) {
    auto assists = assistsFor(entityNames);
    if (assists.empty()) return {};
    return getDictionaryFromDictionary(dictionary, assists, model, threshold);
}

}  // namespace coredata
