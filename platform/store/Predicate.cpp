/*
 * Turns predicate text into a tree once, and the tree into a SQL condition for a given entity as
 * often as asked. The parser reads one token ahead and descends from OR through AND and NOT to
 * single comparisons, taking arguments in the order their marks appear. The writer then walks the
 * finished tree, looks keys up in the entity and appends each constant to the caller's list as it
 * writes its mark. Syntax errors therefore show up as a null predicate, while unknown keys and a
 * misused IN show up only when SQL is requested.
 */
#include "store/Predicate.h"

#include <cctype>
#include <cstdlib>

#include "store/ManagedObject.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreError.h"

using foundation::Value;

namespace store {

namespace {

// Nesting deeper than this is refused: predicates may be built from outside text.
constexpr int kMaxDepth = 64;

// One side of a comparison. When isKey is false the constant counts, and a nil constant is a valid
// operand, not a missing one.
struct Operand {
    bool isKey = false;
    std::string key;
    Value constant;
};

}  // namespace

// The writer relies on the shape the parser gives: Not has one child, And and Or have exactly two,
// and lhs, rhs and op are meaningful for Compare alone. Nodes are not changed once they are in a
// tree.
struct Predicate::Node {
    enum class Kind { And, Or, Not, True, False, Compare };
    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const Node>> children;
    Operand lhs;
    Operand rhs;
    std::string op;
};

namespace {

using Node = Predicate::Node;
using NodePtr = std::shared_ptr<const Node>;

enum class Tok { End, LParen, RParen, Op, Word, Number, Text, ArgKey, ArgValue, Bad };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    Value value;
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

class Parser {
  public:
    // The text is kept as a view, so the format must outlive the parser. The first token is read
    // here because every parse method expects tok_ to hold the token it has to look at.
    Parser(std::string_view text, std::vector<Value> args) : text_(text), args_(std::move(args)) { next(); }

    NodePtr parse() {
        auto node = parseOr(0);
        // Leftover text or leftover arguments refuse the whole predicate. With "%K == %@" and
        // three arguments, argIndex_ ends at 2 of 3 and the result is null.
        if (!node || tok_.kind != Tok::End || argIndex_ != args_.size()) return nullptr;
        return node;
    }

  private:
    void next() { tok_ = lex(); }

