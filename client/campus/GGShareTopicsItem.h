#pragma once
// One ready-made topic of the list: its id, article, time and title.

#include <memory>

#include "foundation/ValueDecl.h"

class GGShareTopicsItem : public foundation::Object {
  public:
    foundation::Value topicId;  // "id"
    foundation::Value articleId;
    foundation::Value time;
    foundation::Value title;

    // nullptr for anything but a dictionary, and for an entry with keys of its own beyond
    // the four: such an entry is not a ready-made topic the list knows how to show.
    static std::shared_ptr<GGShareTopicsItem> createByParameter(const foundation::Value& dictionary);
};
