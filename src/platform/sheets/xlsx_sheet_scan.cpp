// The fast parser of worksheet parts: a scanner over the part's UTF-8 bytes, read in chunks of
// a megabyte, that takes tags and texts as they come and keeps only the cells. It reads what the
// general parser of xlsx_reader.cpp reads, with the same results, and leaves every form it does
// not know to that parser (xlsx_cells.h).

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sheets/xlsx_cells.h"

namespace pelmora::sheets::xlsx {

namespace {

constexpr qint64 kChunk = qint64{1} << 20;
// A tag or a text longer than this is left to the general parser.
constexpr qsizetype kMaxToken = qsizetype{3} * kMaxSheetText + 4096;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The unconsumed bytes of the part, read on demand.
class Input {
public:
    explicit Input(QIODevice& device) : device_(device) {}

    const char* data() const { return buffer_.constData() + position_; }
    qsizetype size() const { return buffer_.size() - position_; }
    void consume(qsizetype n) { position_ += n; }
    // True once a token passed kMaxToken.
    bool tooLong() const { return tooLong_; }

    // Reads the next chunk behind the unconsumed bytes; false at the end of the part.
    bool more() {
        if (ended_) return false;
        if (size() > kMaxToken) {
            tooLong_ = true;
            return false;
        }
        buffer_.remove(0, position_);
        position_ = 0;
        const qsizetype had = buffer_.size();
        buffer_.resize(had + kChunk);
        const qint64 got = device_.read(buffer_.data() + had, kChunk);
        buffer_.resize(had + qsizetype(std::max<qint64>(got, 0)));
        ended_ = got <= 0;
        return !ended_;
    }

    // True when at least `n` bytes are unconsumed, reading on as needed.
    bool ensure(qsizetype n) {
        while (size() < n)
            if (!more()) return false;
        return true;
    }
    bool startsWith(std::string_view s) {
        return ensure(qsizetype(s.size())) && std::string_view(data(), s.size()) == s;
    }

    // The offset of the first `c` at or after `from`, reading on as needed; -1 when there is none.
    qsizetype find(char c, qsizetype from = 0) {
        for (;;) {
            if (const void* hit = std::memchr(data() + from, c, size_t(size() - from)))
                return static_cast<const char*>(hit) - data();
            from = size();
            if (!more()) return -1;
        }
    }

    // The offset of `s` at or after `from`; -1 when there is none.
    qsizetype find(std::string_view s, qsizetype from) {
        for (;;) {
            const std::string_view here(data(), size_t(size()));
            const size_t hit = here.find(s, size_t(from));
            if (hit != std::string_view::npos) return qsizetype(hit);
            from = std::max<qsizetype>(0, size() - qsizetype(s.size()) + 1);
            if (!more()) return -1;
        }
    }

    // The offset of the '>' that ends the tag starting at data()[0], passing quoted values; -1
    // when the part ends first or a '<' comes before it.
    qsizetype tagEnd() {
        char quote = 0;
        for (qsizetype i = 1;; ++i) {
            if (i >= size() && !more()) return -1;
            const char c = data()[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            } else if (c == '<') {
                return -1;
            }
        }
    }

private:
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool ended_ = false;
    bool tooLong_ = false;
};

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Appends the text of raw XML character data to `out`: entities and character references
// replaced, line breaks as XML reads them. False for anything else (an unknown entity, a
// character XML does not allow).
bool appendText(std::string_view raw, QString& out) {
    if (raw.find_first_of("&\r") == std::string_view::npos) {
        for (char c : raw)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return false;
        out += QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        return true;
    }
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') continue;
            text += '\n';
        } else if (c == '&') {
            const size_t end = raw.find(';', i);
            if (end == std::string_view::npos) return false;
            const std::string_view name = raw.substr(i + 1, end - i - 1);
            if (name == "lt") text += '<';
            else if (name == "gt") text += '>';
            else if (name == "amp") text += '&';
            else if (name == "quot") text += '"';
            else if (name == "apos") text += '\'';
            else if (name.size() >= 2 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const std::string_view digits = name.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 8) return false;
                char32_t code = 0;
                for (char d : digits) {
                    int v = d >= '0' && d <= '9' ? d - '0' : -1;
                    if (hex && v < 0) v = d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                    if (v < 0) return false;
                    code = code * (hex ? 16 : 10) + char32_t(v);
                }
                const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                     (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
                if (!allowed) return false;
                appendUtf8(text, code);
            } else {
                return false;
            }
            i = end;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            return false;
        } else {
            text += c;
        }
    }
    out += QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

struct Attribute {
    std::string_view name;
    std::string_view value;  // raw, between the quotes
};

// A start tag's name and attributes, from the bytes between '<' and '>'. False when it is no
// sound tag.
bool parseTag(std::string_view tag, std::string_view& name, std::vector<Attribute>& attributes) {
    attributes.clear();
    size_t i = 0;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '/') ++i;
    name = tag.substr(0, i);
    if (name.empty()) return false;
    for (;;) {
        while (i < tag.size() && isBlank(tag[i])) ++i;
        if (i >= tag.size()) return true;
        if (tag[i] == '/') return i + 1 == tag.size();
        const size_t start = i;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '=') ++i;
        const std::string_view attributeName = tag.substr(start, i - start);
        while (i < tag.size() && isBlank(tag[i])) ++i;
        if (attributeName.empty() || i >= tag.size() || tag[i] != '=') return false;
        ++i;
        while (i < tag.size() && isBlank(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
        const char quote = tag[i++];
        const size_t close = tag.find(quote, i);
        if (close == std::string_view::npos) return false;
        attributes.push_back({attributeName, tag.substr(i, close - i)});
        i = close + 1;
        if (i < tag.size() && !isBlank(tag[i]) && tag[i] != '/') return false;
    }
}

std::string_view localName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

class Scanner {
public:
    Scanner(QIODevice& part, const CellValues& values, SheetLimiter& limiter, SheetData& out)
        : in_(part), values_(values), limiter_(limiter), out_(out) {}

