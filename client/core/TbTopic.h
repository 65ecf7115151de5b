#pragma once
// The cached first page of a feed: one row per user, feed type and class (none for a
// feed without a class). `latestTopic` is the JSON text of the reply's `status` list.

#include <memory>
#include <span>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "store/SQLiteRow.h"

class TbTopic : public store::SQLiteRow<TbTopic> {
  public:
    static constexpr std::string_view tableName() { return "TbTopic"; }
    static std::span<const Property> properties();

    const foundation::Value& userId() const { return userId_; }
    void setUserId(foundation::Value v) { userId_ = std::move(v); }
    const foundation::Value& latestTopic() const { return latestTopic_; }
    void setLatestTopic(foundation::Value v) { latestTopic_ = std::move(v); }
    const foundation::Value& topicType() const { return topicType_; }
    void setTopicType(foundation::Value v) { topicType_ = std::move(v); }
    const foundation::Value& classId() const { return classId_; }
    void setClassId(foundation::Value v) { classId_ = std::move(v); }

    // The feed type may come as a number or as its text. An empty or blank class id looks
    // up the feed without a class: only rows whose class id is empty or NULL, never a
    // class's row.
    static std::shared_ptr<TbTopic> getLatestTopicWithUserId(const foundation::Value& userId,
                                                             const foundation::Value& topiccType,
                                                             const foundation::Value& classId);
    // Inserts a new row with the four values, whatever rows the key has already: a caller
    // looks the key up first and updates the row it finds (storeLatestTopicWithUserId does
    // both in one transaction, and is what the feed writes through).
    static void saveLatestTopicWithUserId(const foundation::Value& userId, const foundation::Value& topiccType,
                                          const foundation::Value& classId, const foundation::Value& latestTopic);
    // Stores `latestTopic` as the page of the key (the row getLatestTopicWithUserId finds, or
    // a new one), stored as the text column it always was. The text is bound where it lies
    // and the row's old page is never read: a long page is in memory only once, in SQLite's
    // own record. False when there is no database or the write fails.
    static bool storeLatestTopicWithUserId(const foundation::Value& userId, const foundation::Value& topiccType,
                                           const foundation::Value& classId, std::string_view latestTopic);

  private:
    foundation::Value userId_;
    foundation::Value latestTopic_;
    foundation::Value topicType_;
    foundation::Value classId_;
};
