#pragma once
// Gregorian calendar work on foundation::Date through ICU: field differences, components,
// dates from components, and fixed-pattern formatting and parsing in the "en_US_POSIX"
// locale (so "yyyy-MM-dd HH:mm" always means the same, whatever the machine's locale).
//
// Every operation takes an IANA time zone id; an empty id means the main loop's zone
// (RunLoop::main().timeZone()). An unknown id is treated as GMT, as ICU does.
// ICU objects are kept per thread, so any thread may call these at the same time.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace foundation {

// Calendar fields. month is 1-12, day 1-31, weekday 1 (Sunday) to 7 (Saturday).
// As a difference every field is a signed count and weekday is unused (0).
struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
  public:
    // "Now": the main loop's wall time (manual in tests).
    static Date now();
    // The zone used for an empty id: the main loop's zone.
    static std::string defaultTimeZone();

    // Whether the calendar can place the date at all (finite and within its range); other
    // dates get empty fields, no text and no dates back.
    static bool canPlace(Date date);
    // Whole years, then months, days, hours, minutes and seconds from `from` to `to`, each
    // what is left after the larger fields (23:50 to 00:10 next day is 20 minutes). All
    // fields are negative when `to` is earlier.
    static DateComponents difference(Date from, Date to, std::string_view zone = {});
    // The fields of a date in a zone (weekday included).
    static DateComponents components(Date date, std::string_view zone = {});
    // The date of the given fields in a zone (weekday ignored). Out-of-range fields roll
    // over (day 32 of January is 1 February); nullopt only when ICU refuses.
    static std::optional<Date> dateFromComponents(const DateComponents& c, std::string_view zone = {});

    // The date in the ICU pattern ("yyyy-MM-dd HH:mm:ss"); "" for a pattern ICU refuses.
    static std::string format(Date date, std::string_view pattern, std::string_view zone = {});
    // The text read with the pattern; the whole text must match. nullopt when it does not.
    static std::optional<Date> parse(std::string_view text, std::string_view pattern, std::string_view zone = {});
};

}  // namespace foundation
