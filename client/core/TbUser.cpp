/*
 * Stores the switch state in the user's table row: a save looks the row up by user id and writes
 * to it or to a new one, and a read uses the same lookup.
 */
#include "core/TbUser.h"

using foundation::Value;

std::span<const TbUser::Property> TbUser::properties() {
    static const Property kProperties[] = {
        {"userId", &TbUser::userId_},
        {"notiSwithState", &TbUser::notiSwithState_},
    };
    return kProperties;
}

void TbUser::saveSwithState(const Value& state, const Value& userId) {
    auto rows = findByColumn("userId", userId);
    auto row = rows.empty() ? std::make_shared<TbUser>() : rows.front();
    // A found row already carries the id.
    if (rows.empty()) row->setUserId(userId);
    row->setNotiSwithState(state);
    row->save();
}

Value TbUser::switchStateWithUserId(const Value& userId) {
    auto rows = findByColumn("userId", userId);
    if (rows.empty()) return Value("1");
    return rows.front()->notiSwithState();
}
