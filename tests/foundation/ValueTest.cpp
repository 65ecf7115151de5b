/*
 * Fixes the contract of Value, a dynamic type holding nil, null, numbers, strings, containers,
 * bytes, dates or objects. The table from readerCases() says what the loose readers answer per
 * kind, and the block-text test reuses its string rows to compare two storage forms. Reading the
 * wrong kind answers nil, zero, empty or a null pointer, while set() and append() make the
 * container they need. Copies share their storage until one is written, which the tests observe by
 * comparing addresses. Later tests cover shared keys, the release of large trees and values built
 * with Value::InBlock.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace foundation {
namespace {

// One row per value: what every loose reader answers for it.
struct ReaderCase {
    const char* name;
    Value value;
    std::string description;
    // Strings give the whole number they start with after blanks and a sign, stopping at the first
    // other character: "1e3" gives 1. Values beyond the range saturate, and doubles drop their
    // fraction, so -2.7 gives -2.
    long long integer;
    // Judged apart from the integer: 0.5 is true although it reads as 0. In the string rows, y, t
    // or a nonzero digit makes it true once blanks, a sign and leading zeros are passed, so "007"
    // is true and ".5" false.
    bool boolean;
    double number;
    // UTF-16 units for strings, so "a😀b" has 1 + 2 + 1 = 4; zero for the other kinds, containers
    // included.
    std::size_t length;
};

const double kInf = std::numeric_limits<double>::infinity();

std::vector<ReaderCase> readerCases() {
    // Descriptions follow the stored form: the dictionary lists b before k because it is sorted by
    // key, the bytes come in groups of four, and the date counts seconds from 1970, so 86400.5 is
    // one day with the half second dropped.
    return {
        {"nil", Value(), "(null)", 0, false, 0, 0},
        {"null", Value::null(), "", 0, false, 0, 0},
        {"true", Value(true), "1", 1, true, 1, 0},
        {"false", Value(false), "0", 0, false, 0, 0},
        {"int", Value(42), "42", 42, true, 42, 0},
        {"zero", Value(0), "0", 0, false, 0, 0},
        {"negativeInt", Value(-7), "-7", -7, true, -7, 0},
        {"int64Max", Value(LLONG_MAX), "9223372036854775807", LLONG_MAX, true, 9223372036854775807.0, 0},
        {"half", Value(0.5), "0.5", 0, true, 0.5, 0},
        {"integralDouble", Value(3.0), "3", 3, true, 3, 0},
        {"negativeDouble", Value(-2.7), "-2.7", -2, true, -2.7, 0},
        {"tenth", Value(0.1), "0.1", 0, true, 0.1, 0},
        {"timestampDouble", Value(1400000000.0), "1400000000", 1400000000, true, 1400000000.0, 0},
        {"hugeDouble", Value(1e20), "1e+20", LLONG_MAX, true, 1e20, 0},
        {"hugeNegativeDouble", Value(-1e20), "-1e+20", LLONG_MIN, true, -1e20, 0},
        {"tinyDouble", Value(1.5e-5), "1.5e-05", 0, true, 1.5e-5, 0},
        {"leadingNumber", Value("12abc"), "12abc", 12, true, 12, 5},
        {"letters", Value("abc"), "abc", 0, false, 0, 3},
        {"blanksAndSign", Value("  -3"), "  -3", -3, true, -3, 4},
        {"newlineBlank", Value("\t\n 8"), "\t\n 8", 8, true, 8, 4},
        {"plusSign", Value("+5"), "+5", 5, true, 5, 2},
        {"zeros", Value("00000"), "00000", 0, false, 0, 5},
        {"leadingZeros", Value("007"), "007", 7, true, 7, 3},
        {"minusOne", Value("-1"), "-1", -1, true, -1, 2},
        {"yes", Value("YES"), "YES", 0, true, 0, 3},
        {"lowerY", Value("y"), "y", 0, true, 0, 1},
        {"trueText", Value("true"), "true", 0, true, 0, 4},
        {"upperT", Value(" T"), " T", 0, true, 0, 2},
        {"no", Value("no"), "no", 0, false, 0, 2},
        {"falseText", Value("false"), "false", 0, false, 0, 5},
        {"zeroText", Value("0"), "0", 0, false, 0, 1},
        {"unit", Value(" 3.5kg"), " 3.5kg", 3, true, 3.5, 6},
        {"exponent", Value("1e3"), "1e3", 1, true, 1000, 3},
        {"bareFraction", Value(".5"), ".5", 0, false, 0.5, 2},
        {"commaIsNotADecimalPoint", Value("1,5"), "1,5", 1, true, 1, 3},
        {"hexIsNotANumber", Value("0x1A"), "0x1A", 0, false, 0, 4},
        {"infinityWord", Value("inf"), "inf", 0, false, 0, 3},
        {"overflowingText", Value("99999999999999999999"), "99999999999999999999", LLONG_MAX, true, 1e20, 20},
        {"underflowingText", Value("-99999999999999999999"), "-99999999999999999999", LLONG_MIN, true, -1e20, 21},
        {"int64MinText", Value("-9223372036854775808"), "-9223372036854775808", LLONG_MIN, true, -9223372036854775808.0,
         20},
        {"overflowingExponent", Value("1e400"), "1e400", 1, true, kInf, 5},
        {"underflowingExponent", Value("1e-400"), "1e-400", 1, true, 0, 6},
        {"empty", Value(""), "", 0, false, 0, 0},
        {"cjk", Value("中文"), "中文", 0, false, 0, 2},
        {"emoji", Value("a😀b"), "a😀b", 0, false, 0, 4},
        {"array", Value(Array{1, "a", Value::null()}), R"([1,"a",null])", 0, false, 0, 0},
        {"dictionary", Value({{"k", Value::null()}, {"b", 0.5}}), R"({"b":0.5,"k":null})", 0, false, 0, 0},
        {"bytes", Value(Bytes{0x01, 0xab, 0x00, 0xff, 0x10}), "<01ab00ff 10>", 0, false, 0, 0},
        {"date", Value(Date{86400.5}), "1970-01-02 00:00:00 +0000", 0, false, 0, 0},
    };
}

TEST(ValueReaders, AnswerAsTheTableSays) {
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.description(), c.description);
        EXPECT_EQ(fmt::format("{}", c.value), c.description);
        EXPECT_EQ(c.value.integerValue(), c.integer);
        EXPECT_EQ(c.value.boolValue(), c.boolean);
        // Exact comparison, so parsed text must produce the very same double as the literal;
        // infinity equals itself, but a NaN row would fail here and has its own test.
        EXPECT_EQ(c.value.doubleValue(), c.number);
        EXPECT_EQ(c.value.length(), c.length);
    }
}

TEST(ValueReaders, NotANumberReadsAsZeroInteger) {
    const Value nan(std::nan(""));
    EXPECT_EQ(nan.integerValue(), 0);
    EXPECT_TRUE(std::isnan(nan.doubleValue()));
    // Even one object compared with itself is unequal, so equality must not take a shortcut
    // through identity for doubles.
    EXPECT_FALSE(nan == nan);
}

TEST(ValueReaders, IntValueSaturatesAtIntRange) {
    // Clamping is needed because a plain narrowing to 32 bits would turn 99999999999 into
    // 1215752191, a believable wrong answer.
    EXPECT_EQ(Value("99999999999").intValue(), INT_MAX);
    EXPECT_EQ(Value(-1e12).intValue(), INT_MIN);
    EXPECT_EQ(Value("-42").intValue(), -42);
}

TEST(ValueReaders, StringEqualityOnlyForStrings) {
    EXPECT_TRUE(Value("00000").isEqualToString("00000"));
    EXPECT_FALSE(Value(0).isEqualToString("0"));
    EXPECT_FALSE(Value(0).isEqualToString("00000"));
    EXPECT_FALSE(Value(true).isEqualToString("1"));
    EXPECT_FALSE(Value::null().isEqualToString(""));
    EXPECT_FALSE(Value().isEqualToString("(null)"));
    EXPECT_FALSE(Value("a").isEqualToString("A"));
}

// Numbers become string values spelled as in description(), while nil, null and an array yield nil
// instead of a text such as "(null)".
TEST(ValueReaders, StringValueKeepsStringsAndSpellsNumbers) {
    EXPECT_TRUE(Value::null().stringValue().isNil());
    EXPECT_TRUE(Value().stringValue().isNil());
    EXPECT_TRUE(Value(Array{}).stringValue().isNil());
    const Value fromInt = Value(1234567890123LL).stringValue();
    EXPECT_TRUE(fromInt.isEqualToString("1234567890123"));
    EXPECT_TRUE(Value(0.5).stringValue().isEqualToString("0.5"));
    EXPECT_TRUE(Value(false).stringValue().isEqualToString("0"));
    EXPECT_TRUE(Value("x").stringValue().isEqualToString("x"));
}

// A lookup with a missing key, an index out of range or a value of the wrong kind yields nil, so a
// chain such as dict["a"]["deeper"] needs no check between its steps.
TEST(ValueReaders, LookupsAnswerNilInsteadOfFailing) {
    const Value dict({{"a", 1}, {"n", Value::null()}, {"list", Array{"x", "y"}}});
    EXPECT_EQ(dict["a"].integerValue(), 1);
    EXPECT_TRUE(dict["n"].isNull());
    EXPECT_TRUE(dict["missing"].isNil());
    EXPECT_TRUE(dict["a"]["deeper"].isNil());
    EXPECT_TRUE(dict["n"]["deeper"].isNil());
    EXPECT_TRUE(dict["list"][1].isEqualToString("y"));
    EXPECT_TRUE(dict["list"][2].isNil());
    // The largest index: a bounds test written as index + 1 <= count would wrap to 0 and let it
    // through.
    EXPECT_TRUE(dict["list"][std::size_t(-1)].isNil());
    EXPECT_TRUE(dict[0].isNil());
    EXPECT_TRUE(Value("text")["k"].isNil());
    EXPECT_TRUE(Value::null()[0].isNil());
    EXPECT_EQ(dict.count(), 3u);
    EXPECT_EQ(Value("abc").count(), 0u);
}

// Nothing is converted here: the integer 1 gives false from asBool() although boolValue() reads it
// as true. A wrong kind answers a null pointer or a default value.
TEST(ValueReaders, TypedAccessIsStrict) {
    EXPECT_EQ(Value("x").asArray(), nullptr);
    EXPECT_EQ(Value(1).asDictionary(), nullptr);
    EXPECT_FALSE(Value(1).asBool());
    EXPECT_TRUE(Value(true).asBool());
    EXPECT_EQ(Value(5).asDate(), Date{});
    EXPECT_TRUE(Value("").str().empty());
    EXPECT_TRUE(Value(3).str().empty());
}

TEST(ValueKinds, NilAndNullAreDifferent) {
    EXPECT_TRUE(Value().isNil());
    EXPECT_FALSE(Value().isNull());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_FALSE(Value::null().isNil());
    EXPECT_FALSE(Value() == Value::null());
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNil());
    EXPECT_TRUE(Value(std::shared_ptr<Object>()).isNil());
    EXPECT_EQ(fmt::format("[{}|{}]", Value(), Value::null()), "[(null)|]");
}

TEST(ValueKinds, UnsignedAboveSignedRangeBecomesDouble) {
    const Value big(std::numeric_limits<unsigned long long>::max());
    EXPECT_TRUE(big.isDouble());
    // The literal and the converted maximum both round to 2^64, as a double cannot hold 2^64 - 1.
    EXPECT_EQ(big.doubleValue(), 18446744073709551615.0);
    const Value fits(static_cast<unsigned long long>(LLONG_MAX));
    EXPECT_TRUE(fits.isInteger());
    EXPECT_EQ(fits.integerValue(), LLONG_MAX);
}

TEST(ValueKinds, EmptinessAndNumberKinds) {
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(Value::null().isEmpty());
    EXPECT_TRUE(Value("").isEmpty());
    EXPECT_TRUE(Value(Array{}).isEmpty());
    EXPECT_TRUE(Value(Dictionary{}).isEmpty());
    EXPECT_FALSE(Value(0).isEmpty());
    EXPECT_FALSE(Value(" ").isEmpty());
    EXPECT_TRUE(Value(true).isNumber());
    EXPECT_TRUE(Value(1.5).isNumber());
    EXPECT_FALSE(Value("1").isNumber());
}

struct Thing : Object {
    std::string description() const override { return "thing"; }
};

TEST(ValueEquality, NumbersByValueContainersDeepObjectsByIdentity) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(1), Value(true));
    EXPECT_EQ(Value(0.0), Value(false));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(0), Value::null());
    EXPECT_NE(Value(0.5), Value(0));
    // 2^53 + 1 has no exact double; the rounded double must not compare equal.
    EXPECT_NE(Value(9007199254740993LL), Value(9007199254740992.0));
    // The literal rounds up to 2^63, one more than LLONG_MAX. Converting the integer to double
    // first would make the two equal, so the comparison has to respect the exact values. -2^63 is
    // exact, hence the match on the next line.
    EXPECT_NE(Value(LLONG_MAX), Value(9223372036854775807.0));
    EXPECT_EQ(Value(LLONG_MIN), Value(-9223372036854775808.0));

    const Value a({{"list", Array{1, 2.5, "x", Value::null()}}, {"n", {{"k", true}}}});
    const Value b({{"list", Array{1.0, 2.5, "x", Value::null()}}, {"n", {{"k", 1}}}});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Value({{"list", Array{2.5, 1, "x", Value::null()}}, {"n", {{"k", true}}}}));
    EXPECT_NE(Value(Array{}), Value(Dictionary{}));
    EXPECT_EQ(Value(Bytes{1, 2}), Value(Bytes{1, 2}));
    EXPECT_EQ(Value(Date{5}), Value(Date{5}));
    EXPECT_NE(Value(Date{5}), Value(5));

    auto t = std::make_shared<Thing>();
    EXPECT_EQ(Value(t), Value(t));
    EXPECT_NE(Value(t), Value(std::make_shared<Thing>()));
    EXPECT_EQ(Value(t).description(), "thing");
    EXPECT_EQ(Value(t).as<Thing>(), t);
    EXPECT_EQ(Value(Array{Value(t)}).description(), R"(["thing"])");
}

TEST(ValueObjects, DefaultDescriptionNamesTheAddress) {
    auto o = std::make_shared<Object>();
    EXPECT_TRUE(Value(o).description().starts_with("<Object 0x")) << Value(o).description();
}

TEST(ValueMutation, SetNilRemovesAndNonContainersBecomeContainers) {
    Value v("was a string");
    v.set("a", 1);
    ASSERT_TRUE(v.isDictionary());
    v.set("b", Value::null());
    EXPECT_EQ(v.count(), 2u);
    // Setting nil erases the key, while the null set above stays as an entry.
    v.set("a", Value());
    EXPECT_TRUE(v["a"].isNil());
    EXPECT_TRUE(v["b"].isNull());
    v.remove("b");
    EXPECT_EQ(v.count(), 0u);

    Value s("stays");
    // Unlike set(), remove() does not turn the value into a dictionary, as there is nothing to
    // erase.
    s.remove("x");
    EXPECT_TRUE(s.isEqualToString("stays"));

    Value list;
    list.append(1);
    list.append(Value::null());
    EXPECT_EQ(list.description(), "[1,null]");
}

TEST(ValueMutation, CopiesAreIndependentAfterWrite) {
    const Value original({{"inner", {{"list", Array{1, 2}}}}, {"name", "a"}});
    Value copy = original;
    // Before a write, the copy shares its container with the original.
    EXPECT_EQ(copy.asDictionary(), original.asDictionary());

    copy.set("name", "b");
    // Each level has to be detached in turn: set() gave the copy its own outer dictionary, but the
    // inner one and its list may still be shared with the original. Skipping a level would put the
    // 3 into the original's list as well.
    copy.mutableDictionary()["inner"].mutableDictionary()["list"].append(3);
    EXPECT_TRUE(original["name"].isEqualToString("a"));
    EXPECT_EQ(original["inner"]["list"].count(), 2u);
    EXPECT_EQ(copy["inner"]["list"].count(), 3u);
    EXPECT_TRUE(copy["name"].isEqualToString("b"));

    // A value that owns its container alone writes in place.
    Value solo(Array{1});
    // Kept to prove that append() did not replace the array object, since no other value shares
    // it.
    const Array* before = solo.asArray();
    solo.append(2);
    EXPECT_EQ(solo.asArray(), before);

    Value bytes(Bytes{1});
    Value bytesCopy = bytes;
    EXPECT_EQ(bytesCopy.asBytes(), bytes.asBytes());
}

TEST(ValueMutation, ElementsCopiedOutKeepTheirOwnState) {
    Value list(Array{Value({{"k", 1}})});
    Value element = list[0];
    // The element shares its dictionary with the list until this write, which separates them, so
    // the list keeps 1.
    element.set("k", 2);
    EXPECT_EQ(list[0]["k"].integerValue(), 1);
    list.mutableArray()[0].set("k", 3);
    EXPECT_EQ(element["k"].integerValue(), 2);
}

// Keys are shared texts that callers read as the strings they hold.
TEST(ValueKeys, ReadAsStringsAndStaySortedByText) {
    // The empty string is a valid key and sorts first; order comes from the text, not from
    // insertion.
    Value v({{"b", 1}, {"", 0}, {"a", 2}});
    v.set(std::string("ab"), 3);
    std::vector<std::string> keys;
    for (const auto& [key, value] : *v.asDictionary()) {
        const std::string& asString = key;
        keys.push_back(asString);
        EXPECT_TRUE(key == asString && key == std::string_view(asString) && key == asString.c_str());
        EXPECT_EQ(Value(key), Value(asString));
        EXPECT_EQ("<" + key + ">", "<" + asString + ">");
        EXPECT_EQ(fmt::format("{}", key), asString);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "ab", "b"}));

    const SharedString key("shared");
    const SharedString copy = key;
    EXPECT_TRUE(copy.sameAs(key));
    EXPECT_LT(SharedString("a"), SharedString("b"));
    EXPECT_LT(SharedString("a"), std::string("ab"));
    // A string value made from a key shares its text.
    EXPECT_EQ(&Value(key).str(), &key.str());
    EXPECT_TRUE(Value(SharedString()).isEqualToString(""));
}

// A tree's keys are shared by its dictionaries and often by others: letting the tree go must
// free the keys only the tree held, keep the ones held elsewhere, and leave every count right
// for the next owner, whatever the number of keys and however deep the tree.
TEST(ValueTrees, LettingATreeGoKeepsKeysHeldElsewhere) {
    std::vector<SharedString> keys;
    for (int i = 0; i < 150; ++i) keys.emplace_back("key" + std::to_string(i));
    const SharedString held = keys[3];
    Value other(Dictionary{});
    other.mutableDictionary().insert({keys[40], Value(1)});
    // Both rounds use the same keys, so an owner count spoiled by releasing the first tree would
    // show in the second.
    for (const bool inBlock : {false, true}) {
        Array rows;
        for (int r = 0; r < 30; ++r) {
            Dictionary row;
            // Start and stride change with the row, giving keys different numbers of owners: row 0
            // takes all 150, row 1 takes 1, 3, 5 and so on.
            for (int i = r % 3; i < 150; i += 1 + r % 4) {
                Dictionary inner;
                // 7 and 150 share no factor, so different i give different inner keys; 22 maps to
                // 154 % 150 = 4.
                inner.insert({keys[(i * 7) % 150], Value("text " + std::to_string(i))});
                row.insert({keys[i], inBlock ? Value(Value::InBlock{}, std::move(inner)) : Value(std::move(inner))});
            }
            rows.push_back(inBlock ? Value(Value::InBlock{}, std::move(row)) : Value(std::move(row)));
        }
        Value tree = inBlock ? Value(Value::InBlock{}, std::move(rows)) : Value(std::move(rows));
        // Row 0 holds key0 with an inner dictionary under key0 again, as 0 * 7 is 0. This handle
        // must keep that dictionary alive after the tree is released.
        const Value kept = tree[0][std::string_view("key0")];
        tree = Value();
        EXPECT_EQ(kept[std::string_view("key0")].str(), "text 0");
    }
    keys.clear();
    EXPECT_EQ(held, "key3");
    EXPECT_EQ(other[std::string_view("key40")].intValue(), 1);
    // The key still counts its owners: one more copy and its release leave it whole.
    SharedString copy = held;
    copy = SharedString();
    EXPECT_EQ(held.str(), "key3");
}

// A reader's texts keep their characters in their block piece beside the node: whatever the
// text, every reader, comparison and copy must answer as for the same text made on the heap.
TEST(ValueBlockTexts, ReadCompareAndCopyAsHeapTexts) {
    // The longest text whose characters still fit a piece, and the first that does not.
    const std::size_t fits = blocks::kMaxPieceBytes - detail::BlockText::bytesFor(0);
    // The explicit length 3 keeps the embedded NUL; building from the bare literal would stop
    // after "a".
    std::vector<std::string> texts = {std::string("a\0b", 3), std::string(fits, 'x'), std::string(fits + 1, 'y'),
                                      std::string(15, 's'), std::string(16, 'l')};
    for (const ReaderCase& c : readerCases())
        if (c.value.isString()) texts.push_back(c.value.str());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size() > 40 ? std::to_string(text.size()) + " bytes" : text);
        const Value heap(text);
        const Value v(Value::InBlock{}, text);
        ASSERT_TRUE(v.isString());
        EXPECT_EQ(v.view(), text);
        EXPECT_EQ(v.description(), heap.description());
        EXPECT_EQ(v.integerValue(), heap.integerValue());
        EXPECT_EQ(v.boolValue(), heap.boolValue());
        EXPECT_EQ(v.doubleValue(), heap.doubleValue());
        EXPECT_EQ(v.length(), heap.length());
        EXPECT_EQ(v.isEmpty(), text.empty());
        EXPECT_TRUE(v.isEqualToString(text));
        EXPECT_FALSE(v.isEqualToString(text + "!"));
        EXPECT_TRUE(v == heap && heap == v);
        EXPECT_FALSE(v == Value(text + "!") || Value(text + "!") == v);
        EXPECT_FALSE(v == Value::null() || v == Value(0));
        EXPECT_EQ(Value(Array{v}).description(), Value(Array{heap}).description());

        // Copies share the text, a move hands it on, and it outlives the value it came from.
        Value copy = v;
        Value moved = std::move(copy);
        EXPECT_TRUE(copy.isNil());
        EXPECT_EQ(moved.view().data(), v.view().data());
        EXPECT_EQ(moved.stringValue().view().data(), v.view().data());
        {
            // This value dies at the closing brace, so copy must keep the characters alive by
            // itself.
            Value gone(Value::InBlock{}, text);
            copy = gone;
        }
        EXPECT_EQ(copy.view(), text);

        // str() answers the same characters, the same string every time and for every copy,
        // and leaves what view() answered in place.
        const char* before = v.view().data();
        // Characters kept in a piece are not a std::string, so one has to be made on request and
        // kept with the shared text. Storing it per value would give moved and v different
        // addresses.
        const std::string& made = v.str();
        EXPECT_EQ(made, text);
        EXPECT_EQ(&moved.str(), &made);
        EXPECT_EQ(&v.str(), &made);
        // A view taken before str() must stay valid, so making the string may not move the
        // characters.
        EXPECT_EQ(v.view().data(), before);
        EXPECT_EQ(v.view(), text);
        EXPECT_TRUE(v == heap);
    }
    // Comparison goes by length as well as characters; stopping at the NUL would make these equal.
    EXPECT_FALSE(Value(Value::InBlock{}, std::string_view("a\0b", 3)) == Value("a"));
    EXPECT_TRUE(Value(Value::InBlock{}, "").isEqualToString(""));
    EXPECT_TRUE(Value().view().empty() && Value(7).view().empty());
}

TEST(ValueDescription, DeepNestingIsCutShort) {
    Value v(Array{});
    // Spelled in full, the 1001 nested arrays need 2002 brackets; the cut with "..." keeps the
    // text below 1000 characters.
    for (int i = 0; i < 1000; ++i) v = Value(Array{v});
    const std::string text = v.description();
    EXPECT_NE(text.find("..."), std::string::npos);
    EXPECT_LT(text.size(), 1000u);
}

}  // namespace
}  // namespace foundation
