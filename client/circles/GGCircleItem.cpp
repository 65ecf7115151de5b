/*
 * Reads a circle's summary from its record: the mapping table fills the plain values, then the
 * banner is built separately as a picture object.
 */
#include "circles/GGCircleItem.h"

#include "core/ModelMapping.h"

using C = GGCircleItem;

// The member count stays unset when the record has none: the circle header shows it blank, not 0.
GGCircleItem::GGCircleItem() : todayReplaySendCount(0), replaySendCount(0) {}

// Some keys differ from their fields: "circleName" fills name and "todayReplayCount" fills
// todayReplaySendCount. "replayCount" and "replaySendCount" are separate values, so their rows
// must not be merged.
const ModelMapping<C>& GGCircleItem::mappingDict() {
    static const ModelMapping<C> table{
        {"circleId", "circleId", &C::circleId},
        {"circleName", "name", &C::name},
        {"type", "type", &C::type},
        {"todayReplayCount", "todayReplaySendCount", &C::todayReplaySendCount},
        {"replaySendCount", "replaySendCount", &C::replaySendCount},
        {"userCount", "userCount", &C::userCount},
        {"hasEnter", "hasEnter", &C::hasEnter},
        {"postCount", "postCount", &C::postCount},
        {"replayCount", "replayCount", &C::replayCount},
        {"userCountFactor", "userCountFactor", &C::userCountFactor},
    };
    return table;
}

std::shared_ptr<C> GGCircleItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<C>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& banner = dictionary["image2"];
    // Without an "image2" key the image pointer stays null, so readers must test it before use.
    if (!banner.isNil()) item->image = GGImageItem::createByParameter(banner);
    return item;
}
