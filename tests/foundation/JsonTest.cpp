#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Json.h"
#include "foundation/JsonMember.h"
#include "foundation/Value.h"

namespace foundation {
namespace {

using namespace std::string_literals;

std::string nested(int depth, const std::string& open, const std::string& close, const std::string& core = "1") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += core;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// The text cut into pieces of `size` bytes, as a reply arrives; after `blanks` blanks, when
// given, which push it past kJsonIndexedReadBytes.
std::vector<Bytes> piecesOf(std::string_view text, std::size_t size, std::size_t blanks = 0) {
    std::vector<Bytes> pieces;
    const std::size_t total = blanks + text.size();
    for (std::size_t at = 0; at < total; at += size) {
        Bytes& piece = pieces.emplace_back(std::min(size, total - at), std::uint8_t{' '});
        if (at + piece.size() > blanks) {
            const std::size_t from = std::max(at, blanks);
            std::memcpy(piece.data() + (from - at), text.data() + (from - blanks), at + piece.size() - from);
        }
    }
    return pieces;
}

// Text that must come back byte for byte: compact, keys sorted, kinds kept.
TEST(JsonRoundTrip, CanonicalTextComesBackUnchanged) {
    const char* texts[] = {
        "null",
        "true",
        "false",
        "0",
        "-1",
        "9223372036854775807",
        "-9223372036854775808",
        "1.0",
        "0.5",
        "-2.5e-07",
        "1e+20",
        "1400000000.0",
        R"("x")",
        R"("")",
        R"("中文 😀")",
        R"("quote \" backslash \\ newline \n tab \t ctrl \u0001")",
        "[]",
        "{}",
        R"([1,1.0,true,null,"1"])",
        R"({"a":null,"b":[{"c":{"d":[]}}],"id":123456789012345678,"name":"张三"})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Value v = parseJson(text);
        ASSERT_FALSE(v.isNil());
        const auto out = toJson(v);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, text);
        EXPECT_EQ(parseJson(*out), v);
    }
}

TEST(JsonRoundTrip, KindsSurvive) {
    const Value v = parseJson(R"({"i":1,"d":1.0,"b":true,"n":null,"big":9007199254740993})");
    EXPECT_TRUE(v["i"].isInteger());
    EXPECT_TRUE(v["d"].isDouble());
    EXPECT_TRUE(v["b"].isBool());
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_TRUE(v["missing"].isNil());
    // Above 2^53: a double would lose the last digit.
    EXPECT_EQ(v["big"].integerValue(), 9007199254740993LL);

    const Value back = parseJson(*toJson(v));
    for (const char* key : {"i", "d", "b", "n"}) EXPECT_EQ(back[key].kind(), v[key].kind()) << key;
}

TEST(JsonParse, FragmentsAndSurroundingBlanks) {
    EXPECT_TRUE(parseJson("null").isNull());
    EXPECT_EQ(parseJson(" 3 ").integerValue(), 3);
    EXPECT_TRUE(parseJson("3").isInteger());
    EXPECT_TRUE(parseJson("\"x\"").isEqualToString("x"));
    EXPECT_TRUE(parseJson("\n[1]\r\n").isArray());
    EXPECT_TRUE(parseJson("1e2").isDouble());
    // A word or a number alone: blanks after it, few or many, and long numbers.
    const std::pair<std::string, Value> alone[] = {
        {"false  ", Value(false)},
        {"true\n\r\n\t", Value(true)},
        {"null ", Value::null()},
        {"null" + std::string(40, ' '), Value::null()},
        {"1" + std::string(2000, ' '), Value(1)},
        {"-1.5e3" + std::string(2000, '\n'), Value(-1500.0)},
        {"0.1" + std::string(1100, ' '), Value(0.1)},
        {"1." + std::string(1200, '5'), Value(1.5555555555555556)},
        {"0." + std::string(1200, '0') + "1", Value(0.0)},
        {"1" + std::string(1100, '0') + "e-1100", Value(1.0)},
    };
    for (const auto& [text, value] : alone) {
        const Value read = parseJson(text);
        EXPECT_EQ(read.kind(), value.kind()) << text;
        EXPECT_TRUE(read == value) << text;
    }
}

TEST(JsonParse, UnsignedAboveSignedRangeBecomesDouble) {
    const Value v = parseJson("18446744073709551615");
    EXPECT_TRUE(v.isDouble());
    EXPECT_EQ(v.doubleValue(), 18446744073709551615.0);
    EXPECT_TRUE(parseJson("9223372036854775808").isDouble());
}

TEST(JsonParse, EscapesAndRepeatedKeys) {
    const Value v = parseJson(R"({"s":"\u4e2d\ud83d\ude00\/","k":1,"k":2})");
    EXPECT_TRUE(v["s"].isEqualToString("中😀/"));
    EXPECT_EQ(v["k"].integerValue(), 2);
    EXPECT_EQ(v.count(), 2u);
}

