#pragma once
// GBK (code page 936) text: every string the program stores, compares by size or writes to a
// file is GBK. Conversion goes through iconv.

#include <QString>
#include <string>
#include <string_view>

namespace pelmora::gbk {

// Unicode to GBK bytes. A character GBK cannot hold becomes '?'.
std::string fromUnicode(const QString& text);
// GBK bytes to Unicode. A byte sequence that is not GBK (a lone lead byte, a scrambled
// password) comes out as one U+FFFD per bad byte; the bytes themselves are never changed by
// reading them.
QString toUnicode(std::string_view bytes);
// The characters of the text that GBK cannot hold (they would be stored as '?'), each once, in
// the order they first appear; empty when the whole text survives the way into GBK and back.
QString unstorable(const QString& text);
// Length of the text in GBK bytes.
int byteLength(const QString& text);
// True for a byte that starts a two-byte GBK character (0x81..0xFE).
inline bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// The longest prefix of at most maxBytes bytes that does not split a two-byte character.
std::string_view cutBytes(std::string_view bytes, size_t maxBytes);
// The text cut to at most maxBytes GBK bytes at a character boundary.
QString cutText(const QString& text, int maxBytes);

// What storing a text in a field of at most maxBytes GBK bytes (0 or less: no limit) does to
// it: characters that GBK lacks become '?' (replaced), and text past the size is cut.
struct Fit {
    bool replaced = false;
    bool cut = false;
};
Fit fitOf(const QString& text, int maxBytes);

}  // namespace pelmora::gbk
