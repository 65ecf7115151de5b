/*
 * Fills a translated format in one pass from left to right, so digits already written are never
 * searched again.
 */
#include "sharing/CTAssetsLocalizedFormat.h"

#include "foundation/Bundle.h"

std::string CTAssetsLocalizedFormat(std::string_view key, std::initializer_list<long> numbers) {
    const std::string format = foundation::Bundle::localizedString(key);
    std::string out;
    auto next = numbers.begin();
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t found = format.find("%ld", at);
        // Without a number left, the rest stays as written: "%ld of %ld" with {3} gives "3 of
        // %ld".
        if (found == std::string::npos || next == numbers.end()) {
            out.append(format, at, std::string::npos);
            break;
        }
        out.append(format, at, found - at);
        out += std::to_string(*next++);
        at = found + 3;
    }
    return out;
}
