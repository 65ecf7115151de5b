#pragma once
// What one tile of the join-circles grid shows: the circle's picture, its name and whether
// it is chosen.

#include <optional>
#include <string>

#include "foundation/ValueDecl.h"

class GGGroupInitBehaviorItem : public foundation::Object {
  public:
    std::optional<std::string> imageUrl;
    std::string title;
    bool isSelected = false;
};
