// Text from outside on its way to a label: a value of the wrong kind is no text, and what is
// drawn is isolated from the app's words beside it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/OutsideText.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

namespace {

using foundation::Value;

TEST(OutsideTextTest, OnlyStringsAndNumbersAreTexts) {
    const std::vector<std::pair<const char*, std::string>> texts{
        {R"("王老师")", "王老师"}, {"12", "12"}, {"0.5", "0.5"}, {R"("")", ""}, {R"("[]")", "[]"}};
    for (const auto& [json, text] : texts) {
        const Value value = foundation::parseJson(json);
        EXPECT_TRUE(outside_text::isText(value)) << json;
        EXPECT_EQ(outside_text::text(value), text) << json;
        EXPECT_EQ(outside_text::shown(value), text) << json;
    }
    for (const char* json : {"[]", "{}", "[\"王\"]", R"({"name": "王"})", "true", "false", "null"}) {
        const Value value = foundation::parseJson(json);
        EXPECT_FALSE(outside_text::isText(value)) << json;
        EXPECT_EQ(outside_text::text(value), "") << json;
        EXPECT_EQ(outside_text::shown(value), "") << json;
    }
    EXPECT_EQ(outside_text::shown(Value()), "");
}

// The direction marks by name, so that a case reads as what it holds.
#define RLO "\u202E"
#define RLE "\u202B"
#define LRO "\u202D"
#define PDF "\u202C"
#define LRI "\u2066"
#define RLI "\u2067"
#define FSI "\u2068"
#define PDI "\u2069"

TEST(OutsideTextTest, TextThatCouldTurnItsNeighboursAroundIsIsolatedWithItsOwnControlsClosed) {
    const std::vector<std::pair<std::string, std::string>> cases{
        // Nothing that turns text: as it is.
        {"", ""},
        {"王老师", "王老师"},
        {"Ann 123, (x)!", "Ann 123, (x)!"},
        {"👨‍👩‍👧 é 한", "👨‍👩‍👧 é 한"},
        // Right-to-left letters alone are isolated.
        {"שלום 3", FSI "שלום 3" PDI},
        {"مرحبا", FSI "مرحبا" PDI},
        // The unclosed override and isolate are closed, innermost first, inside the isolate.
        {RLO "abc" LRI "123 王", FSI RLO "abc" LRI "123 王" PDI PDF PDI},
        {RLE "a" LRO "b", FSI RLE "a" LRO "b" PDF PDF PDI},
        // What the text closes itself stays; a PDI closes whatever its isolate opened since.
        {RLE "ab" PDF "c", FSI RLE "ab" PDF "c" PDI},
        {RLI LRO "a" PDI "b", FSI RLI LRO "a" PDI "b" PDI},
        // A closer of nothing of its own would close the isolation: dropped.
        {PDI RLO "ab", FSI RLO "ab" PDF PDI},
        {"a" PDF "b", FSI "ab" PDI},
        {RLI "a" PDF PDI, FSI RLI "a" PDI PDI},
        // A paragraph ends every embedding: each paragraph is isolated on its own.
        {RLO "a\nb", FSI RLO "a" PDF PDI "\n" FSI "b" PDI},
        {"a\r\n" RLO "b", FSI "a" PDI "\r\n" FSI RLO "b" PDF PDI},
        {RLO "a\u2029", FSI RLO "a" PDF PDI "\u2029" FSI PDI},
        // Bytes that are no UTF-8 are kept as they came.
        {"\xff" RLO "\xe2\x80", FSI "\xff" RLO "\xe2\x80" PDF PDI},
    };
    for (const auto& [text, drawn] : cases) {
        EXPECT_EQ(outside_text::isolated(text), drawn) << text;
        // Isolated again (a name isolated with its role word, shown), a paragraph stays whole.
        const bool oneParagraph = text.find_first_of("\r\n") == std::string::npos && !text.ends_with("\u2029");
        if (drawn != text && oneParagraph) {
            EXPECT_EQ(outside_text::isolated(drawn), FSI + drawn + PDI) << text;
        }
    }
    EXPECT_EQ(outside_text::shown(Value(RLO "abc" LRI "123 王")), FSI RLO "abc" LRI "123 王" PDI PDF PDI);
}

// A limit cuts at whole characters and closes what the kept part leaves open, so a cut shown
// name never leaves an isolate (or its own override) open over what follows the cut.
TEST(OutsideTextTest, ACutClosesWhatItKeptOpen) {
    const std::string name = outside_text::isolated(RLO "abc" LRI "123 王");
    struct Case {
        std::string text;
        std::size_t units;
        std::string cut;
    };
    const Case cases[] = {
        {name, 3, FSI RLO "a" PDF PDI},
        {name, 7, FSI RLO "abc" LRI "1" PDI PDF PDI},
        {name, 100, name},
        {FSI "abc" PDI "def", 6, FSI "abc" PDI "d"},
        {RLE "abc" PDF PDF "d", 3, RLE "ab" PDF},
        {"ab\n" RLO "cd", 5, "ab\n" RLO "c" PDF},
        {"ab👨‍👩‍👧", 5, "ab"},
        {"e\u0301t\u00e9", 1, ""},
        {"王老师", 2, "王老"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(outside_text::cut(c.text, c.units), c.cut);
    }
}

// A label without a line limit shows the start of a long text and where it was cut; one cut in
// its middle is given the two ends it shows. Whole characters either way.
TEST(OutsideTextTest, ALongTextGoesToALabelAsTheEndsItShows) {
    struct Case {
        std::string text;
        std::size_t units;
        std::string within, ends;
    };
    const Case cases[] = {
        {"王老师", 3, "王老师", "王老师"},
        {"王老师好", 3, "王老师…", "王老师好"},
        {"abcdefgh", 2, "ab…", "ab…gh"},
        {"ab👨‍👩‍👧cd", 5, "ab…", "ab…cd"},
        {"abcdefghij👨‍👩‍👧", 3, "abc…", "abc…"},
        {"abcdefe\u0301", 2, "ab…", "ab…e\u0301"},
        {"𠀀𠀁𠀂𠀃𠀄", 2, "𠀀…", "𠀀…𠀄"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(outside_text::shownWithin(c.text, c.units), c.within);
        EXPECT_EQ(outside_text::shownEnds(c.text, c.units), c.ends);
    }
    // The ends are isolated apart: a control opened in the start never reaches the end.
    const std::string ends = outside_text::shownEnds(RLO "abcdefgh", 2);
    EXPECT_EQ(ends, FSI RLO "a" PDF PDI "…gh");
}

// A text within its limit stays whole; past it, it is cut to whole characters and ended with
// "…" within the limit.
TEST(OutsideTextTest, ABoundedTextIsWholeToItsLimitAndEndedWithAnEllipsisPastIt) {
    struct Case {
        std::string text;
        std::size_t units;
        std::string bounded;
    };
    const Case cases[] = {
        {"王老师", 3, "王老师"},
        {"王老师好", 3, "王老…"},
        {"ab😀", 4, "ab😀"},
        {"ab😀", 3, "ab…"},
        {std::string("a\xFF") + "b", 3, std::string("a\xFF") + "b"},
        {std::string(6000, 'x') + "王", 6001, std::string(6000, 'x') + "王"},
        {std::string(6000, 'x') + "王", 6000, std::string(5999, 'x') + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 16));
        EXPECT_EQ(outside_text::bounded(c.text, c.units), c.bounded);
    }
}

// Hostile depths close as deep as they opened, and no more than twice the text.
TEST(OutsideTextTest, DeepControlsCloseInLinearSize) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += i % 2 ? RLO : LRI;
    const std::string drawn = outside_text::isolated(deep);
    EXPECT_EQ(drawn.size(), 2 * deep.size() + 2 * std::string(FSI).size());
    EXPECT_TRUE(drawn.ends_with(PDF PDI PDI));
}

}  // namespace
