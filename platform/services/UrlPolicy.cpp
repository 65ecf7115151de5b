/*
 * Extracts a URL's scheme and allows the URL only if its characters, its scheme and what follows
 * the colon pass in turn.
 */
#include "services/UrlPolicy.h"

#include <algorithm>

#include "services/OutsidePlatform.h"

namespace services {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string UrlPolicy::scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view s = url.substr(0, colon);
    if (!isAlpha(s.front())) return {};
    std::string out;
    for (char c : s) {
        const bool ok = isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return {};
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return out;
}

bool UrlPolicy::allows(std::string_view url) {
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, UTF-8 bytes would be negative and count as blanks without this
        // cast.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    if (!clean) return false;
    const std::string s = scheme(url);
    // The 1 is the colon: "tel:" has 4 characters, 3 + 1, so it is refused as empty.
    if (s.empty() || url.size() <= s.size() + 1) return false;
    if (s == "http" || s == "https") {
        // An address needs a host.
        const std::string_view rest = url.substr(s.size() + 1);
        return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
    }
    if (s == "tel" || s == "itms-services") return true;
    // An empty platform scheme matches nothing.
    const std::string platform = scheme(OutsidePlatform::scheme() + ":");
    return !platform.empty() && s == platform;
}

}  // namespace services
