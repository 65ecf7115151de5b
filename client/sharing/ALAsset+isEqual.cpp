/*
 * Compares assets by URL after a checked cast, so null or another type of object is unequal.
 */
#include "sharing/ALAsset+isEqual.h"

std::string defaultURL(const services::Asset& asset) { return asset.defaultRepresentation().url(); }

bool isEqual(const services::Asset& asset, const foundation::Object* other) {
    const auto* otherAsset = dynamic_cast<const services::Asset*>(other);
    return otherAsset && defaultURL(*otherAsset) == defaultURL(asset);
}
