#include "foundation/Json.h"

#include <emmintrin.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/JsonMember.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace foundation {

namespace {

// Whether two texts are equal. Keys and shared texts are short: up to 16 bytes they are
// compared in two loads each rather than by a call.
inline bool sameText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* const p = a.data();
    const char* const q = b.data();
    const auto load8 = [](const char* at) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    const auto load4 = [](const char* at) {
        std::uint32_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    if (n >= 8) {
        if (n > 16) return std::memcmp(p, q, n) == 0;
        // The first eight bytes and the last eight, which overlap below 16.
        return ((load8(p) ^ load8(q)) | (load8(p + n - 8) ^ load8(q + n - 8))) == 0;
    }
    if (n >= 4) return ((load4(p) ^ load4(q)) | (load4(p + n - 4) ^ load4(q + n - 4))) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// The hash of a short text (at most 16 bytes) from the same loads, mixed by multiplying:
// the general string hash cost more than the lookup it serves.
inline std::size_t shortTextHash(std::string_view s) noexcept {
    const std::size_t n = s.size();
    const char* const p = s.data();
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (n >= 8) {
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        first = a;
        last = b;
    } else if (n > 0) {
        first = static_cast<unsigned char>(p[0]) | static_cast<unsigned>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<unsigned>(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    std::uint64_t h = (first * 0x9E3779B97F4A7C15ULL) ^ (last + n) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

// Short texts read so far, each held once, in one open-addressed block: no allocation per
// text, as a node-based table would make, for texts that are mostly read once (ids).
class SharedTexts {
  public:
    using Slot = BulkCopies<Value>;

    std::size_t size() const { return used_; }
    // The slot holding `s` (at most 16 bytes), or the empty (nil) slot where it would go.
    Slot& slotFor(std::string_view s) {
        if (slots_.empty()) slots_.resize(kFirstSlots);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = shortTextHash(s) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.original().isNil() || sameText(slot.original().view(), s)) return slot;
        }
    }
    // Puts `v` in the empty slot that slotFor answered for its text.
    void fill(Slot& slot, const Value& v) {
        slot = Slot(v);
        if (++used_ * 2 > slots_.size()) grow();
    }

  private:
    static constexpr std::size_t kFirstSlots = 16;

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (Slot& slot : old) {
            if (slot.original().isNil()) continue;
            std::size_t i = shortTextHash(slot.original().view()) & mask;
            while (!slots_[i].original().isNil()) i = (i + 1) & mask;
            slots_[i] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;  // nil where empty; a power of two long, at most half full
    std::size_t used_ = 0;
};

// Assembles a tree of Values from a reader's events. The elements of every open container
// wait on two stacks shared by all levels and move into their container when it closes, so
// each array and dictionary is made once at its exact size and a dictionary's keys are
// sorted once rather than shifted on every insert. A key text is made once per reply and
// shared by every entry under it: replies repeat a few keys in thousands of dictionaries.
// Short texts are shared the same way (names, states, tags, "0" and "1" come back again and
// again), while a longer one is rarely repeated and is made on its own.
class TreeAssembler {
  public:
    explicit TreeAssembler(int maxDepth) : maxDepth_(maxDepth) {}

    void add(Value v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().object) {
            open_.back().entries.emplace_back(std::move(key_), std::move(v));
        } else {
            items_.push_back(std::move(v));
        }
    }
    void addString(std::string_view s) {
        if (s.size() > kMaxSharedTextBytes) {
            add(Value(Value::InBlock{}, s));
            return;
        }
        SharedTexts::Slot& shared = texts_.slotFor(s);
        if (!shared.original().isNil()) {
            add(shared.copy());
            return;
        }
        Value v(Value::InBlock{}, s);
        if (texts_.size() < kMaxSharedTexts) texts_.fill(shared, v);
        add(std::move(v));
    }
    // The key that key() would guess for the next one of the innermost record, when the
    // input's bytes can be matched against it as they are (see KnownKey::literal); else empty.
    std::string_view likelyKey() const {
        const KnownKey* const guess = likely();
        return guess && guess->literal ? guess->view : std::string_view();
    }
    // As key() for the key likelyKey() answered.
    void likelyKeyRead() {
        KnownKey* const known = likely();
        // Already linked: as the guess it is the last key's next, or the record's first.
        if (lastKey_) inOrder_ = inOrder_ && lastKey_->nextComesAfter;
        lastKey_ = known;
        key_ = known->text.copy();
    }

    void key(std::string_view k) {
        // Records of one kind repeat their keys in one order: the key read after another in
        // one record is most often the one read after it the time before, and the first key
        // of a record the one first in the last record under the same key, which one
        // comparison confirms without hashing the text. Kept per record, so that a record
        // nested between two keys does not break the chain.
        //
        // Whether the record's keys come in order so far follows the same chain: the order of
        // a key and the one after it is worked out when they are first linked, so a record
        // read in order needs no comparison at its close.
        KnownKey* known = nullptr;
        KnownKey* const guess = likely();
        if (guess && sameText(guess->view, k)) {
            known = guess;
        } else if (const auto it = keys_.find(k); it != keys_.end()) {
            known = it->second;
        } else if (keys_.size() < kMaxSharedKeys) {
            known = &knownKeys_.emplace_back(SharedString(k));
            keys_.emplace(known->view, known);
        } else {
            // A reply of endless distinct keys is read all the same, just without sharing them.
            key_ = SharedString(k);
            lastKey_ = nullptr;
            inOrder_ = false;
            return;
        }
        if (lastKey_) {
            if (lastKey_->next != known) {
                lastKey_->next = known;
                lastKey_->nextComesAfter = keyBefore(lastKey_->view, known->view);
            }
            inOrder_ = inOrder_ && lastKey_->nextComesAfter;
        } else if (inside_) {
            inside_->first = known;
        }
        lastKey_ = known;
        key_ = known->text.copy();
    }

    // False when the container would nest deeper than the cap.
    bool beginArray() { return begin(false, items_.size()); }
    bool beginObject() {
        if (!begin(true, 0)) return false;
        // Made in place, at the size of the last record of its kind: records of one kind
        // mostly have the same keys.
        Dictionary::Entries& entries = open_.back().entries;
        entries = Dictionary::blockEntries();
        entries.reserve(inside_ && inside_->fields != KnownKey::kNoRecord ? inside_->fields : kFirstRecordFields);
        return true;
    }

    void endArray() {
        const std::size_t mark = close();
        Array a(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(mark)),
                std::make_move_iterator(items_.end()));
        items_.resize(mark);
        add(Value(Value::InBlock{}, std::move(a)));
    }

    void endObject() {
        Dictionary::Entries entries = std::move(open_.back().entries);
        const bool inOrder = inOrder_;
        KnownKey* const kind = inside_;
        close();
        if (!inOrder) entries.erase(sortKeepingLast(entries.begin(), entries.end()), entries.end());
        // Room made for a larger record of the kind is given back, so that a reply of records
        // of changing sizes holds no more than its entries and a few to spare.
        if (entries.capacity() - entries.size() > kSpareFields) entries.shrink_to_fit();
        if (kind) kind->fields = static_cast<std::uint32_t>(std::min(entries.size(), kMostFieldsMadeRoomFor));
        add(Value(Value::InBlock{}, Dictionary::fromSorted(std::move(entries))));
    }

    Value take() { return std::move(root_); }

  private:
    struct KnownKey;
    struct Open {
        bool object;
        std::size_t mark;             // where the container's elements start on their stack
        SharedString keyInParent;     // the key it goes under when its parent is a dictionary
        KnownKey* parentLastKey;      // the parent's last key read, taken up again at the close
        KnownKey* parentInside;       // the key the parent is under, taken up again at the close
        bool parentInOrder;           // whether the parent's keys came in order so far
        Dictionary::Entries entries;  // a dictionary's entries so far, in their own block piece
    };
    using Field = Dictionary::value_type;
    using FieldIt = Dictionary::Entries::iterator;
    struct KnownKey {
        explicit KnownKey(SharedString t)
            : text(std::move(t)), view(text.original().view()), literal(std::ranges::none_of(view, [](char c) {
                  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
              })) {}
        // Handed to every entry under the key: a reply repeats it in thousands of records.
        BulkCopies<SharedString> text;
        std::string_view view;        // of text, at hand without going through it
        KnownKey* next = nullptr;     // the key read after it in a record last time
        KnownKey* first = nullptr;    // the first key of the last record under it
        bool nextComesAfter = false;  // whether next comes after it in key order
        // The entries of the last record under it, which the next one is made room for.
        static constexpr std::uint32_t kNoRecord = ~std::uint32_t{0};
        std::uint32_t fields = kNoRecord;
        // Whether it is written as it reads, with no escape: no quote, backslash or control
        // character. Such a key's very bytes, then a quote, are that key; its bytes are
        // well-formed UTF-8, having been read as a key before.
        bool literal;
    };

    KnownKey* likely() const { return lastKey_ ? lastKey_->next : inside_ ? inside_->first : nullptr; }

    bool begin(bool object, std::size_t mark) {
        if (static_cast<int>(open_.size()) >= maxDepth_) return false;
        // A record in a list goes under the list's key, as its neighbours do.
        KnownKey* const under = open_.empty() || !open_.back().object ? inside_ : lastKey_;
        open_.push_back({object, mark, std::move(key_), lastKey_, inside_, inOrder_, {}});
        inside_ = under;
        lastKey_ = nullptr;
        inOrder_ = true;
        return true;
    }
    // Closes the innermost container; answers where its elements start.
    std::size_t close() {
        Open& top = open_.back();
        const std::size_t mark = top.mark;
        key_ = std::move(top.keyInParent);
        lastKey_ = top.parentLastKey;
        inside_ = top.parentInside;
        inOrder_ = top.parentInOrder;
        open_.pop_back();
        return mark;
    }

    // Orders the fields by key; of a repeated key the last one read stays. Answers the new
    // end of the range. Replies come in few keys, often in order already.
    static FieldIt sortKeepingLast(FieldIt first, FieldIt last) {
        const auto before = [](const Field& a, const Field& b) { return keyBefore(a.first, b.first); };
        // Strictly increasing already: nothing to do.
        const auto notBefore = [](const Field& a, const Field& b) { return !keyBefore(a.first, b.first); };
        if (std::adjacent_find(first, last, notBefore) == last) return last;
        std::stable_sort(first, last, before);
        // Within a run of one key the last read is the last of the run: keep it.
        FieldIt out = first;
        for (FieldIt it = first; it != last; ++it) {
            const FieldIt next = it + 1;
            if (next != last && next->first == it->first) continue;
            if (out != it) *out = std::move(*it);
            ++out;
        }
        return out;
    }

    // Bounds of the tables, so that a reply of endless distinct texts costs no more than
    // one that shares nothing.
    static constexpr std::size_t kMaxSharedKeys = 4096;
    static constexpr std::size_t kMaxSharedTexts = 4096;
    static constexpr std::size_t kMaxSharedTextBytes = 15;
    // The room made for a record of a kind not seen yet.
    static constexpr std::size_t kFirstRecordFields = 4;
    static constexpr std::size_t kSpareFields = 4;
    // Beyond this a record grows as it is read: the room made stays a small piece of a block.
    static constexpr std::size_t kMostFieldsMadeRoomFor = 64;
    static_assert(kMaxSharedTextBytes <= 16, "shortTextHash reads at most 16 bytes");

    int maxDepth_;
    Value root_;
    std::vector<Open> open_;
    std::vector<Value> items_;
    SharedString key_;
    // Keyed by views of the shared texts themselves, which stay put while the table lives;
    // a deque keeps the entries in place as it grows.
    std::deque<KnownKey> knownKeys_;
    std::unordered_map<std::string_view, KnownKey*> keys_;
    KnownKey* lastKey_ = nullptr;  // the last key read in the innermost record
    KnownKey* inside_ = nullptr;   // the key the innermost container is under
    bool inOrder_ = true;          // whether the innermost record's keys came in key order so far
    SharedTexts texts_;
};

// Reads a number's text as both readers give it. False when it is not a JSON number or lies
// beyond the double range. Integers keep their kind: within the signed 64-bit range signed,
// above it up to the unsigned range unsigned (which Value can only keep as a double); longer
// ones, and anything with a fraction or an exponent, are doubles, correctly rounded, and one
// too small for a double reads as zero.
bool readNumberText(std::string_view text, Value& out) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* const whole = p;
    if (p == end) return false;
    if (*p == '0') {
        ++p;
    } else if (digit(*p)) {
        while (p < end && digit(*p)) ++p;
    } else {
        return false;
    }
    const char* const wholeEnd = p;
    const char* fraction = p;
    bool integral = true;
    if (p < end && *p == '.') {
        fraction = ++p;
        while (p < end && digit(*p)) ++p;
        if (p == fraction) return false;
        integral = false;
    }
    const char* const fractionEnd = p;
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* const digits = p;
        // Held short of overflow: far beyond what any double needs.
        for (; p < end && digit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000'000LL);
        if (p == digits) return false;
        if (down) exponent = -exponent;
        integral = false;
    }
    if (p != end) return false;

    if (integral) {
        const auto length = wholeEnd - whole;
        if (length <= 20) {
            std::uint64_t u = 0;
            bool fits = true;
            for (const char* d = whole; d < wholeEnd && fits; ++d)
                fits = !__builtin_mul_overflow(u, 10u, &u) &&
                       !__builtin_add_overflow(u, static_cast<unsigned>(*d - '0'), &u);
            constexpr auto kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
            if (fits && !negative) {
                out = u <= kSignedMax ? Value(static_cast<long long>(u)) : Value(static_cast<unsigned long long>(u));
                return true;
            }
            if (fits && u <= kSignedMax + 1) {
                out = Value(u == kSignedMax + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(u));
                return true;
            }
        }
    }
    double d = 0;
    const auto [rest, error] = std::from_chars(text.data(), end, d);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range either way: too large to read, or too small and so zero. Which
        // one shows in the place of the first digit that is not zero.
        long long place = 0;
        if (*whole != '0') {
            place = wholeEnd - whole - 1;
        } else {
            const char* first = fraction;
            while (first < fractionEnd && *first == '0') ++first;
            place = -(first - fraction) - 1;
        }
        if (place + exponent >= 0) return false;
        d = negative ? -0.0 : 0.0;
    } else if (error != std::errc() || rest != end) {
        return false;
    }
    out = Value(d);
    return true;
}

