/*
 * Implements a 16-byte tagged value: small kinds sit in its own bits, while text, containers,
 * bytes and objects sit in reference-counted nodes. Constructors make a node on the heap or in a
 * carved block piece, and marks on the node tell the release code how to free it. Readers convert
 * leniently and answer zero, empty or nil for a kind that does not fit. Mutators first make a
 * shared node private, so other holders don't see the change. Letting a container go batches the
 * counts of its keys per thread.
 */
#include "foundation/Value.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/Blocks.h"
#include "foundation/Strings.h"

namespace foundation {

// The text carries the object's address, so it differs between objects and between runs.
std::string Object::description() const { return fmt::format("<Object {}>", fmt::ptr(this)); }

namespace {

// Nesting below this prints as "..." in a text form; text forms are for people and logs.
constexpr int kDescriptionMaxDepth = 256;

// Exact as a double, whereas LLONG_MAX is not and would round up to this same number; range checks
// therefore compare against it.
constexpr double kTwoPow63 = 9223372036854775808.0;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return i;
}

// Reads blanks, one optional sign and digits, and ignores whatever follows: "12abc" is 12, and a
// text without leading digits is 0.
long long integerFromString(std::string_view s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate negatively so LLONG_MIN is reachable, then saturate on overflow.
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int digit = s[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. Division truncates toward
        // zero, which gives the exact lowest v allowed: with v at -922337203685477580, digit 8
        // passes and reaches LLONG_MIN, while digit 9 has the limit -922337203685477579 and
        // saturates.
        if (v < (LLONG_MIN + digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        v = v * 10 - digit;
    }
    if (negative) return v;
    // LLONG_MIN has no positive counterpart, so "9223372036854775808" becomes LLONG_MAX instead of
    // overflowing in the negation.
    return v == LLONG_MIN ? LLONG_MAX : -v;
}

// Casting a NaN or an out-of-range double to an integer is undefined, so those are settled first.
// The lower test is strict because -2^63 itself fits.
long long integerFromDouble(double d) {
    if (std::isnan(d)) return 0;
    if (d >= kTwoPow63) return LLONG_MAX;
    if (d < -kTwoPow63) return LLONG_MIN;
    return static_cast<long long>(d);  // truncates toward zero
}

// The longest prefix of `s` (after blanks) that reads as a decimal number; locale-free.
double doubleFromString(std::string_view s) {
    std::size_t i = skipBlanks(s);
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t mantissa = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    std::size_t digits = i - mantissa;
    if (i < s.size() && s[i] == '.') {
        const std::size_t frac = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        digits += i - frac;
    }
    // Digits on either side of the point are enough, so ".5" and "5." both read, while "-" or "."
    // alone gives 0.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // The exponent joins the number only when a digit follows it; "2e" and "2e+" both read as
        // 2.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    // from_chars takes no leading '+'.
    const std::size_t from = s[start] == '+' ? start + 1 : start;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + from, s.data() + i, value);
    (void)ptr;
    // from_chars leaves `value` untouched in this case, so the result has to be made here: "1e999"
    // becomes infinity and "-1e-999" becomes -0.0.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the sign of the exponent tells which.
        const std::string_view text = s.substr(from, i - from);
        const std::size_t e = text.find_first_of("eE");
        // Reading text[e + 1] stays in range because an 'e' was accepted above only with a digit
        // after it.
        const bool huge = e == std::string_view::npos || text[e + 1] != '-';
        const bool negative = s[start] == '-';
        if (huge) return negative ? -HUGE_VAL : HUGE_VAL;
        return negative ? -0.0 : 0.0;
    }
    return ec == std::errc() ? value : 0;
}

// The first character after the blanks decides for Y, y, T and t. Otherwise the text is true when
// a digit 1 to 9 follows an optional sign and any zeros: "-07" is true, while "no" and "0.5" are
// false.
bool boolFromString(std::string_view s) {
    std::size_t i = skipBlanks(s);
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
    if (c == '+' || c == '-') ++i;
    while (i < s.size() && s[i] == '0') ++i;
    return i < s.size() && s[i] >= '1' && s[i] <= '9';
}

// Shortest text that reads back to the same double, laid out as "%.17g" would lay it out
// (fixed for exponents -4..16, so 1400000000.0 stays "1400000000").
void appendDouble(std::string& out, double d) {
    char buf[64];
    // Written in scientific form first to learn the exponent: 1400000000.0 gives "1.4e+09",
    // exponent 9, and is written again as fixed. 1e17 keeps its scientific form.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    if (std::isfinite(d)) {
        const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t e = sci.find('e');
        int exponent = 0;
        // from_chars refuses a '+', so it is stepped over; a '-' is part of what it reads.
        std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
        if (exponent >= -4 && exponent < 17) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    }
    out.append(buf, r.ptr);
}

void appendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (const char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast to unsigned keeps UTF-8 bytes, negative where char is signed, from
                // being taken for control characters.
                if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                else out.push_back(c);
        }
    }
    out.push_back('"');
}

// Floor rather than truncation keeps times before 1970 in the right second: -0.5 prints as
// 1969-12-31 23:59:59. The bound keeps the cast to time_t in range, and NaN fails the finite test.
std::string dateText(Date d) {
    const double floored = std::floor(d.secondsSince1970);
    if (!std::isfinite(floored) || std::fabs(floored) > 1e15) return "(invalid date)";
    const auto t = static_cast<std::time_t>(floored);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "(invalid date)";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string bytesText(const Bytes& b) {
    std::string out = "<";
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A space goes before every fifth byte counted from the last one, giving groups of four
        // such as <01020304 05>.
        if (i > 0 && i % 4 == 0) out.push_back(' ');
        out += fmt::format("{:02x}", b[i]);
    }
    out.push_back('>');
    return out;
}

// Compares as integers, since turning i into a double could round it: 9007199254740993 would
// become 9007199254740992.0 and seem equal to it. The range test is written negated so that NaN
// fails it too, and it makes the cast valid.
bool equalIntegerDouble(long long i, double d) {
    if (!(d >= -kTwoPow63 && d < kTwoPow63) || d != std::trunc(d)) return false;
    return static_cast<long long>(d) == i;
}

// The number as the platform's number object holds it: an integer or a double.
struct Numeric {
    // Tells which of the two numbers below is meaningful; the other is just zero.
    bool isDouble;
    long long i;
    double d;
};

}  // namespace

// --- shared strings ---

SharedString::SharedString(const char* s) {
    // A null or empty text gets no node, so for SharedString "empty" and "no node" are the same
    // state. The Value constructor that takes one relies on this.
    if (s && *s) node_ = new Node(s);
}
SharedString::SharedString(std::string s) {
    if (!s.empty()) node_ = new Node(std::move(s));
}
SharedString::SharedString(std::string_view s) {
    if (!s.empty()) node_ = new Node(s);
}

const std::string& SharedString::emptyText() noexcept {
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& os, const SharedString& s) { return os << s.view(); }

// --- construction ---

// Replies hold millions of values: the layout is part of what a reply costs.
static_assert(sizeof(Value) == 16);
// Value takes 16 of these bytes, which leaves a key 8 at most. A larger key type fails to build
// here.
static_assert(sizeof(Dictionary::value_type) == 24);

