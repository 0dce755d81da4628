#pragma once
// Reading a PDF's text back with pdftotext (poppler-utils), for tests of printed output.

#include <QString>
#include <QStringList>
#include <vector>

namespace pelmora::test {

// True when pdftotext is on the path; tests skip their PDF checks otherwise.
bool PdfToTextAvailable();

// The PDF's text, one entry per page.
QStringList PdfPages(const QString& pdf);

// One word of a page with its box in points from the page's top-left corner.
struct PdfWord {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    QString text;
};
// The words of every page, in reading order, with their boxes. `scratch` names a file the
// words are written to on the way.
std::vector<PdfWord> PdfWords(const QString& pdf, const QString& scratch);

// Whether the pages of the PDF reach a printer as drawn: converted to PostScript by pdftops, as
// a print spooler's filters do, they hold no picture. A page with transparency comes out as one
// picture of the whole sheet, in which no text can be found. `scratch` names the PostScript file.
bool PdfPrintsAsVectors(const QString& pdf, const QString& scratch);

// Qt's PDF writer names each glyph by the lowest code point that the font draws with it, so a
// glyph shared by a radical and an ideograph reads back as the radical ("页" as U+2EDA, "支" as
// U+2F40). Maps such radicals to the ideograph of the same glyph in the forms' font, and drops
// white space, which pdftotext leaves out between Chinese characters and digits.
QString ReadablePdfText(const QString& text);

// Whether the PDF text holds the expected text, compared in readable form.
bool PdfTextHolds(const QString& pdfText, const QString& expected);

}  // namespace pelmora::test
