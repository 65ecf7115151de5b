#include "core/GGImageItem.h"

#include "core/ModelMapping.h"
#include "core/RecordAllocator.h"

GGImageItem::~GGImageItem() { mappingDict().prefetchFields(*this); }

const ModelMapping<GGImageItem>& GGImageItem::mappingDict() {
    // Never destroyed: a record kept in a static (the signed-in user) may go at exit after
    // this table would have, and its destructor reads the table.
    static const ModelMapping<GGImageItem>& table = *new ModelMapping<GGImageItem>{
        {"url", "imageUrl", &GGImageItem::imageUrl},
        {"height", "imageHeight", &GGImageItem::imageHeight},
        {"width", "imageWidth", &GGImageItem::imageWidth},
    };
    return table;
}

std::shared_ptr<GGImageItem> GGImageItem::createByParameter(const foundation::Value& dictionary) {
    auto item = models::makeRecord<GGImageItem>();
    mappingDict().apply(*item, dictionary);
    return item;
}

std::shared_ptr<GGImageItem> GGImageItem::createByParameter(foundation::Value&& dictionary) {
    auto item = models::makeRecord<GGImageItem>();
    mappingDict().applyTaking(*item, dictionary);
    return item;
}

MutableList<GGImageItem> GGImageItem::createArrayByArray(const foundation::Value& array) {
    MutableList<GGImageItem> list;
    models::appendEach(list, array, createByParameter);
    return list ? list : makeMutableList<GGImageItem>();
}
