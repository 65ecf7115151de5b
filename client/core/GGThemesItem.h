#pragma once
// One theme of a parent meeting.

#include <memory>

#include "core/GGImageItem.h"
#include "core/GGQuestionItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGThemesItem : public foundation::Object {
  public:
    foundation::Value themeId;
    foundation::Value themeTitle;
    foundation::Value themeContent;
    foundation::Value pmId;  // the meeting the theme belongs to
    foundation::Value themeTime;
    foundation::Value amountNewReply;
    foundation::Value amountReply;
    // Whether the signed-in user may reply; a meeting overwrites it with its own.
    foundation::Value canInteracts;
    // Absent while the reply had no element for them; readers treat absent as empty.
    MutableList<GGImageItem> images;
    MutableList<GGImageItem> smallImages;
    MutableList<GGReplyMsgItem> replys;
    MutableList<GGQuestionItem> questions;

    static std::shared_ptr<GGThemesItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGThemesItem>& mappingDict();
};
