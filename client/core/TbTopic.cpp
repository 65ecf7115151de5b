#include "core/TbTopic.h"

#include <optional>

#include "foundation/Strings.h"
#include "foundation/Value.h"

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

void TbTopic::replaceLatestTopicWithUserId(const Value& userId, const Value& topiccType, const Value& classId,
                                           const Value& latestTopic) {
    auto db = store::SQLiteDatabase::defaultDatabase();
    if (!db) return;
    // The row is found as getLatestTopicWithUserId finds it, reading only its key (and, for
    // the feed without a class, its class id).
    const Value type(topiccType.intValue());
    std::optional<long long> key;
    if (!isEmptyText(classId)) {
        auto found = db->executeSql(
            "select primaryKey from TbTopic where userId = ? and topicType = ? and classId = ? order by primaryKey "
            "limit 1",
            {userId, type, classId});
        if (found && !found->rows.empty()) key = found->rows.front()["primaryKey"].integerValue();
    } else {
        auto found = db->executeSql(
            "select primaryKey, classId from TbTopic where userId = ? and topicType = ? order by primaryKey",
            {userId, type});
        if (found) {
            for (const auto& row : found->rows) {
                const Value& rowClass = row["classId"];
                if (isEmptyText(rowClass)) {
                    key = row["primaryKey"].integerValue();
                    break;
                }
            }
        }
    }
    if (!key) {
        saveLatestTopicWithUserId(userId, topiccType, classId, latestTopic);
        return;
    }
    // A write that fails leaves the cache as it was, as a failed save does.
    static_cast<void>(
        db->executeSql("update TbTopic set latestTopic = ? where primaryKey = ?", {latestTopic, Value(*key)}));
}
