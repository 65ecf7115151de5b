#pragma once
// The object mapper's entry points for the entity store: JSON containers mapped onto the
// entity classes of a data model (see QVAssist+CoreData.h). Failures answer nil or null.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectModel.h"

namespace coredata {

using store::ManagedObject;
using store::ManagedObjectModel;

using EntityClassNames = std::vector<std::string>;

// One store object of the entity class filled from the dictionary (no threshold).
std::shared_ptr<ManagedObject> createObjectByEntityName(std::string_view className, const ManagedObjectModel& model,
                                                        const foundation::Value& dictionary);
// The same from JSON text whose top level is an object; null for any other text.
std::shared_ptr<ManagedObject> createObjectByEntityNameFromJSON(std::string_view className,
                                                                const ManagedObjectModel& model, std::string_view json);

// Containers mapped with the named entity classes as candidates. A negative threshold
// counts as 0; no names, an empty first name or no name with a class give nil. A nil
// array gives an empty array; the JSON forms give nil for text that is not valid JSON or
// whose top level is not the container they map.
foundation::Value getArrayFromArray(const foundation::Value& array, const ManagedObjectModel& model, int threshold,
                                    const EntityClassNames& entityClassNames);
foundation::Value getArrayFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                                   const EntityClassNames& entityClassNames);
foundation::Value getDictionaryFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                                        const EntityClassNames& entityClassNames);
foundation::Value getArrayOrDictionaryFromJSON(std::string_view json, const ManagedObjectModel& model, int threshold,
                                               const EntityClassNames& entityClassNames);

}  // namespace coredata
