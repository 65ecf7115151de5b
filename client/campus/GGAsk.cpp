/*
 * Builds one question from a dictionary: the plain fields are copied through a name table, while
 * the nested asker becomes a user item of its own.
 */
#include "campus/GGAsk.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"

const ModelMapping<GGAsk>& GGAsk::mappingDict() {
    static const ModelMapping<GGAsk> table{
        {"content", "content", &GGAsk::content},
        {"createTime", "createTime", &GGAsk::createTime},
        {"createrId", "createrId", &GGAsk::createrId},
        {"id", "askId", &GGAsk::askId},
    };
    return table;
}

std::shared_ptr<GGAsk> GGAsk::createByParameter(const foundation::Value& dictionary) {
    auto ask = std::make_shared<GGAsk>();
    // An asker that is no dictionary leaves the pointer null.
    if (dictionary["asker"].isDictionary()) ask->asker = GGUserItem::createByParamters(dictionary["asker"]);
    mappingDict().apply(*ask, dictionary);
    return ask;
}