TEST(JsonParse, InvalidInputIsNil) {
    const std::string texts[] = {
        "",
        " ",
        "{",
        "[1,]",
        R"({"a"})",
        R"({"a":1,})",
        "nul",
        "falses",  // one word that starts as a literal
        "false1",
        "null0",
        "trueish",
        "[falses]",
        R"({"a":nulls})",
        "1 2",
        "[1]x",
        "'x'",
        "NaN",
        "Infinity",
        "01",
        "{a:1}",
        "// comment\n1",
        R"("\ud800")",       // lone surrogate escape
        "\"\xff\"",          // invalid UTF-8 inside a string
        "\"\xed\xa0\x80\"",  // encoded surrogate
        "\"tab\there\"",     // raw control character
        "[1]\0"s,            // NUL after the value
        "[1,\0 2]"s,         // NUL inside
        "\0"s,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_TRUE(parseJson(text).isNil());
    }
}

TEST(JsonParse, DepthCapRefusesHostileNesting) {
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth, "[", "]")).isArray());
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth + 1, "[", "]")).isNil());
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth, R"({"a":)", "}")).isDictionary());
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth + 1, R"({"a":)", "}")).isNil());
    EXPECT_TRUE(parseJson(nested(kJsonMaxDepth + 1, R"([{"a":)", "}]")).isNil());
    EXPECT_TRUE(parseJson(std::string(10000, '[')).isNil());
    EXPECT_TRUE(parseJson(nested(10000, "[", "]")).isNil());
}

TEST(JsonParse, TruncatedDocumentsAreNil) {
    const std::string doc =
        R"({"data":[{"id":1,"title":"标题😀","images":[{"url":"http://x/1.jpg","w":2.5}],"n":null,"ok":true}]})";
    ASSERT_FALSE(parseJson(doc).isNil());
    for (std::size_t n = 0; n < doc.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(parseJson(std::string_view(doc).substr(0, n)).isNil());
    }
}

TEST(JsonParse, ArbitraryBytesNeverCrash) {
    std::mt19937 rng(20240601);
    const std::string doc = R"({"a":[1,-2.5e3,"x\u00e9",null,true,{"b":"中"}],"c":{}})";
    const std::string alphabet = "{}[]\",:\\0123456789.eE+-truefalsn \x01\x7f\xc3\xa9\xff\xe4\xb8";
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int kind = round % 3;
        if (kind == 0) {  // random bytes
            input.resize(rng() % 64);
            for (char& c : input) c = static_cast<char>(byte(rng));
        } else if (kind == 1) {  // JSON-looking noise
            input.resize(rng() % 96);
            for (char& c : input) c = alphabet[rng() % alphabet.size()];
        } else {  // a valid document with a few bytes changed
            input = doc;
            for (int k = 0; k < 3; ++k) input[rng() % input.size()] = static_cast<char>(byte(rng));
        }
        const Value v = parseJson(input);
        // Whatever came out is a well-formed value that writes without throwing.
        (void)v.description();
        (void)toJson(v);
    }
}

TEST(JsonParse, NumberBeyondDoubleRangeIsInvalid) {
    EXPECT_TRUE(parseJson("[1e400]").isNil());
    EXPECT_TRUE(parseJson("-1e400").isNil());
    EXPECT_EQ(parseJson("1e-400").doubleValue(), 0.0);
}