// The reader for long texts, where simdjson's index would cost several times the text: one
// pass straight into the tree, reading in place, its memory the tree it builds. It reads a
// text in one run or held in pieces, and without building anything to check a text first.
namespace stream {

enum : std::uint8_t { kWhite = 1, kNumber = 2, kLetter = 4 };

constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const unsigned char c : std::string_view(" \t\n\r")) classes[c] |= kWhite;
    for (const unsigned char c : std::string_view("0123456789+-.eE")) classes[c] |= kNumber;
    for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] |= kLetter;
    return classes;
}();

inline bool is(char c, std::uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }

// Past the bytes of a text from s on that need no look of their own, 16 at a time (SSE2, the
// x86-64 baseline): all but the quote, the backslash and control characters. Bytes beyond
// ASCII are passed too, and whether any was is added to `high`, so that their UTF-8 is checked
// once for the whole run rather than a character at a time (the feed's texts are mostly
// Chinese, three bytes a character).
inline const char* skipText(const char* s, const char* end, unsigned& high) {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
    while (end - s >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // A byte is a control character when the larger of it and 0x1F, unsigned, is 0x1F.
        const __m128i stops =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        const auto upper = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(stops)); found != 0) {
            high |= upper & ((found & -found) - 1);
            return s + std::countr_zero(found);
        }
        high |= upper;
        s += 16;
    }
    for (; s < end; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\' || c < 0x20) return s;
        high |= c & 0x80;
    }
    return s;
}

