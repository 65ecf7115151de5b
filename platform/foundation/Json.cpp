#include "foundation/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "foundation/Strings.h"

namespace foundation {

namespace {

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
            fields_.emplace_back(std::move(key_), std::move(v));
        } else {
            items_.push_back(std::move(v));
        }
    }
    void addString(std::string_view s) {
        if (s.size() > kMaxSharedTextBytes) {
            add(Value(s));
            return;
        }
        if (const auto it = texts_.find(s); it != texts_.end()) {
            add(it->second);
            return;
        }
        Value v(s);
        if (texts_.size() < kMaxSharedTexts) texts_.emplace(v.str(), v);
        add(std::move(v));
    }
    void key(std::string_view k) {
        if (const auto it = keys_.find(k); it != keys_.end()) {
            key_ = it->second;
            return;
        }
        key_ = SharedString(k);
        // A reply of endless distinct keys is read all the same, just without sharing them.
        if (keys_.size() < kMaxSharedKeys) keys_.emplace(key_.view(), key_);
    }

    // False when the container would nest deeper than the cap.
    bool beginArray() { return begin(false, items_.size()); }
    bool beginObject() { return begin(true, fields_.size()); }

    void endArray() {
        const std::size_t mark = close();
        Array a(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(mark)),
                std::make_move_iterator(items_.end()));
        items_.resize(mark);
        add(Value(std::move(a)));
    }

    void endObject() {
        const std::size_t mark = close();
        const auto first = fields_.begin() + static_cast<std::ptrdiff_t>(mark);
        const auto last = sortKeepingLast(first, fields_.end());
        Dictionary::Entries entries(std::make_move_iterator(first), std::make_move_iterator(last));
        fields_.resize(mark);
        add(Value(Dictionary::fromSorted(std::move(entries))));
    }

    Value take() { return std::move(root_); }

  private:
    struct Open {
        bool object;
        std::size_t mark;          // where the container's elements start on their stack
        SharedString keyInParent;  // the key it goes under when its parent is a dictionary
    };
    using Field = Dictionary::value_type;
    using FieldIt = std::vector<Field>::iterator;

    bool begin(bool object, std::size_t mark) {
        if (static_cast<int>(open_.size()) >= maxDepth_) return false;
        open_.push_back({object, mark, std::move(key_)});
        return true;
    }
    // Closes the innermost container; answers where its elements start.
    std::size_t close() {
        Open& top = open_.back();
        const std::size_t mark = top.mark;
        key_ = std::move(top.keyInParent);
        open_.pop_back();
        return mark;
    }

    // Orders the fields by key; of a repeated key the last one read stays. Answers the new
    // end of the range. Replies come in few keys, often in order already.
    static FieldIt sortKeepingLast(FieldIt first, FieldIt last) {
        const auto before = [](const Field& a, const Field& b) { return a.first < b.first; };
        // Strictly increasing already: nothing to do.
        const auto notBefore = [](const Field& a, const Field& b) { return !(a.first < b.first); };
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

    int maxDepth_;
    Value root_;
    std::vector<Open> open_;
    std::vector<Value> items_;
    std::vector<Field> fields_;
    SharedString key_;
    // Keyed by views of the shared texts themselves, which stay put while the table lives.
    std::unordered_map<std::string_view, SharedString> keys_;
    std::unordered_map<std::string_view, Value> texts_;
};

