/*
 * Pins down how the UTF-8 helpers measure, cut, convert, search and repair text. Strings hold
 * UTF-8 bytes while lengths and positions count UTF-16 units, so the tables set unit counts
 * against the bytes expected back. The cutting tests share kMixed, whose characters take one,
 * four, one and three bytes, so mixing up units and bytes shows at once.
 */
#include <gtest/gtest.h>

#include "foundation/Strings.h"

namespace foundation {
namespace {

// "😀" is one code point outside the BMP: two UTF-16 units, four UTF-8 bytes.
constexpr const char* kMixed = "a😀b中";  // units: a=1, 😀=2, b=1, 中=1

TEST(Utf16, LengthCountsUnits) {
    const struct {
        const char* text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 2},
        {"😀", 2},
        {kMixed, 5},
        {"é", 1},
        {"👨‍👩‍👧", 8},  // three emoji joined by two zero-width joiners
        {"\xff", 1},                // a broken byte counts as the replacement character
        {"a\xe4\xb8", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

// Asking for 3 units takes a (1) and 😀 (2), which are 1 + 4 = 5 bytes; a count past the end, such
// as 99, stops at the end.
TEST(Utf16, CutsNeverSplitAPair) {
    const struct {
        std::size_t units;
        const char* prefix;
        std::size_t byteOffset;
    } cases[] = {
        {0, "", 0},   {1, "a", 1},   {2, "a", 1},  // the pair would be split: left out whole
        {3, "a😀", 5}, {4, "a😀b", 6}, {5, kMixed, 9}, {99, kMixed, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(utf16Prefix(kMixed, c.units), c.prefix);
        EXPECT_EQ(utf16ToByteOffset(kMixed, c.units), c.byteOffset);
    }
    EXPECT_EQ(utf16Prefix("中文字符", 2), "中文");
}

// A half pair at either end is dropped, so {2, 3} loses the low half of 😀 and returns two
// characters. With {4, npos}, from + len would wrap round to 3, so the end can't be found by a
// plain sum.
TEST(Utf16, SubstringLeavesOutPartialPairsAtBothEnds) {
    const struct {
        std::size_t from, len;
        const char* expected;
    } cases[] = {
        {1, 2, "😀"},   {0, 2, "a"},  // ends inside the pair
        {2, 3, "b中"},               // starts inside the pair
        {2, 1, ""},    {1, 1, ""},  {0, 99, kMixed}, {4, std::string::npos, "中"}, {9, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "+" << c.len);
        EXPECT_EQ(utf16Substring(kMixed, c.from, c.len), c.expected);
    }
}

TEST(Utf16, ConversionsRoundTripAndReplaceBrokenInput) {
    EXPECT_EQ(toUtf16("a😀中"), std::u16string(u"a\xD83D\xDE00\x4E2D"));
    EXPECT_EQ(fromUtf16(u"a\xD83D\xDE00\x4E2D"), "a😀中");
    EXPECT_EQ(fromUtf16(std::u16string(u"x") + char16_t(0xD83D)), "x\uFFFD");
    EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xDE00)) + u"y"), "\uFFFDy");
    EXPECT_EQ(toUtf16("\xff"), std::u16string(1, char16_t(0xFFFD)));
}

TEST(Strings, ReverseKeepsCodePointsWhole) {
    EXPECT_EQ(reverseString(""), "");
    EXPECT_EQ(reverseString("abc"), "cba");
    EXPECT_EQ(reverseString("a😀中"), "中😀a");
}

TEST(Strings, TrimRemovesUnicodeWhiteSpace) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b \n", "a b"},          {"\t\r\n", ""},         {"", ""},
        {"\u3000中文\u00a0", "中文"},                          // ideographic and no-break spaces
        {"\u2028x\u2003", "x"},       {"\u200bx", "\u200bx"},  // zero-width space is not white space
        {"x\xff ", "x\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

// n separators yield n + 1 parts, so three commas give four, and an empty text gives one empty
// part. An empty separator leaves the text whole.
TEST(Strings, SplitKeepsEmptyParts) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(split(",", ","), (V{"", ""}));
    EXPECT_EQ(split("", ","), (V{""}));
    EXPECT_EQ(split("abc", ""), (V{"abc"}));
    EXPECT_EQ(split("1--2--", "--"), (V{"1", "2", ""}));
}

// Differs from std::string_view::starts_with, which answers true for an empty prefix.
TEST(Strings, EmptyNeedleNeverMatches) {
    EXPECT_TRUE(startsWith("http://x", "http"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("ab", ""));
    EXPECT_TRUE(endsWith("a.png", ".png"));
    EXPECT_FALSE(endsWith("ab", ""));
    EXPECT_TRUE(contains("中文字", "文"));
    EXPECT_FALSE(contains("abc", ""));
    EXPECT_FALSE(contains("abc", "d"));
}

TEST(Strings, ReplaceAllAndAsciiCase) {
    EXPECT_EQ(replaceAll("aaa", "a", "bb"), "bbbbbb");
    // "aaaa" becomes "aa" because matches are taken left to right and the output is not searched
    // again; a second pass would leave "a".
    EXPECT_EQ(replaceAll("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("a b c", " ", ""), "abc");
    EXPECT_EQ(toLower("AbC-Ä"), "abc-Ä");
    EXPECT_EQ(toUpper("abc-é"), "ABC-é");
}

// A truncated but well-begun prefix becomes one mark, while bytes that cannot start or continue a
// sequence get one each: a0 may not follow ed, so ed a0 80 gives three.
TEST(Strings, SanitizeReplacesEachBrokenSequenceOnce) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain 中文 😀", "plain 中文 😀"},
        {"\xff", "\uFFFD"},
        {"a\xe4\xb8", "a\uFFFD"},  // truncated three-byte sequence
        {"\xe4\xb8x", "\uFFFDx"},
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong "/"
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80x", "\uFFFDx"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace foundation
