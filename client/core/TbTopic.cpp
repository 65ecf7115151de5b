#include "core/TbTopic.h"

#include <array>
#include <optional>
#include <string>

#include "foundation/Strings.h"
#include "foundation/Value.h"

using foundation::Value;

namespace {

// A page longer than this leaves SQLite's page cache emptied after its write.
constexpr std::size_t kCachedPageBytes = 64u << 10;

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

namespace {

// The row of a class's feed: the first of the user's rows of its type and class.
constexpr const char* kClassRowKey =
    "select primaryKey from TbTopic where userId = ? and topicType = ? and classId = ? order by primaryKey limit 1";

// The key of the row that holds the latest page of the user's feed of this type and class (nil
// when there is none, nothing when the database fails). The feed without a class owns only
// the rows without one, tested with the same notion of blank as the caller's.
std::optional<Value> latestTopicKey(store::SQLiteDatabase& db, const Value& userId, const Value& topiccType,
                                    const Value& classId) {
    const Value type(topiccType.intValue());
    if (!isEmptyText(classId)) {
        auto found = db.executeSql(kClassRowKey, {userId, type, classId});
        if (!found) return std::nullopt;
        return found->rows.empty() ? Value() : found->rows.front()["primaryKey"];
    }
    // The first of the key's rows without a class: the lowest key, picked here rather than
    // sorted by SQLite, which reads the rows from the index in class order.
    auto found =
        db.executeSql("select primaryKey, classId from TbTopic where userId = ? and topicType = ?", {userId, type});
    if (!found) return std::nullopt;
    Value first;
    for (const auto& row : found->rows) {
        if (!isEmptyText(row["classId"])) continue;
        const Value& key = row["primaryKey"];
        if (first.isNil() || key.integerValue() < first.integerValue()) first = key;
    }
    return first;
}

}  // namespace

std::shared_ptr<TbTopic> TbTopic::getLatestTopicWithUserId(const Value& userId, const Value& topiccType,
                                                           const Value& classId) {
    auto db = store::SQLiteDatabase::defaultDatabase();
    if (!db) return nullptr;
    const auto key = latestTopicKey(*db, userId, topiccType, classId);
    if (!key || key->isNil()) return nullptr;
    auto rows = findWithSql("select * from TbTopic where primaryKey = ?", {*key});
    return rows.empty() ? nullptr : rows.front();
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

bool TbTopic::storeLatestTopicWithUserId(const Value& userId, const Value& topiccType, const Value& classId,
                                         std::string_view latestTopic) {
    auto db = store::SQLiteDatabase::defaultDatabase();
    if (!db) return false;
    // The lookup and the write are one transaction: one lock of the file instead of two, and
    // no other thread's row for the key lands between them.
    const bool ok = db->runInTransaction([&] {
        const Value lent;  // the text's place: bound from `latestTopic` itself
        const auto insertRow = [&] {
            const std::array<const Value*, 4> params{&userId, &lent, &topiccType, &classId};
            return db
                ->executeSql("insert into TbTopic (userId, latestTopic, topicType, classId) values (?, ?, ?, ?)",
                             params, {1, latestTopic})
                .ok();
        };
        if (!isEmptyText(classId)) {
            // A class's row is found by SQLite in the statement that writes it, by the query
            // latestTopicKey asks: the row is never brought out as a value.
            const Value type(topiccType.intValue());
            const std::array<const Value*, 4> params{&lent, &userId, &type, &classId};
            static const std::string update =
                std::string("update TbTopic set latestTopic = ? where primaryKey = (") + kClassRowKey + ")";
            const auto updated = db->executeSql(update, params, {0, latestTopic});
            if (!updated) return false;
            return updated->changes > 0 || insertRow();
        }
        const auto found = latestTopicKey(*db, userId, topiccType, classId);
        if (!found) return false;
        if (found->isNil()) return insertRow();
        const std::array<const Value*, 2> params{&lent, &*found};
        return db->executeSql("update TbTopic set latestTopic = ? where primaryKey = ?", params, {0, latestTopic}).ok();
    });
    // A long page grew SQLite's page cache (up to its bound) for pages read once: given back,
    // it is not held beside the tree the same reply is read into next.
    if (latestTopic.size() > kCachedPageBytes) db->releaseMemory();
    return ok;
}
