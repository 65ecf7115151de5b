/*
 * Fills a meeting record from a dictionary, copying the plain values as they come and building the
 * publisher only from a nested dictionary; input that is no dictionary yields a blank record, not
 * null.
 */
#include "meetings/GGMeetingItem.h"

std::shared_ptr<GGMeetingItem> GGMeetingItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGMeetingItem>();
    if (!dictionary.isDictionary()) return item;
    item->meetingId = dictionary["id"];
    item->meetingTitle = dictionary["title"];
    item->amountHisPM = dictionary["amountHisPM"];
    item->curStatus = dictionary["curStatus"];
    if (const auto& user = dictionary["user"]; user.isDictionary()) item->user = GGUserItem::createByParamters(user);
    return item;
}

bool GGMeetingItem::isEqual(const GGMeetingItem& other) const { return meetingId == other.meetingId; }
