#pragma once
// A question with its answer as a standalone record. The meeting screens read questions
// as GGQuestionItem; this record has its key table and builder but no screen builds it.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGQuestionDetial : public foundation::Object {
  public:
    foundation::Value questionTitle;
    foundation::Value content;
    foundation::Value teacherName;
    foundation::Value articleId;
    foundation::Value answerTime;
    foundation::Value sameQuestionNum;
    foundation::Value photos;
    MutableList<GGReplyMsgItem> replys;
    std::shared_ptr<GGUserItem> answerUser;

    // The users who asked the same question; made empty on first read.
    MutableList<GGUserItem> signInUsers();
    MutableList<GGUserItem> sameQuestionUsers() { return signInUsers(); }
    void setSameQuestionUsers(MutableList<GGUserItem> users) { sameQuestionUsers_ = std::move(users); }

    static std::shared_ptr<GGQuestionDetial> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGQuestionDetial>& mappingDict();

  private:
    MutableList<GGUserItem> sameQuestionUsers_;
};
