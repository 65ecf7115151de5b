/*
 * Decides by the scheme alone whether an address is complete, and puts the configured base in
 * front of one that is not.
 */
#include "core/ServerAddress.h"

#include "foundation/Config.h"

std::string ServerAddress::base() { return foundation::Config::serverBase(); }

bool ServerAddress::isAbsolute(std::string_view address) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // An empty address has no front() to read; it counts as relative, so resolve answers the bare
    // base.
    if (address.empty() || !isAlpha(address.front())) return false;
    std::size_t i = 1;
    while (i < address.size() && (isAlpha(address[i]) || isDigit(address[i]) || address[i] == '+' ||
                                  address[i] == '-' || address[i] == '.')) {
        ++i;
    }
    return address.substr(i).starts_with("://");
}

std::string ServerAddress::resolve(std::string_view address) {
    if (isAbsolute(address)) return std::string(address);
    return base() + std::string(address);
}