// Whether a run of a text's characters, escapes left out, is well-formed UTF-8 (no overlong
// form, surrogate, code point beyond U+10FFFF or stray continuation byte).
inline bool validUtf8(const char* begin, const char* end) {
    return simdjson::validate_utf8(begin, static_cast<std::size_t>(end - begin));
}

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape.
inline bool hex4(const char* s, unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0) return false;
        unit = unit << 4 | static_cast<unsigned>(d);
    }
    return true;
}

enum class Scan { Done, Short, Bad };

// The whole text in one run of memory.
class Run {
  public:
    static constexpr bool kOneRun = true;
    explicit Run(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}
    static bool next() { return false; }

    const char* p;
    const char* end;
};

// A text held in pieces, read in order; with `release` each piece is freed once passed.
class Pieces {
  public:
    static constexpr bool kOneRun = false;
    Pieces(std::vector<Bytes>& pieces, bool release) : pieces_(pieces), release_(release) {}

    // Moves on to the next piece that holds anything; false at the end of the text.
    bool next() {
        while (next_ < pieces_.size()) {
            if (release_ && next_ > 0) Bytes().swap(pieces_[next_ - 1]);
            const Bytes& piece = pieces_[next_++];
            if (piece.empty()) continue;
            p = reinterpret_cast<const char*>(piece.data());
            end = p + piece.size();
            return true;
        }
        if (release_ && next_ > 0) Bytes().swap(pieces_[next_ - 1]);
        p = end;
        return false;
    }

