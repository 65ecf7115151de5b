#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "foundation/Json.h"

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

// The text cut into pieces of `size` bytes, as a reply arrives.
std::vector<Bytes> piecesOf(std::string_view text, std::size_t size) {
    std::vector<Bytes> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::string_view part = text.substr(at, size);
        pieces.emplace_back(part.begin(), part.end());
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
// text read from pieces, which are let go when it is JSON and kept whole when it is not.
TEST(JsonParse, LongTextsAnswerAsShortOnes) {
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
    };
    const std::string blanks(kJsonIndexedReadBytes, ' ');
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Value shortRead = parseJson(text);
        const Value longRead = parseJson(blanks + text);
        ASSERT_EQ(longRead.isNil(), shortRead.isNil());
        EXPECT_TRUE(longRead == shortRead);
        EXPECT_EQ(toJson(longRead), toJson(shortRead));
        const std::pair<std::string, std::vector<std::size_t>> readings[] = {{text, {1, 7}},
                                                                             {blanks + text, {4093, 1 << 20}}};
        for (const auto& [whole, sizes] : readings) {
            for (const std::size_t size : sizes) {
                std::vector<Bytes> pieces = piecesOf(whole, size);
                const std::vector<Bytes> before = pieces;
                const Value pieceRead = parseJson(pieces);
                ASSERT_EQ(pieceRead.isNil(), shortRead.isNil()) << size;
                EXPECT_TRUE(pieceRead == shortRead) << size;
                if (pieceRead.isNil()) EXPECT_EQ(pieces, before) << size;
                else EXPECT_TRUE(pieces.empty()) << size;
            }
        }
    }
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

}  // namespace
}  // namespace foundation
