#pragma once
// One city of the city chooser's flat list, which its search runs over.

#include <string>

#include "foundation/ValueDecl.h"

class GGCityItem : public foundation::Object {
  public:
    std::string cityName;
};
