#pragma once
// Per-user settings kept on the device: the push switch, "1" on and "0" off.

#include <memory>
#include <span>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "store/SQLiteRow.h"

class TbUser : public store::SQLiteRow<TbUser> {
  public:
    static constexpr std::string_view tableName() { return "TbUser"; }
    static std::span<const Property> properties();

    const foundation::Value& userId() const { return userId_; }
    void setUserId(foundation::Value v) { userId_ = std::move(v); }
    const foundation::Value& notiSwithState() const { return notiSwithState_; }
    void setNotiSwithState(foundation::Value v) { notiSwithState_ = std::move(v); }

    // Updates the user's row or inserts one.
    static void saveSwithState(const foundation::Value& state, const foundation::Value& userId);
    // The stored state; "1" for a user who never touched the switch (or without a cache).
    static foundation::Value switchStateWithUserId(const foundation::Value& userId);

  private:
    foundation::Value userId_;
    foundation::Value notiSwithState_;
};