    Token lex() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        Token t;
        if (pos_ >= text_.size()) return t;
        char c = text_[pos_];
        auto peek = [&](std::size_t k) { return pos_ + k < text_.size() ? text_[pos_ + k] : '\0'; };
        if (c == '(') return ++pos_, Token{Tok::LParen, "(", {}};
        if (c == ')') return ++pos_, Token{Tok::RParen, ")", {}};
        if (c == '%') {
            char f = peek(1);
            // Both characters are skipped even if the percent sign is the last one. The position
            // may then lie one past the end, which the >= test at the top of lex allows for.
            pos_ += 2;
            if (f == 'K') return {Tok::ArgKey, "%K", {}};
            // The value marks are interchangeable: the argument keeps its own type, and the letter
            // converts nothing.
            if (f == '@' || f == 'd' || f == 'i' || f == 'f' || f == 's') return {Tok::ArgValue, "%@", {}};
            return {Tok::Bad, "", {}};
        }
        // The first match wins, so two-character operators must come before their one-character
        // beginnings. With "<" ahead of "<=", the text "age <= 5" would give "<" and then a stray
        // "=".
        static constexpr std::string_view kOps[] = {"==", "!=", "<>", "<=", ">=", "&&", "||",
                                                    "=<", "=>", "=",  "<",  ">",  "!"};
        for (auto op : kOps) {
            if (text_.substr(pos_, op.size()) == op) {
                pos_ += op.size();
                std::string o(op);
                // Spellings are reduced to one form each, so later code has to know only ==, !=,
                // <=, >=, < and > as comparisons.
                if (o == "=") o = "==";
                if (o == "<>") o = "!=";
                if (o == "=<") o = "<=";
                if (o == "=>") o = ">=";
                return {Tok::Op, o, {}};
            }
        }
        if (c == '\'' || c == '"') {
            std::string s;
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != c) {
                // A backslash makes the next character literal, so 'it\'s' reads as it's. There
                // are no control escapes: \n gives the letter n.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
                s += text_[pos_++];
            }
            if (pos_ >= text_.size()) return {Tok::Bad, "", {}};
            ++pos_;
            return {Tok::Text, "", Value(std::move(s))};
        }
        // A sign belongs to the number only when a digit follows it directly; the format has no
        // arithmetic, so "-5" is one token.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            ((c == '-' || c == '+') && std::isdigit(static_cast<unsigned char>(peek(1))))) {
            std::size_t start = pos_++;
            bool real = false;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
                real |= text_[pos_] == '.';
                ++pos_;
            }
            std::string n(text_.substr(start, pos_ - start));
            // A dot decides the type: "18" becomes an integer and "1.5" a double. An integer too
            // large for long long is clamped to its limit by strtoll.
            return {Tok::Number, n,
                    real ? Value(std::strtod(n.c_str(), nullptr)) : Value(std::strtoll(n.c_str(), nullptr, 10))};
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            // A dot is not part of a word, so an unquoted "a.b" gives a Bad token after "a" and
            // the predicate is refused.
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            return {Tok::Word, std::string(text_.substr(start, pos_ - start)), {}};
        }
        ++pos_;
        return {Tok::Bad, "", {}};
    }

    // Keywords match in any case; w itself must be given in capitals.
    bool isWord(std::string_view w) const { return tok_.kind == Tok::Word && upper(tok_.text) == w; }

    // Each level parses the tighter-binding one first, so "a == 1 OR b == 2 AND c == 3" groups as
    // a == 1 OR (b == 2 AND c == 3). Repeated operators of one level group from the left.
    NodePtr parseOr(int depth) {
        if (depth > kMaxDepth) return nullptr;
        auto left = parseAnd(depth);
        while (left && (isWord("OR") || (tok_.kind == Tok::Op && tok_.text == "||"))) {
            next();
            auto right = parseAnd(depth);
            if (!right) return nullptr;
            left = combine(Node::Kind::Or, left, right);
        }
        return left;
    }

    NodePtr parseAnd(int depth) {
        auto left = parseNot(depth);
        while (left && (isWord("AND") || (tok_.kind == Tok::Op && tok_.text == "&&"))) {
            next();
            auto right = parseNot(depth);
            if (!right) return nullptr;
            left = combine(Node::Kind::And, left, right);
        }
        return left;
    }

    NodePtr parseNot(int depth) {
        if (depth > kMaxDepth) return nullptr;
        if (isWord("NOT") || (tok_.kind == Tok::Op && tok_.text == "!")) {
            next();
            // NOT and parentheses both raise the depth, so they share one limit: 64 nested
            // parentheses pass, and the 65th reaches parseOr with depth 65 and is refused. NOT
            // covers just the comparison or group after it, not a following AND.
            auto inner = parseNot(depth + 1);
            if (!inner) return nullptr;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Not;
            n->children.push_back(inner);
            return n;
        }
        return parsePrimary(depth);
    }

    NodePtr parsePrimary(int depth) {
        if (tok_.kind == Tok::LParen) {
            next();
            auto inner = parseOr(depth + 1);
            if (!inner || tok_.kind != Tok::RParen) return nullptr;
            next();
            return inner;
        }
        if (isWord("TRUEPREDICATE") || isWord("FALSEPREDICATE")) {
            auto n = std::make_shared<Node>();
            n->kind = isWord("TRUEPREDICATE") ? Node::Kind::True : Node::Kind::False;
            next();
            return n;
        }
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Compare;
        if (!operand(n->lhs)) return nullptr;
        // The logical signs arrive as Op tokens too and must be kept out, or "a && b" would become
        // a comparison.
        if (tok_.kind == Tok::Op && tok_.text != "!" && tok_.text != "&&" && tok_.text != "||") {
            n->op = tok_.text;
        } else if (isWord("IN")) {
            n->op = "IN";
        } else {
            return nullptr;
        }
        next();
        if (!operand(n->rhs)) return nullptr;
        return n;
    }

    bool operand(Operand& out) {
        switch (tok_.kind) {
            case Tok::ArgKey: {
                // A name given through %K must be a string argument. It skips the keyword test
                // below, so an attribute called "no" can be reached this way but not by writing it
                // bare.
                if (argIndex_ >= args_.size() || !args_[argIndex_].isString()) return false;
                out.isKey = true;
                out.key = args_[argIndex_++].str();
                break;
            }
            case Tok::ArgValue:
                if (argIndex_ >= args_.size()) return false;
                out.constant = args_[argIndex_++];
                break;
            case Tok::Number:
            case Tok::Text: out.constant = tok_.value; break;
            case Tok::Word: {
                auto w = upper(tok_.text);
                if (w == "NIL" || w == "NULL") {
                    out.constant = Value();
                } else if (w == "YES" || w == "TRUE") {
                    out.constant = Value(true);
                } else if (w == "NO" || w == "FALSE") {
                    out.constant = Value(false);
                } else if (w == "AND" || w == "OR" || w == "NOT" || w == "IN") {
                    // A keyword here means that an operand is missing, as in "age == AND".
                    return false;
                } else {
                    out.isKey = true;
                    out.key = tok_.text;
                }
                break;
            }
            default: return false;
        }
        next();
        return true;
    }

    static NodePtr combine(Node::Kind kind, NodePtr a, NodePtr b) {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->children = {std::move(a), std::move(b)};
        return n;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Token tok_;
    std::vector<Value> args_;
    std::size_t argIndex_ = 0;
};

// A constant in the form the store keeps it: dates as seconds, booleans as 0/1, objects as
// their row keys. Texts and numbers go as they are; the column's affinity compares them.
Value storable(const Value& v) {
    if (v.isNilOrNull()) return Value();
    if (v.isDate()) return Value(v.asDate().secondsSince1970);
    if (v.isBool()) return Value(v.asBool() ? 1 : 0);
    if (auto object = v.as<ManagedObject>()) return Value(object->rowId());
    return v;
}

