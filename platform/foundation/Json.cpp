#include "foundation/Json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/Strings.h"

namespace foundation {

namespace {

// Builds a Value straight from nlohmann's SAX events, so a reply is decoded into one tree
// only, read in place from the caller's text. Any handler returning false stops the
// parse; the caller then answers nil.
//
// Texts and keys arrive in the lexer's one buffer. They are copied out at their own size
// rather than moved: a moved buffer keeps the slack of its growth in the tree, and the
// lexer would then grow a new one for the next text.
class ValueBuilder {
  public:
    using json = nlohmann::json;

    explicit ValueBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return add(Value::null()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t i) { return add(Value(static_cast<long long>(i))); }
    // Above the signed range an integer can only be kept as a double.
    bool number_unsigned(json::number_unsigned_t u) { return add(Value(static_cast<unsigned long long>(u))); }
    bool number_float(json::number_float_t d, const json::string_t&) { return add(Value(d)); }
    bool string(json::string_t& s) { return add(Value(std::string(s))); }
    bool binary(json::binary_t&) { return false; }  // not produced by the text parser

    bool start_object(std::size_t) {
        Value* v = open(Value(Dictionary{}));
        if (!v) return false;
        stack_.push_back({nullptr, &v->mutableDictionary()});
        return true;
    }
    bool key(json::string_t& k) {
        key_.assign(k);
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Value* v = open(Value(Array{}));
        if (!v) return false;
        stack_.push_back({&v->mutableArray(), nullptr});
        return true;
    }
    bool end_array() {
        // Growth by doubling may leave up to half of a long array unused.
        stack_.back().array->shrink_to_fit();
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Value take() { return std::move(root_); }

  private:
    struct Frame {
        Array* array;
        Dictionary* dictionary;
    };

    // Places `v` where the parse stands and answers where it landed. The containers above
    // it are not touched until it is closed, so the pointer stays valid meanwhile.
    Value* place(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        const Frame& top = stack_.back();
        if (top.array) return &top.array->emplace_back(std::move(v));
        // A repeated key keeps its last value.
        return &top.dictionary->insert_or_assign(top.dictionary->end(), key_, std::move(v))->second;
    }
    bool add(Value v) {
        place(std::move(v));
        return true;
    }
    Value* open(Value container) {
        if (static_cast<int>(stack_.size()) >= maxDepth_) return nullptr;
        return place(std::move(container));
    }

    int maxDepth_;
    Value root_;
    std::vector<Frame> stack_;
    std::string key_;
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
    // The parser takes a NUL byte for the end of input and would accept "[1]\0junk";
    // JSON text never holds a raw NUL, so any NUL makes the text invalid.
    if (text.empty() || text.find('\0') != std::string_view::npos) return {};
    ValueBuilder builder(maxDepth);
    const bool ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder,
                                              nlohmann::json::input_format_t::json, true, false);
    if (!ok) return {};
    return builder.take();
}

std::optional<std::string> toJson(const Value& value, bool requireContainer, int maxDepth) {
    if (requireContainer && !value.isArray() && !value.isDictionary()) return std::nullopt;
    std::string out;
    if (!write(out, value, 0, maxDepth)) return std::nullopt;
    return out;
}

}  // namespace foundation