    const char* p = nullptr;
    const char* end = nullptr;

  private:
    std::vector<Bytes>& pieces_;
    bool release_;
    std::size_t next_ = 0;  // the piece after the current one
};

// A text held whole in one run that its owner lets go of as it is read (a reply read where
// it lies in a mapping): handed to the reader a stretch at a time, and `passed` told how far
// from the start the reader has gone for good each time it leaves one behind.
class Stretches {
  public:
    static constexpr bool kOneRun = false;
    static constexpr std::size_t kStretchBytes = 64u << 10;
    Stretches(std::string_view text, const std::function<void(std::size_t)>& passed) : text_(text), passed_(passed) {}

    bool next() {
        if (at_ > 0 && passed_) passed_(at_);
        if (at_ >= text_.size()) {
            p = end;
            return false;
        }
        p = text_.data() + at_;
        at_ += std::min(kStretchBytes, text_.size() - at_);
        end = text_.data() + at_;
        return true;
    }

    const char* p = nullptr;
    const char* end = nullptr;

  private:
    std::string_view text_;
    const std::function<void(std::size_t)>& passed_;
    std::size_t at_ = 0;  // the end of the current stretch
};

// Reads one JSON text from `Source`; building into a tree, or with kBuild false only checking
// it, with the same answer. The nesting is kept on a stack of its own, not the C++ stack.
// Tokens are read in place; one that runs over into the next piece is gathered first.
template <bool kBuild, class Source>
class Reader {
  public:
    Reader(Source& in, int maxDepth) : in_(in), maxDepth_(maxDepth), out_(maxDepth) {}

    // True when the text is one JSON value within the depth cap, with white space around
    // it at most.
    bool read() {
        if (!skipWhite()) return false;
        for (;;) {
            // At the first character of a value.
            switch (*in_.p) {
                case '[':
                case '{': {
                    const bool object = *in_.p++ == '{';
                    if (static_cast<std::ptrdiff_t>(open_.size()) >= maxDepth_) return false;
                    open_.push_back(static_cast<char>(object));
                    if constexpr (kBuild) {
                        if (!(object ? out_.beginObject() : out_.beginArray())) return false;
                    }
                    if (!skipWhite()) return false;
                    if (*in_.p == (object ? '}' : ']')) {
                        ++in_.p;
                        close();
                        break;
                    }
                    if (object && !readKey()) return false;
                    continue;
                }
                case '"':
                    ++in_.p;
                    if (!readString(false)) return false;
                    break;
                case 't':
                case 'f':
                case 'n':
                    if (!readLiteral()) return false;
                    break;
                default:
                    if (!readNumber()) return false;
                    break;
            }
            // After a value: a comma and the next one, the ends of containers, or the end.
            for (;;) {
                if (open_.empty()) return !skipWhite();
                if (!skipWhite()) return false;
                const char c = *in_.p++;
                if (c == ',') {
                    if (!skipWhite() || (open_.back() && !readKey())) return false;
                    break;
                }
                if (c != (open_.back() ? '}' : ']')) return false;
                close();
            }
        }
    }

    Value take() {
        if constexpr (kBuild) return out_.take();
        return {};
    }

  private:
    struct NoTree {
        explicit NoTree(int) {}
    };

    // Past white space, across pieces; false at the end of the text. A reply's text is
    // compact: most calls stand at a token already, answered here without a call.
    [[gnu::always_inline]] bool skipWhite() {
        if (in_.p < in_.end && !is(*in_.p, kWhite)) return true;
        return skipWhiteRun();
    }
    [[gnu::noinline]] bool skipWhiteRun() {
        for (;;) {
            while (in_.p < in_.end) {
                if (!is(*in_.p, kWhite)) return true;
                ++in_.p;
                // Long runs of blanks (indentation, padding) eight at a time.
                while (in_.end - in_.p >= 8 && eightBlanks(in_.p)) in_.p += 8;
            }
            if (!in_.next()) return false;
        }
    }

