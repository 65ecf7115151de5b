/*
 * Builds menu entries in two ways: make takes a finished title and class from the caller, while
 * createByParameter reads a server dictionary and works the title out from its type. Each
 * successful call returns a new object, so two entries built from the same data still differ by
 * identity.
 */
#include "common/GGStatusType.h"

#include <fmt/format.h>

#include "core/OutsideText.h"

std::shared_ptr<GGStatusType> GGStatusType::make(int type, foundation::Value name,
                                                 std::shared_ptr<GGClassItem> classObj) {
    auto entry = std::make_shared<GGStatusType>();
    entry->type = foundation::Value(static_cast<long long>(type));
    entry->typeName = std::move(name);
    entry->classObj = std::move(classObj);
    return entry;
}

std::shared_ptr<GGStatusType> GGStatusType::createByParameter(const foundation::Value& dictionary) {
    // Anything but a dictionary gives null, so callers must check the result.
    if (!dictionary.isDictionary()) return nullptr;
    auto entry = std::make_shared<GGStatusType>();
    const auto& classValue = dictionary["classObj"];
    if (classValue.isDictionary()) entry->classObj = GGClassItem::createByParamters(classValue);
    const std::string className =
        entry->classObj ? outside_text::shown(entry->classObj->className) : std::string("(null)");
    // With a class shown as 一(2)班, type 1 gives 一(2)班老师 and type 2 gives 一(2)班家长; an unlisted type
    // leaves the title unset.
    switch (dictionary["type"].intValue()) {
        case 0: entry->typeName = foundation::Value("全部关注"); break;
        case 1: entry->typeName = foundation::Value(fmt::format("{}老师", className)); break;
        case 2: entry->typeName = foundation::Value(fmt::format("{}家长", className)); break;
        case 3: entry->typeName = foundation::Value("同校老师"); break;
        default: break;
    }
    const auto& type = dictionary["type"];
    if (type.isNumber() || type.isString()) entry->type = foundation::Value(type.integerValue());
    const auto& amount = dictionary["amount"];
    if (amount.isNumber() || amount.isString()) entry->amount = foundation::Value(amount.integerValue());
    return entry;
}
