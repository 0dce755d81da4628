// The readers of outside files against files made to exhaust them: sheets past the limits of
// sheet_data.h are refused with a message that names the limit, before the cell past it is kept,
// and RTF whose pictures pass the limit on pictures shows placeholders. Where the build allows
// an address-space limit, each also runs in the probe program under one (support/reader_probe.h).

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "platform/rtf.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/sheet_stream.h"
#include "platform/sheets_test_support.h"
#include "support/reader_probe.h"
#include "support/zip_parts.h"

namespace pelmora {
namespace {

using sheets::SheetData;
using sheets::testing::writeBytes;

const QByteArray kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
    "<sheet name=\"1\" sheetId=\"1\"/></sheets></workbook>";

QByteArray sheetXml(const QByteArray& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

QString workbook(const QTemporaryDir& dir, const char* name, const QByteArray& rows,
                 const QByteArray& sharedStrings = {}) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    test::ZipParts parts = {{"xl/workbook.xml", kWorkbook}, {"xl/worksheets/sheet1.xml", sheetXml(rows)}};
    if (!sharedStrings.isEmpty()) parts.push_back({"xl/sharedStrings.xml", sharedStrings});
    EXPECT_TRUE(test::writeZipParts(path, parts));
    return path;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Each hostile sheet is refused with its limit named, and leaves nothing behind.
TEST(ReaderLimits, SheetsPastALimitAreRefusedNamingTheLimit) {
    QTemporaryDir dir;
    // One cell at the last row of a sheet.
    const QString lastRow = workbook(dir, "a1048576.xlsx",
                                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                     "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>");
    // Two corners that span 10,000 rows by 1,000 columns: 10 million cells.
    const QString corners =
        workbook(dir, "corners.xlsx", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                      "<row r=\"10000\"><c r=\"ALL10000\"><v>1</v></c></row>");
    // 400 cells that each show one shared string of 100,000 characters: 40 million characters.
    QByteArray referencing;
    for (int r = 1; r <= 400; ++r)
        referencing += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                       "\" t=\"s\"><v>0</v></c></row>";
    const QString text = workbook(dir, "text.xlsx", referencing,
                                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
                                      QByteArray(100000, 'x') + "</t></si></sst>");
    // 100,000 columns in one line, and 500,001 lines.
    QByteArray wide = "a";
    for (int c = 2; c <= 100000; ++c) wide += ",a";
    const QString columns = dir.filePath(QStringLiteral("columns.csv"));
    writeBytes(columns, "head\n" + wide + "\n");
    const QString rows = dir.filePath(QStringLiteral("rows.csv"));
    QByteArray lines;
    for (int r = 1; r <= 500001; ++r) lines += "1\n";
    writeBytes(rows, lines);
    // A valid workbook whose sheet unpacks to 340 MB, past the 256 MB of a part read; the archive
    // itself holds a few hundred kilobytes.
    const QString padded = dir.filePath(QStringLiteral("padded.xlsx"));
    ASSERT_TRUE(test::writeZipParts(
        padded, {{"xl/workbook.xml", kWorkbook}},
        {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").chopped(24),
         "</sheetData></worksheet>", 340ull << 20}));
    EXPECT_LT(QFileInfo(padded).size(), 4 << 20);
    // A text file past the size of CSV files read, sparse on disk.
    const QString large = dir.filePath(QStringLiteral("large.csv"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(sheets::kMaxCsvBytes + 1));
    }

    const struct {
        QString path;
        QString message;
    } cases[] = {
        {lastRow, QStringLiteral("文件“%1”的工作表用到了第1048576行，超过了本程序能读取的500000行。").arg(native(lastRow))},
        {corners, QStringLiteral("文件“%1”的工作表用到的区域（10000行×1000列）超过了本程序能读取的5000000个单元格。")
                      .arg(native(corners))},
        {text, QStringLiteral("文件“%1”中的文字超过了本程序能读取的32000000个字符。").arg(native(text))},
        {columns, QStringLiteral("文件“%1”的工作表用到了第16385列，超过了本程序能读取的16384列。").arg(native(columns))},
        {rows, QStringLiteral("文件“%1”的工作表用到了第500001行，超过了本程序能读取的500000行。").arg(native(rows))},
        {large, QStringLiteral("文件“%1”有64.1MB，超过了本程序能读取的64MB。").arg(native(large))},
        {padded, QStringLiteral("文件“%1”中的工作表解压后有340.0MB，超过了本程序能读取的256MB。")
                     .arg(native(padded))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        SheetData sheet;
        sheet.setCell(1, 1, QStringLiteral("left over"));
        const Status status = sheets::readSheet(c.path, sheet);
        EXPECT_EQ(status.code(), Status::Code::TooLarge);
        EXPECT_EQ(QString::fromStdString(status.message()), c.message);
        EXPECT_EQ(sheet.lastRow(), 0);
        EXPECT_EQ(sheet.cellCount(), 0);
    }
}

// Up to the limits a sheet is read: a CSV line of exactly as many columns as a sheet holds.
TEST(ReaderLimits, ASheetAtTheLimitsIsRead) {
    QTemporaryDir dir;
    QByteArray wide = "1";
    for (int c = 2; c <= sheets::kMaxSheetColumns; ++c) wide += "," + QByteArray::number(c);
    const QString path = dir.filePath(QStringLiteral("wide.csv"));
    writeBytes(path, wide + "\n");
    SheetData sheet;
    const Status status = sheets::readSheet(path, sheet);
    ASSERT_TRUE(status.isOk()) << status.message();
    EXPECT_EQ(sheet.lastRow(), 1);
    EXPECT_EQ(sheet.lastColumn(), sheets::kMaxSheetColumns);
    EXPECT_EQ(sheet.cell(1, sheets::kMaxSheetColumns), QString::number(sheets::kMaxSheetColumns));
    // Sixteen bytes of position a cell, and the text itself.
    EXPECT_LT(sheet.memoryUsage(), 2 * (16 * sheet.cellCount() + 2 * wide.size()));
}

// The .xls helper keeps to the limits too; a stream that does not is refused all the same.
TEST(ReaderLimits, TheXlsStreamIsHeldToTheLimits) {
    const auto stream = [](int row, const Status& outcome) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        sheets::SheetStreamWriter writer(buffer);
        writer.cell(1, 1, QStringLiteral("x"));
        if (row > 0) writer.cell(row, 1, QStringLiteral("y"));
        writer.finish(outcome);
        return bytes;
    };
    const QString path = QStringLiteral("/tmp/big.xls");
    SheetData sheet;
    Status outcome;
    ASSERT_TRUE(sheets::readSheetStream(stream(600000, Status::ok()), path, sheet, outcome));
    EXPECT_EQ(outcome.code(), Status::Code::TooLarge);
    EXPECT_EQ(QString::fromStdString(outcome.message()),
              QStringLiteral("文件“/tmp/big.xls”的工作表用到了第600000行，超过了本程序能读取的500000行。"));
    EXPECT_EQ(sheet.lastRow(), 0);
    const Status refused = Status::tooLarge("文件太大");
    ASSERT_TRUE(sheets::readSheetStream(stream(0, refused), path, sheet, outcome));
    EXPECT_EQ(outcome.code(), Status::Code::TooLarge);
    EXPECT_EQ(outcome.message(), "文件太大");
    EXPECT_EQ(sheet.lastRow(), 0);
}

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// `count` PNG pictures of 2000 × 2000 pixels (16 MB each when shown), with their shown size.
QByteArray documentWithPictures(int count) {
    const QByteArray hex = pngOf(2000, 2000).toHex();
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < count; ++i)
        rtf += "picture " + QByteArray::number(i) + "{\\pict\\pngblip\\picw2000\\pich2000\\picwgoal3000\\pichgoal1500\n" +
               hex + "}\\par\n";
    return rtf + "}";
}

struct PictureCounts {
    int shown = 0;
    int placeholders = 0;
    qint64 shownBytes = 0;
};

PictureCounts countPictures(QTextDocument& doc) {
    PictureCounts counts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
            if (image.size() == QSize(2000, 2000)) {
                ++counts.shown;
                counts.shownBytes += image.sizeInBytes();
            } else {
                ++counts.placeholders;
            }
        }
    }
    return counts;
}

