// libFuzzer target: arbitrary bytes as the user-defaults file. Opening a damaged file
// gives what can be read of it (never a crash); every value read stores again and reads
// back the same after a "restart".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto input = fuzz::scratchFolder() / "input.defaults.json";
    const auto copy = fuzz::scratchFolder() / "copy.defaults.json";
    if (!foundation::writeFileAtomically(input, bytes)) std::abort();
    std::error_code ec;
    std::filesystem::remove(copy, ec);

    const foundation::UserDefaults defaults(input);
    // The keys the file names (and one it likely does not).
    const foundation::Value top = foundation::parseJson(bytes, 1024);
    foundation::UserDefaults stored(copy);
    int kept = 0;
    if (const auto* members = top.asDictionary()) {
        for (const auto& [key, raw] : *members) {
            const foundation::Value value = defaults.objectForKey(key);
            fuzz::readEverything(value);
            (void)defaults.stringForKey(key);
            (void)defaults.boolForKey(key);
            (void)defaults.integerForKey(key);
            (void)defaults.doubleForKey(key);
            stored.setObject(key, value);
            if (!value.isNil()) ++kept;
            if (kept > 64) break;  // enough to see the round trip; keeps each run short
        }
    }
    (void)defaults.objectForKey("userInfo");
    if (!stored.synchronize()) std::abort();

    const foundation::UserDefaults reopened(copy);
    if (const auto* members = top.asDictionary()) {
        int checked = 0;
        for (const auto& [key, raw] : *members) {
            if (++checked > 65) break;
            const foundation::Value before = stored.objectForKey(key);
            if (fuzz::selfEqual(before) && !(reopened.objectForKey(key) == before)) std::abort();
        }
    }
    return 0;
}
