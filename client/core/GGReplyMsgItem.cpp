#include "core/GGReplyMsgItem.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "core/RecordAllocator.h"

using foundation::Value;

GGReplyMsgItem::~GGReplyMsgItem() { mappingDict().prefetchFields(*this); }

const ModelMapping<GGReplyMsgItem>& GGReplyMsgItem::mappingDict() {
    // Never destroyed: a record kept in a static (the signed-in user) may go at exit after
    // this table would have, and its destructor reads the table.
    static const ModelMapping<GGReplyMsgItem>& table = *new ModelMapping<GGReplyMsgItem>{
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

std::shared_ptr<GGReplyMsgItem> GGReplyMsgItem::createByparameter(Value&& dictionary) { return build(dictionary, 0); }

namespace {

enum class ReplyKey : std::size_t { replyUser, replyParent };

const models::RecordKeys<GGReplyMsgItem, 2>& replyKeys() {
    static const models::RecordKeys<GGReplyMsgItem, 2> keys(GGReplyMsgItem::mappingDict(), {"user", "parent"});
    return keys;
}

}  // namespace

template <class Source>
std::shared_ptr<GGReplyMsgItem> GGReplyMsgItem::build(Source& dictionary, int depth) {
    auto reply = models::makeRecord<GGReplyMsgItem>();
    auto found = replyKeys().find(dictionary);
    if (auto&& user = found[ReplyKey::replyUser]; user.isDictionary()) {
        // Read before the user is built: building may take its values.
        reply->userName = user["name"];
        reply->role = user["role"];
        reply->replyUser = GGUserItem::createByParamters(std::move(user));
    }
    // A chain of answered replies deeper than the cap is cut off there.
    if (auto&& parent = found[ReplyKey::replyParent]; parent.isDictionary() && depth + 1 < models::kMaxNesting) {
        reply->parentReply = build(parent, depth + 1);
    }
    found.assign(*reply);
    // One's own reply is known as hers whatever surrounds the id.
    if (reply->userId.isString()) reply->userId = outside_text::keptId(reply->userId);
    return reply;
}
