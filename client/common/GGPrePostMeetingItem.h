#pragma once
// One theme of a meeting being composed. It is never sent by itself: publishing reads its
// fields. The custom-theme editor, the subject chooser and the wake-up road fill it.

#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

class GGPrePostMeetingItem : public foundation::Object {
  public:
    foundation::Value title;
    foundation::Value content;        // custom themes only
    foundation::Value articleId;      // the ready-made subject; empty for a custom theme
    std::vector<std::string> photos;  // photo-library addresses, uploaded at publishing
};
