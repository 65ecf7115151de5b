// libFuzzer target: arbitrary bytes -> property list -> Value (bundle resources such as
// the city list, and any list a later road reads). Reading never throws; what was read
// writes out again, and that text reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const foundation::Value value = foundation::parsePropertyList(text);
    fuzz::readEverything(value);
    if (value.isNil()) return 0;

    const auto out = foundation::toPropertyList(value);
    if (!out) std::abort();  // whatever a list gave, a list can hold
    const foundation::Value again = foundation::parsePropertyList(*out);
    if (again.isNil()) std::abort();
    if (foundation::toPropertyList(again) != out) std::abort();
    return 0;
}
