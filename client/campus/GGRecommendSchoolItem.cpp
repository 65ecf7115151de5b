/*
 * Fills a recommended school from a server dictionary, copying the plain fields through a
 * key-to-member table.
 */
#include "campus/GGRecommendSchoolItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGRecommendSchoolItem>& GGRecommendSchoolItem::mappingDict() {
    static const ModelMapping<GGRecommendSchoolItem> table{
        {"id", "schoolId", &GGRecommendSchoolItem::schoolId},
        {"name", "schoolName", &GGRecommendSchoolItem::schoolName},
    };
    return table;
}

std::shared_ptr<GGRecommendSchoolItem> GGRecommendSchoolItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGRecommendSchoolItem>();
    // The nested topic needs its own factory, so it is handled outside the table; otherwise the
    // pointer stays null.
    if (dictionary["status"].isDictionary()) item->schoolTopic = GGTopicItem::createByParameter(dictionary["status"]);
    mappingDict().apply(*item, dictionary);
    return item;
}
