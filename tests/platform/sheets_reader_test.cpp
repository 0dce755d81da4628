/*
 * Checks readSheet and SheetData against fixtures and hand-built files: one ledger saved in three
 * formats must read the same, a hand-made workbook covers every cell kind, and CSV cases cover
 * encodings and quoting. Other cases check that a workbook is read by its content whatever its
 * extension, that each unreadable file gives a failure code with a message and an emptied sheet,
 * and how the used range grows and shrinks. The shared helpers write and read the files, and
 * expectSheet compares the used range and every cell with the expected rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets_test_support.h"
#include "support/zip_parts.h"

namespace pelmora::sheets {
namespace {

using testing::expectSheet;
using testing::fixture;
using testing::readBytes;
using testing::writeBytes;

// Gives GBK bytes so that a CSV case can hold text that is not UTF-8. The std::string is copied
// with its explicit size, so a zero byte in the encoding would not cut the array short.
QByteArray gbkBytes(const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The ledger sheet that every fixture holds, read as the imports expect it.
const QList<QStringList>& ledgerSheet() {
    // Built once on the first call, so the returned reference stays valid for every caller. Each
    // field must come back as written: dates in five spellings, "1,234.50" with its comma, the
    // leading zeros of "010010" and the long account number. A row whose date is empty still keeps
    // its other cells.
    static const QList<QStringList> rows = {
        {"发生日期", "收支分类", "收入", "支出", "帐户", "备注"},
        {"2024-03-05", "工资", "1234.5", "", "工商银行", "三月工资"},
        {"2024/3/6", "外出就餐", "", "1,234.50", "现金", "朋友聚餐，AA制"},
        {"20240307", "交通费", "", "12.3", "现金", "010010"},
        {"2024-3-8", "利息收入", "99.99", "", "招商银行", "6222021234567890123"},
        {"", "其他收入", "0", "", "现金", ""},
        {"2024.03.09", "服装", "", "200", "信用卡", "冬装 外套"},
    };
    return rows;
}

// ASSERT ends the whole test at the first fixture that fails to read, so expectSheet never
// compares against an empty sheet.
TEST(SheetReader, ReadsTheLedgerFixtureOfEveryFormatAlike) {
    for (const char* name : {"ledger-xlwt.xls", "ledger-openpyxl.xlsx", "ledger-gbk.csv"}) {
        SCOPED_TRACE(name);
        SheetData sheet;
        const Status status = readSheet(fixture(name), sheet);
        ASSERT_TRUE(status.isOk()) << status.message();
        expectSheet(sheet, ledgerSheet());
    }
}

TEST(SheetReader, ReadsEveryKindOfWorkbookCell) {
    // A 1904-dated workbook whose first tab is a chart, with prefixed element names, rich and
    // phonetic shared strings, escaped characters, formulas, booleans, errors, inline strings,
    // ISO dates, and cells and rows without addresses.
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The first tab points through rId3 at a chartsheet, so the reader has to pass over it and
    // read the Data worksheet. date1904 moves serial dates 1462 days later than the 1900 system:
    // 43894 reads as 2024-03-05 here, not 2020-03-04.
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr date1904=\"1\"/><sheets><sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId3\"/>"
        "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The worksheet target is relative to xl/, and the shared strings target is absolute from the
    // package root and uses a name other than sharedStrings.xml. Both must resolve for the
    // expected texts to appear.
    const QByteArray workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/data.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"/xl/strings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/styles\" Target=\"styles.xml\"/></Relationships>";
    // Index 1 joins its rich runs, keeps the preserved leading space and drops the phonetic rPh
    // run, which gives "富 文本". In index 2 the _x000D_ and _x000A_ escapes become CR and LF.
    const QByteArray strings =
        QStringLiteral(
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>plain</t></si>"
            "<si><r><rPr><b/></rPr><t>富</t></r><r><t xml:space=\"preserve\"> 文本</t></r>"
            "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></si>"
            "<si><t>line_x000D__x000A_two</t></si></sst>")
            .toUtf8();
    // Cells use the cellXfs indexes 0 to 5, which map to formats 0, 14, 164, 165, 31 and 22. The
    // cellStyleXfs entry must not shift them. Formats 14, 164, 31 and 22 read as dates or times,
    // but 165 ("0.00") leaves 1234.5 as "1234.5".
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;"
        "日&quot;\"/><numFmt numFmtId=\"165\" formatCode=\"0.00\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"31\"/><xf numFmtId=\"22\"/></cellXfs>"
        "</styleSheet>";
    // The dimension claims the whole grid, yet the used range must come from the cells alone: 5
    // rows by 6 columns. Row 9 holds only a styled empty cell and an empty inline string, so it
    // adds nothing.
    const QByteArray sheet =
        QStringLiteral(
            "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:dimension ref=\"A1:XFD1048576\"/><x:sheetData>"
            "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" "
            "t=\"s\"><x:v>1</x:v>"
            "</x:c><x:c r=\"C1\" t=\"s\"><x:v>2</x:v></x:c><x:c r=\"D1\" t=\"b\"><x:v>1</x:v></x:c>"
            "<x:c r=\"E1\" t=\"b\"><x:v>0</x:v></x:c><x:c r=\"F1\" t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
            "</x:row><x:row><x:c t=\"str\"><x:f>A1&amp;\"x\"</x:f><x:v>plainx</x:v></x:c>"
            "<x:c s=\"1\"><x:v>43894</x:v></x:c><x:c s=\"2\"><x:v>43894.25</x:v></x:c>"
            "<x:c s=\"3\"><x:v>1234.5</x:v></x:c><x:c s=\"4\"><x:v>43894</x:v></x:c>"
            "<x:c s=\"5\"><x:v>0.5</x:v></x:c></x:row>"
            "<x:row r=\"4\"><x:c r=\"A4\"><x:v>1.5E-3</x:v></x:c></x:row>"
            "<x:row r=\"5\"><x:c r=\"B5\" s=\"1\"/><x:c r=\"C5\" "
            "t=\"inlineStr\"><x:is><x:t>内联</x:t>"
            "</x:is></x:c><x:c r=\"D5\" t=\"d\"><x:v>2024-03-05T10:20:30</x:v></x:c></x:row>"
            "<x:row r=\"9\"><x:c r=\"H9\" s=\"3\"/><x:c r=\"I9\" t=\"inlineStr\"><x:is><x:t></x:t>"
            "</x:is></x:c></x:row></x:sheetData></x:worksheet>")
            .toUtf8();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.xlsx"));
    // The package has no content-types part, so this read passes only if readSheet does not need
    // one.
    ASSERT_TRUE(test::writeZipParts(path, {{"_rels/.rels", rels},
                                           {"xl/workbook.xml", workbook},
                                           {"xl/_rels/workbook.xml.rels", workbookRels},
                                           {"xl/strings.xml", strings},
                                           {"xl/styles.xml", styles},
                                           {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
                                           {"xl/worksheets/data.xml", sheet}}));

    SheetData data;
    const Status status = readSheet(path, data);
    ASSERT_TRUE(status.isOk()) << status.message();
    // The second row has no r attribute and follows row 1, and its cells without addresses take
    // columns 1 to 6 in order. 43894.25 with format 164 adds a quarter day, giving 06:00:00. 0.5
    // with format 22 shows only the time. Row 3 is absent, so its expected row is empty.
    expectSheet(data, {
                          {"plain", "富 文本", "line\r\ntwo", "True", "False", "#DIV/0!"},
                          {"plainx", "2024-03-05", "2024-03-05 06:00:00", "1234.5", "2024-03-05",
                           "12:00:00"},
                          {},
                          {"0.0015"},
                          {"", "", "内联", "2024-03-05 10:20:30"},
                      });
}

// Each copy carries the extension of the other format, one of them in upper case, so the format
// has to be chosen from the file's bytes.
TEST(SheetReader, ReadsWorkbooksByContentWhenTheExtensionNamesTheOtherKind) {
    QTemporaryDir dir;
    const struct {
        const char* source;
        const char* copy;
    } cases[] = {{"ledger-openpyxl.xlsx", "saved-as-old.xls"}, {"ledger-xlwt.xls", "renamed.XLSX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const QString path = dir.filePath(QString::fromUtf8(c.copy));
        ASSERT_TRUE(QFile::copy(fixture(c.source), path));
        SheetData sheet;
        const Status status = readSheet(path, sheet);
        ASSERT_TRUE(status.isOk()) << status.message();
        expectSheet(sheet, ledgerSheet());
    }
}

// Only readSheet is called, so the .csv extension picks the CSV reader. Texts that look like
// numbers or dates stay as written. Trailing empty fields and blank lines leave the used range at
// 1 row by 2 columns in the "a,b,,\n,,\n\n" case, and an empty file reads as OK with an empty
// sheet.
TEST(SheetReader, ReadsCsvInUtf8OrGbkWithQuotedFields) {
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QStringList> rows;
    } cases[] = {
        {"utf-8 with byte-order mark, CRLF",
         QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,金额\r\n工资,100\r\n").toUtf8(),
         {{"名称", "金额"}, {"工资", "100"}}},
        {"utf-8 without mark, LF",
         QStringLiteral("名称,金额\n工资,100\n").toUtf8(),
         {{"名称", "金额"}, {"工资", "100"}}},
        {"gbk, CRLF, no final line break",
         gbkBytes(QStringLiteral("名称,金额\r\n工资,100")),
         {{"名称", "金额"}, {"工资", "100"}}},
        {"quoted commas and doubled quotes",
         QByteArray("\"1,234.50\",\"say \"\"hi\"\"\",\"\",end\r\n"),
         {{"1,234.50", "say \"hi\"", "", "end"}}},
        {"line breaks inside quotes",
         QByteArray("\"line1\r\nline2\",x\n\"a\nb\",y\n"),
         {{"line1\r\nline2", "x"}, {"a\nb", "y"}}},
        {"lone CR ends lines", QByteArray("a\rb\r"), {{"a"}, {"b"}}},
        {"numeric and date texts stay texts",
         QByteArray("010010,6222021234567890123,2024-03-05,1.50\n"),
         {{"010010", "6222021234567890123", "2024-03-05", "1.50"}}},
        {"blanks are kept", QByteArray(" a , b \n"), {{" a ", " b "}}},
        {"empty lines and fields do not widen the used range",
         QByteArray("a,b,,\n,,\n\n"),
         {{"a", "b"}}},
        {"rows of different lengths", QByteArray("a\nb,c,d\n"), {{"a"}, {"b", "c", "d"}}},
        {"empty file", QByteArray(), {}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is used by every case, and writeBytes truncates it, so each case reads
        // only its own bytes.
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        writeBytes(path, c.bytes);
        SheetData sheet;
        const Status status = readSheet(path, sheet);
        ASSERT_TRUE(status.isOk()) << status.message();
        expectSheet(sheet, c.rows);
    }
}

TEST(SheetReader, ReportsFilesItCannotReadWithoutCrashing) {
    QTemporaryDir dir;
    const QByteArray workbook = readBytes(fixture("ledger-openpyxl.xlsx"));
    ASSERT_FALSE(workbook.isEmpty());
    // The sheet part's data damaged in place: the archive opens, the part does not inflate.
    QByteArray scrambled = workbook;
    // The name's first match falls in the archive's headers. From there up to 200 bytes are
    // flipped with XOR, stopping at the end of the file.
    const qsizetype sheetData = scrambled.indexOf("xl/worksheets/sheet1.xml") + 30;
    for (qsizetype i = sheetData; i < sheetData + 200 && i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    const struct {
        const char* name;
        const char* file;  // created with `bytes` unless null
        const char* bytes;
        qsizetype size;
        Status::Code code;
    } cases[] = {
        {"missing file", "nothing-here.xlsx", nullptr, 0, Status::Code::NotFound},
        {"unknown extension", "ledger.txt", "a,b\n", 4, Status::Code::InvalidArgument},
        {"no extension", "ledger", "a,b\n", 4, Status::Code::InvalidArgument},
        {"truncated xlsx", "truncated.xlsx", workbook.constData(), workbook.size() / 2,
         Status::Code::Corrupt},
        {"damaged part in xlsx", "scrambled.xlsx", scrambled.constData(), scrambled.size(),
         Status::Code::Corrupt},
        {"text named xlsx", "text.xlsx", "not a workbook", 14, Status::Code::Corrupt},
        {"text named xls", "text.xls", "not a workbook", 14, Status::Code::Corrupt},
        {"empty xls", "empty.xls", "", 0, Status::Code::Corrupt},
        {"empty xlsx", "empty.xlsx", "", 0, Status::Code::Corrupt},
    };
    // A case with null bytes writes no file, which is how "missing file" gets NotFound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        if (c.bytes) writeBytes(path, QByteArray(c.bytes, c.size));
        SheetData sheet;
        // A cell is filled in before each read, so that a failing read is seen to clear the sheet
        // and not leave old content behind.
        sheet.setCell(1, 1, QStringLiteral("left over"));
        const Status status = readSheet(path, sheet);
        EXPECT_EQ(status.code(), c.code) << status.message();
        EXPECT_FALSE(status.message().empty());
        EXPECT_EQ(sheet.lastRow(), 0);
        EXPECT_EQ(sheet.cell(1, 1), QString());
    }
    // A folder whose name ends in .xlsx gives NotFound, not Corrupt.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    SheetData sheet;
    EXPECT_EQ(readSheet(dir.filePath(QStringLiteral("folder.xlsx")), sheet).code(),
              Status::Code::NotFound);
}

TEST(SheetReader, UsedRangeFollowsTheCellsThatHoldText) {
    SheetData sheet;
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.lastColumn(), 0);
    sheet.setCell(2, 5, QStringLiteral("x"));
    sheet.setCell(7, 1, QStringLiteral("y"));
    // Row 0 is out of range and is ignored, and writing empty text counts as no cell. Only (2,5)
    // and (7,1) hold text, which gives 7 rows and 5 columns.
    sheet.setCell(0, 1, QStringLiteral("ignored"));
    sheet.setCell(3, 3, QString());
    EXPECT_EQ(sheet.lastRow(), 7);
    EXPECT_EQ(sheet.lastColumn(), 5);
    EXPECT_EQ(sheet.cell(2, 5), QStringLiteral("x"));
    EXPECT_EQ(sheet.cell(8, 1), QString());
    EXPECT_EQ(sheet.cell(0, 0), QString());
    EXPECT_EQ(sheet.cell(-1, 5), QString());

    // Emptying (7,1) drops the last row to 2, the row of the last cell still holding text. The
    // column edge stays at 5 from (2,5).
    sheet.setCell(7, 1, QString());
    EXPECT_EQ(sheet.lastRow(), 2);
    EXPECT_EQ(sheet.lastColumn(), 5);

    // A cell written twice counts once; the edge moves only when its last cell goes.
    sheet.setCell(4, 5, QStringLiteral("a"));
    sheet.setCell(4, 5, QStringLiteral("b"));
    // At this point (4,5) is the only cell with text, so the range is 4 by 5.
    sheet.setCell(2, 5, QString());
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.lastColumn(), 5);
    // Emptying the last cell brings both edges back to zero, and emptying it a second time changes
    // nothing.
    sheet.setCell(4, 5, QString());
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.lastColumn(), 0);
    sheet.setCell(4, 5, QString());
    sheet.setCell(3, 2, QStringLiteral("c"));
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.lastColumn(), 2);
    // clear empties the whole sheet, so cells read before it now give empty text.
    sheet.clear();
    EXPECT_EQ(sheet.lastRow(), 0);
    EXPECT_EQ(sheet.cell(2, 5), QString());
}

}  // namespace
}  // namespace pelmora::sheets
