/*
 * Reads back the PDFs the program writes by running the external pdftotext and pdftops tools.
 * PdfPages gives each page's text, PdfWords gives each word with its box, and PdfPrintsAsVectors
 * tells whether the PostScript conversion holds any image. ReadablePdfText and PdfTextHolds
 * compare text after dropping whitespace and after mapping radical-block characters to the
 * ideographs that share their glyph in 宋体.
 */
#include "support/pdf_text.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>

namespace pelmora::test {

bool PdfToTextAvailable() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

QStringList PdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // A run that is still going after 60 seconds gives no pages; the exit code is not checked.
    if (!p.waitForFinished(60000)) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    // pdftotext ends every page with a form feed, so the split leaves a blank last piece, which is
    // dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

std::vector<PdfWord> PdfWords(const QString& pdf, const QString& scratch) {
    QProcess p;
    // The bounding-box output goes to `scratch`, overwriting it, and is then read back.
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, scratch});
    if (!p.waitForFinished(60000)) return {};
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    // Only words with plain unsigned decimal coordinates match; the word's text is kept as
    // written, with any entities undecoded.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

bool PdfPrintsAsVectors(const QString& pdf, const QString& scratch) {
    QProcess p;
    p.start("pdftops", {"-level3", pdf, scratch});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Any /ImageType in the PostScript means some content would print as a raster image.
    return !f.readAll().contains("/ImageType");
}

QString ReadablePdfText(const QString& text) {
    // Built once per run: each radical whose 12-pixel glyph (not 0) matches an ideograph's glyph
    // maps to the lowest such ideograph.
    static const QHash<QChar, QChar> ideographOf = [] {
        QFont song(QStringLiteral("宋体"));
        song.setPixelSize(12);
        const QRawFont font = QRawFont::fromFont(song);
        QString radicals, ideographs;
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c) radicals += QChar(c);
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) ideographs += QChar(c);
        const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
        const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
        QHash<quint32, QChar> byGlyph;
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
            if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i])) {
                byGlyph.insert(ideographGlyphs[i], ideographs[i]);
            }
        }
        QHash<QChar, QChar> map;
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            if (radicalGlyphs[i] != 0 && byGlyph.contains(radicalGlyphs[i])) {
                map.insert(radicals[i], byGlyph.value(radicalGlyphs[i]));
            }
        }
        return map;
    }();
    QString out;
    for (QChar c : text) {
        // Whitespace is dropped, so "合 计" and "合计" read alike.
        if (!c.isSpace()) out += ideographOf.value(c, c);
    }
    return out;
}

bool PdfTextHolds(const QString& pdfText, const QString& expected) {
    return ReadablePdfText(pdfText).contains(ReadablePdfText(expected));
}

}  // namespace pelmora::test
