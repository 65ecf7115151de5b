#pragma once
// The cached class contacts of a user: `latestContact` is the JSON text of the reply's
// `group` list.

#include <memory>
#include <span>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "store/SQLiteRow.h"

class TbContact : public store::SQLiteRow<TbContact> {
  public:
    static constexpr std::string_view tableName() { return "TbContact"; }
    static std::span<const Property> properties();

    const foundation::Value& userId() const { return userId_; }
    void setUserId(foundation::Value v) { userId_ = std::move(v); }
    const foundation::Value& latestContact() const { return latestContact_; }
    void setLatestContact(foundation::Value v) { latestContact_ = std::move(v); }

    static std::shared_ptr<TbContact> getLatestContactWithUserId(const foundation::Value& userId);
    // Inserts a new row; callers look the user up first and update a found row instead.
    static void saveLatestContactWithUserId(const foundation::Value& userId, const foundation::Value& latestContact);

  private:
    foundation::Value userId_;
    foundation::Value latestContact_;
};