// Texts beyond kJsonIndexedReadBytes go through the other reader; blanks in front push a
// text there. Both must answer alike: same acceptance, same tree, same kinds; and so must a
// text read from pieces, which are let go when it is JSON and kept whole when it is not. The
// long reader reads tokens in place and gathers those a piece boundary cuts, so the cases
// hold every kind of token, long ones among them, and the pieces cut them everywhere.
TEST(JsonParse, LongTextsAnswerAsShortOnes) {
    const std::string plain(50, 'x');
    const std::string cases[] = {
        "null",
        "3",
        "-0",
        "1e2",
        "1E-400",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775809",
        "123456789012345678901234567890",
        "[-123456789012345678901234567890,18446744073709551616,1]",
        R"("x\u00e9\ud83d\ude00")",
        R"({"b":1,"a":[1,2.5,null,true,{}],"b":"last","":{"z":{},"y":[]}})",
        nested(kJsonMaxDepth, "[", "]"),
        nested(kJsonMaxDepth, R"({"a":)", "}"),
        nested(kJsonMaxDepth + 1, "[", "]"),
        nested(kJsonMaxDepth + 1, R"([{"a":)", "}]"),
        "[1e400]",
        "{",
        "[1,]",
        R"({"a":1,})",
        "nul",
        "falses",
        "false1",
        "false  ",
        "true \n\t\r",
        "1" + std::string(1100, ' '),
        "1." + std::string(1200, '5'),
        "[1." + std::string(1200, '5') + "]",
        "1 2",
        "[1]x",
        "01",
        "-",
        "1.",
        R"("\ud800")",
        "\"\xff\"",
        "\"\xed\xa0\x80\"",
        "\"tab\there\"",
        "[1]\0"s,
        "[1,\0 2]"s,
        // Texts: long ones, escapes of every kind, UTF-8 well and badly formed.
        "\"" + plain + "\"",
        R"({")" + plain + R"(":")" + plain + R"(","k":[")" + plain + R"("]})",
        "\"" + plain + R"(\"\\\/\b\f\n\r\t)" + plain + "\"",
        R"("\u00e9\u4E2D\uD83D\uDE00\u0000\u001f\u007f\uffff")",
        "\"中文 😀 é" + plain + "中\"",
        "\"\x7f\"",
        "\"\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\"",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x41")",
        R"("\'")",
        R"("\udc00")",
        R"("\ud800\u0041")",
        R"("\ud800\ud800")",
        R"("\ud800\")",
        R"("\ud800x")",
        "\"\xc0\x80\"",
        "\"\xc1\xbf\"",
        "\"\xe0\x80\x80\"",
        "\"\xe0\x9f\xbf\"",
        "\"\xf0\x8f\xbf\xbf\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\x80\"",
        "\"\xe4\xb8\"",
        "\"\xe4\xb8"
        "a\"",
        "\"\x1f\"",
        "\"" + plain,
        "\"abc\\",
        // Numbers of every kind, at the edges of their ranges.
        "0",
        "-0.0",
        "0.5",
        "-2.5e-07",
        "1E+2",
        "1e-2",
        "0e99999999999999999999",
        "1e-99999999999999999999",
        "1e99999999999999999999",
        "2e-324",
        "3e-324",
        "-1e-400",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "2.2250738585072011e-308",
        "0.30000000000000004441",
        "12345678901234567890.5",
        "9007199254740993",
        "9007199254740993.0",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-18446744073709551615",
        "1" + std::string(308, '0'),
        "1" + std::string(309, '0'),
        "0." + std::string(300, '0') + "1",
        "0.0000000000000000000000000000000000000000001e43",
        "[0,-0,1.5,-1.5e+3,123456789,-123456789,1e-7]",
        "+1",
        ".5",
        "1.e5",
        "1e",
        "1e+",
        "-01",
        "0x10",
        "1.5.",
        "--1",
        "1ee5",
        "-Infinity",
        "0.",
        "-.5",
        // White space, and what only looks like it.
        " \t\n\r[ 1 , { \"a\" : [ ] } ]\r\n\t ",
        "[1,\n        2,\n                3]",
        "\f1",
        "[1\f]",
        "\xc2\xa0"
        "1",
        "\xef\xbb\xbf{}",
        "[1,\v2]",
        // Literals and structure.
        "[true,false,null]",
        "true",
        "false",
        "truex",
        "tru",
        "nulll",
        "True",
        "[nul]",
        "[true1]",
        R"([[],[[]],{},{"a":{}}])",
        R"({"a" 1})",
        "{,}",
        "[,1]",
        "[1 2]",
        R"({"a":1 "b":2})",
        "{1:2}",
        "]",
        "[}",
        "{]",
        "[1]]",
        "{}}",
        R"(["a":1])",
        R"({"a",1})",
    };
    const std::string blanks(kJsonIndexedReadBytes, ' ');
    std::string longText;  // one buffer for every case: a fresh one costs more than the read
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Value shortRead = parseJson(text);
        longText.assign(blanks);
        longText += text;
        const Value longRead = parseJson(longText);
        ASSERT_EQ(longRead.isNil(), shortRead.isNil());
        EXPECT_TRUE(longRead == shortRead);
        EXPECT_EQ(toJson(longRead), toJson(shortRead));
        // Short texts in pieces are read whole by the fast reader; long ones in place, a
        // boundary after every byte of the text or every few.
        std::vector<std::pair<std::string, std::vector<Bytes>>> readings;
        for (const std::size_t size : {1, 7}) {
            readings.emplace_back("short, pieces of " + std::to_string(size), piecesOf(text, size));
            std::vector<Bytes> pieces = piecesOf("", 1 << 16, blanks.size());
            pieces.emplace_back();
            for (Bytes& piece : piecesOf(text, size)) pieces.push_back(std::move(piece));
            readings.emplace_back("long, pieces of " + std::to_string(size), std::move(pieces));
        }
        for (const std::size_t size : {4093, 1 << 20})
            readings.emplace_back("long, pieces of " + std::to_string(size), piecesOf(text, size, blanks.size()));
        for (auto& [how, pieces] : readings) {
            SCOPED_TRACE(how);
            // Kept to hold the pieces against when they must stay as they were.
            const std::vector<Bytes> before = shortRead.isNil() ? pieces : std::vector<Bytes>{};
            const Value pieceRead = parseJson(pieces);
            ASSERT_EQ(pieceRead.isNil(), shortRead.isNil());
            EXPECT_TRUE(pieceRead == shortRead);
            EXPECT_EQ(toJson(pieceRead), toJson(shortRead));
            if (pieceRead.isNil()) EXPECT_EQ(pieces, before);
            else EXPECT_TRUE(pieces.empty());
        }
    }
}

