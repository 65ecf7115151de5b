/*
 * Checks the conversion between instants and calendar fields, field differences, and formatting
 * and parsing, with the zone named in nearly every call. Instants are seconds since 1970, and
 * 1399336200, which is 2014-05-06 08:30 in Shanghai and 00:30 in UTC, is the recurring anchor.
 * Many dates are built by the calendar under test itself, so the check against known instants
 * supports the others. Calls without a zone follow the shared main loop, which its test resets
 * before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "foundation/test/RunLoopAccess.h"

using namespace foundation;

namespace foundation {
// GoogleTest finds this by argument-dependent look-up, so it must live in the namespace of
// DateComponents. A failed comparison then prints readable fields.
static void PrintTo(const DateComponents& c, std::ostream* os) {
    *os << "{y " << c.year << ", mo " << c.month << ", d " << c.day << ", h " << c.hour << ", mi " << c.minute << ", s "
        << c.second << ", wd " << c.weekday << "}";
}
}  // namespace foundation

namespace {

constexpr const char* kShanghai = "Asia/Shanghai";  // UTC+8 all year, no daylight saving
constexpr const char* kUtc = "UTC";

// A wall-clock time in a zone, through the calendar under test; each case below also
// states its instants in seconds where the zone matters.
Date at(int y, int mo, int d, int h, int mi, int s, const char* zone) {
    auto date = Calendar::dateFromComponents({y, mo, d, h, mi, s, 0}, zone);
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded and
    // the epoch returned in its place.
    EXPECT_TRUE(date.has_value());
    return date.value_or(Date{});
}

TEST(CalendarTest, DateFromComponentsMatchesKnownInstants) {
    // 2014-05-06 08:30:00 in Shanghai is 00:30:00 UTC.
    EXPECT_EQ(at(2014, 5, 6, 8, 30, 0, kShanghai).secondsSince1970, 1399336200.0);
    EXPECT_EQ(at(2014, 5, 6, 0, 30, 0, kUtc).secondsSince1970, 1399336200.0);
    EXPECT_EQ(at(1970, 1, 1, 0, 0, 0, kUtc).secondsSince1970, 0.0);
    // Out-of-range fields roll over as the platform's calendar does.
    EXPECT_EQ(at(2014, 1, 32, 0, 0, 0, kUtc), at(2014, 2, 1, 0, 0, 0, kUtc));
    EXPECT_EQ(at(2014, 3, 1, 0, 0, -1, kUtc), at(2014, 2, 28, 23, 59, 59, kUtc));
}

TEST(CalendarTest, ComponentsOfADateInAZone) {
    const Date d{1399336200.0};
    // The last field is the weekday, counted from Sunday as 1, so 3 is Tuesday.
    EXPECT_EQ(Calendar::components(d, kShanghai), (DateComponents{2014, 5, 6, 8, 30, 0, 3}));
    EXPECT_EQ(Calendar::components(d, kUtc), (DateComponents{2014, 5, 6, 0, 30, 0, 3}));
    // 16:30 UTC on the 5th is already the 6th in Shanghai: the day and weekday follow.
    const Date lateUtc{1399336200.0 - 8 * 3600};
    EXPECT_EQ(Calendar::components(lateUtc, kUtc), (DateComponents{2014, 5, 5, 16, 30, 0, 2}));
    EXPECT_EQ(Calendar::components(lateUtc, kShanghai), (DateComponents{2014, 5, 6, 0, 30, 0, 3}));
}

TEST(CalendarTest, FieldDifferencesLargestFieldFirst) {
    struct Case {
        const char* what;
        Date from;
        Date to;
        DateComponents want;  // years, months, days, hours, minutes, seconds
    };
    // Larger fields are taken out first and the rest carried down. From 31 January 10:00 one month
    // leads to 28 February 10:00, as February has no 31st, and 1 March 09:00 is 23 hours later.
    // From 30 April 12:00 one day leads to 1 May 12:00, leaving 22 hours.
    const Case cases[] = {
        {"same moment", at(2014, 5, 6, 8, 0, 0, kShanghai), at(2014, 5, 6, 8, 0, 0, kShanghai), {}},
        {"across midnight is minutes",
         at(2014, 5, 5, 23, 50, 0, kShanghai),
         at(2014, 5, 6, 0, 10, 0, kShanghai),
         {0, 0, 0, 0, 20, 0, 0}},
        {"61 minutes", at(2014, 5, 6, 8, 0, 0, kShanghai), at(2014, 5, 6, 9, 1, 0, kShanghai), {0, 0, 0, 1, 1, 0, 0}},
        {"30th of last month seen on the 2nd",
         at(2014, 4, 30, 12, 0, 0, kShanghai),
         at(2014, 5, 2, 10, 0, 0, kShanghai),
         {0, 0, 1, 22, 0, 0, 0}},
        {"month end to shorter month end",
         at(2014, 1, 31, 10, 0, 0, kShanghai),
         at(2014, 2, 28, 10, 0, 0, kShanghai),
         {0, 1, 0, 0, 0, 0, 0}},
        {"month end, an hour short of March",
         at(2014, 1, 31, 10, 0, 0, kShanghai),
         at(2014, 3, 1, 9, 0, 0, kShanghai),
         {0, 1, 0, 23, 0, 0, 0}},
        {"8 days", at(2014, 5, 1, 12, 0, 0, kShanghai), at(2014, 5, 9, 12, 0, 1, kShanghai), {0, 0, 8, 0, 0, 1, 0}},
        {"a year and a second",
         at(2013, 5, 6, 0, 0, 0, kShanghai),
         at(2014, 5, 6, 0, 0, 1, kShanghai),
         {1, 0, 0, 0, 0, 1, 0}},
        {"into the future is negative",
         at(2014, 5, 6, 12, 0, 0, kShanghai),
         at(2014, 5, 4, 9, 0, 0, kShanghai),
         {0, 0, -2, -3, 0, 0, 0}},
        {"fractions of a second are cut", Date{1000.0}, Date{1059.9}, {0, 0, 0, 0, 0, 59, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Calendar::difference(c.from, c.to, kShanghai), c.want) << c.what;
}

TEST(CalendarTest, DifferenceDependsOnTheZone) {
    // 2014-01-30 16:00 UTC to 2014-02-27 16:00 UTC: in Shanghai that is 31 January to
    // 28 February, a whole month; in UTC 30 January to 27 February, 28 days.
    const Date from{1391097600.0};
    const Date to{1393516800.0};
    EXPECT_EQ(Calendar::difference(from, to, kShanghai), (DateComponents{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Calendar::difference(from, to, kUtc), (DateComponents{0, 0, 28, 0, 0, 0, 0}));
    // Across a daylight-saving change a calendar day is 23 real hours, and still a day.
    const Date before = at(2014, 3, 8, 12, 0, 0, "America/New_York");
    const Date after = at(2014, 3, 9, 12, 0, 0, "America/New_York");
    // Proves that the clocks did change between the two dates; otherwise the next check would show
    // nothing about daylight saving.
    EXPECT_EQ(after.secondsSince1970 - before.secondsSince1970, 23 * 3600.0);
    EXPECT_EQ(Calendar::difference(before, after, "America/New_York"), (DateComponents{0, 0, 1, 0, 0, 0, 0}));
}

TEST(CalendarTest, FormatsAndParsesFixedPatternsInAZone) {
    const Date d{1399336200.0};
    struct Case {
        const char* pattern;
        const char* zone;
        const char* text;
    };
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", kShanghai, "2014-05-06 08:30:00"},
        {"yyyy-MM-dd HH:mm:ss", kUtc, "2014-05-06 00:30:00"},
        {"yyyy-MM-dd HH:mm", kShanghai, "2014-05-06 08:30"},
        {"yyyyMMdd", "America/New_York", "20140505"},
        {"MM月dd日 HH:mm", kShanghai, "05月06日 08:30"},
        {"EEE, d MMM yyyy h:mm a", kShanghai, "Tue, 6 May 2014 8:30 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calendar::format(d, c.pattern, c.zone), c.text) << c.pattern << " " << c.zone;
        // Only patterns with seconds are parsed back here. One such as "yyyyMMdd" drops the time
        // of day, so its text could not give the same instant.
        if (std::string_view(c.pattern).find("ss") != std::string_view::npos) {
            EXPECT_EQ(Calendar::parse(c.text, c.pattern, c.zone), d) << c.pattern;
        }
    }
    EXPECT_EQ(Calendar::parse("2014-05-06 08:30", "yyyy-MM-dd HH:mm", kShanghai), d);
    // Fields absent from the pattern count as zero: this is midnight UTC, 1800 seconds before d.
    EXPECT_EQ(Calendar::parse("20140506", "yyyyMMdd", kUtc), (Date{1399334400.0}));
}

TEST(CalendarTest, ParseRefusesTextThatDoesNotMatchWhole) {
    const char* pattern = "yyyy-MM-dd HH:mm:ss";
    // The last text has the right shape but month 13 and hour 99. Parsing refuses it, whereas
    // dateFromComponents rolls such fields over.
    for (const char* text :
         {"", "garbage", "2014-05-06", "2014-05-06 08:30:00 trailing", "2014/05/06 08:30:00", "2014-13-45 99:99:99"}) {
        EXPECT_EQ(Calendar::parse(text, pattern, kShanghai), std::nullopt) << text;
    }
    EXPECT_EQ(Calendar::format(Date{std::numeric_limits<double>::infinity()}, pattern, kShanghai), "");
    // A date that is not a number gives an all-zero difference, just as an infinite one gives
    // empty text.
    EXPECT_EQ(Calendar::difference(Date{0}, Date{std::numeric_limits<double>::quiet_NaN()}, kShanghai),
              (DateComponents{}));
}

TEST(CalendarTest, EmptyZoneAndNowFollowTheMainLoop) {
    // The main loop is shared by the whole process, so a clock or zone left by another test must
    // go first.
    foundation::test::RunLoopAccess::reset();
    RunLoop& loop = RunLoop::main();
    loop.useManualClock();
    loop.setWallTime(1399336200.0);
    loop.setTimeZone("America/New_York");
    EXPECT_EQ(Calendar::now(), (Date{1399336200.0}));
    // No zone is passed, so the loop's applies: New York is four hours behind UTC in May, which
    // puts 00:30 at 20:30 the day before.
    EXPECT_EQ(Calendar::format(Calendar::now(), "yyyy-MM-dd HH:mm"), "2014-05-05 20:30");
    loop.setTimeZone(kShanghai);
    EXPECT_EQ(Calendar::format(Calendar::now(), "yyyy-MM-dd HH:mm"), "2014-05-06 08:30");
    EXPECT_EQ(Calendar::components(Calendar::now()).day, 6);
    loop.advance(3600);
    EXPECT_EQ(Calendar::now(), (Date{1399339800.0}));
    EXPECT_EQ(Calendar::difference(Date{1399336200.0}, Calendar::now()).hour, 1);
    foundation::test::RunLoopAccess::reset();
}

TEST(CalendarThreads, FormatAndParseAtTheSameTime) {
    struct Job {
        const char* pattern;
        const char* zone;
    };
    const Job jobs[] = {{"yyyy-MM-dd HH:mm:ss", kShanghai},
                        {"yyyy-MM-dd HH:mm:ss", kUtc},
                        {"dd/MM/yyyy HH:mm:ss", "Asia/Tokyo"},
                        {"yyyyMMddHHmmss", "Asia/Kolkata"}};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (const Job& job : jobs) {
        // The job is copied into the thread, while failures is shared and therefore atomic. It
        // outlives the threads because they are joined before the test ends.
        threads.emplace_back([job, &failures] {
            for (int i = 0; i < 300; ++i) {
                // A step one second short of a day changes both the date and the time: in Shanghai
                // i = 1 is 08:29:59 on 7 May. None of the four zones has daylight saving in this
                // span, so no local time occurs twice and the round trips are exact.
                const Date d{1399336200.0 + i * 86399.0};
                const std::string text = Calendar::format(d, job.pattern, job.zone);
                if (Calendar::parse(text, job.pattern, job.zone) != d) ++failures;
                const DateComponents c = Calendar::components(d, job.zone);
                if (Calendar::dateFromComponents(c, job.zone) != d) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
