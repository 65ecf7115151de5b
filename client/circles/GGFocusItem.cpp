/*
 * Reads banners from the server's dictionaries and answers where a tap on one leads. The table
 * fills the plain fields, with "id" landing in focusId, and the picture becomes an object of its
 * own. The isJump tests read type, and for a web page also idOrUrl.
 */
#include "circles/GGFocusItem.h"

#include <fmt/format.h>

#include "core/ModelMapping.h"
#include "core/ServerAddress.h"

const ModelMapping<GGFocusItem>& GGFocusItem::mappingDict() {
    static const ModelMapping<GGFocusItem> table{
        {"createTime", "createTime", &GGFocusItem::createTime},
        {"focusName", "focusName", &GGFocusItem::focusName},
        {"id", "focusId", &GGFocusItem::focusId},
        {"idOrUrl", "idOrUrl", &GGFocusItem::idOrUrl},
        {"type", "type", &GGFocusItem::type},
        {"weight", "weight", &GGFocusItem::weight},
    };
    return table;
}

std::shared_ptr<GGFocusItem> GGFocusItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGFocusItem>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& pic = dictionary["pic"];
    // Without a "pic" dictionary pic stays null, which pictureImage() checks for.
    if (pic.isDictionary()) item->pic = GGImageItem::createByParameter(pic);
    return item;
}

MutableList<GGFocusItem> GGFocusItem::createByArray(const foundation::Value& array) {
    auto list = makeMutableList<GGFocusItem>();
    models::appendEach(list, array, createByParameter);
    return list;
}

std::optional<std::string> GGFocusItem::pictureImage() const {
    if (!pic || pic->imageUrl.isNilOrNull()) return std::nullopt;
    // The two parts are joined with nothing between them, so any slash must come from one of them.
    return fmt::format("{}{}", ServerAddress::base(), pic->imageUrl);
}

// A missing type is ruled out first, so that it can't pass for 0.
bool GGFocusItem::isJumpToCircle() const { return !type.isNilOrNull() && type.integerValue() == 0; }

// Compared as a double, so 1.5 doesn't count as a post.
bool GGFocusItem::isJumpToArticle() const { return type.isNumber() && type.doubleValue() == 1; }

bool GGFocusItem::isJumpToWebSize() const {
    // Without a non-empty text address, type 2 leads nowhere.
    return type.isNumber() && type.doubleValue() == 2 && idOrUrl.isString() && !idOrUrl.str().empty();
}

std::string GGFocusItem::webSiteUrl() const { return idOrUrl.stringValue().str(); }
