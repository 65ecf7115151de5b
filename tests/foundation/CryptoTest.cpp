/*
 * Checks digests, text encodings, UUIDs and random numbers against known answers or required
 * properties. The encoding tests walk tables of input and expected text, so a new case is one more
 * row. The generator tests fix their seeds, so a failure repeats on the next run. One of them
 * reseeds the shared generator and leaves it advanced, so code that needs a known sequence from it
 * must seed it first.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "foundation/Crypto.h"
#include "foundation/Random.h"

using namespace foundation;

namespace {

TEST(CryptoTest, Md5KnownVectors) {
    // Inputs are std::string because one is a lone NUL byte, which a plain C string would cut to
    // the empty text.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},  // hashed as UTF-8
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
    };
    for (const auto& [in, hex] : cases) EXPECT_EQ(md5Hex(in), hex) << in;
}

TEST(CryptoTest, Base64KnownVectorsBothWays) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
        {"title=会议|url=http://a.example/x?y=1", "dGl0bGU95Lya6K6ufHVybD1odHRwOi8vYS5leGFtcGxlL3g/eT0x"},
    };
    // Three bytes make four characters, so "f" is padded with two '=' and "fo" with one.
    for (const auto& [raw, text] : cases) {
        EXPECT_EQ(base64Encode(raw), text);
        EXPECT_EQ(base64Decode(text), raw) << text;
    }
}

TEST(CryptoTest, Base64DecodeRefusesMalformedText) {
    // Empty text decodes to an empty string, so nullopt marks malformed text alone.
    for (const char* bad : {"Zg=", "Z", "Z===", "====", "Zm9v!AAA", "Zg==Zg==", "Zm 9v", "Zm9v\n", "-_8=", "Z=g="}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

TEST(CryptoTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
    const std::pair<std::string, const char*> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b=c&d", "a%2Bb%3Dc%26d"},
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},
        {"!$'()*,;", "%21%24%27%28%29%2A%2C%3B"},
        {"100%", "100%25"},
        {"中", "%E4%B8%AD"},
        {std::string("\0\x7f", 2), "%00%7F"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percentEncode(in), out) << in;
}

TEST(CryptoTest, UuidIsVersion4InUpperCase) {
    // The third group starts with the version, 4; the fourth with 8, 9, A or B, whose top two bits
    // are 10.
    const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string u = uuidString();
        EXPECT_TRUE(std::regex_match(u, form)) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(RandomTest, ASeedGivesTheSameSequence) {
    Random a(42);
    Random b(7);
    b.seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.next(), b.next());

    Random::shared().seed(99);
    const double first = Random::shared().uniform();
    const auto firstInt = Random::shared().uniformInt(0, 255);
    // Each draw moves the state on, so the draws after reseeding must come in the same order as
    // before.
    Random::shared().seed(99);
    EXPECT_EQ(Random::shared().uniform(), first);
    EXPECT_EQ(Random::shared().uniformInt(0, 255), firstInt);
}

TEST(RandomTest, RangesHoldTheirBounds) {
    Random r(1);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const double u = r.uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const auto n = r.uniformInt(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 2);
        sawLow |= n == -2;
        sawHigh |= n == 2;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
    EXPECT_EQ(r.uniformInt(5, 5), 5);
    // Reversed bounds give the first one back.
    EXPECT_EQ(r.uniformInt(5, 1), 5);
    const auto full = r.uniformInt(INT64_MIN, INT64_MAX);  // must not loop or overflow
    (void)full;
}

}  // namespace
