#pragma once
// What the school page shows, from one reply: the latest expert question, a recommended
// teacher and school, the user's school and its latest notice. Each part is set only when
// the reply holds a dictionary for it.

#include <memory>

#include "campus/GGAsk.h"
#include "campus/GGRecommendSchoolItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGTopicItem.h"
#include "foundation/ValueDecl.h"

class GGUserItem;

class GGSchoolPageItem : public foundation::Object {
  public:
    std::shared_ptr<GGAsk> question;
    std::shared_ptr<GGUserItem> recommendTeacher;
    std::shared_ptr<GGRecommendSchoolItem> recommendSchool;
    std::shared_ptr<GGSchoolItem> school;
    std::shared_ptr<GGTopicItem> schoolTopic;

    static std::shared_ptr<GGSchoolPageItem> createByParameter(const foundation::Value& reply);
};
