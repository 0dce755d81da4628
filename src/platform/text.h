#pragma once
// Small text helpers shared by every subsystem: digit tests, splitting and the pinyin initials of
// Chinese text.

#include <QChar>
#include <QString>
#include <QStringList>

namespace pelmora {

// False for empty text; otherwise true when every character is '0'..'9'.
bool IsDigits(const QString& text);

// The pieces between delimiters, in order; the piece after the last delimiter is always
// there, so "a,b," gives "a", "b", "" and empty text gives one empty piece.
QStringList SplitString(const QString& text, QChar delimiter);

// Upper-case pinyin initials of Chinese text, worked out on the text's GBK bytes: every "闫"
// becomes "Y"; a GB2312 first-level character (zones 16 to 55) becomes the letter of its zone
// range; other GB2312 characters (punctuation, symbols, second-level characters) are dropped;
// ASCII and GBK characters outside GB2312 are copied; leading and trailing blanks and control
// characters are trimmed. "工商银行ABC" gives "GSYXABC".
QString PinyinInitials(const QString& text);

}  // namespace pelmora
