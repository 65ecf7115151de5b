// GGUtil: dates, texts, validation, grades and the network check.
#include "core/GGUtil.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>

#include "core/OutsideText.h"
#include "core/ServerAddress.h"
#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "foundation/Crypto.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "net/Reachability.h"
#include "ui/Screen.h"
#include "ui/TextBoundaries.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

using foundation::Calendar;
using foundation::Date;
using foundation::Value;

namespace {

constexpr std::string_view kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

std::string beforeFirst(std::string_view text, char c) {
    const auto at = text.find(c);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

// "%f" of the count, cut before its decimal point: 5.5 -> "5", -0.5 -> "-0".
std::string wholePart(double count) {
    const std::string printed = fmt::format("{:f}", count);
    return beforeFirst(printed, '.');
}

// The first character of a text, a surrogate pair kept whole.
std::string firstCharacter(std::string_view text) {
    std::string first = foundation::utf16Prefix(text, 1);
    if (first.empty() && !text.empty()) first = foundation::utf16Prefix(text, 2);
    return first;
}

// Replaces UTF-16 units [range) of `text` by `replacement`.
std::string replaceRange(std::string_view text, ui::Range range, std::string_view replacement) {
    const std::size_t from = foundation::utf16ToByteOffset(text, range.location);
    const std::size_t to = foundation::utf16ToByteOffset(text, range.location + range.length);
    std::string out(text.substr(0, from));
    out += replacement;
    out += text.substr(std::max(from, to));
    return out;
}

// The filter's own text leaves the caret where the person's edit would have: right after what
// went in (a text set whole puts it at the end, and a long text view would scroll there). The
// edit made exactly as asked is the input's own to place, as one step with the typing before
// it; a caret moved here would end that typing's run.
template <class Control>
void setLimitedText(Control& control, ui::Range range, std::string_view asked, const std::string& made) {
    const bool asAsked = made == replaceRange(control.text(), range, asked);
    if (asAsked) {
        control.setText(made);
        return;
    }
    const std::size_t before = foundation::utf16Length(control.text());
    const std::size_t location = std::min(range.location, before);
    const std::size_t kept = before - std::min(range.length, before - location);
    control.setText(made);
    const std::size_t after = foundation::utf16Length(made);
    control.setSelectedRange(ui::Range(std::min(after, location + (after - std::min(after, kept))), 0));
}

// The limit holds for what is committed. A composition (pinyin being typed) is no text yet:
// it goes on while the committed text leaves room for something, and its letters never count.
// Confirmed, the candidate is measured against the text without the composition; what does
// not fit is put in as far as it fits, and a refused candidate takes the composition away.
template <class Control>
bool applyLimit(Control& control, ui::Range range, std::string_view text, long limit) {
    const std::optional<ui::Range> marked = control.markedTextRange();
    const bool replacesComposition = marked && range.location <= marked->location && range.end() >= marked->end();
    if (!replacesComposition && !control.isComposingEdit()) {
        GGUtil::LimitedChange change = GGUtil::limitChange(control.text(), range, text, limit);
        if (change.replacementText) setLimitedText(control, range, text, *change.replacementText);
        return change.allow;
    }
    const std::string& current = control.text();
    const std::string committed =
        replacesComposition ? replaceRange(current, *marked, std::string_view()) : std::string(current);
    const ui::Range outside = replacesComposition ? ui::Range(range.location, range.length - marked->length) : range;
    if (control.isComposingEdit()) {
        const std::size_t kept =
            foundation::utf16Length(committed) - std::min(outside.length, foundation::utf16Length(committed));
        return text.empty() || kept < static_cast<std::size_t>(std::max(0L, limit));
    }
    GGUtil::LimitedChange change = GGUtil::limitChange(committed, outside, text, limit);
    if (change.allow) return true;
    control.setText(change.replacementText.value_or(committed));
    return false;
}

}  // namespace

// ----- Dates and relative times -----

std::string GGUtil::manageHePaiData(std::string_view text) {
    return foundation::replaceAll(beforeFirst(text, '+'), "T", " ");
}

std::string GGUtil::manageHePaiDataReturnOnlyDay(std::string_view text) { return manageHePaiData(text); }

std::string GGUtil::manageHePaiReturnData(std::string_view text) { return beforeFirst(beforeFirst(text, '+'), 'T'); }

std::string GGUtil::manageHePaiReturnContinueTime(std::string_view text) {
    const auto then = Calendar::parse(manageHePaiData(text), kDateTimePattern);
    if (!then) return {};
    const double seconds = Calendar::now().secondsSince1970 - then->secondsSince1970;
    const double minutes = seconds / 60;
    const double hours = seconds / 3600;
    const double days = seconds / 86400;
    const double months = days / 30;
    if (seconds < 60) return wholePart(seconds) + "秒前";
    if (seconds < 3600) return wholePart(minutes) + "分钟前";
    if (seconds < 86400) return wholePart(hours) + "小时前";
    if (days < 30) return wholePart(days) + "天前";
    return wholePart(months) + "月前";
}

std::string GGUtil::getLocalYYMMDD() { return Calendar::format(Calendar::now(), "yyyyMMdd"); }

std::string GGUtil::tranDate(Date date, std::string_view format) { return Calendar::format(date, format); }

std::optional<Date> GGUtil::getDateWithString(std::string_view text, std::string_view format) {
    return Calendar::parse(text, format);
}

Date GGUtil::getToday() {
    foundation::DateComponents today = Calendar::components(Calendar::now());
    today.hour = today.minute = today.second = 0;
    today.weekday = 0;
    return Calendar::dateFromComponents(today).value_or(Calendar::now());
}

std::string GGUtil::timeToText(Date date) {
    const Date now = Calendar::now();
    if (date.secondsSince1970 >= now.secondsSince1970) return "刚刚";
    // The day as the full stamp's first ten characters. Within years 1 to 9999 those are the
    // calendar's fields, zero-padded: written out here, without a date formatter's pass over
    // a pattern for every row of a list; other years keep the formatter's text.
    auto dateText = [&] {
        const foundation::DateComponents day = Calendar::components(date);
        if (day.year >= 1 && day.year <= 9999) return fmt::format("{:04}-{:02}-{:02}", day.year, day.month, day.day);
        return foundation::utf16Prefix(Calendar::format(date, kDateTimePattern), 10);
    };
    // Forty days back a month has turned (or, within it, 8 days and more have passed): the
    // answer is the date whatever the calendar fields say, and the calendar's difference,
    // slow over years, is not asked. Dates the calendar refuses keep its answer.
    constexpr double kAlwaysADate = 40 * 86400.0;
    if (now.secondsSince1970 - date.secondsSince1970 >= kAlwaysADate && Calendar::canPlace(date) &&
        Calendar::canPlace(now))
        return dateText();
    const foundation::DateComponents d = Calendar::difference(date, now);
    if (d.year != 0 || d.month != 0) return dateText();
    if (d.day != 0) return d.day >= 8 ? dateText() : fmt::format("{}天前", d.day);
    if (d.hour != 0) return fmt::format("{}小时前", d.hour);
    if (d.minute != 0) return fmt::format("{}分钟前", d.minute);
    if (d.second <= 0) return "刚刚";
    return fmt::format("{}秒前", d.second);
}

// ----- Texts -----

bool GGUtil::stringIsEmpty(const Value& object) { return stringIsEmpty(object, true); }

bool GGUtil::stringIsEmpty(const Value& object, bool shouldCleanWhiteSpace) {
    if (object.isNilOrNull()) return true;
    if (!object.isString()) return false;
    if (object.str().empty()) return true;
    return shouldCleanWhiteSpace && foundation::trim(object.str()).empty();
}

std::string GGUtil::limitString(std::string_view text, std::size_t length) {
    if (foundation::utf16Length(text) <= length) return std::string(text);
    return outside_text::cut(text, length >= 3 ? length - 3 : 0) + "...";
}

Value GGUtil::emptyLazyString(const Value& text) {
    if (stringIsEmpty(text, true)) {
        return foundation::Bundle::localizedString("This guy is lazy and have nothing left.");
    }
    return text;
}

Value GGUtil::getShowName(const Value& showName, const Value& firstName, const Value& lastName) {
    if (firstName.length() > 0 || lastName.length() > 0) return fmt::format("{} {}", firstName, lastName);
    return showName;
}

std::string GGUtil::getDistanceText(double distance) {
    if (distance < 1000) return fmt::format("{}00米", static_cast<long long>(distance / 100) + 1);
    return fmt::format("{}km", static_cast<long long>(distance / 1000));
}

std::string GGUtil::getAnonymouseName(const Value& name) {
    static constexpr std::pair<std::string_view, std::string_view> kEndings[] = {
        {"爸爸", "同学爸爸"}, {"妈妈", "同学妈妈"}, {"老师", "老师"},
        {"班主任", "班主任"}, {"级长", "级长"},     {"校长", "校长"},
    };
    if (!name.isString()) return "XX";
    for (const auto& [ending, suffix] : kEndings) {
        if (foundation::endsWith(name.str(), ending)) return firstCharacter(name.str()) + std::string(suffix);
    }
    return "XX";
}

Value GGUtil::stringToDictionary(std::string_view text, std::string_view separator) {
    foundation::Dictionary out;
    for (const std::string& piece : foundation::split(text, separator)) {
        const std::vector<std::string> parts = foundation::split(piece, "=");
        if (parts.size() < 2) continue;
        out.insert_or_assign(parts[0], Value(parts[1]));
    }
    return Value(std::move(out));
}

Value GGUtil::convertAllNSNumberToNSStringInDictionary(const Value& dictionary) {
    const foundation::Dictionary* entries = dictionary.asDictionary();
    if (!entries) return dictionary;
    foundation::Dictionary out;
    for (const auto& [key, value] : *entries) {
        if (value.isDictionary() || value.isArray()) {
            out.emplace(key, value);
        } else {
            out.emplace(key, Value(value.description()));
        }
    }
    return Value(std::move(out));
}

// ----- Links -----

std::string GGUtil::urlEncodeValue(std::string_view text) { return foundation::percentEncode(text); }

std::string& GGUtil::urlAppendRetina(std::string& url) {
    if (ui::Screen::main().scale() > 1) url += foundation::contains(url, "?") ? "&hd=1" : "?hd=1";
    return url;
}

Value GGUtil::getLargeSinaAvatar(const Value& url) {
    // Sina Weibo serves avatars from hosts under sinaimg.cn.
    if (!url.isString() || !foundation::contains(url.str(), "sinaimg.cn")) return url;
    return foundation::replaceAll(url.str(), "/50/", "/180/");
}

// ----- Validation and input -----

bool GGUtil::validateMobile(std::string_view text) {
    // ASCII digits only, and no comma after "18" (the original class admitted one).
    static const std::regex kMobile(kMobilePattern);
    return std::regex_match(text.begin(), text.end(), kMobile);
}

GGUtil::LimitedChange GGUtil::limitChange(std::string_view current, ui::Range range, std::string_view text,
                                          long limit) {
    const std::size_t o = foundation::utf16Length(current);
    // A range reaching past the text is cut to it.
    range.location = std::min(range.location, o);
    range.length = std::min(range.length, o - range.location);
    const std::size_t r = range.length;
    const std::size_t t = foundation::utf16Length(text);
    const std::size_t n = o - r + t;
    const std::size_t l = limit < 0 ? 0 : static_cast<std::size_t>(limit);
    if (o > l) return {n < o, std::nullopt};  // placed by code: only shortening is allowed
    if (o == l) {
        if (n <= l) return {true, std::nullopt};
        if (r == 0) return {false, std::nullopt};
        return {false, replaceRange(current, range, ui::characterPrefix(text, r))};
    }
    if (n < l) return {true, std::nullopt};
    // Exactly to the limit: the filter puts the change in itself.
    if (n == l) return {false, replaceRange(current, range, text)};
    return {false, replaceRange(current, range, ui::characterPrefix(text, r + l - o))};
}

bool GGUtil::textField(ui::TextField& field, ui::Range range, std::string_view text, long limit) {
    return applyLimit(field, range, text, limit);
}

bool GGUtil::textView(ui::TextView& view, ui::Range range, std::string_view text, long limit) {
    return applyLimit(view, range, text, limit);
}

// ----- Grades -----

std::optional<std::string> GGUtil::getGradesTitle(long long code) {
    static constexpr std::string_view kTitles[] = {
        "幼儿园托儿班", "幼儿园小小班", "幼儿园小班", "幼儿园中班", "幼儿园大班", "幼儿园学前班", "幼儿园",
        "学前班",       "小一",         "小二",       "小三",       "小四",       "小五",         "小六",
        "初一",         "初二",         "初三",       "高一",       "高二",       "高三",
    };
    if (code < -7 || code > 12) return std::nullopt;
    return std::string(kTitles[code + 7]);
}

// ----- Network -----

namespace {

// A server on this machine (the bundled sample server, a developer's) needs no network:
// asking the interfaces would refuse every request on a machine without one.
std::optional<net::Reachability::Flags> serverOnLoopback() {
    const std::string base = ServerAddress::base();
    const std::string_view host = net::Reachability::hostOfUrl(base);
    if (!net::Reachability::isLoopbackHost(host)) return std::nullopt;
    return net::Reachability::host(host);
}

}  // namespace

bool GGUtil::checkNetworkConnection() {
    if (auto local = serverOnLoopback()) return local->reachable && !local->connectionRequired;
    const auto flags = net::Reachability::internet();
    return flags && flags->reachable && !flags->connectionRequired;
}

bool GGUtil::isExistenceNetwork() {
    if (auto local = serverOnLoopback()) return local->reachable;
    const auto flags = net::Reachability::host("www.baidu.com");
    return flags && flags->reachable;
}

bool GGUtil::isWWANNetwork() {
    const auto flags = net::Reachability::internet();
    return flags && flags->reachable && flags->viaCellular;
}
