#include "core/GGReplyMsgItem.h"

using foundation::Value;

const ModelMapping<GGReplyMsgItem>& GGReplyMsgItem::mappingDict() {
    static const ModelMapping<GGReplyMsgItem> table{
        {"content", "replyContent", &GGReplyMsgItem::replyContent},
        {"id", "replyId", &GGReplyMsgItem::replyId},
        {"topicId", "statusId", &GGReplyMsgItem::statusId},
        {"time", "replyTime", &GGReplyMsgItem::replyTime},
        {"uId", "userId", &GGReplyMsgItem::userId},
        {"index", "replyIndex", &GGReplyMsgItem::replyIndex},
        {"flag", "flag", &GGReplyMsgItem::flag},
    };
    return table;
}

std::shared_ptr<GGReplyMsgItem> GGReplyMsgItem::createByparameter(const Value& dictionary) {
    return build(dictionary, 0);
}

std::shared_ptr<GGReplyMsgItem> GGReplyMsgItem::build(const Value& dictionary, int depth) {
    auto reply = std::make_shared<GGReplyMsgItem>();
    if (const Value& user = dictionary["user"]; user.isDictionary()) {
        reply->replyUser = GGUserItem::createByParamters(user);
        reply->userName = user["name"];
        reply->role = user["role"];
    }
    // A chain of answered replies deeper than the cap is cut off there.
    if (const Value& parent = dictionary["parent"]; parent.isDictionary() && depth + 1 < models::kMaxNesting) {
        reply->parentReply = build(parent, depth + 1);
    }
    mappingDict().apply(*reply, dictionary);
    return reply;
}
