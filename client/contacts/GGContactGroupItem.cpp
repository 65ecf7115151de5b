/*
 * Turns one class of a server or cached reply into a group record. mappingDict ties the "id" and
 * "name" keys to their fields, and createByParameters applies it before filling the member list.
 */
#include "contacts/GGContactGroupItem.h"

#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"

const ModelMapping<GGContactGroupItem>& GGContactGroupItem::mappingDict() {
    static const ModelMapping<GGContactGroupItem> table{
        {"id", "contactGroupId", &GGContactGroupItem::contactGroupId},
        {"name", "contactGroupName", &GGContactGroupItem::contactGroupName},
    };
    return table;
}

const MutableList<foundation::Object>& GGContactGroupItem::contactMembers() {
    if (!contactMembers_) contactMembers_ = makeMutableList<foundation::Object>();
    return contactMembers_;
}

std::shared_ptr<GGContactGroupItem> GGContactGroupItem::createByParameters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGContactGroupItem>();
    mappingDict().apply(*item, dictionary);
    // contactMembers() creates the list on this first call, so the reference can be filled
    // directly.
    auto& members = *item->contactMembers();
    // Teachers are added before students, and that order becomes the row order on screen. A value
    // that is not an array adds nobody.
    if (const foundation::Array* teachers = dictionary["teacher"].asArray()) {
        for (const auto& teacher : *teachers) members.push_back(GGUserItem::createByParamters(teacher));
    }
    if (const foundation::Array* students = dictionary["student"].asArray()) {
        for (const auto& student : *students) members.push_back(GGStudentItem::createByParamters(student));
    }
    return item;
}
