#pragma once
// A question that a parent put to a meeting theme.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGQuestionItem : public foundation::Object {
  public:
    foundation::Value questionId;
    foundation::Value themeId;
    foundation::Value questionContent;
    foundation::Value amountAsker;  // the asker and every also-asker
    foundation::Value amountReply;
    foundation::Value questionTime;
    foundation::Value alsoAskName;

    // Users who asked the same question; made empty on first read, never absent.
    MutableList<GGUserItem> alsoAskers();
    void setAlsoAskers(MutableList<GGUserItem> users) { alsoAskers_ = std::move(users); }
    // Ids (as sent) of everyone who asked or also asked; made empty on first read.
    std::shared_ptr<foundation::Array> arkerUIds();
    void setArkerUIds(std::shared_ptr<foundation::Array> ids) { arkerUIds_ = std::move(ids); }

    MutableList<GGReplyMsgItem> replys;  // the answers

    static std::shared_ptr<GGQuestionItem> createByParameters(const foundation::Value& dictionary);
    static const ModelMapping<GGQuestionItem>& mappingDict();

  private:
    MutableList<GGUserItem> alsoAskers_;
    std::shared_ptr<foundation::Array> arkerUIds_;
};
