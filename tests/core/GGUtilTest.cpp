// The shared utilities: relative times and server dates, grade titles, the mobile check,
// the input length filter, text helpers, the network check, device facts and images.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/GGUtil.h"
#include "core/NSString+Blank.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "core/ZJUtils.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "foundation/Json.h"
#include "foundation/Keychain.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/SharedInstances.h"
#include "foundation/test/UserDefaultsAccess.h"
#include "net/Reachability.h"
#include "net/test/ReachabilityAccess.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/GraphicsContext.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextView.h"
#include "ui/TextViewDelegate.h"

namespace {

using foundation::Date;
using foundation::Value;

// Tests that never call setNow, such as the one for server dates, count on the clock already
// standing at 2015-03-18 10:00:00 in a zone at +08:00. Their expected texts are worked out from
// that moment, so a change to it breaks them together.
class GGUtilTest : public tolvane::test::TolvaneTest {
  protected:
    // A moment in the test's time zone.
    static Date at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        // The result is unwrapped without a check, so the fields must name a moment the calendar
        // can place. They are read in the zone set at the time of the call, so a caller that
        // switches zones has to do so first.
        return foundation::Calendar::dateFromComponents({y, mo, d, h, mi, s, 0}).value();
    }
    static void setNow(Date now) { foundation::RunLoop::main().setWallTime(now.secondsSince1970); }
    // Reads the clock when it is called, so any setNow has to come before it.
    static Date secondsFromNow(double s) { return {foundation::Calendar::now().secondsSince1970 + s}; }

    // A time as the list shows it at a given now.
    struct Shown {
        Date now;
        Date then;
        const char* text;
    };
    // Moves the clock before each case, because timeToText measures against the current time. The
    // clock is left at the last case's now, and the expected text doubles as the failure message.
    static void expectShown(const std::vector<Shown>& cases) {
        for (const Shown& c : cases) {
            setNow(c.now);
            EXPECT_EQ(GGUtil::timeToText(c.then), c.text) << c.text;
        }
    }
};

