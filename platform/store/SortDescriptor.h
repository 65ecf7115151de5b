#pragma once
// One ordering key of a fetch.

#include <string>

namespace store {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

}  // namespace store
