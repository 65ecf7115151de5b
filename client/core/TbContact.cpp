#include "core/TbContact.h"

using foundation::Value;

std::span<const TbContact::Property> TbContact::properties() {
    static const Property kProperties[] = {
        {"userId", &TbContact::userId_},
        {"latestContact", &TbContact::latestContact_},
    };
    return kProperties;
}

std::shared_ptr<TbContact> TbContact::getLatestContactWithUserId(const Value& userId) {
    auto rows = findWithSql("select * from TbContact where userId = ? order by primaryKey", {userId});
    return rows.empty() ? nullptr : rows.front();
}

void TbContact::saveLatestContactWithUserId(const Value& userId, const Value& latestContact) {
    // A row of its own for the one write: nothing keeps it, so it need not live on the heap.
    TbContact row;
    row.setUserId(userId);
    row.setLatestContact(latestContact);
    row.save();
}
