#pragma once

#include <string>

namespace tolvane_server {

// Hex text of `bytes` random bytes from the system's generator.
std::string randomHex(size_t bytes);
// A random decimal code of `digits` digits (SMS verification codes).
std::string randomDigits(int digits);
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>": salted and slow, never the password.
std::string hashPassword(const std::string& password, int iterations);
bool verifyPassword(const std::string& password, const std::string& stored);

}  // namespace tolvane_server
