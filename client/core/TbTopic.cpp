#include "core/TbTopic.h"

#include "foundation/Strings.h"

using foundation::Value;

namespace {

// Empty as the forms' required-field test sees it: nil, null, or a blank text.
bool isEmptyText(const Value& v) {
    if (v.isNilOrNull()) return true;
    return v.isString() && foundation::trim(v.str()).empty();
}

}  // namespace

std::span<const TbTopic::Property> TbTopic::properties() {
    static const Property kProperties[] = {
        {"userId", &TbTopic::userId_},
        {"latestTopic", &TbTopic::latestTopic_},
        {"topicType", &TbTopic::topicType_},
        {"classId", &TbTopic::classId_},
    };
    return kProperties;
}

std::shared_ptr<TbTopic> TbTopic::getLatestTopicWithUserId(const Value& userId, const Value& topiccType,
                                                           const Value& classId) {
    const Value type(topiccType.intValue());
    if (!isEmptyText(classId)) {
        auto rows =
            findWithSql("select * from TbTopic where userId = ? and topicType = ? and classId = ? order by primaryKey",
                        {userId, type, classId});
        return rows.empty() ? nullptr : rows.front();
    }
    // The feed without a class owns only the rows without one; the class test is done here
    // with the same notion of blank as the caller's.
    auto rows =
        findWithSql("select * from TbTopic where userId = ? and topicType = ? order by primaryKey", {userId, type});
    for (auto& row : rows)
        if (isEmptyText(row->classId())) return row;
    return nullptr;
}

void TbTopic::saveLatestTopicWithUserId(const Value& userId, const Value& topiccType, const Value& classId,
                                        const Value& latestTopic) {
    auto row = std::make_shared<TbTopic>();
    row->setUserId(userId);
    row->setTopicType(topiccType);
    row->setClassId(classId);
    row->setLatestTopic(latestTopic);
    row->save();
}
