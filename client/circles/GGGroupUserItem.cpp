/*
 * Creates member avatar records from server values, singly or as a list, by way of one table that
 * pairs keys with fields.
 */
#include "circles/GGGroupUserItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGGroupUserItem>& GGGroupUserItem::mappingDict() {
    // Built on the first call and shared by later ones; a new field needs its row here to be
    // filled.
    static const ModelMapping<GGGroupUserItem> table{
        {"uId", "uId", &GGGroupUserItem::uId},
        {"imageUrl", "imageUrl", &GGGroupUserItem::imageUrl},
    };
    return table;
}

std::shared_ptr<GGGroupUserItem> GGGroupUserItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGGroupUserItem>();
    mappingDict().apply(*item, dictionary);
    return item;
}

MutableList<GGGroupUserItem> GGGroupUserItem::createArrayByArray(const foundation::Value& array) {
    auto list = makeMutableList<GGGroupUserItem>();
    models::appendEach(list, array, createByParameter);
    return list;
}