namespace {

// Nodes made here carry no block mark, which is how freeNode knows to use delete.
template <class T, class... Args>
detail::Shared<T>* makeNode(Args&&... args) {
    return new detail::Shared<T>(std::forward<Args>(args)...);
}

template <class T, class... Args>
detail::Shared<T>* makeBlockNode(Args&&... args) {
    using Node = detail::Shared<T>;
    // The node's size is known at compile time, so a type too large for a piece is caught in the
    // build.
    static_assert(sizeof(Node) <= blocks::kMaxPieceBytes);
    void* memory = blocks::carve(sizeof(Node), alignof(Node));
    try {
        auto* node = new (memory) Node(std::forward<Args>(args)...);
        // Marked only once constructed. From then on freeNode runs the destructor by hand and
        // returns the piece, since delete on carved memory would be undefined.
        node->markInBlock();
        return node;
    } catch (...) {
        // The constructor threw, so there is no node to destroy, only the piece to give back.
        blocks::release(memory, sizeof(Node));
        throw;
    }
}

// Must be told the node's true type: both the destructor and the size handed back to the blocks
// come from T.
template <class T>
void freeNode(detail::Shared<T>* node) noexcept {
    if (node->inBlock()) {
        node->~Shared<T>();
        blocks::release(node, sizeof(*node));
    } else {
        delete node;
    }
}

using StringNode = detail::Shared<std::string>;
using BlockText = detail::BlockText;
using ArrayNode = detail::Shared<Array>;
using DictionaryNode = detail::Shared<Dictionary>;
using BytesNode = detail::Shared<Bytes>;
using ObjectNode = detail::Shared<std::shared_ptr<Object>>;

// A text that fits a piece keeps its characters there; a longer one keeps them on the heap.
detail::RefCounted* makeBlockText(std::string_view s) {
    const std::size_t bytes = BlockText::bytesFor(s.size());
    // The fallback puts a std::string node in the piece. It has the in-block mark but not the
    // block-text mark, so a string value may hold either layout and readers have to ask which.
    if (bytes > blocks::kMaxPieceBytes) return makeBlockNode<std::string>(s);
    void* memory = blocks::carve(bytes, alignof(BlockText));
    auto* node = new (memory) BlockText(static_cast<std::uint32_t>(s.size()));
    if (!s.empty()) std::memcpy(node->chars(), s.data(), s.size());
    // The terminator sits one past the counted characters, so bytesFor has to leave room for it.
    node->chars()[s.size()] = '\0';
    node->markBlockText();
    return node;
}

void freeBlockText(BlockText* node) noexcept {
    // The size is read before the destructor runs, because it is stored in the node being
    // destroyed.
    const std::size_t bytes = BlockText::bytesFor(node->size);
    node->~BlockText();
    blocks::release(node, bytes);
}

}  // namespace

void SharedString::destroy(Node* node) noexcept { freeNode(node); }

Value Value::null() {
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value::Value(bool b) : kind_(Kind::Bool) { bits_.b = b; }
Value::Value(int i) : Value(static_cast<long long>(i)) {}
Value::Value(long i) : Value(static_cast<long long>(i)) {}
Value::Value(long long i) : kind_(Kind::Integer) { bits_.i = i; }
Value::Value(unsigned i) : Value(static_cast<long long>(i)) {}
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i) {
    // Values above LLONG_MAX do not fit the integer kind and become doubles, with rounding:
    // 18446744073709551615 is held as 18446744073709551616.0.
    if (i > static_cast<unsigned long long>(LLONG_MAX)) {
        kind_ = Kind::Double;
        bits_.d = static_cast<double>(i);
    } else {
        kind_ = Kind::Integer;
        bits_.i = static_cast<long long>(i);
    }
}
Value::Value(double d) : kind_(Kind::Double) { bits_.d = d; }
Value::Value(const char* s) {
    // A null pointer adopts no node and leaves the default state, whereas "" still becomes a
    // string.
    if (s) adopt(Kind::String, makeNode<std::string>(s));
}
Value::Value(std::string s) { adopt(Kind::String, makeNode<std::string>(std::move(s))); }
Value::Value(std::string_view s) { adopt(Kind::String, makeNode<std::string>(s)); }
Value::Value(SharedString s) {
    // The empty text has no node of its own.
    if (!s.node_) s = SharedString(new StringNode());
    // Clearing node_ hands the reference over; otherwise the parameter's destructor would release
    // a node this value still uses.
    adopt(Kind::String, std::exchange(s.node_, nullptr));
}
Value::Value(Array a) { adopt(Kind::Array, makeNode<Array>(std::move(a))); }
Value::Value(Dictionary d) { adopt(Kind::Dictionary, makeNode<Dictionary>(std::move(d))); }
Value::Value(std::initializer_list<std::pair<const std::string, Value>> dict) {
    adopt(Kind::Dictionary, makeNode<Dictionary>(dict));
}
Value::Value(Bytes b) { adopt(Kind::Bytes, makeNode<Bytes>(std::move(b))); }
Value::Value(InBlock, std::string_view s) {
    kind_ = Kind::String;
    // makeBlockText returns one of two node types, so the pointer is stored through their common
    // base.
    bits_.node = makeBlockText(s);
}
Value::Value(InBlock, Array a) { adopt(Kind::Array, makeBlockNode<Array>(std::move(a))); }
Value::Value(InBlock, Dictionary d) { adopt(Kind::Dictionary, makeBlockNode<Dictionary>(std::move(d))); }
Value::Value(Date d) : kind_(Kind::Date) { bits_.d = d.secondsSince1970; }
Value::Value(std::shared_ptr<Object> o) {
    if (o) adopt(Kind::Object, makeNode<std::shared_ptr<Object>>(std::move(o)));
}

