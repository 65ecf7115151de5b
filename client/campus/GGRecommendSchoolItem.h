#pragma once
// The school the server recommends on the school page, with its latest topic.

#include <memory>

#include "core/GGTopicItem.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGRecommendSchoolItem : public foundation::Object {
  public:
    foundation::Value schoolId;                // "id"
    foundation::Value schoolName;              // "name"
    std::shared_ptr<GGTopicItem> schoolTopic;  // "status", only from a dictionary

    static std::shared_ptr<GGRecommendSchoolItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGRecommendSchoolItem>& mappingDict();
};