// Forty pictures of 16 MB: eight are shown (128 MB), the others are placeholders that keep their
// bytes, so that saving the document writes every picture again; the user is told once.
TEST(ReaderLimits, PicturesPastTheLimitArePlaceholdersThatKeepTheirBytes) {
    const QByteArray rtf = documentWithPictures(40);
    QTextDocument doc;
    const rtf::ReadReport report = rtf::read(rtf, doc);
    EXPECT_EQ(report.picturesLeftOut, 32);
    const PictureCounts counts = countPictures(doc);
    EXPECT_EQ(counts.shown, 8);
    EXPECT_EQ(counts.placeholders, 32);
    EXPECT_LE(counts.shownBytes, rtf::kMaxPictureBytes);
    EXPECT_EQ(rtf::picturesLeftOutText(report),
              QStringLiteral("文档中的图片太大，超过了显示图片的上限（128MB），其中32张图片以灰色方框代替显示；"
                             "保存时这些图片原样保留。"));
    EXPECT_TRUE(rtf::picturesLeftOutText({}).isEmpty());
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("picture 0")));

    // Saved and read again: forty pictures, the same eight shown, the kept ones byte for byte.
    const QByteArray saved = rtf::write(doc);
    EXPECT_EQ(saved.count("{\\pict"), 40);
    EXPECT_EQ(saved.count("\\picwgoal3000\\pichgoal1500"), 40);
    const QByteArray hex = pngOf(2000, 2000).toHex();
    QByteArray keptHex = saved.mid(saved.lastIndexOf("{\\pict"));
    keptHex = keptHex.mid(keptHex.indexOf('\n') + 1);
    keptHex.truncate(keptHex.indexOf('}'));
    EXPECT_EQ(keptHex.replace("\n", ""), hex);
    QTextDocument again;
    EXPECT_EQ(rtf::read(saved, again).picturesLeftOut, 32);
    EXPECT_EQ(countPictures(again).shown, 8);
}

