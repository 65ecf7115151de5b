#pragma once
// Digests that name files: every uploaded photo (by its library address) and the avatar
// file (by the user id).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// MD5 of all the text's UTF-8 bytes, as 32 lower-case hexadecimal digits.
std::string MD5Hash(std::string_view text);

// MD5 of a file's bytes, as 32 lower-case hexadecimal digits; nullopt when the file cannot
// be opened for reading.
std::optional<std::string> stringWithMD5OfFile(const std::filesystem::path& path);
