/*
 * Turns one reply into a page object, handing each nested dictionary to its type's own factory.
 * The page itself is not null even when the reply holds none of the parts, so readers have to
 * check the single pointers instead.
 */
#include "campus/GGSchoolPageItem.h"

#include "core/GGUserItem.h"

std::shared_ptr<GGSchoolPageItem> GGSchoolPageItem::createByParameter(const foundation::Value& reply) {
    auto page = std::make_shared<GGSchoolPageItem>();
    if (reply["question"].isDictionary()) page->question = GGAsk::createByParameter(reply["question"]);
    if (reply["recommendTeacher"].isDictionary())
        page->recommendTeacher = GGUserItem::createByParamters(reply["recommendTeacher"]);
    if (reply["recommendSchool"].isDictionary())
        page->recommendSchool = GGRecommendSchoolItem::createByParameter(reply["recommendSchool"]);
    if (reply["school"].isDictionary()) page->school = GGSchoolItem::createByParamters(reply["school"]);
    if (reply["schoolTopic"].isDictionary()) page->schoolTopic = GGTopicItem::createByParameter(reply["schoolTopic"]);
    return page;
}
