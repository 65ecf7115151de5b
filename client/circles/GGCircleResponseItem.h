#pragma once
// One reply to a circle post, as "circle/replyList.do" lists it, with the reply it answers.

#include <memory>
#include <optional>
#include <string>

#include "circles/GGCircleResponseParent.h"
#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGCircleResponseItem : public foundation::Object {
  public:
    static constexpr const char* kDeletedText = "该回复已被删除";
    static constexpr long kExpertRole = 6;

    foundation::Value circlePostId;  // the reply's own id (from "id")
    foundation::Value content;
    MutableList<GGImageItem> images;  // from "image" (singular)
    foundation::Value authorHeadImage;
    foundation::Value authorId;
    foundation::Value authorRole;  // number; 6: an expert
    foundation::Value authorName;
    foundation::Value schoolName;  // from "attachInfo"
    foundation::Value type;        // number; bit 4: anonymous
    foundation::Value time;        // number, milliseconds
    foundation::Value flag;        // number: moderation state
    foundation::Value index;       // number: the floor, from 1
    std::shared_ptr<GGCircleResponseParent> parent;

    std::string getSendTime() const;
    foundation::Value getAuthorName() const;
    bool isTeacher() const;
    bool isExpert() const;
    foundation::Value getAuthorTips() const { return schoolName; }
    foundation::Value getContent() const;
    // The anonymous picture for an anonymous reply; else the author's, absolute; nothing
    // without one.
    std::optional<std::string> getAuthorImages() const;
    std::optional<foundation::Value> getParentContent() const;
    std::optional<foundation::Value> getParentName() const;
    long getParentIndex() const;
    // The pictures of a reply that is normal or under review; none otherwise.
    MutableList<GGImageItem> getImages() const;
    std::optional<std::string> getImageUrlAtIndex(long index) const;
    bool getIsReported() const;

    static MutableList<GGCircleResponseItem> createArrayByArray(const foundation::Value& array);
    static std::shared_ptr<GGCircleResponseItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleResponseItem>& mappingDict();
    // A second table over the keys of a post-shaped record; nothing builds replies with it.
    static std::shared_ptr<GGCircleResponseItem> responseByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleResponseItem>& responseDict();

  private:
    void fillNested(const foundation::Value& dictionary);
};