    static bool eightBlanks(const char* p) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        return word == 0x2020202020202020ULL;
    }

    void close() {
        const bool object = open_.back();
        open_.pop_back();
        if constexpr (kBuild) object ? out_.endObject() : out_.endArray();
    }

    // A key and its colon, up to the value's first character.
    bool readKey() {
        if (*in_.p != '"') return false;
        ++in_.p;
        if (!readLikelyKey() && !readString(true)) return false;
        if (!skipWhite() || *in_.p != ':') return false;
        ++in_.p;
        return skipWhite();
    }

    // Most keys are the one a record of the kind had there last time: that key's bytes and a
    // quote right here are the key, taken without a scan of its own. False, with nothing
    // read, for any other.
    bool readLikelyKey() {
        if constexpr (kBuild) {
            const std::string_view likely = out_.likelyKey();
            const std::size_t n = likely.size();
            if (n == 0 || static_cast<std::size_t>(in_.end - in_.p) <= n || in_.p[n] != '"' ||
                !sameText(likely, {in_.p, n}))
                return false;
            in_.p += n + 1;
            out_.likelyKeyRead();
            return true;
        }
        return false;
    }

    // The characters of class `cls` from here on, across pieces.
    std::string_view readToken(std::uint8_t cls) {
        const char* const begin = in_.p;
        const char* q = begin;
        while (q < in_.end && is(*q, cls)) ++q;
        in_.p = q;
        if (Source::kOneRun || q < in_.end) return {begin, q};
        gathered_.assign(begin, q);
        while (in_.next()) {
            q = in_.p;
            while (q < in_.end && is(*q, cls)) ++q;
            gathered_.append(in_.p, q);
            in_.p = q;
            if (q < in_.end) break;
        }
        return gathered_;
    }

    bool readNumber() {
        // Most numbers of a reply are plain integers (ids, counts, times), read here in one
        // pass; one of more than 18 digits, or with a fraction or an exponent, or too near
        // the end of a piece, is read as a token by the reader of every number.
        if (in_.end - in_.p > 20) {
            const char* p = in_.p;
            const bool negative = *p == '-';
            p += negative;
            const char* const digits = p;
            std::uint64_t u = 0;
            while (p - digits < 19) {
                const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
                if (d >= 10) break;
                u = u * 10 + d;
                ++p;
            }
            const auto length = p - digits;
            if (length > 0 && length < 19 && !is(*p, kNumber) && (*digits != '0' || length == 1)) {
                in_.p = p;
                if constexpr (kBuild) {
                    const auto i = static_cast<long long>(u);
                    out_.add(Value(negative ? -i : i));
                }
                return true;
            }
        }
        Value v;
        if (!readNumberText(readToken(kNumber), v)) return false;
        if constexpr (kBuild) out_.add(std::move(v));
        return true;
    }

    bool readLiteral() {
        const std::string_view word = readToken(kLetter);
        Value v;
        if (word == "true") {
            v = Value(true);
        } else if (word == "false") {
            v = Value(false);
        } else if (word == "null") {
            v = Value::null();
        } else {
            return false;
        }
        if constexpr (kBuild) out_.add(std::move(v));
        return true;
    }

    // A text, its opening quote passed.
    bool readString(bool key) {
        std::string_view text;
        const char* s = in_.p;
        switch (scanString(s, in_.end, text)) {
            case Scan::Done: in_.p = s; break;
            case Scan::Bad: return false;
            case Scan::Short: {
                if (Source::kOneRun || !gatherString()) return false;
                const char* g = gathered_.data();
                if (scanString(g, g + gathered_.size(), text) != Scan::Done) return false;
                break;
            }
        }
        if constexpr (kBuild) key ? out_.key(text) : out_.addString(text);
        return true;
    }

    // The raw text from here to its closing quote, across pieces, into gathered_.
    bool gatherString() {
        gathered_.clear();
        bool escaped = false;
        for (;;) {
            const char* q = in_.p;
            while (q < in_.end) {
                const char c = *q++;
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    gathered_.append(in_.p, q);
                    in_.p = q;
                    return true;
                }
            }
            gathered_.append(in_.p, q);
            in_.p = q;
            if (!in_.next()) return false;
        }
    }

    // Checks the text that starts at s up to its closing quote and, when building, gives its
    // characters: a view of the input itself when it holds no escape. Short when it runs past
    // `end` (the caller gathers it from its pieces and scans it again).
    Scan scanString(const char*& s, const char* end, std::string_view& text) {
        const char* const start = s;
        unsigned high = 0;  // whether the run since `run` holds bytes beyond ASCII
        s = skipText(s, end, high);
        if (s < end && *s == '"') {
            if (high != 0 && !validUtf8(start, s)) return Scan::Bad;
            text = {start, s};
            ++s;
            return Scan::Done;
        }
        if constexpr (kBuild) decoded_.clear();
        const char* run = start;  // not yet checked, nor copied out
        for (;;) {
            if (s == end) return Scan::Short;
            const char c = *s;
            if (c != '"' && c != '\\') return Scan::Bad;  // a raw control character
            // A sequence cut by an escape or the closing quote is not well formed either.
            if (high != 0 && !validUtf8(run, s)) return Scan::Bad;
            high = 0;
            if constexpr (kBuild) decoded_.append(run, s);
            if (c == '"') {
                if constexpr (kBuild) text = decoded_;
                ++s;
                return Scan::Done;
            }
            if (end - s < 2) return Scan::Short;
            char plain = 0;
            switch (s[1]) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u': {
                    if (end - s < 6) return Scan::Short;
                    unsigned cp = 0;
                    if (!hex4(s + 2, cp)) return Scan::Bad;
                    s += 6;
                    // A surrogate counts only as the first of a pair.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (end - s < 6) return Scan::Short;
                        unsigned second = 0;
                        if (s[0] != '\\' || s[1] != 'u' || !hex4(s + 2, second) || second < 0xDC00 || second >= 0xE000)
                            return Scan::Bad;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (second - 0xDC00);
                        s += 6;
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return Scan::Bad;
                    }
                    if constexpr (kBuild) appendUtf8(decoded_, cp);
                    run = s;
                    s = skipText(s, end, high);
                    continue;
                }
                default: return Scan::Bad;
            }
            if constexpr (kBuild) decoded_.push_back(plain);
            s += 2;
            run = s;
            s = skipText(s, end, high);
        }
    }

    Source& in_;
    int maxDepth_;
    [[no_unique_address]] std::conditional_t<kBuild, TreeAssembler, NoTree> out_;
    std::vector<char> open_;  // per open container: whether it is an object (a byte, read often)
    std::string gathered_;    // a token that runs over into the next piece
    std::string decoded_;     // a text with escapes, decoded
};

