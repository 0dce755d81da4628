/*
 * Reads RTF into a QTextDocument or into plain text, and writes a document back as RTF. Parser
 * walks the bytes once with a stack of groups holding character state and destination, buffers
 * bytes and decodes them as GBK or Windows-1252 per group, and hands runs, paragraph ends and
 * pictures to a Sink. DocumentSink builds blocks, bullet lists, links and images, reading the
 * parser's font and colour tables through a pointer; PlainSink only gathers lines. Writer writes
 * the body first while it collects fonts and colours, then puts both tables in front. Input that
 * is not RTF is read as UTF-8, or else as GBK.
 */
#include "platform/rtf.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace pelmora::rtf {

namespace {

// ---------------------------------------------------------------- reading

enum class Align { Left, Center, Right, Justify };

// A group's character formatting, copied into every group opened inside it; DocumentSink's
// formatOf turns it into a text format, and a font index missing from the table or a colour index
// of 0 leaves the document's default.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int font = -1;       // index into the font table, -1 for none
    int halfPoints = 0;  // 0: not given
    int fore = 0, back = 0;  // colour table indexes, 0 = automatic
};

// Paragraph state is not kept per group: the parser holds one value that only \pard resets, so an
// alignment set inside a group outlives its closing brace.
struct ParaState {
    Align align = Align::Left;
    bool bullet = false;
};

// Where a group's bytes and words go. A new group starts with its parent's, so a skipped
// destination swallows everything nested in it.
enum class Dest { Body, Skip, ListText, FontTable, ColorTable, Picture, FieldInstruction, FieldResult };

struct Group {
    CharState chars;
    Dest dest = Dest::Body;
    int ucSkip = 1;
    bool gbk = false;  // bytes of \'xx and plain text are GBK (else Windows-1252)
    bool fieldGroup = false;
};

struct Font {
    QString name;
    bool gbk = false;
};

// Hex digits may be split by line breaks, so a byte is completed across calls of addByte through
// highNibble.
struct Picture {
    QByteArray data;      // the picture's bytes, decoded from hex as they are read
    int highNibble = -1;  // the first hex digit of a byte not yet complete
    QByteArray format;  // "PNG" or "JPG"; empty for kinds we do not show
    int width = 0, height = 0, goalWidth = 0, goalHeight = 0;  // pixels / twips
};

// Properties of a picture left out for the limit: its bytes and kind as read, written back
// unchanged so that saving a document never loses a picture it could not show.
constexpr int kKeptPictureData = QTextFormat::UserProperty + 1;
constexpr int kKeptPictureKind = QTextFormat::UserProperty + 2;
constexpr int kKeptPictureWidth = QTextFormat::UserProperty + 3;
constexpr int kKeptPictureHeight = QTextFormat::UserProperty + 4;
constexpr int kKeptPictureGoalWidth = QTextFormat::UserProperty + 5;
constexpr int kKeptPictureGoalHeight = QTextFormat::UserProperty + 6;
// Every left-out picture shows this one shared image; its own bytes travel in the format's
// properties, and writeImage checks those before the name.
const QString kPlaceholderName = QStringLiteral("rtfpict:placeholder");

// What the parser produces; one sink builds a document, another only gathers the text.
class Sink {
public:
    virtual ~Sink() = default;
    // Called once for each run that shares one CharState and link; paragraph at each \par or \row;
    // finish once at the end with the last paragraph's state, whose text may not have ended.
    virtual void text(const QString& text, const CharState& chars, const QString& link) = 0;
    virtual void paragraph(const ParaState& para) = 0;
    virtual void picture(const Picture& picture) = 0;
    virtual void finish(const ParaState& para) = 0;
    // False when pictures are of no use (the plain text): their bytes are then not kept.
    virtual bool wantsPictures() const { return true; }
};

// Groups deeper than this are only counted in overflow_, so nesting of any depth uses a bounded
// stack; their words then act on the deepest group kept.
constexpr int kMaxDepth = 512;

class Parser {
public:
    Parser(const QByteArray& bytes, Sink& sink) : in_(bytes), sink_(sink) {}

    void run() {
        // The root group is never popped, because closing requires more than one, so top() always
        // has a group, also after unbalanced closing braces.
        stack_.push_back(Group{});
        size_t i = 0;
        const size_t n = size_t(in_.size());
        const char* p = in_.constData();
        while (i < n) {
            const char c = p[i];
            if (c == '{') {
                // Text gathered so far belongs to the outer group's formatting, so it goes to the
                // sink before the new group can change anything.
                flush();
                if (stack_.size() < kMaxDepth) {
                    Group g = stack_.back();
                    g.fieldGroup = false;
                    stack_.push_back(g);
                } else {
                    ++overflow_;
                }
                // \* marks only the word right after it, so a new brace cancels a pending mark.
                skipNextDestination_ = false;
                ++i;
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                flush();
                // Closing braces first pay off overflowed groups, which were never pushed.
                if (overflow_ > 0) {
                    --overflow_;
                } else if (stack_.size() > 1) {
                    closeGroup();
                }
                ++i;
                groupStart_ = false;
                continue;
            }
            if (c == '\\') {
                i = controlAt(i + 1);
                continue;
            }
            groupStart_ = false;
            // Raw line breaks are not text in RTF; only \par, \row or an escaped line break ends a
            // paragraph.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c == '\t') {
                addChar(u'\t');
                ++i;
                continue;
            }
            // Plain bytes are buffered rather than decoded, because one GBK character may arrive
            // as two separate \'xx escapes.
            addByte(char(c));
            ++i;
        }
        flush();
        sink_.finish(para_);
    }

