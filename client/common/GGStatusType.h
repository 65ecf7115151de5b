#pragma once
// One entry of the campus tab's class menu: a class, the followed people, the grade, the
// school or the class search. Entries compare by identity: the chosen entry survives a
// rebuild of the menu as the same object.

#include <memory>

#include "core/GGClassItem.h"
#include "foundation/ValueDecl.h"

class GGStatusType : public foundation::Object {
  public:
    enum Type : int {
        kClass = 0,
        kFollowed = 1,
        kGrade = 2,
        kSchool = 3,
        kSearch = 4,
    };

    foundation::Value type;
    foundation::Value amount;
    foundation::Value typeName;
    foundation::Value classId;  // never set by this client
    std::shared_ptr<GGClassItem> classObj;

    // An entry of the given type and title, with its class or none.
    static std::shared_ptr<GGStatusType> make(int type, foundation::Value name,
                                              std::shared_ptr<GGClassItem> classObj = nullptr);
    // From a server dictionary: "classObj", "type", "amount"; the title by type.
    static std::shared_ptr<GGStatusType> createByParameter(const foundation::Value& dictionary);

    int typeValue() const { return type.intValue(); }
};