// The reader for most replies: simdjson's on-demand parser, walked once, every value
// visited (on demand alone would leave unvisited parts unchecked).
namespace fast {

namespace od = simdjson::ondemand;

// Numbers keep their kind: integers that fit 64 bits stay integers (above the signed
// range they can only be doubles), anything with a fraction or exponent is a double.
// Longer integers, which simdjson declines as integers, are read as doubles.
template <class V>
bool readNumber(V& v, TreeAssembler& out) {
    od::number n;
    if (v.get_number().get(n) == simdjson::SUCCESS) {
        switch (n.get_number_type()) {
            case od::number_type::signed_integer: out.add(Value(static_cast<long long>(n.get_int64()))); return true;
            case od::number_type::unsigned_integer:
                out.add(Value(static_cast<unsigned long long>(n.get_uint64())));
                return true;
            case od::number_type::floating_point_number: out.add(Value(n.get_double())); return true;
        }
        return false;
    }
    double d = 0;
    if (v.get_double().get(d) != simdjson::SUCCESS) return false;
    out.add(Value(d));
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
        case od::json_type::boolean: {
            bool b = false;
            if (v.get_bool().get(b) != simdjson::SUCCESS) return false;
            out.add(Value(b));
            return true;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (v.is_null().get(isNull) != simdjson::SUCCESS || !isNull) return false;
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

// The reader for very large texts: nlohmann's SAX events straight into the tree, reading in
// place. simdjson's index of a text costs several times the text, so it is kept for the
// common sizes, where it is fast.
class SaxReader {
  public:
    using json = nlohmann::json;

    explicit SaxReader(int maxDepth) : out_(maxDepth) {}

    bool null() { return add(Value::null()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t i) { return add(Value(static_cast<long long>(i))); }
    // Above the signed range an integer can only be kept as a double.
    bool number_unsigned(json::number_unsigned_t u) { return add(Value(static_cast<unsigned long long>(u))); }
    bool number_float(json::number_float_t d, const json::string_t&) { return add(Value(d)); }
    // Texts and keys arrive in the lexer's one buffer. They are copied out at their own
    // size rather than moved: a moved buffer keeps the slack of its growth in the tree.
    bool string(json::string_t& s) {
        out_.addString(s);
        return true;
    }
    bool binary(json::binary_t&) { return false; }  // not produced by the text parser
    bool start_object(std::size_t) { return out_.beginObject(); }
    bool key(json::string_t& k) {
        out_.key(k);
        return true;
    }
    bool end_object() {
        out_.endObject();
        return true;
    }
    bool start_array(std::size_t) { return out_.beginArray(); }
    bool end_array() {
        out_.endArray();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Value take() { return out_.take(); }

  private:
    bool add(Value v) {
        out_.add(std::move(v));
        return true;
    }
    TreeAssembler out_;
};

// A text held in pieces as one run of characters for the streaming reader. Iterators share
// one cursor; with `release` a piece is freed as soon as the cursor has passed it.
class PieceCursor {
  public:
    PieceCursor(std::vector<Bytes>& pieces, bool release) : pieces_(pieces), release_(release) { skipDone(); }

    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;  // the end
        explicit Iterator(PieceCursor* c) : cursor_(c) {}
        reference operator*() const { return cursor_->current(); }
        Iterator& operator++() {
            cursor_->advance();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

      private:
        bool atEnd() const { return !cursor_ || cursor_->done(); }
        PieceCursor* cursor_ = nullptr;
    };

    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

  private:
    const char& current() const { return reinterpret_cast<const char&>(pieces_[piece_][offset_]); }
    bool done() const { return piece_ >= pieces_.size(); }
    void advance() {
        ++offset_;
        skipDone();
    }
    void skipDone() {
        while (piece_ < pieces_.size() && offset_ >= pieces_[piece_].size()) {
            if (release_) Bytes().swap(pieces_[piece_]);
            ++piece_;
            offset_ = 0;
        }
    }

    std::vector<Bytes>& pieces_;
    bool release_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

// Reads a text through and keeps nothing: answers whether it is JSON within the depth cap,
// as the tree-building reader would.
class SaxCheck {
  public:
    using json = nlohmann::json;

    explicit SaxCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return ++depth_ <= maxDepth_; }
    bool key(json::string_t&) { return true; }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) { return ++depth_ <= maxDepth_; }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  private:
    int maxDepth_;
    int depth_ = 0;
};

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
        case Value::Kind::String: writeString(out, v.str()); return true;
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

Value parseJson(std::string_view text, int maxDepth) {
    // simdjson takes a NUL byte for the end of a string and nlohmann for the end of input
    // ("[1]\0junk"); JSON text never holds a raw NUL, so any NUL makes the text invalid.
    if (text.empty() || text.find('\0') != std::string_view::npos) return {};
    if (text.size() <= kJsonIndexedReadBytes) return fast::parse(text, maxDepth);
    SaxReader reader(maxDepth);
    const bool ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &reader,
                                              nlohmann::json::input_format_t::json, true, false);
    if (!ok) return {};
    return reader.take();
}

Value parseJson(std::vector<Bytes>& pieces, int maxDepth) {
    std::size_t size = 0;
    for (const Bytes& piece : pieces) {
        if (std::find(piece.begin(), piece.end(), std::uint8_t{0}) != piece.end()) return {};
        size += piece.size();
    }
    if (size == 0) return {};
    if (size <= kJsonIndexedReadBytes) {
        // The fast reader wants one run of text; at these sizes the copy is cheap.
        std::string text;
        text.reserve(size);
        for (const Bytes& piece : pieces) text.append(piece.begin(), piece.end());
        Value v = parseJson(text, maxDepth);
        if (!v.isNil()) pieces.clear();
        return v;
    }
    // Checked first without building anything, so that the pieces can be released while the
    // tree grows: a text that turns out invalid half way through keeps its bytes.
    {
        SaxCheck check(maxDepth);
        PieceCursor cursor(pieces, false);
        if (!nlohmann::json::sax_parse(cursor.begin(), PieceCursor::end(), &check, nlohmann::json::input_format_t::json,
                                       true, false))
            return {};
    }
    SaxReader reader(maxDepth);
    PieceCursor cursor(pieces, true);
    nlohmann::json::sax_parse(cursor.begin(), PieceCursor::end(), &reader, nlohmann::json::input_format_t::json, true,
                              false);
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
