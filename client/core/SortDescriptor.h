#pragma once
// One ordering key of a fetch.

#include <string>

namespace coredata {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

}  // namespace coredata
