/*
 * Checks toPropertyList and parsePropertyList against each other and against literal texts: round
 * trips, the exact layout written, values refused on writing, texts accepted and refused on
 * reading, nesting limits, cut-off input and the bundled city list. The writer reports failure as
 * an empty optional and the parser as a nil Value, so the tests look at results and expect no
 * exceptions. everyKind supplies the value for both the round trip and the truncation test, and
 * expectSameKinds adds the check on kinds that == leaves out. The tests share no changing state,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/PropertyList.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace foundation {
namespace {

using namespace std::string_literals;

// The text the writer must put before the top value. It ends in a line break, so the layout test
// can append the first element directly.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Gives the root element without an XML declaration or DOCTYPE, so each case built with it also
// relies on the parser not demanding them. The body is copied by length, which keeps an embedded
// NUL byte for the case that needs one.
std::string plist(std::string_view body) { return "<plist version=\"1.0\">"s + std::string(body) + "</plist>"; }

// Depth 2 with "<array>" and "</array>" gives <array><array><true/></array></array>. An empty
// close string leaves every level open, and the core sits inside the innermost container without
// adding a container itself.
std::string propertyListNested(int depth, const std::string& open, const std::string& close,
                               const std::string& core = "<true/>") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += core;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Copies by length, so a NUL byte is kept only if the caller's view spans it. That is why callers
// write "\x00\xff"s: without the suffix the view would end at the first NUL and the result would
// be empty.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A value of every kind, nested, with texts that need escaping.
Value everyKind() {
    // All 256 byte values, which Base64 turns into 344 characters, so this blob also has to
    // survive being wrapped over several lines.
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    // Two entries are read back by position in the round trip test, strings[5] for its line ends
    // and reals[4] for its negative zero, so new items belong after them. The outer two dates are
    // the first second of year 0 and the last second of year 9999, the limits of what can be
    // written.
    return Value{
        {"strings", Value(Array{"", "plain", "中文 😀", "a & b < c > d \"q\" 'a'", "tab\tnew\nline", "cr\rcrlf\r\n",
                                "bell\x07 esc\x1b", "  padded  "})},
        {"bools", Value(Array{true, false})},
        {"integers", Value(Array{0, -1, 42, LLONG_MAX, LLONG_MIN})},
        {"reals", Value(Array{0.5, -2.5e-7, 1e20, 1.0, -0.0, 1400000000.25, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min()})},
        {"dates", Value(Array{Date{0}, Date{1400574600}, Date{-1}, Date{-62167219200.0}, Date{253402300799.0}})},
        {"data", Value(Array{Bytes{}, bytesOf("\x00\xff"s), all})},
        {"empty", Value(Array{Value(Array{}), Value(Dictionary{})})},
        {"键 & <key>", Value{{"inner", Value{{"deeper", Value(Array{1, "x"})}}}}},
    };
}

// Value's == counts 1, 1.0 and true as equal; a round trip must also keep each kind.
void expectSameKinds(const Value& a, const Value& b, const std::string& where = "root") {
    // A failed ASSERT only leaves the current call, so one mismatch ends the descent on that
    // branch while the callers go on with their other children. The path in where tells which
    // element differed, such as root.integers[2].
    ASSERT_EQ(a.kind(), b.kind()) << where;
    if (a.isArray()) {
        ASSERT_EQ(a.count(), b.count()) << where;
        // The counts were just found equal, so the same index is within both arrays.
        for (std::size_t i = 0; i < a.count(); ++i) expectSameKinds(a[i], b[i], where + "[" + std::to_string(i) + "]");
    } else if (a.isDictionary()) {
        ASSERT_EQ(a.count(), b.count()) << where;
        // Walking the keys of a is enough: with equal counts, b has no room for an extra key once
        // it holds all of these.
        for (const auto& [key, e] : *a.asDictionary()) expectSameKinds(e, b[key], where + "." + key);
    }
}

TEST(PropertyListRoundTrip, EveryKindComesBackWithItsKind) {
    const Value original = everyKind();
    const auto text = toPropertyList(original);
    ASSERT_TRUE(text);
    const Value back = parsePropertyList(*text);
    EXPECT_EQ(back, original) << *text;
    expectSameKinds(back, original);
    // Writing the parsed value again must give the same bytes, which shows that key order and
    // number format depend on the value alone. Both sides are optionals, so a refused second write
    // fails here too.
    EXPECT_EQ(toPropertyList(back), text);
    // Line ends inside texts survive although XML reads a raw "\r" as "\n".
    EXPECT_EQ(back["strings"][5].str(), "cr\rcrlf\r\n");
    // -0.0 == 0.0 holds in floating point, so the equality check above cannot notice a lost sign;
    // only the sign bit shows it.
    EXPECT_TRUE(std::signbit(back["reals"][4].doubleValue()));
}

TEST(PropertyListRoundTrip, TopLevelScalarsAndNotANumber) {
    // A property list may have any of these as its top value, not just a dictionary.
    for (const Value& v : {Value("x"), Value(true), Value(-7), Value(0.25), Value(Date{86400}), Value(bytesOf("abc")),
                           Value(Array{}), Value(Dictionary{})}) {
        const auto text = toPropertyList(v);
        ASSERT_TRUE(text) << v.description();
        const Value back = parsePropertyList(*text);
        EXPECT_EQ(back, v) << *text;
        EXPECT_EQ(back.kind(), v.kind()) << *text;
    }
    // NaN is unequal to itself, so it cannot go through the loop's equality check. The written
    // word and isnan after parsing are checked instead.
    const auto nan = toPropertyList(Value(std::nan("")));
    ASSERT_TRUE(nan);
    EXPECT_NE(nan->find("<real>nan</real>"), std::string::npos);
    const Value back = parsePropertyList(*nan);
    EXPECT_TRUE(back.isDouble());
    EXPECT_TRUE(std::isnan(back.doubleValue()));
}

// The layout of the city list's generator (Python's plistlib) byte for byte: header, tab
// indent with the top value unindented, sorted keys, empty containers, data wrapped at
// the element's indent.
TEST(PropertyListWrite, LayoutIsTheGeneratorsLayout) {
    // Sixty bytes need two lines at an indent of one tab. The first carries 68 characters, which
    // fits 76 columns less 8 for the tab, and so holds 51 bytes; the second carries the other 9
    // bytes in 12 characters.
    Bytes blob;
    for (int i = 0; i < 60; ++i) blob.push_back(static_cast<std::uint8_t>(i));
    // The keys are given out of order, so the expected text, which starts with age and blob, also
    // proves that they are sorted.
    const Value v{
        {"name", "Tom & <Jerry>"},
        {"age", 7},
        {"ratio", 0.5},
        {"ok", true},
        {"no", false},
        {"when", Date{1400574600}},
        {"blob", blob},
        {"list", Value(Array{1, Value(Array{}), Value(Dictionary{}), "中文",
                             Value{{"deep", Value(Array{bytesOf("\x00\xff"s)})}}})},
        {"empty", ""},
    };
    // Empty arrays and dictionaries take the short form <array/> and <dict/>, while an empty
    // string keeps both of its tags. The Base64 lines stand at the indent of their <data> tag, not
    // one level deeper.
    const std::string expected = std::string(kHeader) +
                                 "<dict>\n"
                                 "\t<key>age</key>\n"
                                 "\t<integer>7</integer>\n"
                                 "\t<key>blob</key>\n"
                                 "\t<data>\n"
                                 "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
                                 "\tMzQ1Njc4OTo7\n"
                                 "\t</data>\n"
                                 "\t<key>empty</key>\n"
                                 "\t<string></string>\n"
                                 "\t<key>list</key>\n"
                                 "\t<array>\n"
                                 "\t\t<integer>1</integer>\n"
                                 "\t\t<array/>\n"
                                 "\t\t<dict/>\n"
                                 "\t\t<string>中文</string>\n"
                                 "\t\t<dict>\n"
                                 "\t\t\t<key>deep</key>\n"
                                 "\t\t\t<array>\n"
                                 "\t\t\t\t<data>\n"
                                 "\t\t\t\tAP8=\n"
                                 "\t\t\t\t</data>\n"
                                 "\t\t\t</array>\n"
                                 "\t\t</dict>\n"
                                 "\t</array>\n"
                                 "\t<key>name</key>\n"
                                 "\t<string>Tom &amp; &lt;Jerry&gt;</string>\n"
                                 "\t<key>no</key>\n"
                                 "\t<false/>\n"
                                 "\t<key>ok</key>\n"
                                 "\t<true/>\n"
                                 "\t<key>ratio</key>\n"
                                 "\t<real>0.5</real>\n"
                                 "\t<key>when</key>\n"
                                 "\t<date>2014-05-20T08:30:00Z</date>\n"
                                 "</dict>\n"
                                 "</plist>\n";
    EXPECT_EQ(toPropertyList(v), expected);
}

// The Base64 lines between <data> and </data>, without their indent.
std::vector<std::string> dataLines(const std::string& text) {
    // The order of the checks in the loop keeps both tags out of the result: the closing tag
    // clears the flag before the line could be added, and the opening tag sets it only afterwards.
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line : split(text, "\n")) {
        // For a line with no character but tabs, or none at all, the search gives npos and the
        // erase empties the whole line.
        line.erase(0, line.find_first_not_of('\t'));
        if (line == "</data>") inside = false;
        if (inside) lines.push_back(line);
        if (line == "<data>") inside = true;
    }
    return lines;
}

TEST(PropertyListWrite, DataLinesStayWithinSeventySixColumnsAndNeverBelowSixteen) {
    // Three bytes of 0xAB encode to "q6ur", so full lines are that group repeated and are easy to
    // spell out below.
    const Bytes blob(200, 0xAB);
    // At the top 57 bytes fill a line of 76 characters.
    const auto top = toPropertyList(Value(blob));
    ASSERT_TRUE(top);
    std::string full;
    for (int i = 0; i < 19; ++i) full += "q6ur";
    // 200 bytes are three lines of 57 and a rest of 29. The rest gives nine full groups, 36
    // characters, and the last two bytes become "q6s=" with one padding sign.
    EXPECT_EQ(dataLines(*top), (std::vector<std::string>{full, full, full, full.substr(0, 36) + "q6s="})) << *top;

    // Ten tabs down no column would be left: lines keep 16 characters (12 bytes).
    Value deep(blob);
    // Each array adds a tab. At eight columns a tab, ten of them use 80 of the 76 columns, so the
    // lower limit on the line length has to take over.
    for (int i = 0; i < 10; ++i) deep = Value(Array{deep});
    const auto nestedText = toPropertyList(deep);
    ASSERT_TRUE(nestedText);
    const auto lines = dataLines(*nestedText);
    // At 12 bytes a line, 200 bytes fill 16 lines and leave 8 bytes for the 17th, which is shorter
    // and is therefore skipped by the length check in the loop.
    ASSERT_EQ(lines.size(), 17u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 16u);
    // dataLines removes the tabs, so the indent of these lines has to be looked for in the whole
    // text.
    EXPECT_NE(nestedText->find(std::string(10, '\t') + "q6urq6urq6urq6ur\n"), std::string::npos);
    EXPECT_EQ(parsePropertyList(*nestedText), deep);
}

TEST(PropertyListWrite, RefusesWhatAPropertyListCannotHold) {
    struct Case {
        const char* what;
        Value value;
    };
    // One value that cannot be written refuses the whole text, however deep it lies; nothing is
    // dropped or replaced. The two finite dates around the year limits are one second outside the
    // outermost dates that everyKind writes successfully.
    const Case cases[] = {
        {"nil", Value()},
        {"null", Value::null()},
        {"null inside", Value(Array{1, Value::null()})},
        {"nil inside", Value(Array{Value()})},
        {"object", Value(std::make_shared<Object>())},
        {"date before year 0", Value(Date{-62167219201.0})},
        {"date after year 9999", Value(Date{253402300800.0})},
        {"date not a number", Value(Date{std::nan("")})},
        {"date infinite", Value(Date{std::numeric_limits<double>::infinity()})},
        {"date in a dictionary", Value{{"a", Value(Date{1e300})}}},
    };
    for (const auto& c : cases) EXPECT_EQ(toPropertyList(c.value), std::nullopt) << c.what;

    // Only containers count towards the depth: the number inside kJsonMaxDepth arrays is still
    // written, and one more array around it is refused. The reader is held to the same limit, so
    // whatever nesting is written can be read back.
    Value deep(1);
    for (int i = 0; i < kJsonMaxDepth; ++i) deep = Value(Array{deep});
    EXPECT_TRUE(toPropertyList(deep));
    EXPECT_EQ(toPropertyList(Value(Array{deep})), std::nullopt);
}

TEST(PropertyListWrite, DatesAreWrittenToTheWholeSecondEarlier) {
    // Half a second before 1970 must go down to second -1. Cutting off the fraction would give 0
    // and move the date to the next day, 1970-01-01.
    const auto text = toPropertyList(Value(Date{-0.5}));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<date>1969-12-31T23:59:59Z</date>"), std::string::npos);
    EXPECT_EQ(parsePropertyList(*text), Value(Date{-1}));
    // For a positive time the fraction .999 is dropped, not rounded up to 12:00:01. The day also
    // checks the calendar: 2000 is divisible by 400, so it has a February 29.
    const auto later = toPropertyList(Value(Date{951825600.999}));
    ASSERT_TRUE(later);
    EXPECT_NE(later->find("<date>2000-02-29T12:00:00Z</date>"), std::string::npos);
}

// Forms that other writers produce, or that XML allows, read as they should.
TEST(PropertyListRead, AcceptsWhatXmlAndOtherWritersAllow) {
    struct Case {
        const char* what;
        std::string text;
        Value expected;
    };
    // References may be decimal or hexadecimal with digits in either case: &#20013; and &#x4e2D;
    // are the same character. A comment inside a text vanishes without splitting it, so a<!-- c
    // -->b reads as "ab". Numbers and dates are trimmed, but white space in a string is content
    // and stays. An integer above LLONG_MAX is still accepted as a double as long as it fits 64
    // unsigned bits. When a key repeats, the later value replaces the earlier one, so k ends up as
    // 2.
    const Case cases[] = {
        {"entities and character references",
         plist("<string>&lt;&gt;&amp;&quot;&apos; &#20013;&#x4e2D;&#x1F600;&#65;</string>"), Value("<>&\"' 中中😀A")},
        {"entities in a key", plist("<dict><key>a&amp;b</key><integer>1</integer></dict>"), Value{{"a&b", 1}}},
        {"comments between elements and inside a text",
         "<!-- head --><plist><!-- a --><array><!-- b --><string>a<!-- c -->b</string>"
         "<!-- d --></array><!-- e --></plist><!-- tail -->",
         Value(Array{"ab"})},
        {"no declaration, single quotes, no attributes", "<plist version='1.0'><string>x</string></plist>", Value("x")},
        {"declaration and DOCTYPE with an internal subset",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY x \">\"> "
         "]>\n<plist><true/></plist>\n",
         Value(true)},
        {"byte order mark", "\xEF\xBB\xBF" + plist("<false/>"), Value(false)},
        {"empty element forms", plist("<array><string/><array/><dict/><data/><true></true><false></false></array>"),
         Value(Array{"", Value(Array{}), Value(Dictionary{}), Value(Bytes{}), true, false})},
        {"white space around numbers and dates",
         plist("<array><integer> 12 </integer><integer>+3</integer><real>\n1.5e3\t</real>"
               "<date> 2000-02-29T12:00:00Z </date></array>"),
         Value(Array{12, 3, 1500.0, Value(Date{951825600})})},
        {"integer above the signed range reads as a double", plist("<integer>18446744073709551615</integer>"),
         Value(18446744073709551615.0)},
        {"infinity as other writers spell it",
         plist("<array><real>+infinity</real><real>-infinity</real><real>inf</real>"
               "<real>-INF</real></array>"),
         Value(Array{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL})},
        {"line ends in texts read as LF", plist("<string>a\r\nb\rc\nd</string>"), Value("a\nb\nc\nd")},
        {"white space inside a text is kept", plist("<string> \t x \n </string>"), Value(" \t x \n ")},
        {"Base64 wrapped over lines", plist("<data>\n\tAAEC\n\tAw==\n\t</data>"), Value(Bytes{0, 1, 2, 3})},
        {"a repeated key keeps its last value",
         plist("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>"), Value{{"k", 2}}},
        {"space before the end of a tag", plist("<string >x</string ><!-- -->"), Value("x")},
        {"a stray > in a text", plist("<string>a > b</string>"), Value("a > b")},
    };
    for (const auto& c : cases) {
        const Value v = parsePropertyList(c.text);
        EXPECT_EQ(v, c.expected) << c.what;
        // Skipped after a failed parse, where a kind mismatch would only repeat the failure above.
        // Otherwise this is what tells a double from an integer of the same size, as in the case
        // above the signed range.
        if (!v.isNil()) expectSameKinds(v, c.expected, c.what);
    }
}

TEST(PropertyListRead, MalformedInputIsNil) {
    // No expected value is needed, since every case must give nil for the whole input, even when a
    // valid part comes before the error.
    struct Case {
        const char* what;
        std::string text;
    };
    // Several cases lie just past a limit that is accepted elsewhere: 18446744073709551616 is one
    // more than the largest unsigned 64-bit number, -9223372036854775809 one less than LLONG_MIN,
    // and &#x110000; one past the last Unicode code point. The bytes C0 BC are a two-byte spelling
    // of "<", which UTF-8 forbids, and C3 must be followed by a continuation byte, which 28 is
    // not. CDATA is legal XML but is refused here, so the parser takes only part of the language.
    // The NUL cases are built as std::string so that the bytes after the NUL reach the parser.
    const Case cases[] = {
        {"empty", ""},
        {"white space", "  \n"},
        {"not XML", "{\"a\": 1}"},
        {"no plist root", "<dict/>"},
        {"empty plist", "<plist/>"},
        {"plist without a value", plist("")},
        {"two values", plist("<true/><false/>")},
        {"unclosed plist", "<plist><true/>"},
        {"unclosed dict", "<plist><dict><key>a</key><true/></plist>"},
        {"unclosed string at the end", "<plist><string>abc"},
        {"mismatched end tag", plist("<array></dict>")},
        {"end tag of another name", plist("<string>x</strin>")},
        {"unknown element", plist("<set/>")},
        {"key outside a dict", plist("<array><key>a</key></array>")},
        {"key without a value", plist("<dict><key>a</key></dict>")},
        {"value without a key", plist("<dict><string>a</string></dict>")},
        {"nested key", plist("<dict><key><string>a</string></key><true/></dict>")},
        {"text between elements", plist("<array>x<true/></array>")},
        {"text after the root", plist("<true/>") + "junk"},
        {"element after the root", plist("<true/>") + "<true/>"},
        {"DOCTYPE after the root", plist("<true/>") + "<!DOCTYPE plist>"},
        {"unterminated comment", "<plist><!-- <true/></plist>"},
        {"unterminated declaration", "<?xml version=\"1.0\""},
        {"unterminated DOCTYPE", "<!DOCTYPE plist [ <plist><true/></plist>"},
        {"CDATA", plist("<string><![CDATA[x]]></string>")},
        {"raw < in a text", plist("<string>a < b</string>")},
        {"raw & in a text", plist("<string>a & b</string>")},
        {"unknown entity", plist("<string>&nbsp;</string>")},
        {"unterminated entity", plist("<string>&amp</string>")},
        {"empty reference", plist("<string>&#;</string>")},
        {"empty hex reference", plist("<string>&#x;</string>")},
        {"upper-case X reference", plist("<string>&#X41;</string>")},
        {"NUL reference", plist("<string>&#0;</string>")},
        {"surrogate reference", plist("<string>&#xD800;</string>")},
        {"reference beyond Unicode", plist("<string>&#x110000;</string>")},
        {"huge reference", plist("<string>&#99999999999999999999;</string>")},
        {"negative reference", plist("<string>&#-65;</string>")},
        {"attribute without quotes", "<plist version=1.0><true/></plist>"},
        {"attribute without a space", "<plist version=\"1.0\"x=\"2\"><true/></plist>"},
        {"attribute without a value", "<plist version><true/></plist>"},
        {"unterminated attribute", "<plist version=\"1.0><true/></plist>"},
        {"text in true", plist("<true>yes</true>")},
        {"empty integer element", plist("<integer/>")},
        {"empty integer", plist("<integer></integer>")},
        {"integer with letters", plist("<integer>12abc</integer>")},
        {"integer with a fraction", plist("<integer>1.5</integer>")},
        {"integer with two signs", plist("<integer>+-1</integer>")},
        {"integer in hexadecimal", plist("<integer>0x10</integer>")},
        {"integer beyond 64 bits", plist("<integer>18446744073709551616</integer>")},
        {"integer below the signed range", plist("<integer>-9223372036854775809</integer>")},
        {"empty real", plist("<real></real>")},
        {"real with a bad exponent", plist("<real>1e</real>")},
        {"real with two signs", plist("<real>+-1</real>")},
        {"real out of range", plist("<real>1e999</real>")},
        {"real as a word", plist("<real>one</real>")},
        {"empty date", plist("<date/>")},
        {"date of February 30", plist("<date>2014-02-30T00:00:00Z</date>")},
        {"date of month 13", plist("<date>2014-13-01T00:00:00Z</date>")},
        {"date at hour 24", plist("<date>2014-01-01T24:00:00Z</date>")},
        {"date with second 60", plist("<date>2014-01-01T00:00:60Z</date>")},
        {"date without T", plist("<date>2014-01-01 00:00:00Z</date>")},
        {"date without Z", plist("<date>2014-01-01T00:00:00</date>")},
        {"date with a fraction", plist("<date>2014-01-01T00:00:00.5Z</date>")},
        {"date with a zone", plist("<date>2014-01-01T00:00:00+08:00</date>")},
        {"date with a sign", plist("<date>+014-01-01T00:00:00Z</date>")},
        {"data of another alphabet", plist("<data>AA-_</data>")},
        {"data of a bad length", plist("<data>AAE</data>")},
        {"data with padding inside", plist("<data>AA==AAAA</data>")},
        {"invalid UTF-8", plist("<string>\xC3\x28</string>")},
        {"overlong UTF-8", plist("<string>\xC0\xBC</string>")},
        {"NUL byte", plist("<string>a"s + '\0' + "b</string>")},
        {"NUL after the root", plist("<true/>") + '\0'},
        {"tag without a name", plist("< true/>")},
        {"lone <", "<"},
        {"lone </", plist("<array></")},
    };
    for (const auto& c : cases) EXPECT_TRUE(parsePropertyList(c.text).isNil()) << c.what;
}

TEST(PropertyListRead, DepthCapRefusesHostileNesting) {
    // The surrounding <plist> does not count as a level: exactly kJsonMaxDepth arrays inside it
    // are accepted, and one more is refused.
    EXPECT_TRUE(parsePropertyList(plist(propertyListNested(kJsonMaxDepth, "<array>", "</array>"))).isArray());
    EXPECT_TRUE(parsePropertyList(plist(propertyListNested(kJsonMaxDepth + 1, "<array>", "</array>"))).isNil());
    // A dictionary level consists of a <dict> and its <key>, yet it uses up one level, the same as
    // an array.
    EXPECT_TRUE(
        parsePropertyList(plist(propertyListNested(kJsonMaxDepth, "<dict><key>a</key>", "</dict>"))).isDictionary());
    EXPECT_TRUE(
        parsePropertyList(plist(propertyListNested(kJsonMaxDepth + 1, "<dict><key>a</key>", "</dict>"))).isNil());
    // Far past the cap, and never closed: refused without running out of stack.
    EXPECT_TRUE(parsePropertyList(plist(propertyListNested(200000, "<array>", ""))).isNil());
    // Neither run ever forms a complete tag or entity, so both must end in a plain refusal
    // whatever their length.
    EXPECT_TRUE(parsePropertyList(std::string(200000, '<')).isNil());
    EXPECT_TRUE(parsePropertyList("<plist>" + std::string(200000, '&')).isNil());
}

// Every cut of a valid list is refused, never read past its end.
TEST(PropertyListRead, EveryTruncationIsRefused) {
    const auto text = toPropertyList(everyKind());
    ASSERT_TRUE(text);
    // Cuts stop before the closing root tag begins. A cut after that tag would lose only the final
    // line break and still be a complete list.
    const std::size_t end = text->rfind("</plist>");
    // Each cut is a view into the full text, so the bytes after its end are the valid
    // continuation. A parser that ignored the view's length would find a complete list there and
    // return a value instead of nil.
    for (std::size_t n = 0; n < end; ++n)
        EXPECT_TRUE(parsePropertyList(std::string_view(*text).substr(0, n)).isNil()) << n;
    // Guards the loop above, which a parser that refuses everything would also pass.
    EXPECT_FALSE(parsePropertyList(*text).isNil());
}

// The shipped city list: a dictionary of upper-case letters, in order, each with a
// non-empty array of names; the generator's file is exactly what the writer writes.
TEST(PropertyListCityList, ShippedListLoadsThroughTheBundle) {
    const auto path = Bundle::pathForResource("city", "plist");
    ASSERT_TRUE(path) << "resources/city.plist is missing";
    const auto text = readFile(*path);
    ASSERT_TRUE(text);
    const Value cities = parsePropertyList(*text);
    ASSERT_TRUE(cities.isDictionary());
    EXPECT_GE(cities.count(), 20u);
    // Starts empty, which sorts before any letter. The strict comparison in the loop then demands
    // rising order and rules out a repeated letter.
    std::string previous;
    for (const auto& [letter, names] : *cities.asDictionary()) {
        // Has to stop the test on failure, because letter[0] is read next and the message would
        // otherwise concern only the first character of a longer key.
        ASSERT_EQ(letter.size(), 1u);
        EXPECT_TRUE(letter[0] >= 'A' && letter[0] <= 'Z') << letter;
        EXPECT_LT(previous, letter);
        previous = letter;
        ASSERT_TRUE(names.isArray()) << letter;
        EXPECT_GT(names.count(), 0u) << letter;
        for (const Value& name : *names.asArray()) EXPECT_TRUE(name.isString() && !name.str().empty()) << letter;
    }
    EXPECT_TRUE(cities["B"][0].isString());
    // Compares bytes, not values: a change to the file that alters only spacing, key order or the
    // wrapping of lines still parses to the same cities but fails here.
    EXPECT_EQ(toPropertyList(cities), *text);
}

}  // namespace
}  // namespace foundation