namespace {

// How far ahead of the value it lets go a container asks for a value's node.
constexpr std::size_t kAhead = 8;

// The keys of the dictionaries of a tree that is going. A reply's keys are shared by every
// dictionary of it, so each entry let go would take a locked subtraction from the same few
// warm counts, thousands of them per page. While a tree goes they are counted here instead,
// and each key's count settles once when the outermost container has gone (or when another
// key wants its slot): every node still goes before the tree's release returns.
class KeyDrops {
  public:
    // The tree's own pieces go in one batch of the blocks' too: its containers, entries and
    // texts lie in a few blocks, each settled once.
    void enter() noexcept {
        // Blocks are batched at every depth, while the keys wait for the outermost leave.
        blocks::beginBatch();
        ++depth_;
    }
    void leave() noexcept {
        // Keys settle before the batch ends, so key nodes freed here are still part of it. Nested
        // containers only lower the depth.
        if (--depth_ == 0 && filled_ != 0) settleAll();
        blocks::endBatch();
    }
    void drop(StringNode* key) noexcept {
        // The low four address bits are dropped before choosing among 64 slots: address 0x1230
        // gives 0x123, or 291, and slot 35.
        const std::size_t slot = (reinterpret_cast<std::uintptr_t>(key) >> 4) % kSlots;
        const std::uint64_t bit = std::uint64_t{1} << slot;
        if (filled_ & bit) {
            if (keys_[slot] == key) {
                ++counts_[slot];
                return;
            }
            // Another key holds the slot. Its counted references must be subtracted before it is
            // overwritten, or its node would never be freed.
            settle(slot);
        }
        filled_ |= bit;
        keys_[slot] = key;
        counts_[slot] = 1;
    }

  private:
    // Must not exceed 64, as each slot has one bit in filled_.
    static constexpr std::size_t kSlots = 64;
    void settle(std::size_t slot) noexcept {
        // Subtracts all the gathered references at once; a true answer means none remain and the
        // node is freed here.
        if (keys_[slot]->release(counts_[slot])) freeNode(keys_[slot]);
    }
    void settleAll() noexcept {
        // filled_ is cleared first, then the lowest set bit is taken and removed each turn: binary
        // 10100 settles slot 2, then slot 4.
        for (std::uint64_t left = std::exchange(filled_, 0); left != 0; left &= left - 1)
            settle(static_cast<std::size_t>(__builtin_ctzll(left)));
    }

    int depth_ = 0;
    // Bit n says that slot n holds a key and a count; the two arrays below start uninitialised and
    // are read only where the bit is set.
    std::uint64_t filled_ = 0;
    StringNode* keys_[kSlots];
    std::size_t counts_[kSlots];
};
// One per thread, so counting needs no lock even when trees go on several threads at once.
thread_local KeyDrops keyDrops;

}  // namespace