// The offsets sit on the edges between units: 59 and 60 seconds, 59 and 61 minutes, 23 and 24
// hours, 7 and 8 days. Counts are cut, not rounded, so 61 minutes reads as one hour. Beyond seven
// days the text is the date itself: 400 days before 2015-03-18 is 2014-02-11.
TEST_F(GGUtilTest, RelativeTimes) {
    struct Case {
        double offset;  // seconds from now (2015-03-18 10:00:00)
        const char* text;
    };
    const std::vector<Case> cases{
        {0, "刚刚"},
        {-0.5, "刚刚"},
        {-59, "59秒前"},
        {-60, "1分钟前"},
        {-59 * 60, "59分钟前"},
        {-61 * 60, "1小时前"},
        {-23 * 3600, "23小时前"},
        {-86400, "1天前"},
        {-7 * 86400, "7天前"},
        {-8 * 86400, "2015-03-10"},
        {-400 * 86400, "2014-02-11"},
        // A moment ahead of the device clock is never shown as a negative count.
        {10 * 60, "刚刚"},
        {3 * 3600, "刚刚"},
        {2 * 86400, "刚刚"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(GGUtil::timeToText(secondsFromNow(c.offset)), c.text);
    }
}

TEST_F(GGUtilTest, RelativeTimesAcrossDayAndMonthEnds) {
    // The unit shown follows the time that has passed, even where the day, month or year has
    // changed in between. From 30 April 09:00 to 2 May 08:00 is 47 hours, which is one whole day
    // although two midnights lie between. From 31 December 23:59:59 to five seconds past midnight
    // is 6 seconds, although the year differs.
    expectShown({
        // Calendar fields, not elapsed days: 23:50 to 00:10 is 20 minutes.
        {at(2015, 3, 18, 0, 10), at(2015, 3, 17, 23, 50), "20分钟前"},
        // The month field is 0 across a short month end, so it reads by days.
        {at(2015, 3, 2, 10), at(2015, 2, 27, 10), "3天前"},
        {at(2015, 3, 2, 10), at(2015, 1, 30, 10), "2015-01-30"},
        {at(2015, 5, 2, 8), at(2015, 4, 30, 9), "1天前"},
        {at(2016, 1, 1, 0, 0, 5), at(2015, 12, 31, 23, 59, 59), "6秒前"},
    });
}

// Far enough back the date is shown without asking the calendar for the fields between:
// on either side of that distance, and years back, it reads as the fields would have it.
TEST_F(GGUtilTest, RelativeTimesLongAgo) {
    // The cases stand close around 40 days. 20 January 00:00:00 to 1 March 00:00:01 is 40 days and
    // one second, and 21 November 23:59:59 to 1 January 00:00:05 is 40 days and six seconds. The
    // text must not change in form on either side of that distance.
    expectShown({
        {at(2015, 3, 31, 10), at(2015, 2, 19, 11), "2015-02-19"},  // 39 days 23 hours
        {at(2015, 3, 31, 10), at(2015, 2, 19, 10), "2015-02-19"},  // 40 days
        {at(2015, 3, 1, 0, 0, 1), at(2015, 1, 20), "2015-01-20"},
        {at(2026, 12, 14, 18), at(2015, 3, 18, 10), "2015-03-18"},
        {at(2016, 1, 1, 0, 0, 5), at(2015, 11, 21, 23, 59, 59), "2015-11-21"},
        // A time the calendar cannot place keeps the answer it always had.
        {at(2015, 3, 18, 10), Date{-1.0e15}, "刚刚"},
    });
}

// A reply's time in milliseconds is shown only when it is one: a time missing or of the wrong
// kind, or outside 1970 to 9999, shows nothing rather than 1970-01-01.
TEST_F(GGUtilTest, AReplysTimeOfTheWrongKindIsMissing) {
    setNow(at(2015, 3, 18, 10));
    // The extra 999 milliseconds put the moment 299.001 seconds before now, which holds only four
    // whole minutes. The expected five minutes therefore need the part of a second dropped before
    // the age is counted.
    const double fiveMinutesAgo = (at(2015, 3, 18, 9, 55).secondsSince1970) * 1000 + 999;
    EXPECT_EQ(reply_time::text(Value(static_cast<long long>(fiveMinutesAgo))), "5分钟前");
    EXPECT_EQ(reply_time::text(Value(fiveMinutesAgo)), "5分钟前");
    // Its digits in a text read as the number.
    EXPECT_EQ(reply_time::text(Value(std::to_string(static_cast<long long>(fiveMinutesAgo)))), "5分钟前");
    EXPECT_EQ(reply_time::text(Value(at(2014, 2, 11).secondsSince1970 * 1000)), "2014-02-11");
    // Several entries sit just outside a limit. 999 milliseconds is less than one whole second
    // after 1970 began, and 253402300800000 is the first millisecond of the year 10000 in UTC. The
    // list and the dictionary hold a good time inside, which must not be dug out, and true must
    // not pass for the number 1.
    const std::vector<std::pair<const char*, Value>> missing{
        {"nil", Value()},
        {"null", Value::null()},
        {"a number with a sign", Value("+1426644000000")},
        {"digits and more", Value("1426644000000ms")},
        {"no digits", Value("")},
        {"a word", Value("yesterday")},
        {"a list", foundation::parseJson("[1426644000000]")},
        {"a dictionary", foundation::parseJson(R"({"time": 1426644000000})")},
        {"true", Value(true)},
        {"zero", Value(0)},
        {"under a second", Value(999)},
        {"negative", Value(-1426644000000LL)},
        {"huge", Value(9223372036854775807LL)},
        {"past 9999", Value(253402300800000.0)},
        {"infinite", foundation::parseJson("1e400")},
    };
    for (const auto& [name, time] : missing) {
        SCOPED_TRACE(name);
        // Both functions must agree: no date for the value and an empty text for it. A caller can
        // then show the text without asking for the date first.
        EXPECT_FALSE(reply_time::date(time));
        EXPECT_EQ(reply_time::text(time), "");
    }
}

// The day of a date long ago reads as the first ten characters of its full stamp, in any
// zone, on either side of the calendar's reform and at the ends of the four-digit years.
TEST_F(GGUtilTest, LongAgoDayMatchesFullStamp) {
    // The zone belongs to the shared run loop, so it is kept here and put back at the end. The
    // checks inside the loop are EXPECTs, which do not leave the test, so a failed one still
    // reaches the line that restores it.
    const std::string zone = foundation::RunLoop::main().timeZone();
    for (const char* id : {"Asia/Shanghai", "America/New_York", "Pacific/Kiritimati", "UTC"}) {
        foundation::RunLoop::main().setTimeZone(id);
        // Now is put millions of years ahead, so that even the dates in the year 123456 lie in the
        // past and far enough back to be shown as a day. With an ordinary now they would be in the
        // future and read as "刚刚".
        setNow(Date{9.0e13});
        std::vector<Date> dates;
        // These dates are built inside the zone loop, so the same fields give a different moment
        // in each zone. 8 March and 1 November 2015 are the days New York changes its clocks;
        // 02:59:59 on that March day falls in the hour that is skipped.
        for (const auto& [y, mo, d] : std::vector<std::tuple<int, int, int>>{{1, 1, 1},
                                                                             {-3, 6, 1},
                                                                             {999, 12, 31},
                                                                             {1582, 10, 4},
                                                                             {1582, 10, 15},
                                                                             {1970, 1, 1},
                                                                             {2000, 2, 29},
                                                                             {2015, 3, 8},
                                                                             {2015, 11, 1},
                                                                             {9999, 12, 31},
                                                                             {10000, 1, 1},
                                                                             {123456, 7, 8}})
            for (int hour : {0, 2, 23}) dates.push_back(at(y, mo, d, hour, 59, 59));
        // Besides the chosen dates, a sweep from about 1900 years before 1970 to 1900 years after
        // it, in steps of some 24.6 years. The step is no whole number of days, so the samples
        // fall at varying times of day.
        for (double s = -6.0e10; s < 6.0e10; s += 7.77e8) dates.push_back(Date{s});
        for (const Date& then : dates) {
            const std::string stamp = foundation::Calendar::format(then, "yyyy-MM-dd HH:mm:ss");
            // The expected day is cut from the stamp by length and not by field. Where the year
            // takes more than four digits, part of the day falls off the end, and timeToText must
            // give the same shortened text.
            EXPECT_EQ(GGUtil::timeToText(then), foundation::utf16Prefix(stamp, 10)) << id << " " << stamp;
        }
    }
    foundation::RunLoop::main().setTimeZone(zone);
}

TEST_F(GGUtilTest, ServerDateTimes) {
    // The first two functions give both the date and the time, with the T turned into a space and
    // the offset left out. The third keeps the day alone. A text that has no time part comes back
    // as it was.
    EXPECT_EQ(GGUtil::manageHePaiData("2014-05-06T08:30:00+08:00"), "2014-05-06 08:30:00");
    EXPECT_EQ(GGUtil::manageHePaiDataReturnOnlyDay("2014-05-06T08:30:00+08:00"), "2014-05-06 08:30:00");
    EXPECT_EQ(GGUtil::manageHePaiReturnData("2014-05-06T08:30:00+08:00"), "2014-05-06");
    EXPECT_EQ(GGUtil::manageHePaiData("2014-05-06"), "2014-05-06");

    struct Case {
        const char* then;
        const char* text;
    };
    // The ages are counted from 10:00:00, the clock the fixture provides, and the largest unit
    // that has passed is named. Unlike timeToText this goes on to months: 18 December to 18 March
    // is three of them. A text that cannot be read as a date gives an empty answer.
    const std::vector<Case> cases{
        {"2015-03-18T09:59:30+08:00", "30秒前"},
        {"2015-03-18T09:54:30+08:00", "5分钟前"},  // 5.5 minutes, cut
        {"2015-03-18T07:00:00+08:00", "3小时前"},
        {"2015-03-16T10:00:00+08:00", "2天前"},
        {"2014-12-18T10:00:00+08:00", "3月前"},
        {"2015-03-18T10:00:30+08:00", "-30秒前"},
        {"not a date", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GGUtil::manageHePaiReturnContinueTime(c.then), c.text) << c.then;

    EXPECT_EQ(GGUtil::getLocalYYMMDD(), "20150318");
    // The default hour, minute and second of at() are zero, so this expects the midnight that
    // began the current day, not the current moment.
    EXPECT_EQ(GGUtil::getToday(), at(2015, 3, 18));
    EXPECT_EQ(GGUtil::tranDate(at(2015, 3, 18, 9, 5), "MM月dd日 HH:mm"), "03月18日 09:05");
    EXPECT_EQ(GGUtil::getDateWithString("2015-03-18 09:05", "yyyy-MM-dd HH:mm"), at(2015, 3, 18, 9, 5));
    // A text that does not match the pattern gives no date at all, so callers have to handle the
    // empty optional.
    EXPECT_EQ(GGUtil::getDateWithString("yesterday", "yyyy-MM-dd HH:mm"), std::nullopt);
}

TEST_F(GGUtilTest, GradeTitlesAndNames) {
    // Titles exist for the codes -7 to 12, and the two outermost entries show that the codes just
    // beyond give no title instead of the nearest one.
    const std::vector<std::pair<long long, std::optional<std::string>>> titles{
        {-8, std::nullopt}, {-7, "幼儿园托儿班"}, {-6, "幼儿园小小班"}, {-5, "幼儿园小班"},
        {-4, "幼儿园中班"}, {-3, "幼儿园大班"},   {-2, "幼儿园学前班"}, {-1, "幼儿园"},
        {0, "学前班"},      {1, "小一"},          {6, "小六"},          {7, "初一"},
        {9, "初三"},        {10, "高一"},         {12, "高三"},         {13, std::nullopt},
    };
    for (const auto& [code, title] : titles) EXPECT_EQ(GGUtil::getGradesTitle(code), title) << code;

    EXPECT_EQ(ZJUtils::createGradeNameWithGradeIndex(1), "小一年级");
    EXPECT_EQ(ZJUtils::createGradeNameWithGradeIndex(7), "初一年级");
    EXPECT_EQ(ZJUtils::createGradeNameWithGradeIndex(12), "高三年级");
    // Here the valid range is 1 to 12 and anything tested outside it gives an empty string, not
    // nullopt. Code 0 therefore has a title in getGradesTitle but no name here, so the two
    // functions cannot stand in for each other.
    EXPECT_EQ(ZJUtils::createGradeNameWithGradeIndex(0), "");
    EXPECT_EQ(ZJUtils::createGradeNameWithGradeIndex(13), "");
}

TEST_F(GGUtilTest, MobileNumbers) {
    // The accepted numbers are eleven ASCII digits beginning with 13, 15 or 18, while 154 and 170
    // are refused. "18,12345678" is eleven characters long, so the length alone does not rule it
    // out; the comma in third place must. The same goes for the full-width digits after 139.
    // Spaces around a number are not trimmed, so a caller has to trim them first.
    const std::vector<std::pair<const char*, bool>> cases{
        {"13912345678", true},
        {"13012345678", true},
        {"15012345678", true},
        {"15912345678", true},
        {"18012345678", true},
        {"18912345678", true},
        {"15412345678", false},
        {"17012345678", false},
        {"1391234567", false},
        {"139123456789", false},
        {" 13912345678", false},
        {"13912345678 ", false},
        {"18,12345678", false},
        {"15,12345678", false},
        {"1391234567a", false},
        {"", false},
        {"１３９１２３４５６７８", false},
        {"139１２３４５６７８", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(GGUtil::validateMobile(text), valid) << text;
}

TEST_F(GGUtilTest, TheLengthFilterCutsToFitInsteadOfRefusing) {
    struct Case {
        const char* what;
        std::string current;
        // Location and length in UTF-16 units, as the controls count them, not in bytes.
        ui::Range range;
        std::string typed;
        bool allowed;
        std::string after;  // the field's text after the filter and, when allowed, the change
    };
    // The limit is 8, and the room for new text is 8 less what stays. With "12345678" and two
    // units selected, six stay, so two units of "abcde" go in. A change that does not make the
    // text longer is allowed, even in a text of ten that stays over the limit. One that grows the
    // text up to or past the limit is made by the filter, which then answers false. With "12", six
    // units are free: one flag takes four, and the second no longer fits in the other two.
    const std::vector<Case> cases{
        {"a paste into a 7-character field keeps its first character", "1234567", {7, 0}, "abcde", false, "1234567a"},
        {"a full field: a paste over a selection keeps the selection's length",
         "12345678",
         {2, 2},
         "abcde",
         false,
         "12ab5678"},
        {"a full field refuses an insertion", "12345678", {8, 0}, "x", false, "12345678"},
        {"a full field takes a same-length replacement", "12345678", {0, 1}, "x", true, "x2345678"},
        {"reaching the limit exactly, the filter puts the change in itself", "123456", {6, 0}, "ab", false, "123456ab"},
        {"so it does within the text", "123456", {2, 0}, "ab", false, "12ab3456"},
        {"below the limit the control applies the change", "123", {3, 0}, "ab", true, "123ab"},
        {"a deletion in a longer text set by code", "1234567890", {9, 1}, "", true, "123456789"},
        {"an insertion there is refused", "1234567890", {10, 0}, "x", false, "1234567890"},
        {"a pair is never split", "1234567", {7, 0}, "😀", false, "1234567"},
        {"lengths are UTF-16 units", "一二三四五六", {6, 0}, "七八九", false, "一二三四五六七八"},
        // A character goes in whole or stays out.
        {"a flag is no lone letter box", "12", {2, 0}, "🇨🇳🇨🇳", false, "12🇨🇳"},
        {"a family is not cut to its first person", "1234", {4, 0}, "👨‍👩‍👧", false, "1234"},
        {"a thumb keeps its skin tone", "123456", {6, 0}, "👍🏽", false, "123456"},
        {"an accent stays with its letter", "123456", {6, 0}, "ae\u0301", false, "123456a"},
        {"a syllable of jamo goes whole", "1234567", {7, 0}, "\u1112\u1161\u11AB", false, "1234567"},
        {"a full field keeps whole characters over a selection", "12345678", {0, 3}, "ab🇨🇳", false, "ab45678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = ui::make<ui::TextField>(ui::Rect{0, 0, 200, 30});
        field->setText(c.current);
        // False does not mean that nothing happened: the filter may already have changed the
        // field. The returned answer and the field's text have to be looked at together.
        const bool allowed = GGUtil::textField(*field, c.range, c.typed, 8);
        EXPECT_EQ(allowed, c.allowed);
        std::string after = field->text();
        // The filter is called directly, so no control is there to carry out an allowed change.
        // The test makes it here, to compare the same final text in both outcomes.
        if (allowed) {
            // The range counts UTF-16 units while std::string counts bytes, so both ends are
            // converted. Both offsets are taken from the unchanged text, before the replacement
            // shifts anything.
            const std::size_t from = foundation::utf16ToByteOffset(after, c.range.location);
            const std::size_t to = foundation::utf16ToByteOffset(after, c.range.location + c.range.length);
            after = after.substr(0, from) + c.typed + after.substr(to);
        }
        EXPECT_EQ(after, c.after);

        // The text view runs the same filter.
        auto view = ui::make<ui::TextView>(ui::Rect{0, 0, 200, 100});
        view->setText(c.current);
        EXPECT_EQ(GGUtil::textView(*view, c.range, c.typed, 8), c.allowed);
    }
}

namespace {

// A field and a text view kept to a length by the shared filter, as the composers keep their
// titles and bodies.
class Limited : public ui::TextFieldDelegate, public ui::TextViewDelegate {
  public:
    explicit Limited(long limit) : limit_(limit) {}
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override {
        // When this gives false, the filter may already have put in the part that fits, so the
        // control must not apply the change again.
        return GGUtil::textField(field, range, text, limit_);
    }
    std::optional<bool> shouldChangeTextInRange(ui::TextView& view, ui::Range range, const std::string& text) override {
        return GGUtil::textView(view, range, text, limit_);
    }

  private:
    long limit_;
};

// Both kinds of limited input, each with its own filter.
struct LimitedInputs {
    explicit LimitedInputs(long limit) : rule(std::make_shared<Limited>(limit)) {
        // The field and the view are made by their member initialisers, which run before this
        // body, so both exist by now. One delegate can serve the two because it holds nothing but
        // the limit.
        field->setDelegate(rule);
        view->setDelegate(rule);
    }
    std::shared_ptr<Limited> rule;
    std::shared_ptr<ui::TextField> field = ui::make<ui::TextField>(ui::Rect{0, 0, 200, 30});
    std::shared_ptr<ui::TextView> view = ui::make<ui::TextView>(ui::Rect{0, 0, 200, 100});
};

// Sends one byte at a time, as single key presses, so that the delegate is asked about each of
// them. The text must be ASCII, since a longer UTF-8 character would be broken into invalid
// pieces.
void typeInto(ui::TextInput& input, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) input.insertText(text.substr(i, 1));
}

}  // namespace

// Taking back and making again an edit that brings the text to the limit is an edit like any
// other: it is done, said to be done, and the steps before it stay.
TEST_F(GGUtilTest, UndoAndRedoWorkAtTheLimitAsBelowIt) {
    LimitedInputs inputs(8);
    // The casts give both pointers the common type that the list needs. Each input starts empty
    // with its own undo history; the pasteboard is shared, so it is set again before each paste.
    for (ui::TextInput* input :
         {static_cast<ui::TextInput*>(inputs.field.get()), static_cast<ui::TextInput*>(inputs.view.get())}) {
        SCOPED_TRACE(input == inputs.field.get() ? "field" : "text view");
        // The first seven keys stay below the limit and are put in by the control. The eighth
        // brings the text to 8, so the filter puts it in itself. It must still join the same run
        // of typing, since one undo later takes back all eight letters.
        typeInto(*input, "abcdefgh");
        ASSERT_EQ(input->inputText(), "abcdefgh");
        input->deleteBackward();
        input->deleteBackward();
        ASSERT_EQ(input->inputText(), "abcdef");
        // The two deletions make one step, so a single undo brings back both letters.
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "abcdefgh") << "the deleting taken back, to the limit";
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "") << "the typing before it is still there to take back";
        EXPECT_TRUE(input->redo());
        EXPECT_EQ(input->inputText(), "abcdefgh");
        EXPECT_TRUE(input->redo());
        EXPECT_EQ(input->inputText(), "abcdef");

        // A paste cut to the limit, undone past and made again.
        input->undo();
        input->undo();
        typeInto(*input, "hello");
        ui::Pasteboard::general().setString("123456");
        // "hello" leaves room for three units, so "123" goes in and the rest is dropped. The false
        // answer tells that the control did not make the edit, not that the paste was lost.
        ASSERT_FALSE(input->paste()) << "the filter puts in what fits itself";
        ASSERT_EQ(input->inputText(), "hello123");
        EXPECT_TRUE(input->undo());
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "");
        EXPECT_TRUE(input->redo());
        EXPECT_TRUE(input->redo());
        EXPECT_EQ(input->inputText(), "hello123");
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "hello");

        // A paste that just fits is put in by the filter, and is a step of its own.
        ui::Pasteboard::general().setString("abc");
        ASSERT_FALSE(input->paste());
        ASSERT_EQ(input->inputText(), "helloabc");
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "hello");
        EXPECT_TRUE(input->undo());
        EXPECT_EQ(input->inputText(), "");
        // The undone paste of "123" could still have been made again before "abc" was pasted. The
        // new edit has to replace it, so the second redo brings back "abc" and not "123".
        EXPECT_TRUE(input->redo());
        EXPECT_TRUE(input->redo());
        EXPECT_EQ(input->inputText(), "helloabc");
    }
}