class SqlWriter {
  public:
    SqlWriter(const EntityDescription& entity, std::vector<Value>& binds) : entity_(entity), binds_(binds) {}

    // Appends to out as it goes, so after a failure both out and the binds are partial and sqlFor
    // discards them. Each child is put in parentheses, so SQL's own precedence cannot regroup the
    // tree: age >= 18 AND name == 'Ann' gives ("age" >= ?) AND ("name" IS ?), with 18 and Ann
    // bound in that order.
    bool write(const Node& n, std::string& out, foundation::Error& error) {
        switch (n.kind) {
            case Node::Kind::True: out += "1"; return true;
            case Node::Kind::False: out += "0"; return true;
            case Node::Kind::Not:
                out += "NOT (";
                if (!write(*n.children[0], out, error)) return false;
                out += ")";
                return true;
            case Node::Kind::And:
            case Node::Kind::Or:
                out += "(";
                if (!write(*n.children[0], out, error)) return false;
                out += n.kind == Node::Kind::And ? ") AND (" : ") OR (";
                if (!write(*n.children[1], out, error)) return false;
                out += ")";
                return true;
            case Node::Kind::Compare: return compare(n, out, error);
        }
        return false;
    }

  private:
    const EntityDescription::Attribute* attribute(const Operand& o, foundation::Error& error) {
        const auto* a = entity_.attributeNamed(o.key);
        if (!a)
            error =
                storeError(StoreErrorCode::UnknownKey, "keypath " + o.key + " not found in entity " + entity_.name());
        return a;
    }

    bool compare(const Node& n, std::string& out, foundation::Error& error) {
        Operand lhs = n.lhs;
        Operand rhs = n.rhs;
        std::string op = n.op;
        if (!lhs.isKey && rhs.isKey) {
            if (op == "IN") {
                error = storeError(StoreErrorCode::InvalidPredicate, "IN needs a key on its left");
                return false;
            }
            // The key is moved to the left and the order operators are mirrored to keep the
            // meaning: 18 <= age becomes "age" >= ?. Equality and inequality read the same both
            // ways.
            std::swap(lhs, rhs);
            if (op == "<") op = ">";
            else if (op == ">") op = "<";
            else if (op == "<=") op = ">=";
            else if (op == ">=") op = "<=";
        }
        const EntityDescription::Attribute* attr = nullptr;
        if (lhs.isKey) {
            attr = attribute(lhs, error);
            if (!attr) return false;
            out += SQLiteDatabase::quoteIdentifier(attr->name);
        } else {
            out += "?";
            binds_.push_back(storable(lhs.constant));
        }
        if (op == "IN") {
            // The array comes from a constant; a key on the right of IN is refused. Every item
            // gets its own mark, and an empty array gives IN (), which SQLite accepts and which
            // matches no row.
            const auto* items = rhs.isKey ? nullptr : rhs.constant.asArray();
            if (!items) {
                error = storeError(StoreErrorCode::InvalidPredicate, "IN needs an array");
                return false;
            }
            out += " IN (";
            for (std::size_t i = 0; i < items->size(); ++i) {
                out += i ? ", ?" : "?";
                binds_.push_back(storable((*items)[i]));
            }
            out += ")";
            return true;
        }
        // IS and IS NOT treat NULL as an ordinary value. With = a comparison to nil would match no
        // row, and with <> the rows holding NULL would drop out of name != 'Ann'.
        out += op == "==" ? " IS " : op == "!=" ? " IS NOT " : " " + op + " ";
        if (rhs.isKey) {
            const auto* other = attribute(rhs, error);
            if (!other) return false;
            out += SQLiteDatabase::quoteIdentifier(other->name);
        } else {
            out += "?";
            binds_.push_back(storable(rhs.constant));
        }
        return true;
    }

    const EntityDescription& entity_;
    std::vector<Value>& binds_;
};

}  // namespace

std::shared_ptr<const Predicate> Predicate::predicateWithFormat(std::string_view format, std::vector<Value> arguments) {
    Parser parser(format, std::move(arguments));
    auto root = parser.parse();
    if (!root) return nullptr;
    std::shared_ptr<Predicate> p(new Predicate());
    p->format_ = std::string(format);
    p->root_ = std::move(root);
    return p;
}

foundation::Result<std::string> Predicate::sqlFor(const EntityDescription& entity, std::vector<Value>& binds) const {
    std::string sql;
    foundation::Error why;
    // The caller's list may already hold values for other parts of its statement; on failure it is
    // cut back to this length, so those stay and the partial ones go.
    const auto mark = binds.size();
    SqlWriter writer(entity, binds);
    if (!root_ || !writer.write(*root_, sql, why)) {
        binds.resize(mark);
        // An empty domain means that the writer failed without naming a reason, or that there was
        // no tree to write.
        if (why.domain.empty()) return storeError(StoreErrorCode::InvalidPredicate, "invalid predicate");
        return why;
    }
    return sql;
}

}  // namespace store