private:
    Group& top() { return stack_.back(); }

    // Parses the control at p[i] (just after the backslash); returns the index after it.
    size_t controlAt(size_t i) {
        const char* p = in_.constData();
        const size_t n = size_t(in_.size());
        if (i >= n) return i;
        const char c = p[i];
        // Only the control right after a brace is at the group start; \* passes the flag on so
        // that {\*\word} still counts as one.
        const bool atGroupStart = groupStart_;
        groupStart_ = false;
        if (!isAsciiLetter(c)) {
            switch (c) {
            case '\'': {
                // \'xx needs two hex digits; otherwise only the quote is used up and the
                // characters after it are read as text.
                if (i + 2 < n) {
                    const int hi = hexValue(p[i + 1]);
                    const int lo = hexValue(p[i + 2]);
                    if (hi >= 0 && lo >= 0) {
                        // For example \'b7 gives hi 11 and lo 7, which is the byte 183.
                        addByte(char(hi * 16 + lo));
                        return i + 3;
                    }
                }
                return i + 1;
            }
            case '*':
                // \* anywhere but at a group start is ignored.
                if (atGroupStart) skipNextDestination_ = true;
                groupStart_ = atGroupStart;
                return i + 1;
            case '~': addChar(QChar(0x00A0)); return i + 1;
            case '_': addChar(u'-'); return i + 1;
            case '-': return i + 1;  // optional hyphen
            case '\r':
            case '\n':
                endParagraph();
                return i + 1;
            default:
                addByte(c);  // \\ \{ \} and anything else escaped stands for itself
                return i + 1;
            }
        }
        // At most 32 letters are kept as the word; all known words are shorter, so a longer word
        // matches none of them.
        size_t j = i;
        while (j < n && isAsciiLetter(p[j]) && j - i < 32) ++j;
        const std::string_view word(p + i, j - i);
        while (j < n && isAsciiLetter(p[j])) ++j;  // an absurdly long word: drop the rest
        bool hasParam = false;
        bool negative = false;
        int64_t value = 0;
        // A minus counts only when a digit follows it; otherwise it is left to be read as text.
        if (j < n && p[j] == '-' && j + 1 < n && isDigit(p[j + 1])) {
            negative = true;
            ++j;
        }
        int digits = 0;
        while (j < n && isDigit(p[j])) {
            // Only the first ten digits add to the value and the clamp keeps it in int range:
            // eleven nines read as 2147483647.
            if (digits < 10) value = value * 10 + (p[j] - '0');
            ++digits;
            hasParam = true;
            ++j;
        }
        if (negative) value = -value;
        value = std::clamp<int64_t>(value, -2147483647, 2147483647);
        // One blank after the control is its delimiter and is dropped; a second blank is text.
        if (j < n && p[j] == ' ') ++j;  // the delimiting blank belongs to the control
        control(word, hasParam, int(value), atGroupStart);
        return j;
    }

    void control(std::string_view w, bool hasParam, int v, bool atGroupStart) {
        Group& g = top();
        // Most control words of a document are the \u escapes of its text.
        if (w == "u" && !atGroupStart && !skipNextDestination_ &&
            (g.dest == Dest::Body || g.dest == Dest::FieldResult)) {
            addChar(QChar(ushort(int16_t(v))));
            // The next ucSkip bytes are the fallback for readers without Unicode and are dropped
            // in addByte.
            pendingSkip_ = g.ucSkip;
            return;
        }
        // Destination words count only at a group start or after \*; the same word elsewhere falls
        // through to formatting.
        if ((atGroupStart || skipNextDestination_) && destination(w, g)) return;
        switch (g.dest) {
            case Dest::Skip:
                // \pnlvlblt inside a skipped \pn group is still seen; that is how old-style bullet
                // paragraphs keep their bullet.
                if (w == "pnlvlblt") para_.bullet = true;  // inside the skipped {\*\pn ...}
                return;
            case Dest::ListText:
                if (w == "u" || w == "bullet") listMarker_ = true;
                return;
            case Dest::FontTable:
                fontTableWord(w, v, g);
                return;
            case Dest::ColorTable:
                colorTableWord(w, v);
                return;
            case Dest::Picture:
                pictureWord(w, v);
                return;
            default:
                break;
        }
        // Words that are neither character, text nor paragraph words are ignored.
        if (characterWord(w, hasParam, v, g) || textWord(w, v, g)) return;
        paragraphWord(w, v, g);
    }

    // A word at the start of a group (or after \*) that may open a destination; true when it
    // did, or when a destination marked with \* that this reader does not know is skipped.
    bool destination(std::string_view w, Group& g) {
        Dest d = Dest::Body;
        bool known = true;
        if (w == "fonttbl") d = Dest::FontTable;
        else if (w == "colortbl") d = Dest::ColorTable;
        else if (w == "pict") d = Dest::Picture;
        else if (w == "fldinst") d = Dest::FieldInstruction;
        else if (w == "fldrslt") d = Dest::FieldResult;
        else if (w == "listtext") d = Dest::ListText;
        else if (w == "field") {
            // \field is not itself a destination: it marks the group so that closing it ends the
            // link, and clears any link an earlier field left.
            flush();
            g.fieldGroup = true;
            fieldHref_.clear();
            known = false;
        } else if (w == "shppict") {
            // \shppict is read through, so its \pict becomes the picture; its fallback copy
            // \nonshppict is in the skipped list.
            known = false;  // its \pict is read
        } else if (isSkippedDestination(w)) {
            d = Dest::Skip;
        } else {
            known = false;
        }
        if (known) {
            flush();
            // Inside a skipped group a known destination stays skipped, so a table or picture
            // nested there is not read.
            if (g.dest == Dest::Skip) d = Dest::Skip;
            skipNextDestination_ = false;
            if (d == Dest::FieldResult && g.dest != Dest::Skip) {
                g.dest = Dest::FieldResult;
                return true;
            }
            g.dest = d;
            // Each destination starts from a clean state: no font entry, an empty picture, an
            // empty instruction.
            if (d == Dest::FontTable) fontEntry_ = -1;
            if (d == Dest::Picture) picture_ = Picture{};
            if (d == Dest::FieldInstruction) instruction_.clear();
            return true;
        }
        // An unknown word marked with \* is skipped with all the group holds; \field and \shppict
        // are exempt because their content is read.
        if (skipNextDestination_ && w != "field" && w != "shppict") {
            flush();
            g.dest = Dest::Skip;
            skipNextDestination_ = false;
            return true;
        }
        // An unknown word at a group start without \* is an ordinary control word and goes back to
        // control().
        skipNextDestination_ = false;
        return false;
    }

    void fontTableWord(std::string_view w, int v, Group& g) {
        if (w == "u") {
            flushBytesToFontName(QChar(ushort(int16_t(v))));
            pendingSkip_ = g.ucSkip;
        } else if (w == "uc") {
            // The fallback count is limited to 0 to 8 bytes.
            g.ucSkip = std::clamp(v, 0, 8);
        } else if (w == "f") {
            // A new \f entry first finishes the name gathered for the previous entry.
            flushFontName();
            fontEntry_ = v;
            fonts_[fontEntry_] = Font{};  // an entry given again replaces the earlier one
        } else if (w == "fcharset" && fontEntry_ >= 0) {
            // Font names of charset 134 or 136 decode as GBK; the group's own decoding follows
            // only 134.
            fonts_[fontEntry_].gbk = v == 134 || v == 136;
            g.gbk = v == 134;
        }
    }

    void colorTableWord(std::string_view w, int v) {
        // A component not given stays 0 for this entry, because addByte resets color_ to black
        // after each ';'; values are clamped, so \red300 reads as 255.
        colorGiven_ = true;
        if (w == "red") color_.setRed(std::clamp(v, 0, 255));
        else if (w == "green") color_.setGreen(std::clamp(v, 0, 255));
        else if (w == "blue") color_.setBlue(std::clamp(v, 0, 255));
    }

    void pictureWord(std::string_view w, int v) {
        // Picture kinds other than PNG and JPEG, and \bin data, leave format empty, and
        // DocumentSink then drops the picture.
        if (w == "pngblip") picture_.format = "PNG";
        else if (w == "jpegblip") picture_.format = "JPG";
        else if (w == "picw") picture_.width = v;
        else if (w == "pich") picture_.height = v;
        else if (w == "picwgoal") picture_.goalWidth = v;
        else if (w == "pichgoal") picture_.goalHeight = v;
        else if (w == "bin") picture_.format.clear();  // raw binary data: not followed
    }

    // Character formatting; false when the word is none.
    bool characterWord(std::string_view w, bool hasParam, int v, Group& g) {
        // A word without a parameter turns its property on; \b0 turns it off and any other number
        // on.
        const bool on = !hasParam || v != 0;
        CharState& ch = g.chars;
        // setChar flushes only when the value changes, so repeated \b does not split a run.
        if (w == "b" || w == "ab") setChar(ch.bold, on);
        else if (w == "i" || w == "ai") setChar(ch.italic, on);
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulth" || w == "ulw" || w == "uldash")
            setChar(ch.underline, on);
        else if (w == "ulnone") setChar(ch.underline, false);
        else if (w == "strike" || w == "striked") setChar(ch.strike, on);
        else if (w == "f") {
            // \f also chooses how later bytes decode: by the font's charset when the table has the
            // font, else by the document's code page.
            flush();
            ch.font = v;
            g.gbk = fonts_.contains(v) ? fonts_[v].gbk : ansiGbk_;
        } else if (w == "fs") {
            flush();
            // \fs without a number means 24 half-points, 12 pt; the range 2 to 3276 keeps the size
            // between 1 and 1638 points.
            ch.halfPoints = hasParam ? std::clamp(v, 2, 3276) : 24;
        } else if (w == "cf") {
            flush();
            ch.fore = v;
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            flush();
            ch.back = v;
        } else if (w == "plain") {
            // \plain resets character formatting and decoding to the document's code page, but
            // leaves the paragraph as it is.
            flush();
            ch = CharState{};
            g.gbk = ansiGbk_;
        } else {
            return false;
        }
        return true;
    }

    // Text and paragraph ends; false when the word is none.
    bool textWord(std::string_view w, int v, Group& g) {
        // \row ends a table row like a paragraph and \cell below becomes a tab, so tables read as
        // tab-separated lines.
        if (w == "par" || w == "row") endParagraph();
        else if (w == "line") addChar(QChar(0x2028));
        else if (w == "tab" || w == "cell") addChar(u'\t');
        else if (w == "u") {
            addChar(QChar(ushort(int16_t(v))));
            pendingSkip_ = g.ucSkip;
        } else if (w == "uc") g.ucSkip = std::clamp(v, 0, 8);
        else if (w == "bullet") addChar(QChar(0x2022));
        else if (w == "emdash") addChar(QChar(0x2014));
        else if (w == "endash") addChar(QChar(0x2013));
        else if (w == "lquote") addChar(QChar(0x2018));
        else if (w == "rquote") addChar(QChar(0x2019));
        else if (w == "ldblquote") addChar(QChar(0x201C));
        else if (w == "rdblquote") addChar(QChar(0x201D));
        else if (w == "emspace" || w == "enspace" || w == "qmspace") addChar(u' ');
        else return false;
        return true;
    }

    // Paragraph formatting and document settings.
    void paragraphWord(std::string_view w, int v, Group& g) {
        // \pard also forgets whether the list text showed a mark, so the next list paragraph must
        // bring its own.
        if (w == "pard") {
            flush();
            para_ = ParaState{};
            listMarker_ = false;
        } else if (w == "ql") para_.align = Align::Left;
        else if (w == "qc") para_.align = Align::Center;
        else if (w == "qr") para_.align = Align::Right;
        else if (w == "qj") para_.align = Align::Justify;
        // A list paragraph shows a bullet when its list text holds a visible mark (headings
        // of outline lists carry \ls with an empty mark).
        else if (w == "ls" && v > 0 && listMarker_) para_.bullet = true;
        else if (w == "pnlvlblt") para_.bullet = true;
        else if (w == "ansicpg") {
            // Code page 936 makes bytes decode as GBK for groups without a font; any other code
            // page means Windows-1252.
            ansiGbk_ = v == 936;
            g.gbk = ansiGbk_;
        }
    }

    // Destinations whose content is never shown; a linear search is enough because it runs only
    // for words at a group start or after \*.
    static bool isSkippedDestination(std::string_view w) {
        static const char* const skipped[] = {
            "stylesheet", "info",     "listtable", "listoverridetable", "pntext",
            "header",     "headerl",  "headerr",   "headerf",           "footer",  "footerl",
            "footerr",    "footerf",  "footnote",  "annotation",        "pn",      "nonshppict",
            "rsidtbl",    "generator", "xmlnstbl", "themedata",         "colorschememapping",
            "latentstyles", "datastore", "pgdsctbl", "object",          "bkmkstart", "bkmkend",
            "fldtype",    "template", "revtbl",    "author",            "operator", "title",
            "subject",    "keywords", "comment",   "doccomm",           "company",  "userprops",
            "ftnsep",     "ftnsepc",  "aftnsep",   "aftnsepc",          "sp",       "shpinst",
            "falt",       "panose",   "fname",     "listpicture",       "mmathPr",  "wgrffmtfilter",
        };
        for (const char* s : skipped)
            if (w == s) return true;
        return false;
    }

    void setChar(bool& flag, bool on) {
        if (flag == on) return;
        flush();
        flag = on;
    }

    // Closing ends the destination's work before the parent's state returns: a font table finishes
    // its last name, a picture goes to the sink, a field instruction becomes the link for the
    // result group that follows it.
    void closeGroup() {
        Group& g = top();
        if (g.dest == Dest::FontTable) flushFontName();
        if (g.dest == Dest::Picture) sink_.picture(picture_), picture_ = Picture{};
        if (g.dest == Dest::FieldInstruction) fieldHref_ = hrefOf(instruction_);
        const bool wasField = g.fieldGroup;
        stack_.pop_back();
        if (wasField) fieldHref_.clear();
    }

    static QString hrefOf(const QString& instruction) {
        const QString t = instruction.trimmed();
        // Only HYPERLINK fields give a link; any other field leaves it empty, so its result reads
        // as plain text.
        if (!t.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive)) return {};
        const int q1 = t.indexOf(u'"');
        const int q2 = q1 >= 0 ? t.indexOf(u'"', q1 + 1) : -1;
        // The text between the first two quotes is the target; without them, what follows the nine
        // letters of HYPERLINK, trimmed: HYPERLINK page gives page.
        if (q1 >= 0 && q2 > q1) return t.mid(q1 + 1, q2 - q1 - 1);
        return t.mid(9).trimmed();
    }

    void flushFontName() {
        // Bytes seen before any \f belong to no entry and are dropped.
        if (fontEntry_ < 0) {
            nameBytes_.clear();
            return;
        }
        QString name = decode(nameBytes_, fonts_[fontEntry_].gbk).trimmed();
        if (name.endsWith(u';')) name.chop(1);
        fonts_[fontEntry_].name = (fonts_[fontEntry_].name + name).trimmed();
        nameBytes_.clear();
    }

    void addByte(char c) {
        Group& g = top();
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        switch (g.dest) {
        case Dest::Skip: return;
        case Dest::ListText:
            if (c != ' ' && c != '\t') listMarker_ = true;
            return;
        case Dest::FontTable: nameBytes_ += c; return;
        case Dest::ColorTable:
            // Each ';' closes one colour entry; an entry with no components gives an invalid
            // colour, which formatOf never applies.
            if (c == ';') {
                colors_.push_back(colorGiven_ ? color_ : QColor());
                color_ = QColor(0, 0, 0);
                colorGiven_ = false;
            }
            return;
        case Dest::Picture: {
            const int nibble = hexValue(c);
            // The plain-text sink drops picture bytes at once, so pictures cost it no memory.
            if (nibble < 0 || !sink_.wantsPictures()) return;
            if (picture_.highNibble < 0) {
                picture_.highNibble = nibble;
            } else {
                // The digits 8 and 9 make one byte 0x89; characters that are not hex digits are
                // ignored between them.
                picture_.data += char(picture_.highNibble * 16 + nibble);
                picture_.highNibble = -1;
            }
            return;
        }
        // Instruction bytes are taken one for one as Latin-1; hrefOf only looks for ASCII in them.
        case Dest::FieldInstruction: instruction_ += QChar(uchar(c)); return;
        default: bytes_ += c; return;
        }
    }

    void addChar(QChar c) {
        Group& g = top();
        pendingSkip_ = 0;
        if (g.dest == Dest::FieldInstruction) {
            instruction_ += c;
            return;
        }
        if (g.dest != Dest::Body && g.dest != Dest::FieldResult) {
            if (g.dest == Dest::FontTable) {
                flushBytesToFontName(c);
            }
            return;
        }
        // Buffered bytes are decoded before the character is added, so the text keeps its order.
        flushBytes();
        text_ += c;
    }

    // A \u escape in a font name: the bytes before it are decoded first.
    void flushBytesToFontName(QChar c) {
        // Without a current font entry the character is dropped.
        if (fontEntry_ < 0) return;
        Font& f = fonts_[fontEntry_];
        f.name += decode(nameBytes_, f.gbk) + c;
        nameBytes_.clear();
    }

    // GBK bytes go through the program's converter; otherwise bytes 0x80 to 0x9F map through the
    // table and every other byte maps to the code point of the same number.
    static QString decode(const QByteArray& bytes, bool gbk) {
        if (bytes.isEmpty()) return {};
        if (gbk) return pelmora::gbk::toUnicode(std::string_view(bytes.constData(), size_t(bytes.size())));
        QString s;
        s.reserve(bytes.size());
        static const char16_t cp1252[32] = {
            0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
        for (char b : bytes) {
            const uchar u = uchar(b);
            // Byte 0x85 takes cp1252[5], while byte 0xE9 becomes U+00E9.
            s += (u >= 0x80 && u < 0xA0) ? QChar(cp1252[u - 0x80]) : QChar(u);
        }
        return s;
    }

    // Decodes with the current group's flag, so a change of font or code page must flush first, as
    // characterWord does.
    void flushBytes() {
        if (bytes_.isEmpty()) return;
        text_ += decode(bytes_, top().gbk);
        bytes_.clear();
    }

    // Every formatting change and group boundary calls this first, so a run handed to the sink
    // never mixes formats or links.
    void flush() {
        flushBytes();
        if (text_.isEmpty()) return;
        const Group& g = top();
        sink_.text(text_, g.chars, fieldHref_.isEmpty() ? QString() : fieldHref_);
        text_.clear();
    }

    void endParagraph() {
        const Dest d = top().dest;
        // A paragraph break inside a font table, a skipped group or any other destination ends
        // nothing.
        if (d != Dest::Body && d != Dest::FieldResult) return;
        pendingSkip_ = 0;
        flush();
        sink_.paragraph(para_);
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

public:
    // Public so that DocumentSink can look up font and colour indexes while the parse runs.
    QHash<int, Font> fonts_;
    std::vector<QColor> colors_;

private:
    // Only a reference: the bytes must outlive the parser, as they do in read() and plainText().
    const QByteArray& in_;
    Sink& sink_;
    std::vector<Group> stack_;
    // Groups opened past kMaxDepth, which closing braces pay off before popping the stack.
    int overflow_ = 0;
    bool groupStart_ = false;
    bool skipNextDestination_ = false;
    bool ansiGbk_ = false;
    bool listMarker_ = false;  // the paragraph's list text shows a mark
    int pendingSkip_ = 0;
    ParaState para_;
    QByteArray bytes_;  // undecoded bytes of the current run
    QString text_;      // decoded text of the current run
    QByteArray nameBytes_;
    int fontEntry_ = -1;
    QColor color_{0, 0, 0};
    bool colorGiven_ = false;
    Picture picture_;
    QString instruction_;
    QString fieldHref_;
};

// Paragraph starting with "•\t" (as pandoc writes bullets): a bullet paragraph without them.
bool stripInlineBullet(QString& text) {
    // "•\tText" becomes "Text" and makes the paragraph a bullet paragraph.
    if (text.size() >= 2 && text[0] == QChar(0x2022) && text[1] == u'\t') {
        text.remove(0, 2);
        return true;
    }
    return false;
}

class PlainSink final : public Sink {
public:
    // The paragraphs given so far, one a line.
    const QString& out() const { return out_; }
    void text(const QString& text, const CharState&, const QString&) override { line_ += text; }
    void paragraph(const ParaState&) override {
        stripInlineBullet(line_);
        out_ += line_;
        out_ += u'\n';
        line_.clear();
    }
    // A picture stands as U+FFFC, as an image does in a QTextDocument's text.
    void picture(const Picture&) override { line_ += QChar(0xFFFC); }
    void finish(const ParaState& para) override {
        if (!line_.isEmpty()) paragraph(para);
        // The last paragraph ends without a line break.
        if (out_.endsWith(u'\n')) out_.chop(1);
    }
    bool wantsPictures() const override { return false; }

private:
    QString out_;
    QString line_;
};

// Pieces of a paragraph wait in pending_ until it ends, so its bullet and alignment are known
// before any text is inserted.
class DocumentSink final : public Sink {
public:
    // The parser is reached through a pointer the caller sets after the parser exists, since the
    // parser needs this sink first; while it is null, fonts and colours are left off.
    DocumentSink(QTextDocument& doc, const Parser*& parser) : doc_(doc), cursor_(&doc), parser_(parser) {}

    void text(const QString& text, const CharState& chars, const QString& link) override {
        QTextCharFormat f = formatOf(chars);
        if (!link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(link);
        }
        pending_.push_back({text, f, {}});
    }

    void picture(const Picture& pic) override {
        // A picture of unknown kind or without bytes vanishes without a placeholder.
        if (pic.format.isEmpty() || pic.data.isEmpty()) return;
        QBuffer buffer;
        buffer.setData(pic.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, pic.format.constData());
        // The size comes from the picture's header; what does not fit what is left of the
        // limit is never decoded.
        const QSize size = reader.size();
        // Four bytes a pixel: a 2000 by 1500 picture needs 12,000,000. Without a size in the
        // header need is -1 and decoding is tried under the allocation limit.
        const qint64 need = size.isValid() ? qint64(size.width()) * size.height() * 4 : -1;
        if (need > pictureBudget_) {
            keepUnshown(pic);
            return;
        }
        // The reader's limit is in megabytes, at least 1, so a decode that would need more than
        // the budget left fails rather than allocating it.
        reader.setAllocationLimit(int(std::max<qint64>(1, pictureBudget_ >> 20)));
        QImage image;
        // Unlike a picture over the limit, one that cannot be decoded gets no placeholder.
        if (!reader.read(&image) || image.isNull()) return;  // damaged: left out
        // The budget shrinks by the decoded size and never goes below zero.
        pictureBudget_ -= std::min<qint64>(pictureBudget_, image.sizeInBytes());
        // Resource names are numbered from 1 for each document read.
        const QString name = QStringLiteral("rtfpict:%1").arg(++pictures_);
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        if (pic.goalWidth > 0 && pic.goalHeight > 0) {
            // Goal sizes are twips, 15 to a pixel at 96 dpi: \picwgoal1500 gives 100 pixels.
            f.setWidth(pic.goalWidth / 15.0);
            f.setHeight(pic.goalHeight / 15.0);
        }
        pending_.push_back({QString(QChar(0xFFFC)), QTextCharFormat(), f});
    }

    int picturesLeftOut() const { return picturesLeftOut_; }

    void paragraph(const ParaState& para) override { emitBlock(para); }

    void finish(const ParaState& para) override {
        if (!pending_.empty()) emitBlock(para);
    }

private:
    // A picture past the limit: a placeholder in its place that carries its bytes.
    void keepUnshown(const Picture& pic) {
        // The placeholder image is added with the first left-out picture; later ones share it.
        if (picturesLeftOut_++ == 0)
            doc_.addResource(QTextDocument::ImageResource, QUrl(kPlaceholderName),
                             placeholderImage());
        QTextImageFormat f;
        f.setName(kPlaceholderName);
        // The original bytes and sizes go with the placeholder, so writeKeptPicture can write the
        // picture back unchanged.
        f.setProperty(kKeptPictureData, pic.data);
        f.setProperty(kKeptPictureKind, pic.format);
        f.setProperty(kKeptPictureWidth, pic.width);
        f.setProperty(kKeptPictureHeight, pic.height);
        f.setProperty(kKeptPictureGoalWidth, pic.goalWidth);
        f.setProperty(kKeptPictureGoalHeight, pic.goalHeight);
        pending_.push_back({QString(QChar(0xFFFC)), QTextCharFormat(), f});
    }

    // A grey frame with a cross, where a picture is not shown.
    static QImage placeholderImage() {
        QImage image(48, 36, QImage::Format_RGB32);
        image.fill(QColor(236, 236, 236));
        QPainter painter(&image);
        painter.setPen(QColor(150, 150, 150));
        painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
        painter.drawLine(0, 0, image.width() - 1, image.height() - 1);
        painter.drawLine(0, image.height() - 1, image.width() - 1, 0);
        return image;
    }

    // Text with its format, or a picture when image has a name.
    struct Piece {
        QString text;
        QTextCharFormat format;
        QTextImageFormat image;
    };

    void emitBlock(const ParaState& para) {
        bool bullet = para.bullet;
        // A leading "•\t" in the first text run makes a bullet paragraph too; a paragraph that
        // starts with a picture is not checked.
        if (!pending_.empty() && pending_.front().image.name().isEmpty() &&
            stripInlineBullet(pending_.front().text))
            bullet = true;
        QTextBlockFormat bf;
        bf.setAlignment(para.align == Align::Center  ? Qt::AlignHCenter
                        : para.align == Align::Right ? Qt::AlignRight
                        : para.align == Align::Justify ? Qt::AlignJustify
                                                       : Qt::AlignLeft);
        // The cleared document has one empty block, used for the first paragraph; each later
        // paragraph inserts a new block.
        if (first_)
            cursor_.setBlockFormat(bf);
        else
            cursor_.insertBlock(bf, QTextCharFormat());
        first_ = false;
        // Each block added to a list makes the text engine revisit every block of that list,
        // so a long run of bullets is held in lists of at most kListChunk blocks, which look
        // the same as one list.
        if (bullet) {
            // Twenty bullet paragraphs in a row make a list of 16 and one of 4; any paragraph
            // without a bullet ends the list.
            if (list_ && lastWasBullet_ && listBlocks_ < kListChunk) {
                list_->add(cursor_.block());
                ++listBlocks_;
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                list_ = cursor_.createList(lf);
                listBlocks_ = 1;
            }
        } else {
            list_ = nullptr;
        }
        lastWasBullet_ = bullet;
        for (const Piece& piece : pending_) {
            if (!piece.image.name().isEmpty())
                cursor_.insertImage(piece.image);
            else if (!piece.text.isEmpty())
                cursor_.insertText(piece.text, piece.format);
        }
        pending_.clear();
    }

    // Only properties that are set go into the format, so unset ones follow the document's
    // defaults.
    QTextCharFormat formatOf(const CharState& c) const {
        QTextCharFormat f;
        if (c.bold) f.setFontWeight(QFont::Bold);
        if (c.italic) f.setFontItalic(true);
        if (c.underline) f.setFontUnderline(true);
        if (c.strike) f.setFontStrikeOut(true);
        // Half-points to points: \fs21 gives 10.5 pt.
        if (c.halfPoints > 0) f.setFontPointSize(c.halfPoints / 2.0);
        if (parser_) {
            const auto font = parser_->fonts_.find(c.font);
            if (font != parser_->fonts_.end() && !font->name.isEmpty())
                f.setFontFamilies(QStringList{displayFamily(font->name)});
            // A colour index outside the table, or naming an invalid entry, leaves the colour
            // unset.
            if (c.fore > 0 && size_t(c.fore) < parser_->colors_.size() &&
                parser_->colors_[size_t(c.fore)].isValid())
                f.setForeground(parser_->colors_[size_t(c.fore)]);
            if (c.back > 0 && size_t(c.back) < parser_->colors_.size() &&
                parser_->colors_[size_t(c.back)].isValid())
                f.setBackground(parser_->colors_[size_t(c.back)]);
        }
        return f;
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    const Parser*& parser_;
    std::vector<Piece> pending_;
    static constexpr int kListChunk = 16;

    QTextList* list_ = nullptr;
    int listBlocks_ = 0;
    bool lastWasBullet_ = false;
    bool first_ = true;
    int pictures_ = 0;
    int picturesLeftOut_ = 0;
    // Bytes of decoded images still allowed in this document; every read starts from
    // kMaxPictureBytes.
    qint64 pictureBudget_ = kMaxPictureBytes;
};

QString plainOf(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    // Stateless, so hasError covers the whole input: bytes that are not valid UTF-8 are read as
    // GBK instead.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) return asUtf8;
    return pelmora::gbk::toUnicode(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// ---------------------------------------------------------------- writing

void appendEscaped(QByteArray& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == 0x2028 || c == u'\n' || c == 0x2029) {
            out += "\\line ";
        } else if (c == u'\r') {
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\u";
            out += QByteArray::number(int(int16_t(c)));
            out += '?';
        }
    }
}

// Writes the body first because only the body finds the fonts and colours used; the header with
// both tables goes in front of it.
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {}

    QByteArray run() {
        QByteArray body;
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
            writeBlock(body, block);
            body += "\\par\n";
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
        // A document that names no font still gets the font 0 that \deff0 refers to.
        if (fonts_.isEmpty()) fonts_ << QStringLiteral("宋体");
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
            appendEscaped(out, fonts_[i]);
            out += ";}";
        }
        // The table starts with an empty entry, so index 0 stays automatic and the first colour is
        // 1.
        out += "}\n{\\colortbl ;";
        for (const QColor& c : colors_) {
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                   "\\blue" + QByteArray::number(c.blue()) + ';';
        }
        out += "}\n\\viewkind4\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Both tables are looked up by hash: a document may name thousands of fonts or colours.
    int fontIndex(const QString& family) {
        const auto known = fontIndexes_.constFind(family);
        if (known != fontIndexes_.cend()) return *known;
        fonts_ << family;
        fontIndexes_.insert(family, int(fonts_.size() - 1));
        return int(fonts_.size() - 1);
    }
    // Colours are keyed by RGB value, so one colour given in two colour specs reuses its entry.
    int colorIndex(const QColor& color) {
        const QColor c = color.toRgb();
        const auto known = colorIndexes_.constFind(c.rgb());
        if (known != colorIndexes_.cend()) return *known;
        colors_.push_back(c);
        colorIndexes_.insert(c.rgb(), int(colors_.size()));
        return int(colors_.size());
    }

    void writeBlock(QByteArray& out, const QTextBlock& block) {
        out += "\\pard";
        // Writes both the list text and an old-style \pn group with a hanging indent; the reader
        // takes the bullet back from \pnlvlblt inside that group.
        if (block.textList())
            out += "{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li360";
        // Only the horizontal bits count; a left-aligned block writes no alignment word.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) out += "\\qc";
        else if (a & Qt::AlignRight) out += "\\qr";
        else if (a & Qt::AlignJustify) out += "\\qj";
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QString text = frag.text();
                // An image fragment holds one U+FFFC for each image sharing that format, so each
                // one is written.
                for (qsizetype k = 0; k < text.size(); ++k) writeImage(out, f.toImageFormat());
                continue;
            }
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                // Links go out as HYPERLINK fields, which hrefOf reads back; the run's formatting
                // group sits inside \fldrslt.
                out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                appendEscaped(out, f.anchorHref());
                out += "\"}}{\\fldrslt";
            }
            out += charFormatGroup(f);
            appendEscaped(out, frag.text());
            out += '}';
            // Closes \fldrslt and then \field, after the run's own group closed above.
            if (f.isAnchor() && !f.anchorHref().isEmpty()) out += "}}";
        }
    }

    // Each run gets its own group, so no resets are needed between runs.
    QByteArray charFormatGroup(const QTextCharFormat& f) {
        QByteArray g = "{";
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.front().isEmpty())
            g += "\\f" + QByteArray::number(fontIndex(families.front()));
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            g += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
        // DemiBold and heavier count as bold; the reader maps \b back to Bold.
        if (f.fontWeight() >= QFont::DemiBold) g += "\\b";
        if (f.fontItalic()) g += "\\i";
        if (f.fontUnderline()) g += "\\ul";
        if (f.fontStrikeOut()) g += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            g += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            g += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        // A blank ends the last control word only when one was written, so text starting with a
        // letter is not read as part of it.
        if (g.size() > 1) g += ' ';
        return g;
    }

    // A left-out picture goes out from its kept bytes, as hex lines of 128 digits; any kind but
    // JPG is written as PNG.
    static void writeKeptPicture(QByteArray& out, const QTextImageFormat& f) {
        const QByteArray kind = f.property(kKeptPictureKind).toByteArray();
        out += kind == "JPG" ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
        const std::pair<const char*, int> sizes[] = {{"\\picw", kKeptPictureWidth},
                                                     {"\\pich", kKeptPictureHeight},
                                                     {"\\picwgoal", kKeptPictureGoalWidth},
                                                     {"\\pichgoal", kKeptPictureGoalHeight}};
        for (const auto& [word, property] : sizes) {
            const int value = f.intProperty(property);
            // Sizes of 0 were not given in the source and are left out.
            if (value > 0) out += word + QByteArray::number(value);
        }
        out += '\n';
        const QByteArray data = f.property(kKeptPictureData).toByteArray();
        for (qsizetype i = 0; i < data.size(); i += 64) {
            out += data.mid(i, 64).toHex();
            out += '\n';
        }
        out += '}';
    }

    // Shown images are written as PNG whatever they came from; the resource is tried as an image,
    // then as bytes, then as a file named like the format.
    void writeImage(QByteArray& out, const QTextImageFormat& f) {
        if (f.hasProperty(kKeptPictureData)) return writeKeptPicture(out, f);
        const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage image;
        if (res.canConvert<QImage>()) image = res.value<QImage>();
        if (image.isNull() && res.typeId() == QMetaType::QByteArray) image.loadFromData(res.toByteArray());
        if (image.isNull()) image.load(f.name());
        if (image.isNull()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The format's size, else the image's own, becomes the goal size in twips: a 100-pixel
        // wide image gives \picwgoal1500.
        const int w = f.width() > 0 ? qRound(f.width()) : image.width();
        const int h = f.height() > 0 ? qRound(f.height()) : image.height();
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
               QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(w * 15) +
               "\\pichgoal" + QByteArray::number(h * 15) + '\n';
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            out += hex.mid(i, 128);
            out += '\n';
        }
        out += '}';
    }

    const QTextDocument& doc_;
    QStringList fonts_;
    QHash<QString, int> fontIndexes_;
    std::vector<QColor> colors_;
    QHash<QRgb, int> colorIndexes_;  // index in the colour table, from 1
};

}  // namespace

