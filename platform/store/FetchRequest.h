#pragma once
// What to fetch from the entity store: an entity, an optional predicate, an ordering and a
// window.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "store/Predicate.h"
#include "store/SortDescriptor.h"

namespace store {

struct FetchRequest {
    std::string entityName;
    std::shared_ptr<const Predicate> predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::size_t fetchLimit = 0;  // 0: no limit
    std::size_t fetchOffset = 0;
};

}  // namespace store
