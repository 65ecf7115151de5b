/*
 * Turns a dictionary into a question record: the key table fills four plain fields, then the
 * entries under "replies" become reply objects appended to the record's list.
 */
#include "meetings/GGQuestionDetial.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"

using foundation::Value;

const ModelMapping<GGQuestionDetial>& GGQuestionDetial::mappingDict() {
    static const ModelMapping<GGQuestionDetial> table{
        {"id", "articleId", &GGQuestionDetial::articleId},
        {"content", "content", &GGQuestionDetial::content},
        {"name", "teacherName", &GGQuestionDetial::teacherName},
        {"time", "answerTime", &GGQuestionDetial::answerTime},
    };
    return table;
}

MutableList<GGUserItem> GGQuestionDetial::signInUsers() {
    // The new list is stored before it is returned, so a later call finds it and does not make
    // another.
    if (!sameQuestionUsers_) sameQuestionUsers_ = makeMutableList<GGUserItem>();
    return sameQuestionUsers_;
}

std::shared_ptr<GGQuestionDetial> GGQuestionDetial::createByParameter(const Value& dictionary) {
    auto detail = std::make_shared<GGQuestionDetial>();
    mappingDict().apply(*detail, dictionary);
    models::appendEach(detail->replys, dictionary["replies"], GGReplyMsgItem::createByparameter);
    return detail;
}
