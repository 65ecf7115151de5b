// The parts of a request and an answer that the handlers see: headers and parameters, the
// client's network, a Range asked for, a file an answer is sent from.
#include <arpa/inet.h>
#include <strings.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "Http.h"

namespace tolvane_server {

std::string HttpRequest::header(const std::string& name) const {
    for (auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return "";
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) close(fd_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.release();
    }
    return *this;
}

std::string HttpRequest::param(const std::string& name) const {
    for (auto& [key, value] : query) {
        if (key == name) return value;
    }
    return "";
}

std::string networkOf(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return address;
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    char text[INET6_ADDRSTRLEN];
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, mapped, sizeof mapped) == 0) {
        return inet_ntop(AF_INET, bytes + 12, text, sizeof text) ? text : address;
    }
    std::memset(bytes + 8, 0, 8);
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

ByteRange byteRange(const std::string& header, uint64_t size) {
    constexpr std::string_view unit = "bytes=";
    std::string_view spec(header);
    if (!spec.starts_with(unit)) return {};
    spec.remove_prefix(unit.size());
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return {};
    // Digits only: a sign, a blank or a second range leaves the whole file. Digits past what
    // 64 bits hold are as large as can be, whichever end they give: a position past any file.
    auto number = [](std::string_view digits, uint64_t& value) {
        if (digits.empty()) return false;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (end != digits.data() + digits.size()) return false;
        if (error == std::errc::result_out_of_range) value = UINT64_MAX;
        return error == std::errc() || error == std::errc::result_out_of_range;
    };
    std::string_view first = spec.substr(0, dash), last = spec.substr(dash + 1);
    uint64_t from = 0, to = 0;
    if (first.empty()) {
        if (!number(last, to)) return {};
        if (to == 0 || size == 0) return {ByteRange::unsatisfiable};
        uint64_t length = std::min(to, size);
        return {ByteRange::part, size - length, length};
    }
    if (!number(first, from)) return {};
    if (last.empty()) to = UINT64_MAX;
    else if (!number(last, to) || to < from) return {};
    if (from >= size) return {ByteRange::unsatisfiable};
    return {ByteRange::part, from, std::min(to, size - 1) - from + 1};
}

}  // namespace tolvane_server