// The long reader takes a number, a literal or a text in one pass when the rest of its piece
// has room for it, and as a token otherwise; in the middle of a text, each answers as it does
// at the end of one and as the indexed reader does. The texts put what needs a look of its own
// (bytes beyond ASCII, well formed or not, escapes, control characters) on every side of the
// 16 bytes the reader looks at in one step.
TEST(JsonParse, TokensAmidATextAnswerAsAtItsEnd) {
    // Numbers and literals, apart at the blanks.
    const std::string_view scalars =
        "0 -0 7 -7 00 -00 01 -01 - --1 +1 1-2 12a 1.5 1. 1e5 1E+5 1e -0.0 123456789012345678 -123456789012345678 "
        "999999999999999999 1000000000000000000 -999999999999999999 9223372036854775807 -9223372036854775808 "
        "9223372036854775808 18446744073709551616 123456789012345678901234567890 true false null truex nul";
    std::vector<std::string> cases;
    for (std::size_t at = 0; at < scalars.size();) {
        const std::size_t blank = std::min(scalars.find(' ', at), scalars.size());
        cases.emplace_back(scalars.substr(at, blank - at));
        at = blank + 1;
    }
    for (const std::size_t before : {0, 13, 15, 16, 17, 31}) {
        for (const char* inner : {"中", "\xe4\xb8", "\xed\xa0\x80", "\xff", "\x01", "\\n中", "中\\n", "\xe4\xb8\\n",
                                  "\xf0\x9f\x98\x80\\u00e9", "\\u4e2d\xc3\xa9"})
            cases.push_back("\"" + std::string(before, 'a') + inner + "\"");
    }
    const std::string after = ",\"" + std::string(24, 'z') + "\"]";
    for (const std::string& token : cases) {
        SCOPED_TRACE(testing::PrintToString(token));
        const Value atEnd = parseJson(token);
        const std::string text = "[" + token + after;
        std::vector<Bytes> ones = piecesOf(text, 1);
        std::vector<Bytes> sevens = piecesOf(text, 7);
        for (const Value& v : {parseJson(text), parseJsonStreaming(text), parseJson(ones), parseJson(sevens)}) {
            ASSERT_EQ(v.isNil(), atEnd.isNil());
            if (v.isNil()) continue;
            EXPECT_EQ(v.count(), 2u);
            EXPECT_EQ(v[0].kind(), atEnd.kind());
            EXPECT_TRUE(v[0] == atEnd);
            EXPECT_EQ(toJson(v[0]), toJson(atEnd));
        }
    }
}

// A text its owner lets go of as it is read (a reply's pages in a mapping) answers as the same
// text read whole, though every byte the reader has said it passed is scrambled at once: the
// stretches it is handed in cut texts, escapes, numbers, literals and keys wherever the shift
// puts them, and nothing passed may be looked at again. Told how far it has come, in order, up
// to the whole text when it is valid.
TEST(JsonParse, ATextLetGoAsItIsReadAnswersAsOneReadWhole) {
    std::string items;
    for (int i = 0; items.size() < 300'000; ++i) {
        items += fmt::format(R"({{"id":{},"big":123456789012345678901234567890,"d":-{}.25e-3,"ok":true,"no":null,)"
                             R"("t":"中文 {} \n\u00e9\ud83d\ude00 {}","k{}":[false,{{}},[]]}},)",
                             i, i, std::string(i % 37, 'x'), std::string(i % 53, 'y'), i % 11);
    }
    items += "0";
    struct Case {
        std::string text;
        bool valid;
    };
    std::vector<Case> cases;
    for (const std::size_t shift : {0, 1, 7, 13, 100, 4099})
        cases.push_back({std::string(shift, ' ') + "[" + items + "]  ", true});
    cases.push_back({"[" + items + ",]", false});
    cases.push_back({"[" + items + "] x", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const Value whole = parseJson(c.text);
        ASSERT_EQ(whole.isNil(), !c.valid);
        std::string lent = c.text;
        std::size_t passed = 0;
        const Value v = parseJsonStreaming(lent, [&](std::size_t upTo) {
            ASSERT_GE(upTo, passed);
            ASSERT_LE(upTo, lent.size());
            std::fill(lent.begin() + static_cast<std::ptrdiff_t>(passed),
                      lent.begin() + static_cast<std::ptrdiff_t>(upTo), '#');
            passed = upTo;
        });
        EXPECT_EQ(v.isNil(), whole.isNil());
        EXPECT_TRUE(v == whole);
        EXPECT_EQ(passed == c.text.size(), c.valid);
    }
}

// Doubles are correctly rounded by both readers, however many digits they come in: the
// nearest double, halfway cases to the even one, too small ones to a zero of their sign.
TEST(JsonParse, DoublesAreCorrectlyRounded) {
    const std::pair<std::string, double> cases[] = {
        {"0.30000000000000004441", 0.30000000000000004441},
        {"3.0000000000000000444", 3.0000000000000000444},
        {"12345678901234567890.5", 12345678901234567890.5},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.4703282292062328e-324", 4.9406564584124654e-324},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"-9223372036854775809", -9223372036854775809.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
    };
    const std::string blanks(kJsonIndexedReadBytes, ' ');
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        for (const std::string& whole : {text, blanks + text}) {
            const Value v = parseJson(whole);
            ASSERT_TRUE(v.isDouble()) << whole.size();
            EXPECT_EQ(std::bit_cast<std::uint64_t>(v.doubleValue()), std::bit_cast<std::uint64_t>(expected))
                << whole.size() << ": " << v.doubleValue();
        }
    }
}

