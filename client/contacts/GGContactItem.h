#pragma once
// A named member with a picture address; kept with the contact records, though no
// screen builds one yet.

#include "foundation/ValueDecl.h"

class GGContactItem : public foundation::Object {
  public:
    foundation::Value memberName;
    foundation::Value memberUrl;
};