    // Ok when read (or when `unsupported_` is set), or the limiter's TooLarge.
    Status run() {
        if (in_.startsWith("\xEF\xBB\xBF")) in_.consume(3);
        for (;;) {
            const qsizetype lt = in_.find('<');
            const std::string_view text(in_.data(), size_t(lt < 0 ? in_.size() : lt));
            if (!takeText(text)) return unsupported();
            if (lt < 0) break;
            in_.consume(lt);
            if (!in_.ensure(2)) return unsupported();
            Status s = markup();
            if (!s || unsupported_) return s;
        }
        // The end: one root element, closed, and nothing but blanks after it.
        if (in_.tooLong() || !stack_.empty() || !rootSeen_) return unsupported();
        return Status::ok();
    }

    bool isUnsupported() const { return unsupported_; }

private:
    Status unsupported() {
        unsupported_ = true;
        return Status::ok();
    }

    bool takeText(std::string_view text) {
        if (text.empty()) return true;
        if (collecting()) return appendText(text, collectingValue() ? value_ : inline_);
        // Outside the cells' texts only blanks matter, and outside the root only blanks may be.
        if (stack_.empty() && !std::all_of(text.begin(), text.end(), isBlank)) return false;
        return true;
    }

    bool collectingValue() const { return valueDepth_ > 0; }
    bool collecting() const { return valueDepth_ > 0 || (textDepth_ > 0 && textCounts_); }

    Status markup() {
        const char second = in_.data()[1];
        if (second == '?') {
            const qsizetype end = in_.find(std::string_view("?>"), 2);
            if (end < 0 || !declarationIsUtf8(std::string_view(in_.data(), size_t(end)))) return unsupported();
            in_.consume(end + 2);
            return Status::ok();
        }
        if (second == '!') {
            if (!in_.startsWith("<!--")) return unsupported();  // a document type, CDATA
            const qsizetype end = in_.find(std::string_view("-->"), 4);
            if (end < 0) return unsupported();
            in_.consume(end + 3);
            return Status::ok();
        }
        const qsizetype gt = in_.tagEnd();
        if (gt < 0) return unsupported();
        const std::string_view tag(in_.data() + 1, size_t(gt - 1));
        Status s = second == '/' ? endTag(tag.substr(1)) : startTag(tag);
        in_.consume(gt + 1);
        return s;
    }

    static bool declarationIsUtf8(std::string_view declaration) {
        const size_t at = declaration.find("encoding");
        if (at == std::string_view::npos) return true;
        std::string rest(declaration.substr(at + 8, 16));
        std::transform(rest.begin(), rest.end(), rest.begin(), [](char c) { return char(std::tolower(c)); });
        return rest.find("utf-8") != std::string::npos || rest.find("utf8") != std::string::npos;
    }

    Status startTag(std::string_view tag) {
        std::string_view name;
        if (!parseTag(tag, name, attributes_)) return unsupported();
        if (stack_.empty() && rootSeen_) return unsupported();  // a second root
        rootSeen_ = true;
        const bool selfClosing = tag.back() == '/';
        stack_.emplace_back(name);
        if (Status s = opened(localName(name)); !s || unsupported_) return s;
        return selfClosing ? closed() : Status::ok();
    }