// Gives up one reference, and frees the node by its kind if that was the last. Valid only for
// kinds that hold a node, because the first line follows the pointer before looking at the kind.
void Value::releaseNode() noexcept {
    if (!detail::nodeOf(bits_.node)->release()) return;
    switch (kind_) {
        case Kind::String:
            // Both string layouts share one kind, so the mark on the node chooses the matching way
            // to free it.
            if (detail::nodeOf(bits_.node)->blockText()) freeBlockText(static_cast<BlockText*>(bits_.node));
            else freeNode(node<std::string>());
            break;
        // A container lets go of its values in order, each one's node asked for a few values
        // ahead: the nodes of a tree let go on another thread than the one that made it are
        // cold, and this way their misses overlap instead of each one waiting for the last.
        case Kind::Array: {
            KeyDrops& keys = keyDrops;
            keys.enter();
            // This was the last reference, so the elements can be emptied in place without anyone
            // seeing it.
            Array& elements = node<Array>()->value;
            const std::size_t n = elements.size();
            for (std::size_t i = 0; i < n && i < kAhead; ++i) elements[i].prefetchNode();
            for (std::size_t i = 0; i < n; ++i) {
                if (i + kAhead < n) elements[i + kAhead].prefetchNode();
                // Takes the element over and lets it go at the end of this turn. An inner
                // container comes back through releaseNode and raises the depth.
                Value dropped(std::move(elements[i]));
            }
            freeNode(node<Array>());
            keys.leave();
            break;
        }
        case Kind::Dictionary: {
            KeyDrops& keys = keyDrops;
            keys.enter();
            Dictionary& entries = node<Dictionary>()->value;
            const auto first = entries.begin();
            const std::size_t n = entries.size();
            for (std::size_t i = 0; i < n && i < kAhead; ++i) first[i].second.prefetchNode();
            for (std::size_t i = 0; i < n; ++i) {
                if (i + kAhead < n) first[i + kAhead].second.prefetchNode();
                Value dropped(std::move(first[i].second));
                // The entry's pointer is cleared so that destroying the dictionary below does not
                // release the key a second time. An empty key has no node and is skipped.
                if (StringNode* key = std::exchange(first[i].first.node_, nullptr)) keys.drop(key);
            }
            // The container goes before leave, so its own piece falls within the batch as well.
            freeNode(node<Dictionary>());
            keys.leave();
            break;
        }
        case Kind::Bytes: freeNode(node<Bytes>()); break;
        case Kind::Object: freeNode(node<std::shared_ptr<Object>>()); break;
        default: break;
    }
}

Dictionary::Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries) {
    entries_.reserve(entries.size());
    for (const auto& [key, value] : entries) try_emplace(key, value);
}

// One lasting nil that lookups can return by reference, so a chain such as v["a"]["b"] works when
// "a" is missing.
const Value& nilValue() {
    static const Value nil;
    return nil;
}

// --- kinds ---

bool Value::isNumber() const {
    // Booleans count as numbers, which lets them equal 1 and 0 in operator== and lets stringValue
    // turn them into text.
    const Kind k = kind();
    return k == Kind::Bool || k == Kind::Integer || k == Kind::Double;
}

// Judges content, not truth: the number 0 is not empty, while nil, null, "" and a container
// without members are.
bool Value::isEmpty() const {
    switch (kind()) {
        case Kind::Nil:
        case Kind::Null: return true;
        case Kind::String: return view().empty();
        case Kind::Array: return node<Array>()->value.empty();
        case Kind::Dictionary: return node<Dictionary>()->value.empty();
        default: return false;
    }
}

// --- readers ---

namespace {

void appendDescription(std::string& out, const Value& v, int depth, bool nested);

void appendContainer(std::string& out, const Value& v, int depth) {
    // The outermost container has depth 0, so levels 0 to 255 are written out and a container at
    // 256 becomes dots. This also bounds the recursion between this function and
    // appendDescription.
    if (depth >= kDescriptionMaxDepth) {
        out += "...";
        return;
    }
    if (const Array* a = v.asArray()) {
        out.push_back('[');
        bool first = true;
        for (const Value& e : *a) {
            if (!first) out.push_back(',');
            first = false;
            appendDescription(out, e, depth + 1, true);
        }
        out.push_back(']');
    } else if (const Dictionary* d = v.asDictionary()) {
        out.push_back('{');
        bool first = true;
        for (const auto& [k, e] : *d) {
            if (!first) out.push_back(',');
            first = false;
            appendQuoted(out, k);
            out.push_back(':');
            appendDescription(out, e, depth + 1, true);
        }
        out.push_back('}');
    }
}

// Inside a container the text reads like JSON: strings quoted, null as null.
void appendDescription(std::string& out, const Value& v, int depth, bool nested) {
    switch (v.kind()) {
        case Value::Kind::Array:
        case Value::Kind::Dictionary: appendContainer(out, v, depth); return;
        case Value::Kind::Null:
            if (nested) out += "null";
            return;
        case Value::Kind::Nil: out += nested ? "null" : "(null)"; return;
        case Value::Kind::String:
            if (nested) appendQuoted(out, v.view());
            else out += v.view();
            return;
        case Value::Kind::Bytes:
        case Value::Kind::Date:
        case Value::Kind::Object:
            // Quoted because their text forms, such as <0102> or a date, would not read as a JSON
            // value.
            if (nested) appendQuoted(out, v.description());
            else out += v.description();
            return;
        // Numbers use their plain text, so a boolean inside a container prints as 1 or 0, not as
        // true or false.
        default: out += v.description(); return;
    }
}

}  // namespace

