#pragma once
// One parent meeting, or one ready-made meeting subject, as the lists show it.

#include <memory>
#include <string>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGMeetingItem : public foundation::Object {
  public:
    // Where an item stands in the campus feed's meeting strip.
    enum MeetingType { kCurrentMeeting = 0, kHistoryEntry = 1, kNextMeetingsEntry = 2 };

    foundation::Value meetingId;
    foundation::Value meetingTime;
    foundation::Value meetingTitle;  // list builders may put a text of their own here
    foundation::Value articleId;
    foundation::Value meetingContent;
    foundation::Value type;
    foundation::Value amountReplyMsg;
    foundation::Value curStatus;   // 1 not started, 2 in progress, 4 finished
    foundation::Value typeString;  // the scope text the lists show
    foundation::Value liveDays;
    foundation::Value startTime;
    foundation::Value amountHisPM;  // past meetings, on the feed's history entry
    std::shared_ptr<GGUserItem> user;
    int meetingType = kCurrentMeeting;

    // Made empty on first read: never absent.
    MutableList<GGImageItem> images();
    void setImages(MutableList<GGImageItem> list) { images_ = std::move(list); }
    MutableList<GGImageItem> smallImages();
    void setSmallImages(MutableList<GGImageItem> list) { smallImages_ = std::move(list); }

    // Equal when the ids read as the same text; nothing else counts.
    bool isEqual(const GGMeetingItem& other) const;

    static std::shared_ptr<GGMeetingItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGMeetingItem>& mappingDict();
    // The scope a publisher's role gives a meeting: "班级家长会", "年级家长会", "全校家长会" or "".
    static std::string typeStringForRole(const foundation::Value& role);

  private:
    MutableList<GGImageItem> images_;
    MutableList<GGImageItem> smallImages_;
};