// The cap a caller gives holds in every reader, a large one too (the user defaults nest
// deeper by design), and the long reader keeps nesting off the C++ stack.
TEST(JsonParse, EveryReaderKeepsTheCapItIsGiven) {
    const std::string blanks(kJsonIndexedReadBytes, ' ');
    for (const int cap : {0, 1, 513}) {
        for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{R"({"a":)", "}"}}) {
            for (const int depth : {cap, cap + 1}) {
                SCOPED_TRACE(testing::Message() << cap << " " << open << " " << depth);
                const std::string text = nested(depth, open, close);
                const bool within = depth <= cap;
                EXPECT_EQ(parseJson(text, cap).isNil(), !within);
                EXPECT_EQ(parseJson(blanks + text, cap).isNil(), !within);
                std::vector<Bytes> pieces = piecesOf(text, 4093, blanks.size());
                EXPECT_EQ(parseJson(pieces, cap).isNil(), !within);
            }
        }
    }
    // Far deeper than the C++ stack could follow: checked through to the stray byte at the
    // end (a tree that deep could not even be let go of).
    std::vector<Bytes> deep = piecesOf(nested(200000, "[", "]") + "x", 1 << 20, blanks.size());
    EXPECT_TRUE(parseJson(deep, 1 << 20).isNil());
    EXPECT_TRUE(parseJson(blanks + std::string(200000, '['), 1 << 20).isNil());
}

// A reply repeats a few keys and short texts in thousands of entries: each is made once.
TEST(JsonParse, RepeatedKeysAndShortTextsAreHeldOnce) {
    const std::string longText(40, 'x');
    const std::string text =
        R"([{"id":1,"state":"ok","note":")" + longText + R"("},{"state":"ok","id":2,"note":")" + longText + R"("}])";
    for (const std::string& whole : {text, std::string(kJsonIndexedReadBytes, ' ') + text}) {
        const Value v = parseJson(whole);
        ASSERT_EQ(v.count(), 2u);
        const Dictionary& a = *v[0].asDictionary();
        const Dictionary& b = *v[1].asDictionary();
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto& [keyA, valueA] = *(a.begin() + static_cast<std::ptrdiff_t>(i));
            const auto& [keyB, valueB] = *(b.begin() + static_cast<std::ptrdiff_t>(i));
            EXPECT_EQ(keyA, keyB);
            EXPECT_TRUE(keyA.sameAs(keyB)) << keyA;
        }
        EXPECT_EQ(&v[0]["state"].str(), &v[1]["state"].str());
        EXPECT_EQ(v[1]["note"].str(), longText);
        EXPECT_EQ(v[1]["id"], Value(2));
    }
}

// Every reader, on one text: the indexed one, the long one in one run, and the long one in
// pieces of a few bytes that cut keys and texts apart.
std::vector<Value> byEveryReader(const std::string& text) {
    std::vector<Bytes> pieces = piecesOf(text, 5);
    return {parseJson(text), parseJsonStreaming(text), parseJson(pieces)};
}

// Records of one kind whose keys come in order, then not, then repeated, with records nested
// between them: each dictionary comes out sorted, the last of a repeated key kept.
TEST(JsonParse, KeysComeOutSortedWhateverOrderRecordsRepeatThemIn) {
    const std::string text =
        R"([{"b":1,"c":2,"d":3},{"b":1,"d":3,"c":2},{"b":1,"c":2,"d":3},)"
        R"({"b":1,"c":2,"c":5},{"b":{"z":1,"a":2},"c":2,"a":0},{"a":0,"b":1},)"
        R"({"b":{"a":2,"z":1,"z":3},"c":[{"d":1,"b":2},{"b":2,"d":1}],"d":{}},{"d":3,"c":2,"b":1}])";
    const std::string sorted = R"([{"b":1,"c":2,"d":3},{"b":1,"c":2,"d":3},{"b":1,"c":2,"d":3},)"
                               R"({"b":1,"c":5},{"a":0,"b":{"a":2,"z":1},"c":2},{"a":0,"b":1},)"
                               R"({"b":{"a":2,"z":3},"c":[{"b":2,"d":1},{"b":2,"d":1}],"d":{}},{"b":1,"c":2,"d":3}])";
    for (const Value& v : byEveryReader(text)) {
        EXPECT_EQ(toJson(v).value_or("(none)"), sorted);
        EXPECT_EQ(v[3]["c"], Value(5));
        EXPECT_EQ(v[4]["a"], Value(0));
        EXPECT_EQ(v[6]["c"][0]["d"], Value(1));
    }
}

