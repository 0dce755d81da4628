#pragma once
// Rich text as documents and family notes store it: a subset of RTF, read into and written from
// a QTextDocument. docs/rtf.md lists what is kept.
//
// Reading never fails: what the reader does not know (destinations, control words, damaged or
// truncated groups) is skipped or taken as text, and bytes that are not RTF at all are shown as
// plain text (UTF-8 when they are valid UTF-8, otherwise GBK). The writer writes every
// character as a \u escape, so its output is pure ASCII and independent of code pages.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace pelmora::rtf {

// True when the bytes start (after blanks) with "{\rtf".
bool isRtf(const QByteArray& bytes);

// The decoded size of all pictures one document shows. Past it a picture is shown as a grey
// placeholder whose format keeps the picture's bytes, so that write() stores it unchanged.
inline constexpr qint64 kMaxPictureBytes = qint64{128} << 20;

// What a read left out.
struct ReadReport {
    int picturesLeftOut = 0;  // pictures past kMaxPictureBytes, shown as placeholders
};

// Replaces the document's content with the bytes, as RTF when isRtf() says so, else as plain
// text. Pictures become image resources of the document; their hex is decoded as it is read,
// and a picture whose header says it would pass what is left of kMaxPictureBytes is never
// decoded. Linear in the input.
ReadReport read(const QByteArray& bytes, QTextDocument& document);

// The message that tells the user once that pictures were left out; empty when none were.
QString picturesLeftOutText(const ReadReport& report);

// The document as RTF.
QByteArray write(const QTextDocument& document);

// The plain text of stored content (paragraphs joined by "\n"), as read() would show it.
QString plainText(const QByteArray& bytes);

// The family the program draws for a font named in a document: the Windows fonts that the old
// documents name ("宋体", "SimSun", "新宋体", "MS Sans Serif") become the program's CJK font;
// any other name is kept.
QString displayFamily(const QString& family);

}  // namespace pelmora::rtf
