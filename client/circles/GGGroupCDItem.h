#pragma once
// A circle's detail as "circle/circleDetail.do" gives it under "circle": its counts,
// description, owners and experts, and the texts and link of sharing the circle.

#include <memory>
#include <optional>
#include <string>

#include "circles/GGGroupCDOwner.h"
#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"
#include "sharing/ShareType.h"

template <class T>
class ModelMapping;

class GGGroupCDItem : public foundation::Object {
  public:
    static constexpr const char* kTeachersOnly = "仅老师可以加入";
    static constexpr const char* kNoDescription = "还没有简介";

    foundation::Value circleId;
    foundation::Value circleName;
    foundation::Value hasEnter;  // boolean number: the user is a member
    foundation::Value recommendRuleWeight;
    foundation::Value replySendCount;       // number, from "replaySendCount"
    foundation::Value todayReplySendCount;  // number, from "todayReplaySendCount"
    foundation::Value type;                 // number; 2: teachers only
    foundation::Value userCount;            // number
    foundation::Value userCountFactor;
    foundation::Value desc;
    std::shared_ptr<GGImageItem> image;
    MutableList<GGGroupCDOwner> owners;  // absent unless the reply had a list

    bool isJoined() const;
    void switchJoinedFlagWith(bool joined);
    std::optional<std::string> getImageUrl() const;
    foundation::Value getCircleName() const { return circleName; }
    std::optional<std::string> getSymbol() const;
    std::optional<std::string> getUserCount() const;
    std::optional<std::string> getReplyCount() const;
    std::optional<std::string> getTodayCount() const;
    bool hasMaster() const;
    long masterCount() const;
    std::string getDescription() const;
    std::optional<std::string> getOwnerImageUrlAtIndex(long index) const;
    std::optional<foundation::Value> getOwnerNameAtIndex(long index) const;
    std::optional<foundation::Value> getOwnerTipsAtIndex(long index) const;
    std::optional<foundation::Value> getOwnerSignAtIndex(long index) const;
    std::optional<foundation::Value> getOwnerIdAtIndex(long index) const;
    std::string getShareTitle() const;
    std::string getShareImage() const;
    std::string getShareContentWithType(ShareType type) const;
    std::string getShareUrl() const;

    static MutableList<GGGroupCDItem> createArrayWithArray(const foundation::Value& array);
    static std::shared_ptr<GGGroupCDItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGGroupCDItem>& mappingDict();

  private:
    std::shared_ptr<GGGroupCDOwner> ownerAt(long index) const;
};