// Short texts and keys that differ in one byte anywhere, at every length around the sizes
// they are compared and hashed in, stay apart; equal ones are held once.
TEST(JsonParse, ShortTextsDifferingInOneByteStayApart) {
    for (std::size_t length = 0; length <= 18; ++length) {
        std::string base;
        for (std::size_t i = 0; i < length; ++i) base.push_back(static_cast<char>('a' + i));
        for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
            std::string other = base;
            if (length == 0) other = "a";
            else other[at] = 'Z';
            SCOPED_TRACE(testing::Message() << '"' << base << "\" \"" << other << '"');
            const std::string text = "[\"" + base + "\",\"" + other + "\",\"" + base + "\",\"" + other + "\",{\"" +
                                     base + "\":1},{\"" + other + "\":2},{\"" + base + "\":3}]";
            for (const Value& v : byEveryReader(text)) {
                ASSERT_EQ(v.count(), 7u);
                EXPECT_EQ(v[0].str(), base);
                EXPECT_EQ(v[1].str(), other);
                EXPECT_EQ(v[2].str(), base);
                EXPECT_EQ(v[3].str(), other);
                if (length <= 15) {
                    EXPECT_EQ(&v[0].str(), &v[2].str());
                    EXPECT_EQ(&v[1].str(), &v[3].str());
                }
                EXPECT_EQ(v[4][base], Value(1));
                EXPECT_EQ(v[5][other], Value(2));
                EXPECT_TRUE(v[5][base].isNil());
                EXPECT_EQ(v[6][base], Value(3));
            }
        }
    }
}

// Records of one kind have their keys guessed from the record before and matched in place;
// a key that only starts or ends as the guess does, differs in case, or is the guess written
// with escapes, is read as the key it is, and a guess that holds an escape is never matched
// in place.
TEST(JsonParse, KeysUnlikeTheGuessAreReadAsWritten) {
    struct Case {
        std::string guess, key;      // as written
        std::string guessAs, keyAs;  // as read
    };
    const Case cases[] = {
        {"ab", "abc", "ab", "abc"},
        {"abc", "ab", "abc", "ab"},
        {"ab", "aB", "ab", "aB"},
        {"ab", R"(a\u0062)", "ab", "ab"},
        {R"(a\u0062)", "ab", "ab", "ab"},
        {R"(a\"b)", R"(a\"b)", "a\"b", "a\"b"},
        {R"(a\\)", R"(a\\)", "a\\", "a\\"},
        {R"(\n)", R"(\n)", "\n", "\n"},
        {"0123456789abcdefg", "0123456789abcdefh", "0123456789abcdefg", "0123456789abcdefh"},
        {"中文", "中文x", "中文", "中文x"},
        {"", "a", "", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guess + " / " + c.key);
        std::string text = "[";
        for (int i = 0; i < 4; ++i) {
            if (i > 0) text += ',';
            text += R"({"k":0,")" + (i % 2 == 0 ? c.guess : c.key) + R"(":)" + std::to_string(i + 1) + "}";
        }
        text += "]";
        for (const Value& v : byEveryReader(text)) {
            ASSERT_EQ(v.count(), 4u);
            for (std::size_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(v[i].count(), 2u);
                EXPECT_EQ(v[i][i % 2 == 0 ? c.guessAs : c.keyAs], Value(static_cast<int>(i + 1)));
            }
        }
    }
    // The bytes of a guess that needs escapes, as they read, are no key at all.
    for (const auto& [guess, key] : {std::pair{R"(a\")", "a\""}, {R"(\n)", "\n"}, {R"(\\)", "\\"}}) {
        SCOPED_TRACE(guess);
        const std::string text = R"([{"k":0,")" + std::string(guess) + R"(":1},{"k":0,")" + key + R"(":2}])";
        for (const Value& v : byEveryReader(text)) EXPECT_TRUE(v.isNil());
    }
}

TEST(JsonWrite, UnrepresentableValuesGiveNothing) {
    struct Thing : Object {};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Value bad[] = {
        Value(),
        Value(Array{1, Value()}),
        Value(Bytes{1, 2}),
        Value({{"b", Bytes{}}}),
        Value(std::make_shared<Thing>()),
        Value(Array{nan}),
        Value(inf),
        Value({{"k", Array{-inf}}}),
    };
    for (const Value& v : bad) {
        SCOPED_TRACE(v.description());
        EXPECT_FALSE(toJson(v).has_value());
    }
}

