#pragma once
// The reply a circle reply answers, as the reply carries it under "parent".

#include <memory>
#include <string>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGCircleResponseParent : public foundation::Object {
  public:
    static constexpr const char* kDeletedText = "该回复已被删除";

    foundation::Value postId;  // the answered reply's id
    foundation::Value content;
    MutableList<GGImageItem> images;  // from "images" (plural)
    foundation::Value authorHeadImage;
    foundation::Value authorRole;  // number
    foundation::Value authorName;
    foundation::Value schoolName;
    foundation::Value type;   // number; bit 4: anonymous
    foundation::Value time;   // number, milliseconds
    foundation::Value index;  // number: its floor
    foundation::Value flag;   // number: moderation state

    // The anonymous form of the name for an anonymous reply.
    foundation::Value getAuthorName() const;
    // The fixed text for a deleted reply, else the content.
    foundation::Value getContent() const;
    foundation::Value getParentContent() const { return getContent(); }

    static std::shared_ptr<GGCircleResponseParent> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleResponseParent>& mappingDict();
};