// Null gives an empty text and nil gives "(null)", although both print as null inside a container.
std::string Value::description() const {
    switch (kind()) {
        case Kind::Nil: return "(null)";
        case Kind::Null: return {};
        case Kind::Bool: return bits_.b ? "1" : "0";
        case Kind::Integer: return std::to_string(bits_.i);
        case Kind::Double: {
            std::string out;
            appendDouble(out, bits_.d);
            return out;
        }
        case Kind::String: return std::string(view());
        case Kind::Array:
        case Kind::Dictionary: {
            std::string out;
            appendContainer(out, *this, 0);
            return out;
        }
        case Kind::Bytes: return bytesText(node<Bytes>()->value);
        case Kind::Date: return dateText(Date{bits_.d});
        case Kind::Object: return node<std::shared_ptr<Object>>()->value->description();
    }
    return {};
}

long long Value::integerValue() const {
    switch (kind()) {
        case Kind::Bool: return bits_.b ? 1 : 0;
        case Kind::Integer: return bits_.i;
        case Kind::Double: return integerFromDouble(bits_.d);
        case Kind::String: return integerFromString(view());
        default: return 0;
    }
}

int Value::intValue() const {
    const long long v = integerValue();
    // Clamps rather than wraps: 3000000000 becomes 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool Value::boolValue() const {
    switch (kind()) {
        case Kind::Bool: return bits_.b;
        case Kind::Integer: return bits_.i != 0;
        case Kind::Double: return bits_.d != 0;  // NaN counts as != 0
        case Kind::String: return boolFromString(view());
        default: return false;
    }
}

double Value::doubleValue() const {
    switch (kind()) {
        case Kind::Bool: return bits_.b ? 1 : 0;
        case Kind::Integer: return static_cast<double>(bits_.i);
        case Kind::Double: return bits_.d;
        case Kind::String: return doubleFromString(view());
        default: return 0;
    }
}

// Counted in UTF-16 units, so a text of one U+1F600 has length 2 although it takes 4 bytes.
std::size_t Value::length() const { return isString() ? utf16Length(view()) : 0; }

bool Value::isEqualToString(std::string_view s) const { return isString() && view() == s; }

// Numbers become their description, so true gives "1"; kinds other than strings and numbers give
// nil, not an empty text.
Value Value::stringValue() const {
    if (isString()) return *this;
    if (isNumber()) return Value(description());
    return {};
}

// The view points into the node and is good only while something keeps that node alive.
std::string_view Value::view() const noexcept { return isString() ? detail::textOf(bits_.node) : std::string_view(); }