bool isRtf(const QByteArray& bytes) {
    qsizetype i = 0;
    // Blanks, tabs and line breaks before the opening are skipped; the rest must start with {\rtf.
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

ReadReport read(const QByteArray& bytes, QTextDocument& document) {
    document.clear();
    // Input that is not RTF becomes plain text and leaves no picture out.
    if (!isRtf(bytes)) {
        document.setPlainText(plainOf(bytes));
        return {};
    }
    // The sink needs the parser's tables and the parser needs the sink: the pointer starts null
    // and is set once both exist, before run().
    const Parser* parserRef = nullptr;
    DocumentSink sink(document, parserRef);
    Parser parser(bytes, sink);
    parserRef = &parser;
    // One edit for the whole read: the document lays out and announces its change once, not
    // after every run.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    parser.run();
    edit.endEditBlock();
    return {sink.picturesLeftOut()};
}

QString picturesLeftOutText(const ReadReport& report) {
    // Empty when nothing was left out; the limit is given in whole megabytes.
    if (report.picturesLeftOut <= 0) return {};
    return QStringLiteral(
               "文档中的图片太大，超过了显示图片的上限（%1MB），其中%2张图片以灰色方框代替显示；"
               "保存时这些图片原样保留。")
        .arg(kMaxPictureBytes >> 20)
        .arg(report.picturesLeftOut);
}

QByteArray write(const QTextDocument& document) { return Writer(document).run(); }

QString plainText(const QByteArray& bytes) {
    // The same parser as read() but without a document: pictures become U+FFFC and paragraphs
    // lines.
    if (!isRtf(bytes)) return plainOf(bytes);
    PlainSink sink;
    Parser parser(bytes, sink);
    parser.run();
    return sink.out();
}

QString displayFamily(const QString& family) {
    static const QStringList windowsFonts = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                             QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                                             QStringLiteral("MS Sans Serif")};
    // The listed names, compared without letter case, all show as 宋体; any other name stays as it
    // is.
    for (const QString& w : windowsFonts)
        if (family.compare(w, Qt::CaseInsensitive) == 0) return QStringLiteral("宋体");
    return family;
}

}  // namespace pelmora::rtf
