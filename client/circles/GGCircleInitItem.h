#pragma once
// One circle the server recommends on first use, with whether it is chosen for joining
// (the server's preselection at first, then the join grid's choice).

#include <memory>
#include <string>
#include <vector>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGCircleInitItem : public foundation::Object {
  public:
    GGCircleInitItem();

    foundation::Value circleId;     // text
    foundation::Value circleName;   // text
    foundation::Value defaultType;  // boolean number: chosen for joining
    std::shared_ptr<GGImageItem> image;

    // The circle's picture, absolute; the app logo when it has none.
    std::string imageUrl() const;

    static std::shared_ptr<GGCircleInitItem> createByParameter(const foundation::Value& dictionary);
    static MutableList<GGCircleInitItem> arrayWithArray(const foundation::Value& array);
    static const ModelMapping<GGCircleInitItem>& mappingDict();
    // The ids of the chosen circles that have one, in order.
    static std::vector<std::string> getCircleIdsOfJoinGourps(
        const std::vector<std::shared_ptr<GGCircleInitItem>>& items);
};