// A picture whose header declares a size past the limit is never decoded: a few bytes of PNG
// that claim 30000 × 30000 pixels (3.6 GB) become a placeholder at once.
TEST(ReaderLimits, APictureIsMeasuredByItsHeaderBeforeItIsDecoded) {
    QFile file(QStringLiteral(PELMORA_FIXTURES_DIR "/fuzz/rtf/pictures-declaring-30000-pixels.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    const rtf::ReadReport report = rtf::read(file.readAll(), doc);
    EXPECT_EQ(report.picturesLeftOut, 2);
    EXPECT_EQ(countPictures(doc).placeholders, 2);
}

// The same files in the probe, under an address-space limit well below what keeping them
// whole would take.
TEST(ReaderLimits, RefusalsTakeLittleMemory) {
    if (!test::kAddressLimitsWork) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    QTemporaryDir dir;
    // Forty pictures of 16 MB (640 MB shown whole) within 400 MB.
    const QString pictures = dir.filePath(QStringLiteral("pictures.rtf"));
    writeBytes(pictures, documentWithPictures(40));
    const test::ProbeRun rtfRun = test::runReaderProbe("rtf", pictures, 400);
    EXPECT_TRUE(rtfRun.finished) << rtfRun.output.toStdString();
    EXPECT_EQ(rtfRun.value(QStringLiteral("left-out")), "32");
    EXPECT_EQ(rtfRun.value(QStringLiteral("pictures")), "8");

    // Six million cells (1,000 columns of 6,000 rows), refused at the five millionth, within
    // 256 MB (a cell the old way took more than 100 bytes); and the sheets of the other
    // refusals within 32 MB.
    QByteArray line = "7";
    for (int c = 2; c <= 1000; ++c) line += ",7";
    line += "\n";
    QByteArray lines;
    lines.reserve(line.size() * 6000);
    for (int r = 1; r <= 6000; ++r) lines += line;
    const QString dense = dir.filePath(QStringLiteral("dense.csv"));
    writeBytes(dense, lines);
    lines.clear();
    const test::ProbeRun denseRun = test::runReaderProbe("sheet", dense, 256);
    EXPECT_TRUE(denseRun.finished) << denseRun.output.toStdString();
    EXPECT_EQ(denseRun.value(QStringLiteral("code")), QString::number(int(Status::Code::TooLarge)));
    EXPECT_TRUE(denseRun.value(QStringLiteral("message")).contains(QStringLiteral("（5001行×1000列）")));

    const QString lastRow = workbook(dir, "a1048576.xlsx", "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>");
    const QString corners = workbook(dir, "corners.xlsx", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                          "<row r=\"10000\"><c r=\"ALL10000\"><v>1</v></c></row>");
    QByteArray wide = "a";
    for (int c = 2; c <= 100000; ++c) wide += ",a";
    const QString columns = dir.filePath(QStringLiteral("columns.csv"));
    writeBytes(columns, wide);
    for (const QString& path : {lastRow, corners, columns}) {
        const test::ProbeRun run = test::runReaderProbe("sheet", path, 32);
        EXPECT_TRUE(run.finished) << run.output.toStdString();
        EXPECT_EQ(run.value(QStringLiteral("code")), QString::number(int(Status::Code::TooLarge)));
    }
}

}  // namespace
}  // namespace pelmora