// The members of a top-level object whose texts a check notes on its way, each as it stands
// in the text: for a caller that keeps part of a reply as it came, and only of a reply that
// reads whole. Of a repeated key the last one counts, as in the tree.
struct MemberTexts {
    std::span<const std::string_view> keys;
    std::vector<std::optional<std::string_view>>& found;
    std::size_t reading = 0;  // the index in `keys` of the member being read, or keys.size()
    const char* valueStart = nullptr;

    void key(std::string_view quoted, const char* value) {
        const std::string_view raw = quoted.substr(1, quoted.size() - 2);
        // A key with escapes is compared as the reader decodes it.
        Value decoded;
        std::optional<std::string_view> name = raw;
        if (raw.find('\\') != std::string_view::npos) {
            decoded = parseJson(quoted);
            name = decoded.isString() ? std::optional<std::string_view>(decoded.str()) : std::nullopt;
        }
        reading = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
        valueStart = value;
    }
    void valueEnd(const char* end) {
        if (reading < keys.size()) found[reading] = std::string_view(valueStart, end);
        reading = keys.size();
    }
};

// The check of a text held in one run that notes its top-level members on its way: the
// grammar the readers read, depth cap included, without the readers' general machinery (no
// pieces, no tree, the nesting in one word), for it runs over a whole reply before the reply
// is read again into a tree. Its UTF-8 is checked for the whole text at once: bytes beyond
// ASCII stand only inside texts, and every run of them the readers check lies between ASCII
// bytes (quotes, escapes), so the whole text well-formed is every run well-formed.
class MemberCheck {
  public:
    static_assert(kJsonMaxDepth <= 64, "the nesting is kept in one 64-bit word");
    MemberCheck(std::string_view text, MemberTexts& members)
        : p_(text.data()), end_(text.data() + text.size()), members_(members) {}

    bool read() {
        if (!validUtf8(p_, end_) || !white()) return false;
        for (;;) {
            // At the first character of a value.
            switch (*p_) {
                case '[':
                case '{': {
                    const bool object = *p_++ == '{';
                    if (depth_ >= kJsonMaxDepth) return false;
                    objects_ = objects_ << 1 | static_cast<std::uint64_t>(object);
                    ++depth_;
                    if (!white()) return false;
                    if (*p_ == (object ? '}' : ']')) {
                        ++p_;
                        close();
                        break;
                    }
                    if (object && !key()) return false;
                    continue;
                }
                case '"':
                    ++p_;
                    if (!text()) return false;
                    break;
                case 't':
                case 'f':
                case 'n':
                    if (!literal()) return false;
                    break;
                default:
                    if (!number()) return false;
                    break;
            }
            // After a value: a comma and the next one, the ends of containers, or the end.
            for (;;) {
                if (depth_ == 1) members_.valueEnd(p_);
                if (depth_ == 0) return !white();
                if (!white()) return false;
                const char c = *p_++;
                const bool object = (objects_ & 1) != 0;
                if (c == ',') {
                    if (!white() || (object && !key())) return false;
                    break;
                }
                if (c != (object ? '}' : ']')) return false;
                close();
            }
        }
    }

  private:
    void close() {
        objects_ >>= 1;
        --depth_;
    }

    // Past white space; false at the end of the text. Every blank is a byte up to the space,
    // and a reply's text is compact: most calls stand at a token already.
    bool white() {
        if (p_ == end_) return false;
        if (static_cast<unsigned char>(*p_) > ' ') return true;
        while (p_ < end_ && is(*p_, kWhite)) ++p_;
        return p_ < end_;
    }

    // A key and its colon, up to the value's first character.
    bool key() {
        if (*p_ != '"') return false;
        const char* const quoted = p_++;
        if (!text()) return false;
        const char* const keyEnd = p_;
        if (!white() || *p_ != ':') return false;
        ++p_;
        if (!white()) return false;
        if (depth_ == 1) members_.key({quoted, keyEnd}, p_);
        return true;
    }

    // A text, its opening quote passed, as Reader::scanString takes it.
    bool text() {
        for (;;) {
            unsigned high = 0;  // checked with the whole text
            p_ = skipText(p_, end_, high);
            if (p_ == end_) return false;
            if (*p_ == '"') {
                ++p_;
                return true;
            }
            if (*p_ != '\\' || end_ - p_ < 2) return false;  // a raw control character, or cut short
            switch (p_[1]) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't': p_ += 2; break;
                case 'u': {
                    unsigned unit = 0;
                    if (end_ - p_ < 6 || !hex4(p_ + 2, unit)) return false;
                    p_ += 6;
                    // A surrogate counts only as the first of a pair.
                    if (unit >= 0xD800 && unit < 0xDC00) {
                        unsigned second = 0;
                        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u' || !hex4(p_ + 2, second) ||
                            second < 0xDC00 || second >= 0xE000)
                            return false;
                        p_ += 6;
                    } else if (unit >= 0xDC00 && unit < 0xE000) {
                        return false;
                    }
                    break;
                }
                default: return false;
            }
        }
    }

    // The characters of class `cls` from here on.
    std::string_view token(std::uint8_t cls) {
        const char* const begin = p_;
        while (p_ < end_ && is(*p_, cls)) ++p_;
        return {begin, p_};
    }

    bool literal() {
        const std::string_view word = token(kLetter);
        return word == "true" || word == "false" || word == "null";
    }

    // As Reader::readNumber: a plain integer here, any other number by the reader of every
    // number.
    bool number() {
        if (end_ - p_ > 20) {
            const char* p = p_ + (*p_ == '-');
            const char* const digits = p;
            while (p - digits < 19 && static_cast<unsigned char>(*p) - unsigned{'0'} < 10) ++p;
            const auto length = p - digits;
            if (length > 0 && length < 19 && !is(*p, kNumber) && (*digits != '0' || length == 1)) {
                p_ = p;
                return true;
            }
        }
        Value v;
        return readNumberText(token(kNumber), v);
    }

    const char* p_;
    const char* const end_;
    MemberTexts& members_;
    int depth_ = 0;
    std::uint64_t objects_ = 0;  // per open container, innermost lowest: whether it is an object
};

}  // namespace stream

