#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "Crypto.h"

namespace tolvane_server::test {
namespace {

std::string standardHash(const std::string& password, const std::string& salt, int iterations) {
    unsigned char out[32];
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                iterations, EVP_sha256(), sizeof out, out),
              1);
    std::string hex;
    for (unsigned char byte : out) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

}  // namespace

// Every stored password (the seed's, and each set by an earlier build) was hashed by the
// library's PBKDF2: the server's own, computed in slices, must be that function at every count
// of iterations, the ends of a slice among them.
TEST(PasswordHashTest, HashesAreTheStandardPbkdf2AndOldOnesStillVerify) {
    const std::string salt = "00112233445566778899aabbccddeeff";
    struct Case {
        std::string password;
        int iterations;
    } cases[] = {{"demo1234", 1},       {"demo1234", 1023}, {"demo1234", 1024},
                 {"demo1234", 1025},    {"", 3000},         {std::string(300, 'x'), 2049},
                 {"密码密码12", 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.substr(0, 12) + " x" + std::to_string(c.iterations));
        std::string stored = "pbkdf2-sha256$" + std::to_string(c.iterations) + "$" + salt + "$" +
                             standardHash(c.password, salt, c.iterations);
        EXPECT_TRUE(verifyPassword(c.password, stored));
        EXPECT_FALSE(verifyPassword(c.password + "!", stored));

        std::string made = hashPassword(c.password, c.iterations);
        auto first = made.find('$'), second = made.find('$', first + 1), third = made.find('$', second + 1);
        ASSERT_NE(third, std::string::npos);
        std::string madeSalt = made.substr(second + 1, third - second - 1);
        EXPECT_EQ(made, "pbkdf2-sha256$" + std::to_string(c.iterations) + "$" + madeSalt + "$" +
                            standardHash(c.password, madeSalt, c.iterations));
    }
}

}  // namespace tolvane_server::test
