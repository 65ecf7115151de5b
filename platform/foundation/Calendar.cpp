#include "foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>

#include "foundation/RunLoop.h"

namespace foundation {

namespace {

// Fixed patterns must not follow the machine's locale (digits, month names, 12/24 hours).
const icu::Locale& posixLocale() {
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

// Far more distinct patterns and zones than the client uses; a bound keeps a caller that
// builds patterns from data from growing the cache without end.
constexpr std::size_t kMaxCached = 64;

UDate toUDate(Date d) { return d.secondsSince1970 * 1000.0; }

// ICU's own range is far wider than any date the client sees; beyond it (and for NaN)
// its field arithmetic is not defined, so such dates are refused before they reach it.
bool usable(Date d) { return std::isfinite(d.secondsSince1970) && std::fabs(d.secondsSince1970) < 1.0e14; }

// Texts and patterns come from callers and data; ICU takes 32-bit lengths.
constexpr std::size_t kMaxText = 4096;
Date fromUDate(UDate u) { return Date{u / 1000.0}; }

std::string resolveZone(std::string_view zone) {
    return zone.empty() ? Calendar::defaultTimeZone() : std::string(zone);
}

icu::TimeZone* createZone(const std::string& zone) {
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
}

// One calendar per zone and thread: the calls below move its time, so it is never shared.
icu::Calendar* calendarFor(std::string_view zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> cache;
    const std::string id = resolveZone(zone);
    if (const auto it = cache.find(id); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(createZone(id), posixLocale(), status);
    if (U_FAILURE(status)) return nullptr;
    if (cache.size() >= kMaxCached) cache.clear();
    return cache.emplace(id, std::move(cal)).first->second.get();
}

icu::SimpleDateFormat* formatterFor(std::string_view pattern, std::string_view zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const std::string id = resolveZone(zone);
    std::string key;
    key.reserve(pattern.size() + 1 + id.size());
    key.append(pattern).push_back('\0');
    key.append(id);
    if (const auto it = cache.find(key); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto fmt = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        posixLocale(), status);
    if (U_FAILURE(status)) return nullptr;
    fmt->adoptTimeZone(createZone(id));
    fmt->setLenient(false);
    if (cache.size() >= kMaxCached) cache.clear();
    return cache.emplace(std::move(key), std::move(fmt)).first->second.get();
}

}  // namespace

Date Calendar::now() { return Date{RunLoop::main().wallTime()}; }

std::string Calendar::defaultTimeZone() { return RunLoop::main().timeZone(); }

bool Calendar::canPlace(Date date) { return usable(date); }

DateComponents Calendar::difference(Date from, Date to, std::string_view zone) {
    DateComponents out;
    if (!usable(from) || !usable(to)) return out;
    icu::Calendar* cal = calendarFor(zone);
    if (!cal) return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(from), status);
    const UDate target = toUDate(to);
    // Largest field first: each call moves the calendar on by the whole count it returns.
    out.year = cal->fieldDifference(target, UCAL_YEAR, status);
    out.month = cal->fieldDifference(target, UCAL_MONTH, status);
    out.day = cal->fieldDifference(target, UCAL_DATE, status);
    out.hour = cal->fieldDifference(target, UCAL_HOUR_OF_DAY, status);
    out.minute = cal->fieldDifference(target, UCAL_MINUTE, status);
    out.second = cal->fieldDifference(target, UCAL_SECOND, status);
    if (U_FAILURE(status)) return DateComponents{};
    return out;
}

DateComponents Calendar::components(Date date, std::string_view zone) {
    DateComponents out;
    if (!usable(date)) return out;
    icu::Calendar* cal = calendarFor(zone);
    if (!cal) return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    out.year = cal->get(UCAL_EXTENDED_YEAR, status);
    out.month = cal->get(UCAL_MONTH, status) + 1;
    out.day = cal->get(UCAL_DATE, status);
    out.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    out.minute = cal->get(UCAL_MINUTE, status);
    out.second = cal->get(UCAL_SECOND, status);
    out.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) return DateComponents{};
    return out;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& c, std::string_view zone) {
    icu::Calendar* cal = calendarFor(zone);
    if (!cal) return std::nullopt;
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, c.year);
    cal->set(UCAL_MONTH, c.month - 1);
    cal->set(UCAL_DATE, c.day);
    cal->set(UCAL_HOUR_OF_DAY, c.hour);
    cal->set(UCAL_MINUTE, c.minute);
    cal->set(UCAL_SECOND, c.second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate u = cal->getTime(status);
    if (U_FAILURE(status) || !usable(fromUDate(u))) return std::nullopt;
    return fromUDate(u);
}

std::string Calendar::format(Date date, std::string_view pattern, std::string_view zone) {
    if (!usable(date) || pattern.size() > kMaxText) return {};
    icu::SimpleDateFormat* fmt = formatterFor(pattern, zone);
    if (!fmt) return {};
    icu::UnicodeString text;
    fmt->format(toUDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> Calendar::parse(std::string_view text, std::string_view pattern, std::string_view zone) {
    if (text.size() > kMaxText || pattern.size() > kMaxText) return std::nullopt;
    icu::SimpleDateFormat* fmt = formatterFor(pattern, zone);
    if (!fmt) return std::nullopt;
    const icu::UnicodeString utext =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    const UDate u = fmt->parse(utext, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != utext.length()) return std::nullopt;
    return fromUDate(u);
}

}  // namespace foundation
