/*
 * Turns a parent's dictionary into a record, by copying its values or by taking them, and then
 * passes the id through outside_text::keptId; both ways share one key table.
 */
#include "core/GGParentsItem.h"

#include "core/ModelMapping.h"
#include "core/OutsideText.h"

const ModelMapping<GGParentsItem>& GGParentsItem::mappingDict() {
    // A field needs a row here to be filled by either factory. The key and the field often differ:
    // "uId" fills parentId and "sex" fills gender.
    static const ModelMapping<GGParentsItem> table{
        {"uId", "parentId", &GGParentsItem::parentId},
        {"phone", "parentPhone", &GGParentsItem::parentPhone},
        {"name", "parentName", &GGParentsItem::parentName},
        {"followed", "parentFollowed", &GGParentsItem::parentFollowed},
        {"statusNum", "parentStatusNum", &GGParentsItem::parentStatusNum},
        {"isActive", "isActive", &GGParentsItem::isActive},
        {"isRegist", "isRegist", &GGParentsItem::isRegist},
        {"isZEZ", "isZEZ", &GGParentsItem::isZEZ},
        {"isVIP", "isVIP", &GGParentsItem::isVIP},
        {"role", "role", &GGParentsItem::role},
        {"sex", "gender", &GGParentsItem::gender},
        {"nickName", "nickName", &GGParentsItem::nickName},
    };
    return table;
}

std::shared_ptr<GGParentsItem> GGParentsItem::createByParamters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGParentsItem>();
    // Fills parentId among the rest, so the id step has to come after it.
    mappingDict().apply(*item, dictionary);
    // The parent is known as the signed-in person whatever surrounds the id.
    item->parentId = outside_text::keptId(item->parentId);
    return item;
}

std::shared_ptr<GGParentsItem> GGParentsItem::createByParamters(foundation::Value&& dictionary) {
    auto item = std::make_shared<GGParentsItem>();
    // The values may be moved out of `dictionary` here, so a caller must not count on its contents
    // afterwards.
    mappingDict().applyTaking(*item, dictionary);
    // The parent is known as the signed-in person whatever surrounds the id.
    item->parentId = outside_text::keptId(item->parentId);
    return item;
}