// A block text holds no std::string, so the first call makes one and leaves it in the node for
// later calls. Code that only reads characters can use view() and avoid that allocation.
const std::string& Value::str() const {
    static const std::string empty;
    if (!isString()) return empty;
    if (!detail::nodeOf(bits_.node)->blockText()) return node<std::string>()->value;
    auto* text = static_cast<BlockText*>(bits_.node);
    std::string* made = text->made.load(std::memory_order_acquire);
    if (made) return *made;
    // Several threads may ask at once: the first string stored is everyone's.
    auto* fresh = new std::string(text->view());
    // The release half publishes the finished string to the acquiring loads. On failure `made`
    // receives the pointer another thread stored, so this thread deletes its own copy and returns
    // that one.
    if (text->made.compare_exchange_strong(made, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return *fresh;
    delete fresh;
    return *made;
}

const Value& Value::operator[](std::string_view key) const {
    if (const Dictionary* d = asDictionary()) {
        const auto it = d->find(key);
        if (it != d->end()) return it->second;
    }
    return nilValue();
}

// An index past the end, or a value that is not an array, gives nil rather than an error.
const Value& Value::operator[](std::size_t index) const {
    if (const Array* a = asArray(); a && index < a->size()) return (*a)[index];
    return nilValue();
}

std::size_t Value::count() const {
    if (const Array* a = asArray()) return a->size();
    if (const Dictionary* d = asDictionary()) return d->size();
    return 0;
}

const Array* Value::asArray() const { return isArray() ? &node<Array>()->value : nullptr; }

const Dictionary* Value::asDictionary() const { return isDictionary() ? &node<Dictionary>()->value : nullptr; }

const Bytes* Value::asBytes() const { return isBytes() ? &node<Bytes>()->value : nullptr; }

std::shared_ptr<Object> Value::asObject() const {
    return isObject() ? node<std::shared_ptr<Object>>()->value : nullptr;
}

Date Value::asDate() const { return isDate() ? Date{bits_.d} : Date{}; }

// Strict, unlike boolValue: the integer 1 or the text "YES" gives false here.
bool Value::asBool() const { return isBool() && bits_.b; }

// --- mutation ---

template <class T>
T& Value::unshare() {
    if (detail::nodeOf(bits_.node)->shared()) {
        auto* copy = makeNode<T>(node<T>()->value);
        // A full release rather than a bare decrement, since the other holders may have let go in
        // the meantime and left this reference the last.
        releaseNode();
        bits_.node = copy;
    }
    return node<T>()->value;
}

Array& Value::mutableArray() {
    // Any other kind is replaced by an empty array, so appending to a string discards the text.
    if (!isArray()) *this = Value(Array());
    return unshare<Array>();
}

Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) *this = Value(Dictionary());
    return unshare<Dictionary>();
}

void Value::set(std::string_view key, Value v) {
    // Runs before the nil check, so setting nil on a value of another kind still turns it into an
    // empty dictionary.
    Dictionary& d = mutableDictionary();
    if (v.isNil()) {
        const auto it = d.find(key);
        if (it != d.end()) d.erase(it);
        return;
    }
    const auto it = d.find(key);
    // An existing entry is overwritten in place, which keeps its key node.
    if (it != d.end()) it->second = std::move(v);
    else d.emplace(key, std::move(v));
}

void Value::remove(std::string_view key) {
    // A value that is not a dictionary has no key to remove and stays what it is.
    if (!isDictionary()) return;
    Dictionary& d = mutableDictionary();
    const auto it = d.find(key);
    if (it != d.end()) d.erase(it);
}

// The argument is taken by value, so appending an array to itself stores its earlier contents and
// not a cycle.
void Value::append(Value v) { mutableArray().push_back(std::move(v)); }

// --- equality ---

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        auto numeric = [](const Value& v) -> Numeric {
            if (v.isDouble()) return {true, 0, v.bits_.d};
            return {false, v.integerValue(), 0};
        };
        const Numeric a = numeric(*this), b = numeric(other);
        if (!a.isDouble && !b.isDouble) return a.i == b.i;
        // NaN is unequal to everything here, itself included.
        if (a.isDouble && b.isDouble) return a.d == b.d;
        return a.isDouble ? equalIntegerDouble(b.i, a.d) : equalIntegerDouble(a.i, b.d);
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Nil:
        case Kind::Null: return true;
        case Kind::String: return bits_.node == other.bits_.node || view() == other.view();
        case Kind::Array: {
            const Array* a = asArray();
            const Array* b = other.asArray();
            // The same node is equal without a walk. An array holding NaN therefore equals a value
            // sharing its node, though an element-by-element comparison would say no.
            return a == b || *a == *b;
        }
        case Kind::Dictionary: {
            const Dictionary* a = asDictionary();
            const Dictionary* b = other.asDictionary();
            return a == b || *a == *b;
        }
        case Kind::Bytes: {
            const Bytes* a = asBytes();
            const Bytes* b = other.asBytes();
            return a == b || *a == *b;
        }
        case Kind::Date: return bits_.d == other.bits_.d;
        // Objects are equal only when they are the same object; their contents are not compared.
        case Kind::Object: return asObject() == other.asObject();
        default: return false;
    }
}

}  // namespace foundation
