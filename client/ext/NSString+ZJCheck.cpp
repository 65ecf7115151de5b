#include <array>
#include <regex>
#include <string>

#include "ext/NSString+ZJCheck.h"

namespace {

// The carriers' ranges, each anchored at both ends. Every pattern is tried; one match is
// enough.
const std::array<std::regex, 4>& phonePatterns() {
    static const std::array<std::regex, 4> patterns{
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
    };
    return patterns;
}

}  // namespace

bool checkPhoneNumInput(std::string_view text) {
    // A number is eleven digits; anything much longer cannot match and is not worth a
    // regular-expression run over hostile input.
    if (text.size() != 11) return false;
    const std::string s(text);
    bool matched = false;
    for (const auto& pattern : phonePatterns()) {
        if (std::regex_match(s, pattern)) matched = true;
    }
    return matched;
}
