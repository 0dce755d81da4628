/*
 * Compiles a GBK filter text into a flat program and evaluates that program against rows. Parser
 * reads the text with one token of lookahead and builds nodes by recursive descent, with Not
 * binding tighter than And, and And tighter than Or. Field names are resolved against the Schema
 * and each constant is converted to its field's form at compile time; conditions between two
 * constants fold into Const nodes. Filter::matches then only walks the nodes, children and byte
 * pool of Program, with no parsing at match time.
 */
#include "engine/filter.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "engine/row.h"
#include "engine/schema.h"
#include "engine/value.h"

namespace pelmora::engine {

namespace {

// Deeper nesting of parentheses and Not is refused so that neither compiling nor matching can
// exhaust the stack.
constexpr int kMaxDepth = 256;

// Comparison operators as written; mirror swaps them when the field stands on the right.
enum class CmpOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

enum class NodeKind : uint8_t {
    Const,       // `constant` is the result
    And,         // children [first, first + count)
    Or,          // children [first, first + count)
    Not,         // child `first`
    IsNull,      // field is null (text fields: or empty)
    CmpInt,      // integer-like or Boolean field against `number`
    CmpFloat,    // currency, float or date field against `number`
    CmpBytes,    // text field against the constant bytes [first, first + count) of the pool
    CmpTextNum,  // text field read as a number against `number`
    Like,        // text field against the pattern [first, first + count) of the pool
};

// One instruction of the compiled program. Which members matter depends on kind, and a
// comparison's constant is already converted into the field's form.
struct Node {
    NodeKind kind = NodeKind::Const;
    CmpOp op = CmpOp::Eq;
    bool constant = false;
    bool bytesField = false;  // the field holds bytes: an empty cell counts as null
    int field = -1;
    double number = 0;
    // For And and Or this is an offset into children; for Not, the child's node index; for
    // CmpBytes and Like, an offset into pool.
    uint32_t first = 0;
    uint32_t count = 0;
};

// Wider than the dataset's trimBlanks: line breaks, form feeds and vertical tabs count as blanks
// too, so a filter text may span lines.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ASCII only, so a field name holding other bytes or blanks must be written in brackets.
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// Lower-cases ASCII letters only; every other byte, GBK included, is left as it is.
unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Returns a view without allocating, unlike the dataset's std::string version.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a whole text (blanks around allowed) as a decimal number: optional sign, digits with
// an optional fraction, no exponent. Locale-independent and free of allocation.
bool readNumber(std::string_view s, double& out) {
    // Example: " 12.50 " gives 12.5, "-.5" gives -0.5 and "5." gives 5.
    s = trimBlanks(s);
    // from_chars takes no '+', so one is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    size_t i = (!s.empty() && s.front() == '-') ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // The digit count and the end test reject "1e3", "." and "-" before from_chars is ever called.
    if (digits == 0 || i != s.size()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "H:m" or "H:m:s" as a fraction of a day, for time fields compared with a time-only text.
bool readTimeOfDay(std::string_view s, double& out) {
    // Each part has one or two digits, and seconds default to 0: "9:5" gives 9:05:00 and
    // "12:30:15" reads all three parts. "123:00", "12:" and "12:60" fail.
    s = trimBlanks(s);
    int parts[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    while (n < 3) {
        size_t start = i;
        int v = 0;
        while (i < s.size() && isDigit(s[i]) && i - start < 2) v = v * 10 + (s[i++] - '0');
        if (i == start) return false;
        parts[n++] = v;
        if (i == s.size()) break;
        if (s[i] != ':') return false;
        ++i;
    }
    if (i != s.size() || n < 2) return false;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    out = encodeTime(parts[0], parts[1], parts[2]);
    return true;
}

// Used both for numbers and for a three-way result tested against 0.
template <typename T>
bool compareWith(T a, T b, CmpOp op) {
    switch (op) {
        case CmpOp::Eq:
            return a == b;
        case CmpOp::Ne:
            return a != b;
        case CmpOp::Lt:
            return a < b;
        case CmpOp::Le:
            return a <= b;
        case CmpOp::Gt:
            return a > b;
        case CmpOp::Ge:
            return a >= b;
    }
    return false;
}

// memcmp order, a proper prefix first.
int compareBytes(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// `pattern` has its ASCII letters folded to lower case already.
bool likeMatch(std::string_view text, std::string_view pattern) {
    // Matches the whole text: '%' takes any run of bytes and '_' exactly one byte, so a two-byte
    // GBK character needs "__". On a mismatch it backtracks to just after the last '%' and lets
    // that '%' take one more byte. For "a%c" against "abbc": after 'a', '%' first takes nothing
    // and fails at 'b', then takes "b", then "bb", and 'c' ends the match.
    size_t t = 0, p = 0;
    size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '_' || static_cast<unsigned char>(pattern[p]) ==
                                             foldAscii(static_cast<unsigned char>(text[t])))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    // Any trailing '%' match the empty rest of the text.
    return p == pattern.size();
}

// Patterns are folded once at compile time, so matching only folds the text.
std::string foldPattern(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(foldAscii(static_cast<unsigned char>(c)));
    return out;
}

// Used when swapping sides, so 5 < Qty becomes Qty > 5; = and <> are symmetric and stay as they
// are.
CmpOp mirror(CmpOp op) {
    switch (op) {
        case CmpOp::Lt:
            return CmpOp::Gt;
        case CmpOp::Le:
            return CmpOp::Ge;
        case CmpOp::Gt:
            return CmpOp::Lt;
        case CmpOp::Ge:
            return CmpOp::Le;
        default:
            return op;
    }
}

enum class Tok : uint8_t {
    End,
    LParen,
    RParen,
    Cmp,
    Name,
    Field,
    Number,
    Text,
    And,
    Or,
    Not,
    Is,
    Null,
    Like,
    True,
    False,
};

struct Token {
    Tok kind = Tok::End;
    CmpOp op = CmpOp::Eq;
    size_t pos = 0;        // byte offset in the text
    // Points into the filter text, which must outlive the parser.
    std::string_view raw;  // the token as written
};

// A constant or a field as one side of a comparison.
struct Operand {
    // Names one side of a comparison before the types are known. The conversion happens in
    // comparison, once both sides have been read.
    enum class Kind { Field, Number, Text, Bool } kind = Kind::Number;
    int field = -1;
    double number = 0;
    bool flag = false;
    std::string text;  // GBK bytes, quotes removed
    size_t pos = 0;
};

}  // namespace

// Nodes are appended as they are parsed, so every child has a lower index than its parent, and
// root is set last. pool and children are referred to by offsets, so growing them during parsing
// leaves every node valid.
struct Filter::Program {
    std::vector<Node> nodes;
    std::vector<uint32_t> children;
    std::string pool;  // constant texts and like patterns
    uint32_t root = 0;

    // A field beyond the row's own count reads as null. Text fields also count an empty text as
    // null, the way Field::setAsBytes stores it.
    bool isNull(const Node& n, const Row& row) const {
        if (n.field >= row.fieldCount() || row.isNull(n.field)) return true;
        return n.bytesField && row.bytesAt(n.field).empty();
    }

    std::string_view poolText(const Node& n) const {
        return std::string_view(pool.data() + n.first, n.count);
    }

    // Recursion depth is bounded by the parser's nesting limit. And and Or stop at the first child
    // that decides the result.
    bool eval(uint32_t i, const Row& row) const {
        const Node& n = nodes[i];
        switch (n.kind) {
            case NodeKind::Const:
                return n.constant;
            case NodeKind::And:
                for (uint32_t k = 0; k < n.count; ++k)
                    if (!eval(children[n.first + k], row)) return false;
                return true;
            case NodeKind::Or:
                for (uint32_t k = 0; k < n.count; ++k)
                    if (eval(children[n.first + k], row)) return true;
                return false;
            case NodeKind::Not:
                return !eval(n.first, row);
            case NodeKind::IsNull:
                return isNull(n, row);
            case NodeKind::CmpInt:
                // A null cell satisfies only <>: with Qty null, "Qty <> 5" is true, while "Qty =
                // 5" and "Qty < 5" are false.
                if (isNull(n, row)) return n.op == CmpOp::Ne;
                // Integers are compared as doubles, so "Qty = 2.5" matches no row.
                return compareWith(double(row.intAt(n.field)), n.number, n.op);
            case NodeKind::CmpFloat:
                if (isNull(n, row)) return n.op == CmpOp::Ne;
                return compareWith(row.floatAt(n.field), n.number, n.op);
            case NodeKind::CmpBytes:
                if (isNull(n, row)) return n.op == CmpOp::Ne;
                // The three-way byte comparison is tested against 0 with the operator, so "Name <
                // 'b'" holds when compareBytes gives -1.
                return compareWith(compareBytes(row.bytesAt(n.field), poolText(n)), 0, n.op);
            case NodeKind::CmpTextNum: {
                double v;
                // Text that does not read as a number is treated like null: "abc" fails "> 5" but
                // passes "<> 5".
                if (isNull(n, row) || !readNumber(row.bytesAt(n.field), v))
                    return n.op == CmpOp::Ne;
                return compareWith(v, n.number, n.op);
            }
            case NodeKind::Like:
                // A null or empty cell never matches, so "not like" selects it.
                if (isNull(n, row)) return false;
                return likeMatch(row.bytesAt(n.field), poolText(n));
        }
        return false;
    }
};

namespace {

// Recursive descent with one token of lookahead in tok_. Only the first error is kept. Once
// parsing has failed, advance yields End and every parse step returns -1, so the recursion unwinds
// without further checks.
class Parser {
public:
    Parser(std::string_view text, const Schema& schema, Filter::Program& prog)
        : text_(text), schema_(schema), prog_(prog) {}

    // An empty or all-blank text compiles to a constant true and matches every row.
    Status run() {
        advance();
        if (failed()) return error_;
        if (tok_.kind == Tok::End) {
            prog_.root = constNode(true);
            return Status::ok();
        }
        int root = parseOr();
        if (failed()) return error_;
        // Leftover tokens, as in "A = 1 B = 2", are an error rather than being ignored.
        if (tok_.kind != Tok::End) {
            fail(tok_.pos, "expected And, Or or the end of the text, found " + describe(tok_));
            return error_;
        }
        prog_.root = uint32_t(root);
        return Status::ok();
    }

private:
    bool failed() const { return !error_.isOk(); }

    void fail(size_t pos, const std::string& msg) {
        if (failed()) return;
        // Positions are shown 1-based, counted in bytes of the GBK text.
        error_ = Status::invalid("filter text, position " + std::to_string(pos + 1) + ": " + msg);
    }

    static std::string shown(std::string_view gbkBytes) {
        return gbk::toUnicode(gbkBytes).toStdString();
    }

    // The text in quotes, built by appending (GCC 12 warns wrongly about "'" + std::string).
    static std::string quoted(std::string_view gbkBytes) {
        std::string s(1, '\'');
        s += shown(gbkBytes);
        s += '\'';
        return s;
    }

    static std::string describe(const Token& t) {
        if (t.kind == Tok::End) return "the end of the text";
        return quoted(t.raw);
    }

    // ---- tokens

    void advance() {
        if (failed()) {
            tok_ = Token{};
            return;
        }
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
        tok_ = Token{};
        tok_.pos = at_;
        if (at_ >= text_.size()) return;
        const size_t start = at_;
        const char c = text_[at_];
        auto finish = [&](Tok kind) {
            tok_.kind = kind;
            tok_.raw = text_.substr(start, at_ - start);
        };
        // Peeks ahead, giving '\0' past the end of the text.
        auto next = [&](size_t k) { return at_ + k < text_.size() ? text_[at_ + k] : '\0'; };
        switch (c) {
            case '(':
                ++at_;
                return finish(Tok::LParen);
            case ')':
                ++at_;
                return finish(Tok::RParen);
            // "==" is not a single token: it reads as = followed by a second =, which parseOperand
            // then rejects.
            case '=':
                ++at_;
                tok_.op = CmpOp::Eq;
                return finish(Tok::Cmp);
            case '<':
                if (next(1) == '>') {
                    at_ += 2;
                    tok_.op = CmpOp::Ne;
                } else if (next(1) == '=') {
                    at_ += 2;
                    tok_.op = CmpOp::Le;
                } else {
                    at_ += 1;
                    tok_.op = CmpOp::Lt;
                }
                return finish(Tok::Cmp);
            case '>':
                if (next(1) == '=') {
                    at_ += 2;
                    tok_.op = CmpOp::Ge;
                } else {
                    at_ += 1;
                    tok_.op = CmpOp::Gt;
                }
                return finish(Tok::Cmp);
            // != is another spelling of <>.
            case '!':
                if (next(1) != '=') return fail(start, "'!' must be followed by '='");
                at_ += 2;
                tok_.op = CmpOp::Ne;
                return finish(Tok::Cmp);
            // Inside quotes, '' stands for one quote and does not end the text. raw keeps the
            // outer quotes and the doubled quotes, which parseOperand removes.
            case '\'':
                ++at_;
                for (;;) {
                    if (at_ >= text_.size())
                        return fail(start, "text constant without closing quote");
                    if (text_[at_] == '\'') {
                        if (next(1) == '\'') {
                            at_ += 2;
                            continue;
                        }
                        ++at_;
                        break;
                    }
                    ++at_;
                }
                return finish(Tok::Text);
            // Everything up to the first ']' is the name, with surrounding blanks trimmed, so a
            // name may hold blanks or GBK bytes but never ']'.
            case '[': {
                const size_t close = text_.find(']', at_ + 1);
                if (close == std::string_view::npos)
                    return fail(start, "field name without closing ']'");
                if (trimBlanks(text_.substr(at_ + 1, close - at_ - 1)).empty())
                    return fail(start, "empty field name '[]'");
                at_ = close + 1;
                return finish(Tok::Field);
            }
            default:
                break;
        }
        // A number starts with a digit, a '.' before a digit, or a '-' before either, as in "5",
        // ".5", "-5" and "-.5". A '-' before a blank is an unexpected character.
        const bool numberStart =
            isDigit(c) || (c == '.' && isDigit(next(1))) ||
            (c == '-' && (isDigit(next(1)) || (next(1) == '.' && isDigit(next(2)))));
        if (numberStart) {
            if (c == '-') ++at_;
            while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
            if (at_ < text_.size() && text_[at_] == '.') {
                ++at_;
                while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
            }
            return finish(Tok::Number);
        }
        // Keywords are names matched ignoring case, so a field named like a keyword must be
        // bracketed, for example [Like].
        if (isIdentStart(c)) {
            while (at_ < text_.size() && isIdentChar(text_[at_])) ++at_;
            finish(Tok::Name);
            static const std::pair<const char*, Tok> keywords[] = {
                {"and", Tok::And},   {"or", Tok::Or},       {"not", Tok::Not},
                {"is", Tok::Is},     {"null", Tok::Null},   {"like", Tok::Like},
                {"true", Tok::True}, {"false", Tok::False},
            };
            for (const auto& [word, kind] : keywords)
                if (equalsIgnoreCase(tok_.raw, word)) tok_.kind = kind;
            return;
        }
        // Any other byte, including a GBK lead byte outside brackets, stops compilation.
        fail(start, "unexpected character");
    }

    // ---- nodes

    uint32_t addNode(const Node& n) {
        prog_.nodes.push_back(n);
        return uint32_t(prog_.nodes.size() - 1);
    }

    uint32_t constNode(bool value) {
        Node n;
        n.kind = NodeKind::Const;
        n.constant = value;
        return addNode(n);
    }

    // Returns an offset rather than a pointer, because later appends may move the pool's storage.
    uint32_t poolAdd(std::string_view bytes) {
        const size_t off = prog_.pool.size();
        prog_.pool.append(bytes);
        return uint32_t(off);
    }

    // ---- grammar

    int parseList(Tok sep, NodeKind kind) {
        // Shared by Or lists, whose items are And lists, and And lists, whose items are Not terms.
        // A single item is returned as it is. Otherwise the item indices go into children only
        // after all items are parsed, so nested lists have already placed theirs and this list's
        // run stays contiguous.
        std::vector<uint32_t> items;
        int first = (kind == NodeKind::Or) ? parseAnd() : parseNot();
        if (failed()) return -1;
        items.push_back(uint32_t(first));
        while (tok_.kind == sep) {
            advance();
            int item = (kind == NodeKind::Or) ? parseAnd() : parseNot();
            if (failed()) return -1;
            items.push_back(uint32_t(item));
        }
        if (items.size() == 1) return first;
        Node n;
        n.kind = kind;
        n.first = uint32_t(prog_.children.size());
        n.count = uint32_t(items.size());
        prog_.children.insert(prog_.children.end(), items.begin(), items.end());
        return int(addNode(n));
    }

    int parseOr() { return parseList(Tok::Or, NodeKind::Or); }
    int parseAnd() { return parseList(Tok::And, NodeKind::And); }

    // Counts Not and parenthesis levels, the two ways this recursion can grow without bound; And
    // and Or lists stay flat.
    bool enter(size_t pos) {
        if (++depth_ > kMaxDepth) {
            fail(pos, "conditions nested more than " + std::to_string(kMaxDepth) + " deep");
            return false;
        }
        return true;
    }

    // "not not X" nests two Not nodes. A parenthesized group adds no node of its own and returns
    // its inner node.
    int parseNot() {
        if (tok_.kind == Tok::Not) {
            if (!enter(tok_.pos)) return -1;
            advance();
            int inner = parseNot();
            --depth_;
            if (failed()) return -1;
            Node n;
            n.kind = NodeKind::Not;
            n.first = uint32_t(inner);
            return int(addNode(n));
        }
        if (tok_.kind == Tok::LParen) {
            const size_t open = tok_.pos;
            if (!enter(open)) return -1;
            advance();
            // "()" is refused instead of being treated as matching everything.
            if (tok_.kind == Tok::RParen) {
                fail(tok_.pos, "empty parentheses");
                return -1;
            }
            int inner = parseOr();
            --depth_;
            if (failed()) return -1;
            if (tok_.kind != Tok::RParen) {
                fail(tok_.pos, "expected ')' to close the '(' at position " +
                                   std::to_string(open + 1) + ", found " + describe(tok_));
                return -1;
            }
            advance();
            return inner;
        }
        return parseCondition();
    }

    // Fields are resolved to schema indices here, so an unknown name fails at compile time. On
    // success the token is consumed.
    bool parseOperand(Operand& o) {
        o = Operand{};
        o.pos = tok_.pos;
        switch (tok_.kind) {
            case Tok::Name:
            case Tok::Field: {
                std::string_view name = tok_.raw;
                if (tok_.kind == Tok::Field) name = trimBlanks(name.substr(1, name.size() - 2));
                o.kind = Operand::Kind::Field;
                o.field = schema_.indexOf(name);
                if (o.field < 0) {
                    fail(tok_.pos, "unknown field '" + shown(name) + "'");
                    return false;
                }
                break;
            }
            case Tok::Number:
                o.kind = Operand::Kind::Number;
                if (!readNumber(tok_.raw, o.number)) {
                    fail(tok_.pos, "bad number " + describe(tok_));
                    return false;
                }
                break;
            case Tok::Text: {
                o.kind = Operand::Kind::Text;
                // The outer quotes are cut off and each doubled quote is kept once, so 'it''s'
                // gives it's.
                std::string_view body = tok_.raw.substr(1, tok_.raw.size() - 2);
                for (size_t i = 0; i < body.size(); ++i) {
                    o.text.push_back(body[i]);
                    if (body[i] == '\'') ++i;  // the second quote of ''
                }
                break;
            }
            case Tok::True:
            case Tok::False:
                o.kind = Operand::Kind::Bool;
                o.flag = tok_.kind == Tok::True;
                break;
            default:
                fail(tok_.pos, "expected a field or a constant, found " + describe(tok_));
                return false;
        }
        advance();
        return !failed();
    }

    // A bare field such as "Active" is not a condition. It must be compared, tested with is null,
    // or matched with like.
    int parseCondition() {
        Operand lhs;
        if (!parseOperand(lhs)) return -1;
        switch (tok_.kind) {
            case Tok::Is:
                return parseIsNull(lhs);
            case Tok::Like:
                return parseLike(lhs, false);
            case Tok::Not:
                advance();
                if (tok_.kind != Tok::Like) {
                    fail(tok_.pos, "expected like after not, found " + describe(tok_));
                    return -1;
                }
                return parseLike(lhs, true);
            case Tok::Cmp: {
                const CmpOp op = tok_.op;
                advance();
                Operand rhs;
                if (!parseOperand(rhs)) return -1;
                return comparison(lhs, op, rhs);
            }
            default:
                fail(tok_.pos, "expected a comparison, is or like, found " + describe(tok_));
                return -1;
        }
    }

    int negate(int inner, bool yes) {
        if (!yes) return inner;
        Node n;
        n.kind = NodeKind::Not;
        n.first = uint32_t(inner);
        return int(addNode(n));
    }

    // A constant on the left folds to true or false at once: '' is null is true, 5 is null is
    // false, and 5 is not null is true.
    int parseIsNull(const Operand& lhs) {
        advance();
        bool isNot = false;
        if (tok_.kind == Tok::Not) {
            isNot = true;
            advance();
        }
        if (tok_.kind != Tok::Null) {
            fail(tok_.pos, "expected null after is, found " + describe(tok_));
            return -1;
        }
        advance();
        if (failed()) return -1;
        if (lhs.kind != Operand::Kind::Field) {
            // A constant is never null (an empty text is).
            const bool null = lhs.kind == Operand::Kind::Text && lhs.text.empty();
            return int(constNode(null != isNot));
        }
        Node n;
        n.kind = NodeKind::IsNull;
        n.field = lhs.field;
        n.bytesField = isBytesType(schema_.at(lhs.field).type);
        return negate(int(addNode(n)), isNot);
    }

    int parseLike(const Operand& lhs, bool isNot) {
        advance();
        Operand pattern;
        // pos is taken before parseOperand moves on, so the error points at the pattern.
        const size_t pos = tok_.pos;
        if (tok_.kind != Tok::Text || !parseOperand(pattern)) {
            fail(pos, "expected a quoted pattern after like, found " + describe(tok_));
            return -1;
        }
        const std::string folded = foldPattern(pattern.text);
        if (lhs.kind == Operand::Kind::Field) {
            // like works only on text fields; applying it to a number field is a compile error.
            if (!isBytesType(schema_.at(lhs.field).type)) {
                fail(lhs.pos,
                     "like needs a text field, '" + schema_.at(lhs.field).name + "' is not one");
                return -1;
            }
            Node n;
            n.kind = NodeKind::Like;
            n.field = lhs.field;
            n.bytesField = true;
            n.first = poolAdd(folded);
            n.count = uint32_t(folded.size());
            return negate(int(addNode(n)), isNot);
        }
        if (lhs.kind != Operand::Kind::Text) {
            fail(lhs.pos, "like needs a text field or a quoted text on its left");
            return -1;
        }
        // A text constant on the left folds now. An empty one never matches, just as an empty cell
        // would not.
        const bool m = !lhs.text.empty() && likeMatch(lhs.text, folded);
        return int(constNode(m != isNot));
    }

    // Reads a constant as a number for a numeric comparison; Booleans count as 0 and 1.
    bool numberOf(const Operand& c, bool boolField, double& out) {
        // Serves integer and float fields as well as comparisons between two constants.
        switch (c.kind) {
            case Operand::Kind::Number:
                out = c.number;
                return true;
            case Operand::Kind::Bool:
                // True and False are numbers only against Boolean fields; elsewhere they fall
                // through to the error below.
                if (!boolField) break;
                out = c.flag ? 1 : 0;
                return true;
            case Operand::Kind::Text:
                // Boolean fields also accept the words in quotes, so 'TRUE' gives 1. Any other
                // text must read as a number, for example '12'.
                if (boolField) {
                    const std::string_view t = trimBlanks(c.text);
                    if (equalsIgnoreCase(t, "true")) return out = 1, true;
                    if (equalsIgnoreCase(t, "false")) return out = 0, true;
                }
                if (readNumber(c.text, out)) return true;
                fail(c.pos, quoted(c.text) + " is not a number");
                return false;
            case Operand::Kind::Field:
                break;
        }
        fail(c.pos, "True and False compare only with Boolean fields");
        return false;
    }

    // Numbers are taken as day numbers as they stand. Text must be a date, and for Time fields it
    // may instead be a time of day such as '9:30'.
    bool dayNumberOf(const Operand& c, FieldType type, double& out) {
        switch (c.kind) {
            case Operand::Kind::Number:
                out = c.number;
                return true;
            case Operand::Kind::Text:
                if (parseDateText(c.text, out)) return true;
                if (type == FieldType::Time && readTimeOfDay(c.text, out)) return true;
                fail(c.pos, quoted(c.text) + " is not a date");
                return false;
            default:
                fail(c.pos, "a date field compares only with a date text or a number");
                return false;
        }
    }

    // Two fields cannot be compared, and two constants fold to a Const node. A field on the right
    // is moved to the left with its operator mirrored, so one node form serves both orders.
    int comparison(Operand lhs, CmpOp op, Operand rhs) {
        const bool lField = lhs.kind == Operand::Kind::Field;
        const bool rField = rhs.kind == Operand::Kind::Field;
        if (lField && rField) {
            fail(rhs.pos, "a field can only be compared with a constant");
            return -1;
        }
        if (!lField && !rField) return constantComparison(lhs, op, rhs);
        if (rField) {
            std::swap(lhs, rhs);
            op = mirror(op);
        }
        const FieldDef& def = schema_.at(lhs.field);
        Node n;
        n.op = op;
        n.field = lhs.field;
        // The field's declared type picks the node kind and how the constant is converted, once,
        // at compile time.
        switch (def.type) {
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::AutoInc:
            case FieldType::Boolean:
                n.kind = NodeKind::CmpInt;
                if (!numberOf(rhs, def.type == FieldType::Boolean, n.number)) return -1;
                break;
            case FieldType::Currency:
            case FieldType::Float:
                n.kind = NodeKind::CmpFloat;
                if (!numberOf(rhs, false, n.number)) return -1;
                break;
            case FieldType::Date:
            case FieldType::DateTime:
            case FieldType::Time:
                n.kind = NodeKind::CmpFloat;
                if (!dayNumberOf(rhs, def.type, n.number)) return -1;
                break;
            case FieldType::String:
            case FieldType::Memo:
            case FieldType::Blob:
                n.bytesField = true;
                if (rhs.kind == Operand::Kind::Text) {
                    n.kind = NodeKind::CmpBytes;
                    n.first = poolAdd(rhs.text);
                    n.count = uint32_t(rhs.text.size());
                } else if (rhs.kind == Operand::Kind::Number) {
                    // A number against a text field stays a number, and each cell is parsed when
                    // matching.
                    n.kind = NodeKind::CmpTextNum;
                    n.number = rhs.number;
                } else {
                    fail(rhs.pos, "True and False compare only with Boolean fields");
                    return -1;
                }
                break;
            // No other field type can appear in a comparison.
            default:
                fail(lhs.pos, "field '" + def.name + "' cannot be compared");
                return -1;
        }
        return int(addNode(n));
    }

    // Two texts compare by bytes; any other pair compares as numbers. A True or False on either
    // side lets text read as a Boolean word, so True = 'true' folds to true, and '12' = 12 also
    // folds to true.
    int constantComparison(const Operand& lhs, CmpOp op, const Operand& rhs) {
        using K = Operand::Kind;
        if (lhs.kind == K::Text && rhs.kind == K::Text)
            return int(constNode(compareWith(compareBytes(lhs.text, rhs.text), 0, op)));
        const bool anyBool = lhs.kind == K::Bool || rhs.kind == K::Bool;
        double a, b;
        if (!numberOf(lhs, anyBool, a) || !numberOf(rhs, anyBool, b)) return -1;
        return int(constNode(compareWith(a, b, op)));
    }

    // text_ and the schema belong to the caller, and prog_ belongs to compile. All three outlive
    // the parser, which exists only inside compile.
    std::string_view text_;
    const Schema& schema_;
    Filter::Program& prog_;
    size_t at_ = 0;
    Token tok_;
    int depth_ = 0;
    Status error_;
};

}  // namespace

Filter::Filter(std::unique_ptr<Program> program) : program_(std::move(program)) {}

Filter::~Filter() = default;

// out is set only on success, so a failed compile leaves the caller's pointer as it was. Standard
// exceptions such as bad_alloc become an invalid Status.
Status Filter::compile(std::string_view gbkText, const Schema& schema,
                       std::unique_ptr<Filter>& out) {
    try {
        auto prog = std::make_unique<Program>();
        Parser parser(gbkText, schema, *prog);
        Status st = parser.run();
        if (!st.isOk()) return st;
        out.reset(new Filter(std::move(prog)));
        return Status::ok();
    } catch (const std::exception& e) {
        return Status::invalid(std::string("filter text could not be compiled: ") + e.what());
    }
}

// Evaluates one row from the root node.
bool Filter::matches(const Row& row) const { return program_->eval(program_->root, row); }

}  // namespace pelmora::engine