// What the filter puts in itself leaves the caret right after it, as the edit would have, so
// the next key acts there; the edit is still one step to take back, and made again it leaves
// the caret there too.
TEST_F(GGUtilTest, AnEditTheFilterMakesInTheMiddleKeepsTheCaretAfterIt) {
    struct Case {
        const char* what;
        std::string given;  // pasted at the caret after "ab"
        std::string made;
        std::size_t caret;
        std::string afterBackspace;
    };
    // "abcdef" leaves room for two units, so "gh" fits exactly and "xyz" loses its z; in both
    // cases the filter makes the edit. A single "x" gives seven units and is left to the control.
    // That last case sets the pattern that the first two have to match.
    const std::vector<Case> cases{
        {"to the limit exactly", "gh", "abghcdef", 4, "abgcdef"},
        {"cut to the limit", "xyz", "abxycdef", 4, "abxcdef"},
        {"below the limit", "x", "abxcdef", 3, "abcdef"},
    };
    for (const Case& c : cases) {
        LimitedInputs inputs(8);
        for (ui::TextInput* input :
             {static_cast<ui::TextInput*>(inputs.field.get()), static_cast<ui::TextInput*>(inputs.view.get())}) {
            SCOPED_TRACE(std::string(c.what) + (input == inputs.field.get() ? ", field" : ", text view"));
            typeInto(*input, "abcdef");
            input->setSelectedRange(ui::Range(2, 0));
            ui::Pasteboard::general().setString(c.given);
            // The answer of the paste is not checked, because it depends on whether the filter or
            // the control makes the edit. What matters here is the text and the caret, which must
            // not show the difference.
            input->paste();
            ASSERT_EQ(input->inputText(), c.made);
            EXPECT_EQ(input->selectedRange(), ui::Range(c.caret, 0));
            input->deleteBackward();
            EXPECT_EQ(input->inputText(), c.afterBackspace);
            // The first undo takes back the backspace and the second the paste. The typing before
            // them must remain, so the text is "abcdef" and not empty.
            EXPECT_TRUE(input->undo());
            EXPECT_TRUE(input->undo());
            EXPECT_EQ(input->inputText(), "abcdef") << "the paste was one step";
            // Made again, each step leaves the caret where the edit itself left it.
            EXPECT_TRUE(input->redo());
            EXPECT_EQ(input->inputText(), c.made);
            EXPECT_EQ(input->selectedRange(), ui::Range(c.caret, 0));
            EXPECT_TRUE(input->redo());
            EXPECT_EQ(input->inputText(), c.afterBackspace);
            // The redone backspace removes the unit before the caret, so the caret ends one place
            // further left than the paste left it.
            EXPECT_EQ(input->selectedRange(), ui::Range(c.caret - 1, 0));
        }
    }
}

