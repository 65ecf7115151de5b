/*
 * Turns XML property list text into a Value tree and back. On the way in, parsePropertyList checks
 * the encoding and hands the text to Reader, a recursive descent over one shared cursor: value()
 * looks at the tag just read and passes containers to array() and dictionary(), which call it
 * again, and the text of numbers, dates and data to the read functions. A failure at any level
 * comes back as nil and ends the whole parse, so the cursor is never restored. On the way out,
 * Writer walks the tree and appends to one string, under the same nesting cap.
 */
#include "foundation/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace foundation {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimXmlSpace(std::string_view s) {
    while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// --- Scalars ---

Value readInteger(std::string_view text) {
    text = trimXmlSpace(text);
    // from_chars takes a leading minus but no plus, so the plus is removed by hand; without the
    // second test "+-5" would then pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return {};
    }
    if (text.empty()) return {};
    long long i = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), i);
    // The end pointer has to reach the end of the text: "12abc" and "0x1F" stop early, after 12
    // and after 0, and are refused.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return Value(i);
    // Only a positive number too large for the signed type gets a second try as unsigned:
    // 9223372036854775808 is one past the signed 64-bit maximum and is read below, while
    // 18446744073709551616 overflows again and gives nil.
    if (r.ec != std::errc::result_out_of_range || text.front() == '-') return {};
    unsigned long long u = 0;
    r = std::from_chars(text.data(), text.data() + text.size(), u);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return {};
    return Value(u);
}

// from_chars also reads "nan", "inf" and "infinity" in any case; a "+" is allowed before
// any number, as the platform's own writer puts one before "infinity".
Value readReal(std::string_view text) {
    text = trimXmlSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return {};
    }
    if (text.empty()) return {};
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    // A number beyond the range of a double, such as 1e999, comes back as an error and gives nil;
    // it does not turn into infinity.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return {};
    return Value(d);
}

// Dates are always whole seconds in UTC: "YYYY-MM-DDTHH:MM:SSZ".
constexpr double kFirstDate = -62167219200.0;  // 0000-01-01T00:00:00Z
constexpr double kLastDate = 253402300799.0;   // 9999-12-31T23:59:59Z

Value readDate(std::string_view text) {
    text = trimXmlSpace(text);
    // A 'd' stands for a digit and every other character for itself. Once all 20 have matched,
    // number() can convert its digits without checks of its own.
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size()) return {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return {};
    }
    const auto number = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    using namespace std::chrono;
    const year_month_day ymd{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                             day{static_cast<unsigned>(number(8, 2))}};
    const int h = number(11, 2), m = number(14, 2), s = number(17, 2);
    // The pattern lets through digits that form no date: ok() refuses month 13 or 2023-02-29, and
    // a leap second (60) is refused as well.
    if (!ymd.ok() || h > 23 || m > 59 || s > 59) return {};
    const long long daysSince1970 = sys_days{ymd}.time_since_epoch().count();
    return Value(Date{static_cast<double>(daysSince1970 * 86400 + h * 3600 + m * 60 + s)});
}

std::optional<std::string> plistDateText(Date date) {
    const double floored = std::floor(date.secondsSince1970);
    // The range is tested on the double, because converting one that long long cannot hold is
    // undefined.
    if (!(floored >= kFirstDate && floored <= kLastDate)) return std::nullopt;  // NaN too
    const auto total = static_cast<long long>(floored);
    long long dayCount = total / 86400;
    long long rest = total % 86400;
    // Division truncates toward zero, so a time before 1970 can leave a negative rest. -0.5 is
    // floored to -1, which gives day 0 and rest -1; moved by one day they become -1 and 86399,
    // written as 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --dayCount;
    }
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{dayCount}}};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), rest / 3600,
                       rest / 60 % 60, rest % 60);
}

// The Base64 text of <data> is wrapped in lines; white space anywhere in it is dropped.
Value readData(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (const char c : text)
        if (!isXmlSpace(c)) packed.push_back(c);
    const auto bytes = base64Decode(packed);
    if (!bytes) return {};
    return Value(Bytes(bytes->begin(), bytes->end()));
}

// --- Reading ---

struct Tag {
    // A view into the text being read: it stays good while the cursor moves on, but not after the
    // text is gone.
    std::string_view name;
    bool empty = false;  // <name/>
};

