/*
 * Builds a statement sheet with SheetWriter, saves it with saveAs, and checks it both by reading
 * it back through readSheet and by opening its parts with XlsxPackage. The failure cases make one
 * misuse of a complete sheet, or give a bad path, and check that saveAs reports a code with a
 * message, keeps an older file at the target and leaves no other entry in the folder. The HTML
 * table writer is checked for escaping, UTF-8 output, and failing without a file when its folder
 * is missing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>

#include "platform/sheets/html_table.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/sheet_writer.h"
#include "platform/sheets/xlsx_package.h"
#include "platform/sheets_test_support.h"

namespace pelmora::sheets {
namespace {

using testing::expectSheet;
using testing::readBytes;
using testing::writeBytes;

// A two-section format, positive then negative, each with a currency sign. It must appear
// unchanged as a formatCode in styles.xml.
const QString kMoney = QStringLiteral("￥#,##0.00;￥-#,##0.00");

// A statement export: font, widths, merged title, centred heads, typed cells.
SheetWriter statementSheet() {
    // Returned by value, so every test and failure case starts from a fresh copy of the same
    // sheet.
    SheetWriter sheet;
    sheet.setFont(QStringLiteral("宋体"), 10);
    sheet.setColumnWidth(1, 6);
    sheet.setColumnWidths(2, 5, 12.63);
    // The title is read back from A1 alone, and the saved worksheet must hold the merge A1:E1.
    sheet.mergeRange(1, 1, 1, 5, QStringLiteral("帐户收支明细"));
    const QStringList heads = {"序号", "发生日期", "说明", "帐号", "金额"};
    for (int c = 0; c < heads.size(); ++c) {
        sheet.writeText(2, c + 1, heads[c]);
        sheet.setAlignment(2, c + 1, HAlign::Center);
    }
    sheet.writeText(3, 1, QStringLiteral("1"));
    sheet.writeDate(3, 2, QDate(2024, 3, 5));
    sheet.writeText(3, 3, QStringLiteral("三月工资"));
    sheet.writeText(3, 4, QStringLiteral("1234567890123"));
    sheet.writeNumber(3, 5, 1234.5, kMoney);
    sheet.writeText(4, 1, QStringLiteral("2"));
    sheet.writeDateTime(4, 2, QDateTime(QDate(2024, 3, 6), QTime(13, 45, 30)));
    sheet.writeText(4, 3, QStringLiteral("010010"));
    sheet.writeText(4, 4, QStringLiteral("2024-03-05"));
    // Here the format is set before the number, the reverse of the order used in E3. "#,##0.00"
    // must still reach styles.xml, while the value reads back as "-0.1".
    sheet.setNumberFormat(4, 5, QStringLiteral("#,##0.00"));
    sheet.writeNumber(4, 5, -0.1);
    // Quote, angle bracket, ampersand, apostrophe and tab must all survive the XML escaping
    // unchanged.
    sheet.writeText(5, 3, QStringLiteral("a\"<b>&'\tc"));
    sheet.setBold(5, 3);
    sheet.writeNumber(5, 5, 20240307);
    // 1899-12-31 must read back as that same date.
    sheet.writeDate(5, 2, QDate(1899, 12, 31));
    // An empty text leaves A5 empty on read-back.
    sheet.writeText(5, 1, QString());
    return sheet;
}

// Hidden and system entries are listed too, so a leftover temporary file from a save would show up
// in the comparisons.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The EXPECTs let a failed open or read go on with empty text. The contains checks that follow
// then fail and report the part by name.
QString part(const QString& workbook, const char* name) {
    XlsxPackage package;
    QByteArray bytes;
    EXPECT_TRUE(package.open(workbook).isOk());
    EXPECT_TRUE(package.read(QString::fromUtf8(name), bytes).isOk()) << name;
    return QString::fromUtf8(bytes);
}

TEST(SheetWriter, RoundTripKeepsTextsNumbersAndDates) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("帐户收支明细.xlsx"));
    const Status saved = statementSheet().saveAs(path);
    ASSERT_TRUE(saved.isOk()) << saved.message();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("帐户收支明细.xlsx")});

    SheetData sheet;
    const Status read = readSheet(path, sheet);
    ASSERT_TRUE(read.isOk()) << read.message();
    expectSheet(sheet, {
                           {"帐户收支明细"},
                           {"序号", "发生日期", "说明", "帐号", "金额"},
                           {"1", "2024-03-05", "三月工资", "1234567890123", "1234.5"},
                           {"2", "2024-03-06 13:45:30", "010010", "2024-03-05", "-0.1"},
                           {"", "1899-12-31", "a\"<b>&'\tc", "", "20240307"},
                       });
}

TEST(SheetWriter, StoresTextAsTextAndOnlyTypedValuesAsNumbers) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(statementSheet().saveAs(path).isOk());

    const QString strings = part(path, "xl/sharedStrings.xml");
    for (const char* text : {"010010", "1234567890123", "2024-03-05", "帐户收支明细", "1"})
        EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + QString::fromUtf8(text) + "</t>"))
            << text;

    const QString cells = part(path, "xl/worksheets/sheet1.xml");
    // Captures the opening c tag with its attributes and the v element that follows, if any, so a
    // check can test both the type and the stored value.
    const auto cellElement = [&cells](const char* ref) {
        const QRegularExpression pattern(
            QStringLiteral("<c r=\"%1\"[^>]*>(<v>[^<]*</v>)?").arg(QString::fromUtf8(ref)));
        return pattern.match(cells).captured(0);
    };
    // These four cells hold texts that look like numbers or dates, and t="s" shows each is stored
    // as a shared string.
    for (const char* textCell : {"A3", "D3", "C4", "D4"})
        EXPECT_TRUE(cellElement(textCell).contains(QStringLiteral("t=\"s\""))) << textCell;
    EXPECT_TRUE(cellElement("E3").endsWith(QStringLiteral("<v>1234.5</v>")));
    EXPECT_FALSE(cellElement("E3").contains(QStringLiteral("t=")));
    // 45356 is the 1900-system serial of 2024-03-05. That serial is stored for the date cell with
    // no type attribute checked.
    EXPECT_TRUE(cellElement("B3").endsWith(QStringLiteral("<v>45356</v>")));
    EXPECT_TRUE(cells.contains(QStringLiteral("<mergeCell ref=\"A1:E1\"/>")));
    EXPECT_TRUE(cells.contains(QStringLiteral("width=\"13.")));  // 12.63 characters

    const QString styles = part(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(QStringLiteral("<name val=\"宋体\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"") + kMoney + "\""));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("horizontal=\"center\"")));
}

// Each misuse is reported by saveAs, not by the write call itself.
TEST(SheetWriter, FailedSaveLeavesNoFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.xlsx"));
    writeBytes(existing, "previous export");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    const struct {
        const char* name;
        QString path;
        std::function<void(SheetWriter&)> misuse;
        Status::Code code;
    } cases[] = {
        {"folder missing", dir.filePath(QStringLiteral("missing/out.xlsx")), nullptr,
         Status::Code::NotFound},
        {"empty path", QString(), nullptr, Status::Code::InvalidArgument},
        {"path names a folder", dir.filePath(QStringLiteral("folder.xlsx")), nullptr,
         Status::Code::InvalidArgument},
        {"row 0", existing, [](SheetWriter& w) { w.writeText(0, 1, QStringLiteral("x")); },
         Status::Code::InvalidArgument},
        {"column beyond the sheet", existing,
         [](SheetWriter& w) { w.writeNumber(1, SheetWriter::kMaxColumns + 1, 1); },
         Status::Code::InvalidArgument},
        {"text too long", existing,
         [](SheetWriter& w) { w.writeText(1, 1, QString(SheetWriter::kMaxTextLength + 1, u'x')); },
         Status::Code::InvalidArgument},
        {"overlapping merge", existing,
         [](SheetWriter& w) { w.mergeRange(1, 2, 2, 2, QStringLiteral("x")); },
         Status::Code::InvalidArgument},
        {"reversed merge", existing,
         [](SheetWriter& w) { w.mergeRange(3, 3, 2, 2, QStringLiteral("x")); },
         Status::Code::InvalidArgument},
        {"column width", existing, [](SheetWriter& w) { w.setColumnWidth(1, 256); },
         Status::Code::InvalidArgument},
        {"font size", existing, [](SheetWriter& w) { w.setFont(QStringLiteral("宋体"), 0); },
         Status::Code::InvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetWriter sheet = statementSheet();
        if (c.misuse) c.misuse(sheet);
        const Status status = sheet.saveAs(c.path);
        EXPECT_EQ(status.code(), c.code) << status.message();
        EXPECT_FALSE(status.message().empty());
        // After every failure the old export keeps its bytes, and the folder holds only its two
        // original entries, so nothing partial is left.
        EXPECT_EQ(readBytes(existing), QByteArray("previous export"));
        EXPECT_EQ(entriesOf(dir.path()),
                  (QStringList{QStringLiteral("folder.xlsx"), QStringLiteral("old.xlsx")}));
    }
    // saveAs must not create the missing folder.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());

    // A good sheet replaces the old file in place and leaves nothing else behind.
    ASSERT_TRUE(statementSheet().saveAs(existing).isOk());
    SheetData sheet;
    ASSERT_TRUE(readSheet(existing, sheet).isOk());
    EXPECT_EQ(sheet.cell(1, 1), QStringLiteral("帐户收支明细"));
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{QStringLiteral("folder.xlsx"), QStringLiteral("old.xlsx")}));
}

TEST(SheetWriter, EmptySheetSavesAndReadsBackEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(SheetWriter().saveAs(path).isOk());
    SheetData sheet;
    ASSERT_TRUE(readSheet(path, sheet).isOk());
    // A sheet saved with no cells reads back with both edges at zero.
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.lastColumn(), 0);
}

TEST(SheetHtmlTable, WritesAnEscapedUtf8Table) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收支明细.htm"));
    const Status status =
        writeHtmlTable(path, {"序号", "说明", "帐号"},
                       {{"1", "a & b <c> \"q\"", "010010"}, {"2", "line1\nline2"}, {}});
    ASSERT_TRUE(status.isOk()) << status.message();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("收支明细.htm")});

    const QByteArray bytes = readBytes(path);
    // A stateless decoder turns the whole file at once, and hasError then shows whether the bytes
    // are valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString html = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    // The title comes from the file name without its extension. Markup characters are escaped, and
    // a line break in a cell becomes a br.
    for (const char* piece : {
             "<meta charset=\"utf-8\">",
             "<title>收支明细</title>",
             "<tr><th>序号</th><th>说明</th><th>帐号</th></tr>",
             "<tr><td>1</td><td>a &amp; b &lt;c&gt; &quot;q&quot;</td><td>010010</td></tr>",
             "<tr><td>2</td><td>line1<br>line2</td></tr>",
             "<tr></tr>",
         })
        EXPECT_TRUE(html.contains(QString::fromUtf8(piece))) << piece;
    EXPECT_EQ(html.count(QStringLiteral("<table>")), 1);

    const Status failed =
        writeHtmlTable(dir.filePath(QStringLiteral("missing/x.htm")), {"a"}, {{"1"}});
    // A missing folder gives NotFound, and the folder listing shows no new file.
    EXPECT_EQ(failed.code(), Status::Code::NotFound);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("收支明细.htm")});
}

}  // namespace
}  // namespace pelmora::sheets
