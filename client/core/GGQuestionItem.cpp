/*
 * Builds a question from a reply: the table fills the plain fields, while the asker ids, the
 * also-askers and the replies are arrays and are walked one by one. The two private lists are made
 * on first read, so the factory appends through their getters.
 */
#include "core/GGQuestionItem.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"

using foundation::Value;

const ModelMapping<GGQuestionItem>& GGQuestionItem::mappingDict() {
    static const ModelMapping<GGQuestionItem> table{
        {"id", "questionId", &GGQuestionItem::questionId},
        {"themeId", "themeId", &GGQuestionItem::themeId},
        {"content", "questionContent", &GGQuestionItem::questionContent},
        {"amountAsker", "amountAsker", &GGQuestionItem::amountAsker},
        {"amountReply", "amountReply", &GGQuestionItem::amountReply},
        {"time", "questionTime", &GGQuestionItem::questionTime},
        {"name", "alsoAskName", &GGQuestionItem::alsoAskName},
    };
    return table;
}

MutableList<GGUserItem> GGQuestionItem::alsoAskers() {
    // The new list is kept in the member, so what a caller appends to the returned list is seen by
    // the next reader. After setAlsoAskers with an absent list, the next read makes an empty one
    // again.
    if (!alsoAskers_) alsoAskers_ = makeMutableList<GGUserItem>();
    return alsoAskers_;
}

std::shared_ptr<foundation::Array> GGQuestionItem::arkerUIds() {
    if (!arkerUIds_) arkerUIds_ = std::make_shared<foundation::Array>();
    return arkerUIds_;
}

std::shared_ptr<GGQuestionItem> GGQuestionItem::createByParameters(const Value& dictionary) {
    auto question = std::make_shared<GGQuestionItem>();
    mappingDict().apply(*question, dictionary);
    // Ids are appended in order, duplicates included. A missing key or a value that is not an
    // array adds nothing.
    if (const foundation::Array* ids = dictionary["arkerUIds"].asArray()) {
        auto list = question->arkerUIds();
        list->insert(list->end(), ids->begin(), ids->end());
    }
    if (const foundation::Array* askers = dictionary["alsoAskers"].asArray()) {
        auto list = question->alsoAskers();
        for (const Value& asker : *askers) list->push_back(GGUserItem::createByParamters(asker));
    }
    // Unlike the two lists above, replys has no getter that makes it, so a reader must allow for
    // its absence.
    models::appendEach(question->replys, dictionary["replies"], GGReplyMsgItem::createByparameter);
    return question;
}