    Status endTag(std::string_view tag) {
        while (!tag.empty() && isBlank(tag.back())) tag.remove_suffix(1);
        if (stack_.empty() || stack_.back() != tag) return unsupported();
        return closed();
    }

    std::string_view attribute(std::string_view name) const {
        for (const Attribute& a : attributes_)
            if (a.name == name) return a.value;
        return {};
    }

    // An attribute value as text; false when it holds what appendText does not take.
    bool attributeText(std::string_view name, QString& out) const {
        out.clear();
        return appendText(attribute(name), out);
    }

    Status opened(std::string_view name) {
        const size_t depth = stack_.size();
        if (!inCell()) {
            if (name == "row") {
                QString r;
                if (!attributeText("r", r)) return unsupported();
                row_ = r.isEmpty() ? row_ + 1 : r.toInt();
                column_ = 0;
                if (row_ < 1 || row_ > kMaxRows) return unsupported();
            } else if (name == "c") {
                QString r, style;
                if (!attributeText("r", r) || !attributeText("t", type_) || !attributeText("s", style))
                    return unsupported();
                if (r.isEmpty())
                    ++column_;
                else if (!parseCellReference(r, row_, column_))
                    return unsupported();
                if (row_ < 1 || column_ < 1 || column_ > kMaxColumns) return unsupported();
                style_ = style.toInt();
                cellDepth_ = depth;
                value_.clear();
                inline_.clear();
            }
            return Status::ok();
        }
        if (valueDepth_ > 0 || textDepth_ > 0) return Status::ok();  // inside a <v> or a <t>
        if (depth == cellDepth_ + 1 && inlineDepth_ == 0) {
            if (name == "v") {
                valueDepth_ = depth;
                value_.clear();
            } else if (name == "is") {
                inlineDepth_ = depth;
                inline_.clear();
                phonetic_ = 0;
            }
        } else if (inlineDepth_ > 0) {
            if (name == "rPh") {
                ++phonetic_;
            } else if (name == "t") {
                textDepth_ = depth;
                textCounts_ = phonetic_ == 0;
            }
        }
        return Status::ok();
    }

    Status closed() {
        const size_t depth = stack_.size();
        const std::string_view name = localName(stack_.back());
        if (inCell()) {
            if (depth == valueDepth_) {
                valueDepth_ = 0;
            } else if (depth == textDepth_) {
                textDepth_ = 0;
            } else if (valueDepth_ == 0 && textDepth_ == 0) {
                if (depth == inlineDepth_) inlineDepth_ = 0;
                else if (inlineDepth_ > 0 && name == "rPh") --phonetic_;
            }
            if (depth == cellDepth_) {
                stack_.pop_back();
                return finishCell();
            }
        }
        stack_.pop_back();
        return Status::ok();
    }

    bool inCell() const { return cellDepth_ > 0; }

    Status finishCell() {
        cellDepth_ = 0;
        valueDepth_ = inlineDepth_ = textDepth_ = 0;
        if (!values_.textOf(type_, style_, value_, decodeEscapes(inline_), text_)) return unsupported();
        if (Status admitted = limiter_.admit(row_, column_, text_.size()); !admitted) return admitted;
        out_.setCell(row_, column_, text_);
        return Status::ok();
    }

    Input in_;
    const CellValues& values_;
    SheetLimiter& limiter_;
    SheetData& out_;
    std::vector<std::string> stack_;  // the open elements' names, as written
    std::vector<Attribute> attributes_;
    bool rootSeen_ = false;
    bool unsupported_ = false;
    int row_ = 0;
    int column_ = 0;
    // The open cell: the depths (stack sizes) of its element and of its <v>, <is> and <t>; 0 when
    // not open. Only a <v> or <is> right inside the cell counts, as in the general parser.
    size_t cellDepth_ = 0, valueDepth_ = 0, inlineDepth_ = 0, textDepth_ = 0;
    int phonetic_ = 0;
    bool textCounts_ = false;  // the open <t> is not part of a phonetic run
    QString type_;
    int style_ = 0;
    QString value_;
    QString inline_;
    QString text_;
};

}  // namespace

Status scanWorksheet(QIODevice& part, const CellValues& values, SheetLimiter& limiter, SheetData& out,
                     bool& unsupported) {
    Scanner scanner(part, values, limiter, out);
    Status s = scanner.run();
    unsupported = scanner.isUnsupported();
    return s;
}

}  // namespace pelmora::sheets::xlsx
