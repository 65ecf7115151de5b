/*
 * Turns parsed reply values into circle member records: the list builder passes the single-record
 * factory to the shared append helper, and the factory fills a fresh record through one
 * key-to-field table.
 */
#include "circles/GGgetMoreCircleImformationUser.h"

#include "core/ModelMapping.h"

const ModelMapping<GGgetMoreCircleImformationUser>& GGgetMoreCircleImformationUser::mappingDict() {
    // Built on the first call and shared afterwards, so the returned reference stays valid while
    // the program runs.
    static const ModelMapping<GGgetMoreCircleImformationUser> table{
        {"compName", "compName", &GGgetMoreCircleImformationUser::compName},
        {"imageUrl", "imageUrl", &GGgetMoreCircleImformationUser::imageUrl},
        {"name", "name", &GGgetMoreCircleImformationUser::name},
    };
    return table;
}

std::shared_ptr<GGgetMoreCircleImformationUser> GGgetMoreCircleImformationUser::createByParameter(
    const foundation::Value& dictionary) {
    auto item = std::make_shared<GGgetMoreCircleImformationUser>();
    mappingDict().apply(*item, dictionary);
    return item;
}

MutableList<GGgetMoreCircleImformationUser> GGgetMoreCircleImformationUser::createArrayByArray(
    const foundation::Value& array) {
    auto list = makeMutableList<GGgetMoreCircleImformationUser>();
    // The list exists before anything is appended, so callers get a list object even when nothing
    // is added.
    models::appendEach(list, array, createByParameter);
    return list;
}
