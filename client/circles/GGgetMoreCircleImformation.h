#pragma once
// One circle of the more-circles lists (those the user may join, and the teachers' ones),
// with whether the user has joined it. The counts are the circle's totals.

#include <memory>
#include <optional>
#include <string>

#include "circles/GGgetMoreCircleImformationUser.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGgetMoreCircleImformation : public foundation::Object {
  public:
    foundation::Value circleID;         // text
    foundation::Value circleName;       // text
    foundation::Value replyNewMessage;  // text: the latest activity's title
    foundation::Value todayReplyNum;    // number: replies in all
    foundation::Value memberNum;        // number
    foundation::Value todayPostCount;   // number: posts in all
    foundation::Value time;             // milliseconds since 1970, number or numeric text
    bool isJoined = false;
    foundation::Value circleCover;                      // text, relative to the server base
    MutableList<GGgetMoreCircleImformationUser> users;  // empty (null) unless the reply had an array

    // The relative time of the latest activity.
    std::string getUpdateTimeString() const;

    static std::shared_ptr<GGgetMoreCircleImformation> createByParamters(const foundation::Value& dictionary);
    static MutableList<GGgetMoreCircleImformation> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGgetMoreCircleImformation>& mappingDict();
};
