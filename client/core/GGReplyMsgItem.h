#pragma once
// One reply: to a topic, a meeting theme or a question.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGReplyMsgItem : public foundation::Object {
  public:
    ~GGReplyMsgItem() override;

    foundation::Value replyId;
    foundation::Value replyContent;
    foundation::Value statusId;  // the topic replied to
    foundation::Value replyTime;
    foundation::Value userId;      // the author
    foundation::Value replyIndex;  // floor number
    foundation::Value userName;    // the author's name as sent, without a role suffix
    foundation::Value role;        // the author's role code as sent
    foundation::Value flag;
    std::shared_ptr<GGReplyMsgItem> parentReply;  // the reply answered
    std::shared_ptr<GGUserItem> replyUser;

    static std::shared_ptr<GGReplyMsgItem> createByparameter(const foundation::Value& dictionary);
    // Takes the values out of `dictionary` instead of copying them.
    static std::shared_ptr<GGReplyMsgItem> createByparameter(foundation::Value&& dictionary);
    static const ModelMapping<GGReplyMsgItem>& mappingDict();

  private:
    // Source: `const Value` to copy, `Value` to take (see models::RecordKeys).
    template <class Source>
    static std::shared_ptr<GGReplyMsgItem> build(Source& dictionary, int depth);
};
