/*
 * Turns one server dictionary into a notice and gives its texts in a form short enough for a list
 * row. The sender and the remark are set by hand because one needs an object built and the other a
 * type check, while the plain fields go through one static mapping table. Both text getters share
 * the same cut helper.
 */
#include "me/GGMessageNew.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "foundation/Strings.h"

namespace {

// Nil gives no text, while an empty string still gives a string. With a limit of 40, a text of 40
// units stays whole and one of 45 keeps its first 40 units, with "..." added outside the
// isolation.
std::optional<std::string> messageNewCut(const foundation::Value& text, std::size_t units) {
    if (text.isNil()) return std::nullopt;
    // Cut as it came, then drawn apart: a cut through the isolation would undo it.
    const std::string s = outside_text::text(text);
    if (foundation::utf16Length(s) <= units) return outside_text::isolated(s);
    return outside_text::isolated(foundation::utf16Prefix(s, units)) + "...";
}

}  // namespace

const ModelMapping<GGMessageNew>& GGMessageNew::mappingDict() {
    static const ModelMapping<GGMessageNew> table{
        {"id", "messageId", &GGMessageNew::messageId},
        {"contentId", "messageContentId", &GGMessageNew::messageContentId},
        {"content", "messageContent", &GGMessageNew::messageContent},
        {"exContent", "messageExContent", &GGMessageNew::messageExContent},
        {"time", "messageTime", &GGMessageNew::messageTime},
        {"type", "messageType", &GGMessageNew::messageType},
        {"senderId", "messageSenderUserId", &GGMessageNew::messageSenderUserId},
    };
    return table;
}

std::shared_ptr<GGMessageNew> GGMessageNew::createByParameter(const foundation::Value& dictionary) {
    auto message = std::make_shared<GGMessageNew>();
    if (const auto& sender = dictionary["sender"]; !sender.isNil())
        message->userSender = GGUserItem::createByParamters(sender);
    if (const auto& remark = dictionary["remark"]; remark.isString()) message->messageRemark = remark;
    mappingDict().apply(*message, dictionary);
    return message;
}

std::optional<std::string> GGMessageNew::getMessageContent() const { return messageNewCut(messageContent, 40); }

std::optional<std::string> GGMessageNew::getMessageExContent() const { return messageNewCut(messageExContent, 20); }