// Pinyin composed in a limited input stays pinyin until a candidate is chosen; the limit
// applies to what is committed, measured without the letters.
TEST_F(GGUtilTest, TheLimitAppliesToWhatACompositionCommits) {
    // Fifteen characters of one UTF-16 unit each, though three bytes each in UTF-8. With a limit
    // of 20 this leaves room for five.
    const std::string fifteen = "一二三四五六七八九十一二三四五";
    struct Case {
        const char* what;
        std::string before;
        std::optional<std::string> chosen;  // nullopt: committed as composed
        std::string after;
    };
    // The room left decides what is committed. Fifteen and two make 17, which fits. Nineteen leave
    // one unit, so only the first character of the candidate goes in. The eight letters of the
    // pinyin are cut to five, "zhong", which brings fifteen to exactly 20.
    const std::vector<Case> cases{
        {"a candidate that fits", fifteen, "中国", fifteen + "中国"},
        {"a candidate cut to the room left", fifteen + "六七八九", "中国", fifteen + "六七八九中"},
        {"the letters committed as they are, cut to fit", fifteen, std::nullopt, fifteen + "zhong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitedInputs inputs(20);
        for (ui::TextInput* input :
             {static_cast<ui::TextInput*>(inputs.field.get()), static_cast<ui::TextInput*>(inputs.view.get())}) {
            if (input == inputs.field.get()) inputs.field->setText(c.before);
            else inputs.view->setText(c.before);
            const std::string pinyin = "zhongguo";
            // The marked text is replaced as a whole with each letter, with the caret after the
            // last one, as an input method does it. With eight letters the input holds 23 or 27
            // units, above the limit, and the filter must leave it alone until the commit.
            for (std::size_t n = 1; n <= pinyin.size(); ++n) input->setMarkedText(pinyin.substr(0, n), ui::Range(n, 0));
            EXPECT_EQ(input->inputText(), c.before + pinyin) << "composing is not cut";
            // The marked range starts right after the text that was there before, counted in
            // UTF-16 units, and covers the eight letters.
            EXPECT_EQ(input->markedTextRange(), ui::Range(foundation::utf16Length(c.before), 8));
            input->confirmMarkedText(c.chosen);
            EXPECT_EQ(input->inputText(), c.after);
            EXPECT_FALSE(input->markedTextRange());
            EXPECT_TRUE(input->undo());
            EXPECT_EQ(input->inputText(), c.before) << "undo takes back the composition with what it committed";
        }
    }

    // A full input takes no composition, as it takes no key.
    LimitedInputs full(20);
    // Fifteen and five fill the limit of 20, so even the first letter of a composition is refused
    // and no marked range may be left behind.
    full.field->setText(fifteen + "六七八九十");
    EXPECT_FALSE(full.field->setMarkedText("z", ui::Range(1, 0)));
    EXPECT_EQ(full.field->text(), fifteen + "六七八九十");
    EXPECT_FALSE(full.field->markedTextRange());
}

TEST_F(GGUtilTest, TextHelpers) {
    struct Empty {
        Value value;
        bool stringIsEmpty;
        bool withoutCleaning;
        bool blank;
    };
    // The three checks differ in what they strip. stringIsEmpty by default ignores spaces, tabs
    // and newlines; with false it accepts nothing but nil, null and a text of length zero as
    // empty. isBlankString ignores spaces and tabs but not a newline, so "\n" is not blank to it.
    // The number 0 is a value and is not empty to any of them.
    const std::vector<Empty> empties{
        {Value(), true, true, true},         {Value::null(), true, true, true},  {Value(""), true, true, true},
        {Value(" \n"), true, false, false},  {Value(" \t "), true, false, true}, {Value("\n"), true, false, false},
        {Value(" a "), false, false, false}, {Value(0), false, false, false},
    };
    for (const Empty& e : empties) {
        SCOPED_TRACE(e.value.description());
        EXPECT_EQ(GGUtil::stringIsEmpty(e.value), e.stringIsEmpty);
        EXPECT_EQ(GGUtil::stringIsEmpty(e.value, false), e.withoutCleaning);
        EXPECT_EQ(isBlankString(e.value), e.blank);
    }

    // The three dots count towards the limit, so a text that is too long keeps seven units of its
    // own. A text of exactly ten is left whole.
    EXPECT_EQ(GGUtil::limitString("123456789012", 10), "1234567...");
    EXPECT_EQ(GGUtil::limitString("1234567890", 10), "1234567890");
    EXPECT_EQ(GGUtil::limitString("一二三四五六七八九十十一", 10), "一二三四五六七...");
    EXPECT_EQ(GGUtil::limitString("123456😀9012", 10), "123456...");  // the pair is not split
    // A character goes whole, and a shown name's isolate is closed where it was cut.
    EXPECT_EQ(GGUtil::limitString("12345👨‍👩‍👧90", 10), "12345...");
    // The opening isolate mark takes one of the seven units, which leaves six for the name. The
    // closing mark is added on top, so the result is eleven units long. Without it, the direction
    // of the name would reach into the text that follows.
    EXPECT_EQ(GGUtil::limitString(outside_text::isolated("דוד כהן ישראלי"), 10), "\u2068דוד כה\u2069...");

    // Below a kilometre the distance goes up to the next hundred metres, and an exact hundred also
    // moves on: 300 reads as 400. From 1000 the kilometres are cut, so 1999 is still 1km.
    const std::vector<std::pair<double, const char*>> distances{
        {0, "100米"}, {250, "300米"}, {300, "400米"}, {999, "1000米"}, {1000, "1km"}, {1999, "1km"}, {25300, "25km"}};
    for (const auto& [metres, text] : distances) EXPECT_EQ(GGUtil::getDistanceText(metres), text) << metres;

    // For a parent the first character stays and "同学" takes the place of the rest of the name. The
    // names with a school role come back unchanged. A single character leaves nothing to hide
    // behind, so it becomes "XX", as does a missing name. The emoji is two UTF-16 units and must
    // be kept as one character.
    const std::vector<std::pair<Value, const char*>> names{
        {Value("张三爸爸"), "张同学爸爸"},
        {Value("李四妈妈"), "李同学妈妈"},
        {Value("王老师"), "王老师"},
        {Value("赵班主任"), "赵班主任"},
        {Value("钱级长"), "钱级长"},
        {Value("孙校长"), "孙校长"},
        {Value("周"), "XX"},
        {Value("爸"), "XX"},
        {Value(""), "XX"},
        {Value(), "XX"},
        {Value("😀爸爸"), "😀同学爸爸"},
    };
    for (const auto& [name, shown] : names) EXPECT_EQ(GGUtil::getAnonymouseName(name), shown) << shown;

    EXPECT_EQ(GGUtil::getShowName("show", "", ""), Value("show"));
    EXPECT_EQ(GGUtil::getShowName("show", "San", "Zhang"), Value("San Zhang"));
    // A later "a" replaces the earlier one, a value ends at a second equals sign, so "2=3" gives
    // "2", and a part with no equals sign is left out.
    EXPECT_EQ(GGUtil::stringToDictionary("a=1&b=2=3&c&a=4", "&"), (Value{{"a", "4"}, {"b", "2"}}));
    // The conversion reaches the top level only: the number inside the list stays a number. A bool
    // becomes "1" like any number, and null becomes an empty text.
    EXPECT_EQ(GGUtil::convertAllNSNumberToNSStringInDictionary(
                  Value{{"n", 12}, {"d", 0.5}, {"b", true}, {"z", Value::null()}, {"l", foundation::Array{Value(1)}}}),
              (Value{{"n", "12"}, {"d", "0.5"}, {"b", "1"}, {"z", ""}, {"l", foundation::Array{Value(1)}}}));
    // The letters, the digits and the signs - _ . ~ stay as they are. Anything else here is
    // written byte by byte from its UTF-8 form, so one Chinese character becomes three escapes.
    EXPECT_EQ(GGUtil::urlEncodeValue("a b/c?d=中&e-f_g.h~"), "a%20b%2Fc%3Fd%3D%E4%B8%AD%26e-f_g.h~");
    EXPECT_EQ(GGUtil::getLargeSinaAvatar(Value("http://tp1.sinaimg.cn/123/50/5600/1")),
              Value("http://tp1.sinaimg.cn/123/180/5600/1"));
    // This address has a 50 in its path too, but that alone must not be enough to have it changed.
    EXPECT_EQ(GGUtil::getLargeSinaAvatar(Value("http://example.com/50/1")), Value("http://example.com/50/1"));
    EXPECT_TRUE(GGUtil::getLargeSinaAvatar(Value()).isNil());
    EXPECT_EQ(GGUtil::emptyLazyString(Value(" ")),
              Value(foundation::Bundle::localizedString("This guy is lazy and have nothing left.")));
    EXPECT_EQ(GGUtil::emptyLazyString(Value("hi")), Value("hi"));

    std::string url = "http://x/a?b=1";
    EXPECT_EQ(GGUtil::urlAppendRetina(url), "http://x/a?b=1&hd=1");
    std::string plain = "http://x/a";
    EXPECT_EQ(GGUtil::urlAppendRetina(plain), "http://x/a?hd=1");
    // The two calls above rely on a screen scale that asks for the larger picture. The scale is
    // lowered last, so it does not affect them; at 1 the address must come back unchanged.
    ui::Device::current().setScreenScale(1);
    std::string one = "http://x/a?b=1";
    EXPECT_EQ(GGUtil::urlAppendRetina(one), "http://x/a?b=1");
}

TEST_F(GGUtilTest, TheNetworkCheckNeedsARouteThatIsUpNow) {
    struct Case {
        std::optional<net::Reachability::Flags> flags;
        bool connection;
        bool existence;
        bool wwan;
    };
    // The third case is what separates the two checks: a route that still has to be brought up
    // counts for isExistenceNetwork but not for checkNetworkConnection.
    const std::vector<Case> cases{
        {net::Reachability::Flags{.reachable = true}, true, true, false},
        {net::Reachability::Flags{.reachable = true, .viaCellular = true}, true, true, true},
        {net::Reachability::Flags{.reachable = true, .connectionRequired = true}, false, true, false},
        {net::Reachability::Flags{}, false, false, false},
    };
    for (const Case& c : cases) {
        // Replaces the answer of the real interfaces, so the result does not depend on the machine
        // that runs the test.
        net::test::ReachabilityAccess::force(c.flags);
        EXPECT_EQ(GGUtil::checkNetworkConnection(), c.connection);
        EXPECT_EQ(GGUtil::isExistenceNetwork(), c.existence);
        EXPECT_EQ(GGUtil::isWWANNetwork(), c.wwan);
    }
}

TEST_F(GGUtilTest, AServerOnThisMachineNeedsNoNetwork) {
    // The answer of the interfaces does not matter for a server on loopback; a forced
    // answer still does (the no-network prompts are tested against the loopback stub).
    tolvane::test::useServerBase("http://127.0.0.1:8080/");
    // An answer still forced would win over the loopback rule, as the second half of the test
    // shows, so it has to be cleared first.
    net::test::ReachabilityAccess::clearForced();
    EXPECT_TRUE(GGUtil::checkNetworkConnection());
    EXPECT_TRUE(GGUtil::isExistenceNetwork());
    net::test::ReachabilityAccess::force(net::Reachability::Flags{});
    EXPECT_FALSE(GGUtil::checkNetworkConnection());
    EXPECT_FALSE(GGUtil::isExistenceNetwork());
}

TEST_F(GGUtilTest, TheDeviceIdentifierOutlivesAWipedHome) {
    // The first call creates the identifier and stores it in the keychain. The checks that follow
    // find the same value through a second call, through the key helper and in the keychain item
    // itself.
    const std::string id = GGUtil::getOpenUDID();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(GGUtil::getOpenUDID(), id);
    EXPECT_EQ(GGUtil::getRovavuznKey("OPENUDID_KEY"), id);
    EXPECT_EQ(foundation::Keychain::shared().item("Tolvane_Orvex", "OPENUDID_KEY"), id);

    // A reinstall: the home is gone, the keychain item is not.
    std::filesystem::remove_all(home());
    // The home is set up again at the same path and the standard defaults are reset, so no copy of
    // the identifier from before the wipe is left in either. An equal answer can then be traced to
    // the keychain.
    foundation::test::AppHomeAccess::setRoot(home());
    foundation::test::UserDefaultsAccess::resetStandard();
    EXPECT_EQ(GGUtil::getOpenUDID(), id);

    // Whatever the item holds is the identifier.
    GGUtil::setRovavuznKey("OPENUDID_KEY", "from-an-earlier-install");
    // The new value must show at once, so getOpenUDID may not answer from a copy remembered
    // earlier in the process.
    EXPECT_EQ(GGUtil::getOpenUDID(), "from-an-earlier-install");
    GGUtil::deleteRovavuznKey("OPENUDID_KEY");
    EXPECT_EQ(GGUtil::getRovavuznKey("OPENUDID_KEY"), std::nullopt);
}

TEST_F(GGUtilTest, FirstLaunchOfAVersionAnswersTheSameForTheWholeProcess) {
    EXPECT_FALSE(GGUtil::hasLaunchBeforeAtThisVersion());
    // The first call may record the launch, but the second must not be swayed by that record. Code
    // that asks later in the same run has to hear the same answer as code that asked at the start.
    EXPECT_FALSE(GGUtil::hasLaunchBeforeAtThisVersion());
    // The next process (the shared reset stands for one) has launched before.
    foundation::test::SharedInstances::reset();
    EXPECT_TRUE(GGUtil::hasLaunchBeforeAtThisVersion());
}

TEST_F(GGUtilTest, DeviceFacts) {
    // The number is major times 10000 plus minor times 100 plus patch: 6.1.3 gives 60000 + 100 +
    // 3. Parts that are missing count as zero, and a fourth part is ignored.
    const std::vector<std::pair<const char*, long long>> versions{
        {"8.0", 80000}, {"6.1.3", 60103}, {"7", 70000}, {"5.1.1.9", 50101}};
    for (const auto& [text, number] : versions) {
        ui::Device::current().setSystemVersion(text);
        EXPECT_EQ(GGUtil::getSystemVersionAsAnInteger(), number) << text;
    }
    EXPECT_EQ(GGUtil::getScreenWidth(), 320);
    EXPECT_EQ(GGUtil::getScreenHeight(), 568);

    // Before anything has been stored the badge reads as 0.
    EXPECT_EQ(GGUtil::getStoredBadge(), 0);
    ui::Application::shared().setApplicationIconBadgeNumber(5);
    GGUtil::storeBadge();
    // The icon's own number is cleared before reading, so the 5 can come from the stored file
    // alone and not from the application.
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    EXPECT_EQ(GGUtil::getStoredBadge(), 5);
    EXPECT_EQ(foundation::readFile(foundation::AppHome::documents() / "badge"), "5");
}

TEST_F(GGUtilTest, Images) {
    // A camera picture stored sideways comes out upright within the bounds.
    const ui::Image camera = ui::Image::blank({3264, 2448}, 1).withScaleAndOrientation(1, ui::ImageOrientation::Right);
    const ui::Image upright = GGUtil::scaleAndRotateImage(camera, {640, 640});
    EXPECT_EQ(upright.pixelWidth(), 480);
    EXPECT_EQ(upright.pixelHeight(), 640);
    EXPECT_EQ(upright.orientation(), ui::ImageOrientation::Up);
    // A picture that already fits keeps its size; the bounds are a maximum, not a target.
    const ui::Image small = GGUtil::scaleAndRotateImage(ui::Image::blank({300, 200}, 1), {640, 640});
    EXPECT_EQ(small.size(), (ui::Size{300, 200}));

    const ui::Image dot = GGUtil::imageWithColor(ui::Color::rgb255(10, 124, 203));
    EXPECT_EQ(dot.size(), (ui::Size{1, 1}));
    EXPECT_TRUE(dot.pixelAt(0, 0).nearlyEquals(ui::Color::rgb255(10, 124, 203)));

    // Half transparent, half red: white where red, clear elsewhere.
    ui::ImageContext half({4, 2}, false, 1);
    half.context().setFillColor(ui::Color::red());
    half.context().fillRect({0, 0, 2, 2});
    const ui::Image alpha = GGUtil::imageAlpha(half.image());
    EXPECT_TRUE(alpha.pixelAt(0, 0).nearlyEquals(ui::Color::white()));
    EXPECT_EQ(alpha.pixelAt(3, 1).a, 0);

    const ui::Image mono = GGUtil::imageMono(half.image());
    const ui::Color grey = mono.pixelAt(0, 0);
    // Pure red has no green or blue to add, so the grey equals the weight of red in the usual luma
    // sum, 0.299. The tolerance allows for channels stored in coarse steps, while the three
    // channels must match each other exactly.
    EXPECT_NEAR(grey.r, 0.299, 0.01);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_EQ(mono.pixelAt(3, 1), ui::Color::black());  // transparent parts end up black

    // The size is scaled by the smaller of the two ratios, so the shape is kept. 200 by 100 is
    // halved to fit the width, and 20 by 40 is enlarged 2.5 times to fit the height, which
    // scaleAndRotateImage does not do for small pictures.
    EXPECT_EQ(GGUtil::getScaleRect({200, 100}, {100, 100}), (ui::Size{100, 50}));
    EXPECT_EQ(GGUtil::getScaleRect({20, 40}, {100, 100}), (ui::Size{50, 100}));

    const ui::Font font = ui::Font::systemFont(14);
    EXPECT_EQ(GGUtil::calculateLabelWidth(Value(), font, 20), 0);
    EXPECT_EQ(GGUtil::calculateLabelHeight(Value(), font, 100), 0);
    // Widths and heights depend on the font that is at hand, so they are compared with each other
    // and not with fixed numbers. Six characters are three times as long as two, which leaves a
    // margin above the factor of two.
    const double shortWidth = GGUtil::calculateLabelWidth(Value("家长"), font, 20);
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(GGUtil::calculateLabelWidth(Value("家长会家长会"), font, 20), shortWidth * 2);
    const double oneLine = GGUtil::calculateLabelHeight(Value("家长会"), font, 300);
    EXPECT_GT(GGUtil::calculateLabelHeight(Value("家长会家长会家长会家长会"), font, 40), oneLine * 2);
}

}  // namespace
