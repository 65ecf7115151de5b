#pragma once
// A circle's summary as the post list sends it under "circle".

#include <memory>

#include "core/GGImageItem.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGCircleItem : public foundation::Object {
  public:
    GGCircleItem();

    foundation::Value circleId;
    foundation::Value name;                  // from "circleName"
    foundation::Value type;                  // number; 2: teachers only
    foundation::Value todayReplaySendCount;  // number, from "todayReplayCount"
    foundation::Value replaySendCount;       // number
    foundation::Value userCount;             // number
    foundation::Value hasEnter;              // boolean number: the user is a member
    foundation::Value postCount;             // number
    foundation::Value replayCount;           // number
    foundation::Value userCountFactor;       // number
    std::shared_ptr<GGImageItem> image;      // the banner picture, from "image2"

    static std::shared_ptr<GGCircleItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleItem>& mappingDict();
};
