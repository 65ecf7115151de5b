#pragma once
// The banner and list record of a parent meeting: its id, title, kind of page (0 a
// meeting, 1 the past-meetings summary, 2 the future summary), the words for its scope,
// the number of past meetings, its state and its publisher. Records compare by meetingId.

#include <memory>

#include "core/GGUserItem.h"
#include "foundation/Value.h"

class GGMeetingItem : public foundation::Object {
  public:
    foundation::Value meetingId;
    foundation::Value meetingTitle;
    foundation::Value meetingType;
    foundation::Value typeString;
    foundation::Value amountHisPM;
    foundation::Value curStatus;  // 1 not started, 2 running, any other ended
    std::shared_ptr<GGUserItem> user;

    // From a meeting dictionary ("id", "title", "amountHisPM", "curStatus", "user").
    static std::shared_ptr<GGMeetingItem> createByParameter(const foundation::Value& dictionary);
    bool isEqual(const GGMeetingItem& other) const;
};
