/*
 * Turns expert dictionaries into objects through a table whose keys and properties share their
 * names, one at a time or as a whole list.
 */
#include "circles/GGExpertObject.h"

#include "core/ModelMapping.h"

using E = GGExpertObject;

const ModelMapping<E>& GGExpertObject::mappingDict() {
    // Built on the first call and shared by later ones, so a new field needs an entry here to be
    // filled.
    static const ModelMapping<E> table{
        {"imageUrl", "imageUrl", &E::imageUrl},
        {"name", "name", &E::name},
        {"nickName", "nickName", &E::nickName},
        {"operationFlag", "operationFlag", &E::operationFlag},
        {"playedCircle", "playedCircle", &E::playedCircle},
        {"signature", "signature", &E::signature},
        {"uId", "uId", &E::uId},
        {"userStatus", "userStatus", &E::userStatus},
    };
    return table;
}

std::shared_ptr<E> GGExpertObject::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<E>();
    mappingDict().apply(*item, dictionary);
    return item;
}

MutableList<E> GGExpertObject::createArrayByArray(const foundation::Value& array) {
    // An empty array passes this check and gives an empty list, so callers can tell "no experts"
    // from "no list".
    if (!array.isArray()) return nullptr;
    auto list = makeMutableList<E>();
    models::appendEach(list, array, createByParameter);
    return list;
}
