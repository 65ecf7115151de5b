#pragma once
// Addresses the server hands out are mostly relative to its base address; a few are
// already absolute (any scheme, "http://" and "https://" alike).

#include <string>
#include <string_view>

class ServerAddress {
  public:
    // The server's base address, ending in "/".
    static std::string base();
    // True for an address that starts with a URI scheme followed by "://".
    static bool isAbsolute(std::string_view address);
    // An absolute address unchanged; a relative one with the base in front.
    static std::string resolve(std::string_view address);
};