// The reader for most replies: simdjson's on-demand parser, walked once, every value
// visited (on demand alone would leave unvisited parts unchecked).
namespace fast {

namespace od = simdjson::ondemand;

// The text of the number just read, without the white space after it.
std::string_view numberText(std::string_view token) {
    while (!token.empty() && stream::is(token.back(), stream::kWhite)) token.remove_suffix(1);
    return token;
}
std::string_view rawToken(od::value& v) { return numberText(v.raw_json_token()); }
std::string_view rawToken(od::document& doc) {
    std::string_view token;
    if (doc.raw_json_token().get(token) != simdjson::SUCCESS) return {};
    return numberText(token);
}

// Integers come from simdjson. Doubles are read again from their text, as the long reader
// reads them: simdjson's own value of a double with more than 19 digits can be 0.0
// ("0.30000000000000004441"). Longer integers, which simdjson declines as integers, are
// doubles too.
template <class V>
bool readNumber(V& v, TreeAssembler& out) {
    od::number n;
    if (v.get_number().get(n) == simdjson::SUCCESS) {
        switch (n.get_number_type()) {
            case od::number_type::signed_integer: out.add(Value(static_cast<long long>(n.get_int64()))); return true;
            case od::number_type::unsigned_integer:
                out.add(Value(static_cast<unsigned long long>(n.get_uint64())));
                return true;
            case od::number_type::floating_point_number: break;
        }
    } else {
        double d = 0;
        if (v.get_double().get(d) != simdjson::SUCCESS) return false;
    }
    Value number;
    if (!readNumberText(rawToken(v), number)) return false;
    out.add(std::move(number));
    return true;
}

bool readValue(od::value v, TreeAssembler& out, int depth);

template <class V>
bool readArray(V& v, TreeAssembler& out, int depth) {
    od::array a;
    if (v.get_array().get(a) != simdjson::SUCCESS || !out.beginArray()) return false;
    for (auto element : a) {
        od::value e;
        if (element.get(e) != simdjson::SUCCESS || !readValue(e, out, depth + 1)) return false;
    }
    out.endArray();
    return true;
}

template <class V>
bool readObject(V& v, TreeAssembler& out, int depth) {
    od::object o;
    if (v.get_object().get(o) != simdjson::SUCCESS || !out.beginObject()) return false;
    for (auto field : o) {
        std::string_view key;
        od::value e;
        if (field.unescaped_key().get(key) != simdjson::SUCCESS || field.value().get(e) != simdjson::SUCCESS)
            return false;
        out.key(key);
        if (!readValue(e, out, depth + 1)) return false;
    }
    out.endObject();
    return true;
}

// A value or the document itself (simdjson keeps a scalar document apart from values).
template <class V>
bool read(V& v, TreeAssembler& out, int depth) {
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return false;
    switch (type) {
        case od::json_type::array: return readArray(v, out, depth);
        case od::json_type::object: return readObject(v, out, depth);
        case od::json_type::number: return readNumber(v, out);
        case od::json_type::string: {
            std::string_view s;
            if (v.get_string().get(s) != simdjson::SUCCESS) return false;
            out.addString(s);
            return true;
        }
        // The word itself, not only its start: a text that is one word ("falses", "false1")
        // passes simdjson's check of a document that is a scalar.
        case od::json_type::boolean: {
            bool b = false;
            if (v.get_bool().get(b) != simdjson::SUCCESS || rawToken(v) != (b ? "true" : "false")) return false;
            out.add(Value(b));
            return true;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (v.is_null().get(isNull) != simdjson::SUCCESS || !isNull || rawToken(v) != "null") return false;
            out.add(Value::null());
            return true;
        }
    }
    return false;
}

bool readValue(od::value v, TreeAssembler& out, int depth) { return read(v, out, depth); }

Value parse(std::string_view text, int maxDepth) {
    // The parser reads a little past the end of its input, so the text is copied into a
    // padded buffer.
    simdjson::padded_string padded(text);
    od::parser parser;
    // The walk stops at the cap itself; the parser only needs room for one level more.
    if (parser.allocate(padded.size(), static_cast<std::size_t>(maxDepth) + 2) != simdjson::SUCCESS) return {};
    od::document doc;
    if (parser.iterate(padded).get(doc) != simdjson::SUCCESS) return {};
    TreeAssembler out(maxDepth);
    if (!read(doc, out, 0)) return {};
    // Anything after the value makes the text invalid.
    const char* rest = nullptr;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) return {};
    return out.take();
}

}  // namespace fast

// The text form of a double (shortest that reads back, fixed for ordinary magnitudes), and
// still read as a double: an integral value gets ".0" so the integer/double distinction
// survives.
void writeDouble(std::string& out, double d) {
    const std::string text = Value(d).description();
    out += text;
    if (text.find_first_of(".e") == std::string::npos) out += ".0";
}

