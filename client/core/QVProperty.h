#pragma once
// One writable property of a mapped model class, as the object mapper sees it.

#include <string>

#include "core/QVClass.h"
#include "foundation/ValueDecl.h"

class QVProperty : public foundation::Object {
  public:
    // The property's name, which is also the dictionary key that feeds it.
    std::string propertyName;
    // A class name, "@" for an untyped object, or a scalar code.
    std::string propertyType;
    // The setter's name: the declared one, else "set" + Name + ":".
    std::string propertySetter;
    // The class's declaration this was read from: how to set and read the value.
    const QVClass::Property* declaration = nullptr;
};