TEST(JsonWrite, RequireContainerRefusesScalars) {
    EXPECT_FALSE(toJson(Value(1), true).has_value());
    EXPECT_FALSE(toJson(Value("x"), true).has_value());
    EXPECT_FALSE(toJson(Value::null(), true).has_value());
    EXPECT_EQ(toJson(Value(Array{}), true), "[]");
    EXPECT_EQ(toJson(Value(Dictionary{}), true), "{}");
    EXPECT_EQ(toJson(Value("x")), "\"x\"");
}

TEST(JsonWrite, CompactSortedAndDatesAsSeconds) {
    Value v;
    v.set("zeta", 1);
    v.set("alpha", Array{Value::null(), false, 2.25});
    v.set("when", Date{1400000000.5});
    v.set("day", Date{86400});
    EXPECT_EQ(toJson(v), R"({"alpha":[null,false,2.25],"day":86400.0,"when":1400000000.5,"zeta":1})");
}

TEST(JsonWrite, InvalidUtf8IsReplacedNotThrown) {
    const Value v({{"bad\xff", "a\xc3"}, {"ok", "\xe4\xb8\xad"}});
    const auto out = toJson(v);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "{\"bad\xef\xbf\xbd\":\"a\xef\xbf\xbd\",\"ok\":\"中\"}");
    EXPECT_TRUE(parseJson(*out).isDictionary());
}

TEST(JsonWrite, NestingDeeperThanTheCapIsRefused) {
    Value ok = parseJson(nested(kJsonMaxDepth, "[", "]"));
    ASSERT_TRUE(ok.isArray());
    EXPECT_TRUE(toJson(ok).has_value());
    const Value deeper(Array{ok});
    EXPECT_FALSE(toJson(deeper).has_value());
}

// A member's own text is what the readers take as that member: only a key of the object
// itself, the last of a repeated one, a key written with escapes as it decodes, and the
// value's own bytes (blanks inside kept, none around it).
TEST(JsonMemberText, FindsTheMemberTheReadersTake) {
    struct Case {
        const char* text;
        std::optional<std::string_view> status;
        std::optional<std::string_view> code = std::nullopt;
    };
    const Case cases[] = {
        {R"({"status":[1,2]})", "[1,2]"},
        {" {\n \"code\" : \"00000\" ,\t\"status\" :\r\n[ 1 , {\"a\":\"]}\"} ] \n} ", "[ 1 , {\"a\":\"]}\"} ]",
         "\"00000\""},
        {R"({"desc":"\"status\":[0]","nested":{"status":[0]},"list":[{"status":3}],"status":[7]})", "[7]"},
        {R"({"status":[1],"status":[2]})", "[2]"},
        {R"({"st\u0061tus":"x\"y"})", R"("x\"y")"},
        {R"({"status":null,"n":-1.5e3})", "null"},
        {R"({"n":-1.5e3,"status":true})", "true"},
        {R"({"status":[1],"code":"0","deep":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[0]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})", "[1]",
         "\"0\""},
        {R"({"statuses":[1],"stat":[2]})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([{"status":[1]}])", std::nullopt},
        {R"({"status":[1,2)", std::nullopt},
        {R"({"status":"open)", std::nullopt},
        {"", std::nullopt},
        // The member reads well but the text does not, after it or inside it where counting
        // brackets sees nothing wrong: a text the readers refuse gives no member.
        {R"({"status":[1,2],"desc":tru})", std::nullopt},
        {R"({"status":[{"a":1},{"b":2},]})", std::nullopt},
        {R"({"status":[{"a":1}{"b":2}]})", std::nullopt},
        {R"({"status":[1],"n":01})", std::nullopt},
        {"{\"status\":[1],\"s\":\"\xc3\"}", std::nullopt},
        {R"({"status":[1]}])", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = jsonMemberText(c.text, "status");
        EXPECT_EQ(found, c.status) << c.text;
        // Read on its own, the member's text is what the whole text's reader made of it.
        if (found) {
            EXPECT_EQ(parseJson(*found), parseJson(c.text)["status"]) << c.text;
        }
        // Read in one pass with another member, each is what it is read alone.
        static constexpr std::string_view kBoth[] = {"code", "status"};
        const auto both = jsonMemberTexts(c.text, kBoth);
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(both[1], c.status) << c.text;
        EXPECT_EQ(both[0], c.code) << c.text;
    }
    // Nesting past the readers' cap after the member refuses the text as the readers do.
    const auto deepAfter = [](int depth) { return R"({"status":[1],"d":)" + nested(depth, "[", "]") + "}"; };
    EXPECT_EQ(jsonMemberText(deepAfter(kJsonMaxDepth - 1), "status"), "[1]");
    EXPECT_EQ(jsonMemberText(deepAfter(kJsonMaxDepth), "status"), std::nullopt);
}

