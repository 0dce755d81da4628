#include "base/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

// Conversions use glibc's "GBK" converter, in which "GBK" and "CP936" are one table: 0x80 is a
// single byte standing for the euro sign, as on Windows code page 936, so it is not a lead byte
// (see isLeadByte). Bytes 0xFF and lead bytes without a valid trail byte are not GBK; reading
// them yields U+FFFD. Characters outside GBK (emoji, rare CJK extensions) are written as '?',
// one '?' per code point.

namespace pelmora::gbk {
namespace {

// One converter per direction and thread, opened on first use and closed when the thread ends.
// A C library without a GBK converter makes that first use throw std::runtime_error.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as fits; returns iconv's result and leaves errno set on failure.
    size_t convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
        char* src = const_cast<char*>(in);
        size_t r = iconv(cd_, &src, &inLeft, &out, &outLeft);
        in = src;
        return r;
    }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& toGbk() {
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

Converter& fromGbk() {
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

bool isAscii(const QString& text) {
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80) return false;
    }
    return true;
}

bool isAscii(std::string_view bytes) {
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    }
    return true;
}

// Length of the UTF-8 sequence starting with this byte (1 for a stray continuation byte).
size_t utf8SequenceLength(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

std::string encodeUtf8(const QByteArray& utf8) {
    // A GBK character never takes more bytes than its UTF-8 form (1 for ASCII and the euro
    // sign, 2 for the rest, 1 for '?'), so the first buffer suffices; growing it is a safeguard.
    std::string out(static_cast<size_t>(utf8.size()), '\0');
    Converter& cv = toGbk();
    cv.reset();
    const char* in = utf8.constData();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (cv.convert(in, inLeft, dst, outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            const size_t used = out.size() - outLeft;
            out.resize(out.size() * 2 + 4);
            dst = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: the character has no GBK form (or the input ends inside one).
        const size_t skip = std::min(utf8SequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        if (outLeft == 0) {
            const size_t used = out.size();
            out.resize(out.size() + 4);
            dst = out.data() + used;
            outLeft = out.size() - used;
        }
        *dst++ = '?';
        --outLeft;
        cv.reset();
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string fromUnicode(const QString& text) {
    if (isAscii(text)) {
        std::string out(static_cast<size_t>(text.size()), '\0');
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = static_cast<char>(text.at(i).unicode());
        return out;
    }
    return encodeUtf8(text.toUtf8());
}

QString toUnicode(std::string_view bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    // Every GBK byte yields at most three UTF-8 bytes, U+FFFD for a bad byte included; as above,
    // growing the buffer is a safeguard.
    std::string utf8(bytes.size() * 3, '\0');
    Converter& cv = fromGbk();
    cv.reset();
    const char* in = bytes.data();
    size_t inLeft = bytes.size();
    char* dst = utf8.data();
    size_t outLeft = utf8.size();
    while (inLeft > 0) {
        if (cv.convert(in, inLeft, dst, outLeft) != static_cast<size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG || outLeft < 3) {
            const size_t used = utf8.size() - outLeft;
            utf8.resize(utf8.size() * 2 + 3);
            dst = utf8.data() + used;
            outLeft = utf8.size() - used;
            if (error == E2BIG) continue;
        }
        // EILSEQ or EINVAL (a lead byte at the very end): replace one byte and go on.
        ++in;
        --inLeft;
        *dst++ = '\xEF';
        *dst++ = '\xBF';
        *dst++ = '\xBD';
        outLeft -= 3;
        cv.reset();
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size() - outLeft));
}

QString unstorable(const QString& text) {
    if (isAscii(text) || toUnicode(fromUnicode(text)) == text) return QString();
    QString found;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const QString ch = text.mid(i, units);
        i += units;
        if (ch.at(0).unicode() < 0x80 || found.contains(ch)) continue;
        if (toUnicode(fromUnicode(ch)) != ch) found += ch;
    }
    return found;
}

int byteLength(const QString& text) {
    if (isAscii(text)) return static_cast<int>(text.size());
    return static_cast<int>(fromUnicode(text).size());
}

std::string_view cutBytes(std::string_view bytes, size_t maxBytes) {
    // Walks character by character from the start, since a trail byte can look like a lead
    // byte. A lead byte with no byte after it is half a character and is cut off too.
    size_t end = 0;
    while (end < bytes.size()) {
        const size_t step = isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + step > maxBytes || end + step > bytes.size()) break;
        end += step;
    }
    return bytes.substr(0, end);
}

QString cutText(const QString& text, int maxBytes) {
    if (maxBytes <= 0) return QString();
    if (text.size() <= maxBytes && isAscii(text)) return text;

    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype units =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const int bytes = text.at(i).unicode() < 0x80
                              ? 1
                              : static_cast<int>(fromUnicode(text.mid(i, units)).size());
        if (used + bytes > maxBytes) break;
        used += bytes;
        i += units;
    }
    return text.left(i);
}

Fit fitOf(const QString& text, int maxBytes) {
    // ASCII and the unified ideographs U+4E00 to U+9FA5, all of which GBK holds in two bytes,
    // are counted without converting: most texts are nothing else.
    qsizetype counted = 0;
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            ++counted;
        } else if (u >= 0x4E00 && u <= 0x9FA5) {
            counted += 2;
        } else {
            plain = false;
            break;
        }
    }
    if (plain) return {false, maxBytes > 0 && counted > maxBytes};
    const std::string bytes = fromUnicode(text);
    // Whatever does not come back as it went in was changed by the conversion.
    return {toUnicode(bytes) != text, maxBytes > 0 && bytes.size() > size_t(maxBytes)};
}

}  // namespace pelmora::gbk
