#include <fstream>
#include <iterator>

#include "core/NSString+MD5.h"
#include "foundation/Crypto.h"

std::string MD5Hash(std::string_view text) { return foundation::md5Hex(text); }

std::optional<std::string> stringWithMD5OfFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The files digested are photos and avatars of a few megabytes at most.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return foundation::md5Hex(bytes);
}
