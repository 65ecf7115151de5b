/*
 * Copies the fields of one server answer into a GGReply, passing plain values through taken and
 * the nested user through GGUserItem's own factory.
 */
#include "campus/GGReply.h"

#include "core/GGUserItem.h"

namespace {

foundation::Value taken(const foundation::Value& v) { return v.isNull() ? foundation::Value() : v; }

}  // namespace

std::shared_ptr<GGReply> GGReply::createByParameter(const foundation::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto reply = std::make_shared<GGReply>();
    // Without a user dictionary the pointer stays null, so readers must check it.
    if (dictionary["replyer"].isDictionary()) reply->replyer = GGUserItem::createByParamters(dictionary["replyer"]);
    reply->content = taken(dictionary["content"]);
    reply->createTime = taken(dictionary["createTime"]);
    reply->createId = taken(dictionary["createId"]);
    reply->replyId = taken(dictionary["id"]);
    reply->replyTime = taken(dictionary["replyTime"]);
    reply->replyerId = taken(dictionary["replyerId"]);
    return reply;
}
