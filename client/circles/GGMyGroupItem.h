#pragma once
// One circle the signed-in user has joined, as "circle/myCircleList.do" lists it, with the
// ready-to-show values of its row on the circles tab.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/GGGroupUserItem.h"
#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGMyGroupItem : public foundation::Object {
  public:
    // Where a circle without a picture of its own points, relative to the server base.
    static constexpr const char* kDefaultCircleImage = "image/icon/icon_logo.png";

    GGMyGroupItem();

    foundation::Value circleId;              // text
    foundation::Value name;                  // text
    foundation::Value type;                  // number; 2: teachers only
    foundation::Value replyTitle;            // text
    foundation::Value replyTime;             // number, milliseconds since 1970
    foundation::Value todayReplaySendCount;  // number
    foundation::Value todayPostCount;        // number
    foundation::Value userCount;             // number
    foundation::Value postCount;             // number
    foundation::Value replayCount;           // number
    std::shared_ptr<GGImageItem> image;
    MutableList<GGGroupUserItem> users = makeMutableList<GGGroupUserItem>();

    // The members' avatar addresses (base + each member's imageUrl), one per member.
    std::vector<std::string> usersImagesArray() const;
    // The circle's picture, absolute; the app logo when it has none.
    std::string getGroupImage() const;
    // The latest activity's title in straight double quotes, or "".
    std::string getReplyTitle() const;
    // The relative time of the latest activity; nothing without one.
    std::optional<std::string> getReplyTime() const;
    // Posts and replies of today, summed.
    std::string getTotalTopicNumber() const;
    // Posts and replies in all, summed.
    std::string getPostAndReplyCount() const;

    static std::shared_ptr<GGMyGroupItem> createByParameter(const foundation::Value& dictionary);
    static MutableList<GGMyGroupItem> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGMyGroupItem>& mappingDict();
};
