#pragma once
// The object mapper's half for the entity store: descriptions of entity classes and the
// making of store objects from dictionaries. The class choice is QVAssist's own rule; only
// the objects made differ: objects of the entity's class bound to the model's entity of
// the same name, belonging to no context until the caller inserts them.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/QVAssist.h"
#include "core/QVClass.h"
#include "foundation/ValueDecl.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"

namespace coredata {

using store::ManagedObject;
using store::ManagedObjectModel;

// The class description of an entity's model class T (a store::ManagedObject subclass), for
// the class registry: each property is (name, type) with a type as the object mapper knows
// it ("NSString", "NSNumber", "NSDate", "NSData", or the class of a related entity),
// resolved at run time through valueForKey/setValueForKey, so no setter is the class's own.
// Registered, the class is also what the entity store makes for the entity of its name
// (QVCoreDataManager sets the registry as the store's object factory).
template <class T>
QVClass describeEntityClass(std::string name, const std::vector<std::pair<std::string, std::string>>& properties) {
    QVClass::Builder<T> builder(std::move(name));
    for (const auto& property : properties) {
        const std::string& key = property.first;
        const std::string& type = property.second;
        builder
            .property(
                key, type, [key](T& o, const foundation::Value& v) { o.setValueForKey(key, v); },
                [key](const T& o) { return o.valueForKey(key); })
            .setterNotOwn();
    }
    return builder.build();
}

// The class must be registered; its property table is built. There is no setter test:
// an entity class's properties are resolved at run time.
std::shared_ptr<QVAssist> assistEncodingWithEntityName(std::string_view className);

// A new object of the described class bound to the model's entity of the class's name
// (null when the model lacks it or the class is no store class). Null values and keys
// without a property are skipped; object and container types are set as they come; a
// property typed with a class gets a nested object made from a dictionary value; the rest
// (scalars included) is skipped.
std::shared_ptr<ManagedObject> createEntityObjectByManagedObjectModel(const QVAssist& assist,
                                                                      const ManagedObjectModel& model,
                                                                      const foundation::Value& valueDictionary);
// assistEncodingWithEntityName, then createEntityObjectByManagedObjectModel.
std::shared_ptr<ManagedObject> createObjectByEntityName(std::string_view className, const ManagedObjectModel& model,
                                                        const foundation::Value& valueDictionary);

// The container mapping of QVAssist with store objects in place of plain objects.
foundation::Value getArrayFromArray(const foundation::Value& array, const QVAssist::AssistSet& assists,
                                    const ManagedObjectModel& model, int threshold);
foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary, const QVAssist::AssistSet& assists,
                                              const ManagedObjectModel& model, int threshold);
// The same with the descriptions of the names (names without a class dropped); nil when
// none is left.
foundation::Value getArrayFromArray(const foundation::Value& array, const QVAssist::ClassNameSet& entityNames,
                                    const ManagedObjectModel& model, int threshold);
foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary,
                                              const QVAssist::ClassNameSet& entityNames,
                                              const ManagedObjectModel& model, int threshold);

}  // namespace coredata