void writeString(std::string& out, std::string_view raw) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string clean = sanitizeUtf8(raw);
    out.push_back('"');
    for (const char c : clean) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[u >> 4]);
                    out.push_back(kHex[u & 0xF]);
                } else {
                    out.push_back(c);
                }
            }
        }
    }
    out.push_back('"');
}

bool write(std::string& out, const Value& v, int depth, int maxDepth) {
    switch (v.kind()) {
        case Value::Kind::Null: out += "null"; return true;
        case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; return true;
        case Value::Kind::Integer: {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, v.integerValue());
            out.append(buf, r.ptr);
            return true;
        }
        case Value::Kind::Double: {
            const double d = v.doubleValue();
            if (!std::isfinite(d)) return false;
            writeDouble(out, d);
            return true;
        }
        case Value::Kind::Date: {
            const double d = v.asDate().secondsSince1970;
            if (!std::isfinite(d)) return false;
            writeDouble(out, d);
            return true;
        }
        case Value::Kind::String: writeString(out, v.view()); return true;
        case Value::Kind::Array: {
            if (depth >= maxDepth) return false;
            out.push_back('[');
            bool first = true;
            for (const Value& e : *v.asArray()) {
                if (!first) out.push_back(',');
                first = false;
                if (!write(out, e, depth + 1, maxDepth)) return false;
            }
            out.push_back(']');
            return true;
        }
        case Value::Kind::Dictionary: {
            if (depth >= maxDepth) return false;
            out.push_back('{');
            bool first = true;
            for (const auto& [k, e] : *v.asDictionary()) {
                if (!first) out.push_back(',');
                first = false;
                writeString(out, k);
                out.push_back(':');
                if (!write(out, e, depth + 1, maxDepth)) return false;
            }
            out.push_back('}');
            return true;
        }
        case Value::Kind::Nil:
        case Value::Kind::Bytes:
        case Value::Kind::Object: return false;
    }
    return false;
}

}  // namespace

namespace {

Value readStreaming(std::string_view text, int maxDepth) {
    stream::Run run(text);
    stream::Reader<true, stream::Run> reader(run, maxDepth);
    if (!reader.read()) return {};
    return reader.take();
}

}  // namespace

Value parseJson(std::string_view text, int maxDepth) {
    if (text.size() > kJsonIndexedReadBytes) return readStreaming(text, maxDepth);
    // A word, a number or a text alone is read by the long reader: simdjson reads a lone
    // scalar apart from values in containers, and refuses some that are JSON ("null ",
    // "true  ", a number with a thousand blanks after it or of a thousand digits).
    if (const std::size_t first = text.find_first_not_of(" \t\n\r");
        first != std::string_view::npos && text[first] != '{' && text[first] != '[')
        return readStreaming(text, maxDepth);
    // simdjson takes a NUL byte for the end of a string ("[1]\0junk"); JSON text never holds
    // a raw NUL, so any NUL makes the text invalid. The long reader refuses it as any other
    // stray byte.
    if (text.empty() || text.find('\0') != std::string_view::npos) return {};
    return fast::parse(text, maxDepth);
}

Value parseJsonStreaming(std::string_view text, int maxDepth) { return readStreaming(text, maxDepth); }

Value parseJsonStreaming(std::string_view text, const std::function<void(std::size_t)>& passed, int maxDepth) {
    stream::Stretches in(text, passed);
    stream::Reader<true, stream::Stretches> reader(in, maxDepth);
    if (!reader.read()) return {};
    return reader.take();
}

std::vector<std::optional<std::string_view>> jsonMemberTexts(std::string_view text,
                                                             std::span<const std::string_view> keys) {
    std::vector<std::optional<std::string_view>> found(keys.size());
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos || text[first] != '{') return found;
    // The whole text is checked as the readers that read it into a tree check it, so that
    // what is answered is what that read takes: a text they refuse answers nothing.
    stream::MemberTexts members{keys, found, keys.size()};
    if (!stream::MemberCheck(text, members).read()) return std::vector<std::optional<std::string_view>>(keys.size());
    return found;
}

std::optional<std::string_view> jsonMemberText(std::string_view text, std::string_view key) {
    return jsonMemberTexts(text, std::span<const std::string_view>(&key, 1)).front();
}

Value parseJson(std::vector<Bytes>& pieces, int maxDepth) {
    // A reply is read by the streaming reader at every size: the indexed reader would want
    // the pieces joined, a padded copy of that and an index of several times the text, which
    // made a reply of a few hundred kilobytes peak at nearly seven times its size. One piece
    // is read in place, kept until the tree is whole.
    if (pieces.size() == 1) {
        const Bytes& piece = pieces.front();
        Value v = readStreaming({reinterpret_cast<const char*>(piece.data()), piece.size()}, maxDepth);
        if (!v.isNil()) pieces.clear();
        return v;
    }
    // Checked first without building anything, so that the pieces can be released while the
    // tree grows: a text that turns out invalid half way through keeps its bytes.
    {
        stream::Pieces check(pieces, false);
        if (!stream::Reader<false, stream::Pieces>(check, maxDepth).read()) return {};
    }
    stream::Pieces in(pieces, true);
    stream::Reader<true, stream::Pieces> reader(in, maxDepth);
    reader.read();  // answers as the check did: the same reader, building this time
    pieces.clear();
    return reader.take();
}

std::optional<std::string> toJson(const Value& value, bool requireContainer, int maxDepth) {
    if (requireContainer && !value.isArray() && !value.isDictionary()) return std::nullopt;
    std::string out;
    if (!write(out, value, 0, maxDepth)) return std::nullopt;
    return out;
}

}  // namespace foundation
