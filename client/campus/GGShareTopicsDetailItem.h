#pragma once
// The previewed ready-made topic: its text, grades and pictures.

#include <memory>
#include <vector>

#include "core/GGImageItem.h"
#include "foundation/ValueDecl.h"

class GGShareTopicsDetailItem : public foundation::Object {
  public:
    foundation::Value topicId;  // "id"
    foundation::Value articleId;
    foundation::Value grades;
    foundation::Value title;
    foundation::Value content;
    foundation::Value time;
    std::vector<std::shared_ptr<GGImageItem>> image;
    std::vector<std::shared_ptr<GGImageItem>> smallImage;

    // nullptr for anything but a dictionary.
    static std::shared_ptr<GGShareTopicsDetailItem> createByParameter(const foundation::Value& dictionary);
};
