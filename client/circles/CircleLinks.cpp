/*
 * Supplies the base addresses for share pages and videos and escapes finished addresses. The video
 * base comes from the configuration, with a built-in host as fallback. Escaping works byte by byte
 * against a fixed set of kept characters.
 */
#include "circles/CircleLinks.h"

#include <fmt/format.h>

#include "foundation/Config.h"

namespace circle_links {

namespace {

constexpr const char* kDefaultVideoHost = "http://video.tolvane.example";
constexpr const char* kVideoPath = "/uc/video/getMp4?vid=";

// The kept set is letters, digits, unreserved marks, separators and "%". Dropping "%" from it
// would turn an existing "%20" into "%2520".
bool keptInAddress(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '?':
        case '#':
        case '%': return true;
        default: return false;
    }
}

}  // namespace

std::string sharePageBase() { return foundation::Config::sharePageBase(); }

// Trailing slashes are trimmed because the path brings its own: a host set as "host//" gives
// "host/uc/video/getMp4?vid=". The caller appends the id.
std::string videoBase() {
    std::string host = foundation::Config::get("videoHost");
    if (host.empty()) host = kDefaultVideoHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + kVideoPath;
}

std::string escapeAddress(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    // Read as unsigned so that bytes above 127 do not turn negative where char is signed. The
    // UTF-8 character "中" is three bytes and becomes "%E4%B8%AD"; a blank becomes "%20".
    for (unsigned char c : address) {
        if (keptInAddress(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

}  // namespace circle_links
