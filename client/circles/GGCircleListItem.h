#pragma once
// One post of a circle's list, with the marks of its row.

#include <memory>
#include <string>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGCircleListItem : public foundation::Object {
  public:
    foundation::Value circlePostId;
    foundation::Value authorHeadImage;
    foundation::Value title;
    foundation::Value authorName;
    foundation::Value schoolName;   // from "attachInfo"
    foundation::Value updateTime;   // number, milliseconds
    foundation::Value replayCount;  // number
    foundation::Value type;         // number: the post's bits
    foundation::Value hasPic;       // boolean number
    foundation::Value hasVideo;     // boolean number

    std::string getUpdateTimeString() const;
    std::string getReplyCountString() const;
    foundation::Value getAuthorName() const;
    std::string getAuthorImage() const;
    bool isTop() const;
    bool isEssence() const;
    bool isFire() const;
    bool isPicture() const;
    bool isVideo() const;
    bool isAttach() const;
    bool isAskForHelp() const;

    static MutableList<GGCircleListItem> createArrayByArray(const foundation::Value& array);
    static std::shared_ptr<GGCircleListItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleListItem>& mappingDict();

  private:
    bool hasBit(long bit) const;
};
