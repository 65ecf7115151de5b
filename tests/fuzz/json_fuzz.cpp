// libFuzzer target: arbitrary bytes -> JSON -> Value. Parsing never throws and caps the
// nesting; every reader answers on whatever came out; what was parsed and has a JSON form
// (a number too large for a double has none) writes back out and reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const foundation::Value value = foundation::parseJson(text);
    fuzz::readEverything(value);
    // A smaller cap refuses at least what the default refuses.
    if (value.isNil() && !foundation::parseJson(text, 8).isNil()) std::abort();

    if (const auto out = foundation::toJson(value); out && !value.isNil()) {
        const foundation::Value again = foundation::parseJson(*out);
        if (fuzz::selfEqual(value) && !(again == value)) std::abort();
        if (foundation::toJson(again) != out) std::abort();
    }
    return 0;
}