// Long members are stepped over many bytes at a time: where a value ends must not depend on
// where an escape, a quote or a bracket falls in the text, and a text cut short, or one with
// a backslash outside any string, is answered as a byte-by-byte reading answers it.
TEST(JsonMemberText, LongValuesEndWhereTheyEndInTheText) {
    const std::string head = R"({"status":)";
    const auto pad = [](std::size_t n) { return std::string(n, 'a'); };
    struct Case {
        std::string status;  // the member's text as it stands
        bool found = true;   // false: the whole text is refused
    };
    std::vector<Case> cases;
    // An escaped quote, and a backslash escaping a backslash, on every side of 16- and
    // 64-byte steps counted from the value's first byte.
    for (std::size_t n = 0; n < 140; ++n) {
        cases.push_back({"[\"" + pad(n) + R"(\"],[{\")" + "\"]"});
        cases.push_back({"[\"" + pad(n) + R"(\\")" + "]"});
        cases.push_back({"\"" + pad(n) + R"(\"\\\\\"}")"});
        cases.push_back({"[\"" + pad(n) + std::string(1 + n % 7, '\\') + "\"]"});
    }
    // A quote after an odd run of backslashes is inside the text, after an even run it ends it.
    for (std::size_t run = 1; run < 70; ++run) {
        const std::string text = "[\"" + pad(63 - run % 64) + std::string(run, '\\') + "\"]\"]";
        cases.push_back({run % 2 ? text : text.substr(0, text.size() - 3), true});
    }
    // Nesting far deeper than one step of bytes, and brackets inside texts not counted.
    cases.push_back({nested(30, "[{\"k\":", "}]", "\"]}]}\"")});
    cases.push_back({nested(30, "[", "]", "\"" + pad(200) + "\"")});
    for (Case& c : cases) {
        // A text that parses answers its own member; one that does not is cut short or broken.
        if (parseJson(c.status).isNil()) c.found = false;
    }
    // Cut short inside a text, between brackets, and with a backslash outside any string
    // (which no byte-by-byte reading takes as an escape).
    for (std::size_t n = 0; n < 140; n += 7) {
        cases.push_back({"[[\"" + pad(n) + "\"]", false});
        cases.push_back({"[\"" + pad(n) + "\\\"]", false});
        cases.push_back({"[" + pad(n) + "\\\"]", false});
    }
    for (const Case& c : cases) {
        const std::string text = head + c.status + R"(,"code":"0"})";
        const auto found = jsonMemberText(text, "status");
        if (c.found) {
            EXPECT_EQ(found, c.status) << text;
            EXPECT_EQ(jsonMemberText(text, "code"), "\"0\"") << text;
        } else {
            EXPECT_EQ(found, std::nullopt) << text;
        }
    }
}

// Whether a member is answered is whether the readers take the whole text: each value below,
// good or hostile, stands after the member, and its verdict is the tree readers' own.
TEST(JsonMemberText, AnswersExactlyWhenTheReadersTakeTheText) {
    const std::string_view values[] = {
        // Texts: escapes of every kind, surrogate pairs, and what breaks them.
        R"("a\"b\\c\/d\b\f\n\r\t")",
        R"("\u4e2d\u6587")",
        R"("\ud83d\ude00")",
        R"("\ud83d")",
        R"("\ude00")",
        R"("\ud83d\u0041")",
        R"("\ud83dx")",
        R"("\u12")",
        R"("\u12g4")",
        R"("\x41")",
        R"("\)",
        R"("a)",
        "\"tab\there\"",
        std::string_view("\"nul\0here\"", 10),
        // UTF-8: well formed, overlong, an encoded surrogate, past U+10FFFF, a stray continuation
        // byte, a sequence cut by an escape or by the closing quote, and bytes outside any text.
        "\"\xe4\xb8\xad\xf0\x9f\x98\x80\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\x80\"",
        "\"\xe4\xb8\\n\xad\"",
        "\"\xe4\xb8\"",
        "\xe4\xb8\xad",
        "[1]\xe4",
        // Numbers and words.
        "0",
        "-0",
        "01",
        "-",
        "1.",
        ".5",
        "1e5",
        "-1.25E-3",
        "1e",
        "+1",
        "123456789012345678",
        "12345678901234567890123",
        "0x10",
        "true",
        "false",
        "null",
        "nul",
        "truee",
        "True",
        // Containers and blanks.
        "[]",
        "{}",
        "[ ]",
        " { \"k\" : [ 1 , 2 ] } ",
        "[1,]",
        "[,1]",
        "{\"k\"}",
        "{\"k\":}",
        "{k:1}",
        "[1 2]",
        "\f[]",
        "[1]\n",
        "[1]]",
    };
    for (const std::string_view value : values) {
        const std::string text = R"({"status":[1],"d":)" + std::string(value) + "}";
        const bool taken = !parseJsonStreaming(text).isNil();
        EXPECT_EQ(taken, !parseJson(text).isNil()) << text;
        EXPECT_EQ(jsonMemberText(text, "status"), taken ? std::optional<std::string_view>("[1]") : std::nullopt)
            << text;
    }
}

}  // namespace
}  // namespace foundation