// Reads one property list. Every method answers false (or nil) on malformed input and the
// whole parse then answers nil; nothing is read past the end of the text.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    Value document() {
        if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a UTF-8 byte order mark
        if (!skipMisc(true)) return {};
        Tag plist;
        if (!startTag(plist) || plist.name != "plist" || plist.empty) return {};
        Tag tag;
        if (!skipMisc(false) || !startTag(tag)) return {};
        Value root = value(tag, 0);
        // Comments and white space may follow the root value, but a second value makes endTag
        // fail, as the plist must close there. The last test refuses whatever else follows the
        // closing tag.
        if (root.isNil() || !skipMisc(false) || !endTag("plist") || !skipMisc(false) || pos_ != s_.size()) return {};
        return root;
    }

  private:
    bool at(std::string_view what) const { return s_.substr(pos_).starts_with(what); }

    bool skipPast(std::string_view end) {
        const std::size_t found = s_.find(end, pos_);
        if (found == std::string_view::npos) return false;
        pos_ = found + end.size();
        return true;
    }

    // A DOCTYPE may carry an internal subset in brackets and quoted literals that hold ">".
    bool skipDoctype() {
        // Holds the quote character that opened the literal, so the other kind may stand inside
        // it. The ">" of a declaration in the internal subset is passed over because the bracket
        // count is still 1 there.
        char quote = 0;
        int brackets = 0;
        for (; pos_ < s_.size(); ++pos_) {
            const char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos_;
                return true;
            }
        }
        return false;
    }

    // Skips white space, comments and processing instructions (and, in the prolog, the
    // DOCTYPE). Stops before the next tag; false on an unterminated construct, or on text
    // that is not white space.
    bool skipMisc(bool prolog) {
        while (pos_ < s_.size()) {
            if (isXmlSpace(s_[pos_])) {
                ++pos_;
            } else if (at("<!--")) {
                pos_ += 4;
                if (!skipPast("-->")) return false;
            } else if (at("<?")) {
                // This takes in the XML declaration too; the encoding it names is not looked at,
                // as the text is always read as UTF-8.
                pos_ += 2;
                if (!skipPast("?>")) return false;
            } else if (prolog && at("<!DOCTYPE")) {
                pos_ += 9;
                if (!skipDoctype()) return false;
            } else {
                return s_[pos_] == '<';
            }
        }
        return true;
    }

    std::string_view name() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // <name attr="..." ...> or <name/>; the attributes are read and ignored.
    bool startTag(Tag& tag) {
        if (!at("<")) return false;
        ++pos_;
        tag.name = name();
        // An end tag or a comment fails here, since "/" and "!" are no name characters, so callers
        // need not rule them out first.
        if (tag.name.empty()) return false;
        while (pos_ < s_.size()) {
            const std::size_t before = pos_;
            while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
            if (at("/>")) {
                pos_ += 2;
                tag.empty = true;
                return true;
            }
            if (at(">")) {
                ++pos_;
                tag.empty = false;
                return true;
            }
            if (pos_ == before || name().empty()) return false;  // attributes need a space
            while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
            if (!at("=")) return false;
            ++pos_;
            while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
            const char quote = s_[pos_++];
            // The value runs to the next quote of the same kind, so it may hold ">" or the other
            // quote; a "<" in it is refused, as in XML itself.
            const std::size_t close = s_.find(quote, pos_);
            if (close == std::string_view::npos || s_.substr(pos_, close - pos_).find('<') != std::string_view::npos)
                return false;
            pos_ = close + 1;
        }
        return false;
    }

    bool endTag(std::string_view expected) {
        if (!at("</")) return false;
        pos_ += 2;
        if (name() != expected) return false;
        while (pos_ < s_.size() && isXmlSpace(s_[pos_])) ++pos_;
        if (!at(">")) return false;
        ++pos_;
        return true;
    }

    // "&lt;" ... "&#20013;", "&#x4E2D;". Code points that no text may hold (NUL,
    // surrogates, beyond U+10FFFF) are refused.
    bool reference(std::string& out) {
        const std::size_t semicolon = s_.find(';', pos_);
        if (semicolon == std::string_view::npos) return false;
        const std::string_view ref = s_.substr(pos_ + 1, semicolon - pos_ - 1);
        pos_ = semicolon + 1;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : kNamed) {
            if (ref == entity) {
                out.push_back(c);
                return true;
            }
        }
        if (ref.size() < 2 || ref[0] != '#') return false;
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        // Eight digits leave room for leading zeros, as in 0010FFFF, and cannot overflow 32 bits
        // in either base.
        if (digits.empty() || digits.size() > 8) return false;
        std::uint32_t cp = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        appendUtf8(out, cp);
        return true;
    }

    // Character data up to the next tag, with references decoded, comments dropped and
    // line ends ("\r\n", "\r") read as "\n". Stops before "<" of a tag.
    bool text(std::string& out) {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '<') {
                // Any other "<" ends the text, that of a CDATA section included; contents() then
                // finds no end tag there and the value is refused.
                if (!at("<!--")) return true;
                pos_ += 4;
                if (!skipPast("-->")) return false;
            } else if (c == '&') {
                if (!reference(out)) return false;
            } else if (c == '\r') {
                // Only a carriage return standing in the text itself is changed. One written as a
                // numeric reference goes through reference() and stays, which escape() relies on.
                out.push_back('\n');
                pos_ += at("\r\n") ? 2 : 1;
            } else {
                const std::size_t end = s_.find_first_of("<&\r", pos_);
                const std::size_t stop = end == std::string_view::npos ? s_.size() : end;
                out.append(s_.substr(pos_, stop - pos_));
                pos_ = stop;
            }
        }
        return false;  // the element was never closed
    }

    // The text of a simple element, whose start tag has been read.
    bool contents(const Tag& tag, std::string& out) {
        // The caller's string stays empty: an empty string or key element is the text "", while
        // the readers of integers, reals and dates refuse it afterwards.
        if (tag.empty) return true;
        return text(out) && endTag(tag.name);
    }

    // The value whose start tag has been read, `depth` containers down; nil when malformed.
    Value value(const Tag& tag, int depth) {
        const std::string_view n = tag.name;
        if (n == "dict" || n == "array") {
            // The root is at depth 0, so 64 containers may lie inside one another and a 65th is
            // refused. This also bounds the recursion through array() and dictionary(); a scalar
            // inside the 64th is still read.
            if (depth >= kJsonMaxDepth) return {};
            return n == "dict" ? dictionary(tag, depth) : array(tag, depth);
        }
        if (n == "true" || n == "false") {
            // Nothing may stand between the start and end tags of a boolean, not even white space,
            // since endTag is tried at once.
            if (!tag.empty && !endTag(n)) return {};
            return Value(n == "true");
        }
        std::string body;
        if (n == "string") {
            if (!contents(tag, body)) return {};
            return Value(std::move(body));
        }
        // An unknown element gives nil before its contents are read. That also refuses a key where
        // a value belongs, as in an array.
        if (n != "integer" && n != "real" && n != "date" && n != "data") return {};
        if (!contents(tag, body)) return {};
        if (n == "integer") return readInteger(body);
        if (n == "real") return readReal(body);
        if (n == "date") return readDate(body);
        return readData(body);
    }

    Value array(const Tag& tag, int depth) {
        Value result{Array{}};
        if (tag.empty) return result;
        Array& items = result.mutableArray();
        while (true) {
            if (!skipMisc(false)) return {};
            if (at("</")) return endTag("array") ? result : Value();
            Tag element;
            if (!startTag(element)) return {};
            Value v = value(element, depth + 1);
            if (v.isNil()) return {};
            items.push_back(std::move(v));
        }
    }

    Value dictionary(const Tag& tag, int depth) {
        Value result{Dictionary{}};
        if (tag.empty) return result;
        Dictionary& entries = result.mutableDictionary();
        while (true) {
            if (!skipMisc(false)) return {};
            if (at("</")) return endTag("dict") ? result : Value();
            Tag keyTag;
            std::string key;
            // Entries come strictly in pairs: a key without a value fails at the next startTag,
            // which meets an end tag or another key's tag that value() refuses.
            if (!startTag(keyTag) || keyTag.name != "key" || !contents(keyTag, key)) return {};
            Tag element;
            if (!skipMisc(false) || !startTag(element)) return {};
            Value v = value(element, depth + 1);
            if (v.isNil()) return {};
            // Of a repeated key the last value counts.
            entries.insert_or_assign(std::move(key), std::move(v));
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// --- Writing ---

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

void escape(std::string& out, std::string_view raw) {
    for (const char c : sanitizeUtf8(raw)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\t':
            case '\n': out.push_back(c); break;
            default:
                // The other control characters go out as numeric references, which keeps a
                // carriage return from being read back as a newline. The cast matters where char
                // is signed: the bytes of a non-ASCII letter are negative there and would pass for
                // control characters.
                if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("&#{};", static_cast<int>(c));
                else out.push_back(c);
        }
    }
}

class Writer {
  public:
    // Appends the value and answers false when it, or anything inside it, has no property list
    // form. What was written up to then stays in `out`, so the caller has to drop the whole text.
    bool write(const Value& v, int depth) {
        switch (v.kind()) {
            case Value::Kind::String: return element("string", v.str(), depth);
            case Value::Kind::Bool: line(v.asBool() ? "<true/>" : "<false/>", depth); return true;
            case Value::Kind::Integer: return element("integer", std::to_string(v.integerValue()), depth);
            case Value::Kind::Double: {
                const double d = v.doubleValue();
                if (std::isnan(d)) return element("real", "nan", depth);
                if (std::isinf(d)) return element("real", d > 0 ? "+infinity" : "-infinity", depth);
                return element("real", v.description(), depth);
            }
            case Value::Kind::Date: {
                // A date outside the years 0000 to 9999 has no text and fails the whole write.
                const auto text = plistDateText(v.asDate());
                return text && element("date", *text, depth);
            }
            case Value::Kind::Bytes: data(*v.asBytes(), depth); return true;
            case Value::Kind::Array: {
                // The same test as in Reader::value, so a tree too deep to be read back is not
                // written.
                if (depth >= kJsonMaxDepth) return false;
                if (v.asArray()->empty()) {
                    line("<array/>", depth);
                    return true;
                }
                line("<array>", depth);
                for (const Value& e : *v.asArray())
                    if (!write(e, depth + 1)) return false;
                line("</array>", depth);
                return true;
            }
            case Value::Kind::Dictionary: {
                if (depth >= kJsonMaxDepth) return false;
                if (v.asDictionary()->empty()) {
                    line("<dict/>", depth);
                    return true;
                }
                line("<dict>", depth);
                for (const auto& [key, e] : *v.asDictionary()) {
                    element("key", key, depth + 1);
                    if (!write(e, depth + 1)) return false;
                }
                line("</dict>", depth);
                return true;
            }
            // The format has no element for these, so a single one anywhere in the tree fails the
            // whole write.
            case Value::Kind::Nil:
            case Value::Kind::Null:
            case Value::Kind::Object: return false;
        }
        return false;
    }

    std::string out{kHeader};

  private:
    void indent(int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

    void line(std::string_view text, int depth) {
        indent(depth);
        out += text;
        out.push_back('\n');
    }

    // Answers true in every case, so that write() can return it directly. Text and tags share a
    // line because added white space would become part of a string.
    bool element(std::string_view tag, std::string_view text, int depth) {
        indent(depth);
        out += fmt::format("<{}>", tag);
        escape(out, text);
        out += fmt::format("</{}>\n", tag);
        return true;
    }

    // Base64 lines at the element's own indent, at most 76 columns with a tab counted as
    // 8, and never shorter than 16 characters.
    void data(const Bytes& bytes, int depth) {
        line("<data>", depth);
        // At depth 0 the width is 76 characters, or 57 bytes a line; at depth 1 it is 68, or 51
        // bytes. From depth 8 on, where 76 - 64 = 12 falls below the minimum, 16 characters hold
        // 12 bytes.
        const int width = std::max(16, 76 - 8 * depth);
        // A multiple of 3 bytes encodes without padding, so only the last line can end in "=" and
        // the lines joined together decode as one Base64 text.
        const std::size_t chunk = static_cast<std::size_t>(width / 4 * 3);
        const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (std::size_t i = 0; i < all.size(); i += chunk) line(base64Encode(all.substr(i, chunk)), depth);
        line("</data>", depth);
    }
};

}  // namespace

Value parsePropertyList(std::string_view text) {
    // The encoding is checked once for the whole text, so Reader can go byte by byte and cut views
    // out of it without looking at it again. A NUL is valid UTF-8 but not allowed in XML, hence
    // the test of its own.
    if (text.find('\0') != std::string_view::npos || sanitizeUtf8(text) != text) return {};
    return Reader(text).document();
}

std::optional<std::string> toPropertyList(const Value& value) {
    Writer writer;
    if (!writer.write(value, 0)) return std::nullopt;
    writer.out += "</plist>\n";
    // `out` is a member, which a return statement does not move by itself; without std::move the
    // whole text would be copied.
    return std::move(writer.out);
}

}  // namespace foundation
