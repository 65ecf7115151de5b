/*
 * Turns one dictionary of a reply into a theme with its images, replies and questions;
 * GGTopicItem::build calls it for the entries under "themes" and then replaces canInteracts.
 */
#include "core/GGThemesItem.h"

#include "core/ModelMapping.h"

using foundation::Value;

// Pairs a reply key with the member it fills, so "id" lands in themeId; the nested lists are not
// in the table and createByParameter reads them itself.
const ModelMapping<GGThemesItem>& GGThemesItem::mappingDict() {
    static const ModelMapping<GGThemesItem> table{
        {"id", "themeId", &GGThemesItem::themeId},
        {"title", "themeTitle", &GGThemesItem::themeTitle},
        {"content", "themeContent", &GGThemesItem::themeContent},
        {"pmId", "pmId", &GGThemesItem::pmId},
        {"time", "themeTime", &GGThemesItem::themeTime},
        {"amountNewReply", "amountNewReply", &GGThemesItem::amountNewReply},
        {"amountReply", "amountReply", &GGThemesItem::amountReply},
        {"canInteracts", "canInteracts", &GGThemesItem::canInteracts},
    };
    return table;
}

std::shared_ptr<GGThemesItem> GGThemesItem::createByParameter(const Value& dictionary) {
    auto theme = std::make_shared<GGThemesItem>();
    mappingDict().apply(*theme, dictionary);
    models::appendEach(theme->images, dictionary["image"], GGImageItem::createByParameter);
    models::appendEach(theme->smallImages, dictionary["smallImage"], GGImageItem::createByParameter);
    // The key is "replies" here, while a topic holds the same kind of record under "replyMsg".
    models::appendEach(theme->replys, dictionary["replies"], GGReplyMsgItem::createByparameter);
    models::appendEach(theme->questions, dictionary["questions"], GGQuestionItem::createByParameters);
    return theme;
}
