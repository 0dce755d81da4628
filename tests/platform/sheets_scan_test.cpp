// The two parsers of worksheet parts read alike: the fast one, which reads the usual form of
// worksheets, and the general one, which reads every form and takes over whenever the fast one
// meets a form it leaves to it (here forced by a document type declaration before the root).
// For each worksheet, and seeded mutations of them, a sheet the general parser reads must come
// out of the fast one cell for cell.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/sheets/sheet_reader.h"
#include "support/fuzz.h"
#include "support/zip_parts.h"

namespace pelmora::sheets {
namespace {

const QByteArray kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
    "<sheet name=\"1\" sheetId=\"1\"/></sheets></workbook>";
const QByteArray kStrings = QStringLiteral(
                                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<si><t>plain</t></si><si><r><t>富</t></r><r><t xml:space=\"preserve\"> 文本</t></r>"
                                "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></si><si><t>a&amp;b</t></si></sst>")
                                .toUtf8();
const QByteArray kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";

// Worksheets in the forms writers use, and some they seldom do.
QList<QByteArray> worksheets() {
    const QByteArray open = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    return {
        open + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
               "<c r=\"C1\" t=\"s\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\" s=\"1\"><v>45000</v></c>"
               "<c r=\"B2\" s=\"2\"><v>45000.5</v></c><c r=\"C2\"><v>1234.5</v></c><c r=\"D2\" t=\"b\"><v>0</v></c>"
               "<c r=\"E2\" t=\"e\"><v>#N/A</v></c><c r=\"F2\" t=\"str\"><f>A1</f><v>x_x000D_y</v></c></row>"
               "</sheetData></worksheet>",
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<!-- a comment --><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t>内</x:t></x:r>"
                       "<x:rPh><x:t>ない</x:t></x:rPh><x:r><x:t>联 &lt;&gt;&quot;&apos;&#20013;&#x6587;</x:t></x:r>"
                       "</x:is></x:c><x:c><x:v> 12 </x:v></x:c><x:c t='d'><x:v>2024-03-05T10:20:30</x:v></x:c>"
                       "</x:row><?pi data?><x:row r = '7' ><x:c r='C7' ><x:v>1e3</x:v></x:c><x:c r=\"D7\"/>"
                       "<x:c r=\"E7\" t=\"inlineStr\"><x:is><x:t>line\r\nbreak&#13;kept</x:t></x:is></x:c></x:row>"
                       "</x:sheetData></x:worksheet>\n")
            .toUtf8(),
        open + "<sheetData><row r=\"3\"><c r=\"B3\"><f>SUM(A1)</f></c><c r=\"C3\" t=\"s\"/>"
               "<c r=\"D3\"><extLst><v>9</v></extLst><v>8</v></c><c r=\"E3\"><v>1</v><v>2</v></c>"
               "<c r=\"E3\"><v>3</v></c><c r=\"A3\"><v>4</v></c></row></sheetData>"
               "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells></worksheet>",
    };
}

// The sheet read from a workbook with `sheetXml`; its outcome in `status`.
SheetData readWith(const QTemporaryDir& dir, const QByteArray& sheetXml, Status& status) {
    const QString path = dir.filePath(QStringLiteral("scan.xlsx"));
    EXPECT_TRUE(test::writeZipParts(path, {{"xl/workbook.xml", kWorkbook},
                                           {"xl/sharedStrings.xml", kStrings},
                                           {"xl/styles.xml", kStyles},
                                           {"xl/worksheets/sheet1.xml", sheetXml}}));
    SheetData sheet;
    status = readXlsx(path, sheet);
    return sheet;
}

// The same worksheet with a document type declaration, which only the general parser reads.
QByteArray withDocumentType(const QByteArray& xml) {
    qsizetype at = 0;
    while ((at = xml.indexOf('<', at)) >= 0 && at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!'))
        ++at;
    if (at < 0) at = 0;
    QByteArray out = xml;
    out.insert(at, "<!DOCTYPE worksheet>");
    return out;
}

void expectSameSheet(const SheetData& fast, const SheetData& general) {
    ASSERT_EQ(fast.lastRow(), general.lastRow());
    ASSERT_EQ(fast.lastColumn(), general.lastColumn());
    for (int r = 1; r <= general.lastRow(); ++r)
        for (int c = 1; c <= general.lastColumn(); ++c)
            EXPECT_EQ(fast.cell(r, c), general.cell(r, c)) << "row " << r << ", column " << c;
}

// Reads `xml` with both parsers; false when the general one does not read it. A difference is a
// failure of the test, with the worksheet.
bool compareReads(const QTemporaryDir& dir, const QByteArray& xml) {
    Status fastStatus, generalStatus;
    const SheetData general = readWith(dir, withDocumentType(xml), generalStatus);
    if (!generalStatus.isOk()) return false;
    const SheetData fast = readWith(dir, xml, fastStatus);
    EXPECT_TRUE(fastStatus.isOk()) << fastStatus.message() << "\n" << xml.toStdString();
    if (fastStatus.isOk()) expectSameSheet(fast, general);
    if (::testing::Test::HasFailure()) ADD_FAILURE() << xml.toStdString();
    return true;
}

TEST(SheetScan, ReadsWhatTheGeneralParserReads) {
    QTemporaryDir dir;
    for (const QByteArray& xml : worksheets()) {
        SCOPED_TRACE(xml.toStdString());
        Status fastStatus, generalStatus;
        const SheetData fast = readWith(dir, xml, fastStatus);
        const SheetData general = readWith(dir, withDocumentType(xml), generalStatus);
        ASSERT_TRUE(generalStatus.isOk()) << generalStatus.message();
        ASSERT_TRUE(fastStatus.isOk()) << fastStatus.message();
        EXPECT_GT(general.cellCount(), 0);
        expectSameSheet(fast, general);
    }
}

TEST(SheetScan, MutatedWorksheetsReadAlikeWheneverTheGeneralParserReadsThem) {
    QTemporaryDir dir;
    const QList<QByteArray> seeds = worksheets();
    test::Mutator mutator(test::fuzzSeed(),
                          {"<c r=\"A1\"/>", "<row>", "</row>", "<c>", "</c>", "<v>", "</v>", " t=\"s\"", " t=\"inlineStr\"",
                           " s=\"1\"", "&amp;", "&#0;", "&#x10FFFF;", "&bogus;", "\r\n", "<!-- -->", "<![CDATA[x]]>",
                           "<?x?>", "<is><t>", "</t></is>", "<rPh>", "</rPh>", "'", "\"", "x:", "\xEF\xBB\xBF"});
    int compared = 0;
    for (int i = 0, runs = test::fuzzRuns(200); i < runs; ++i) {
        SCOPED_TRACE(i);
        const QByteArray xml = mutator.mutate(seeds[mutator.below(std::uint32_t(seeds.size()))]);
        if (!compareReads(dir, xml)) continue;
        if (HasFailure()) return;
        ++compared;
    }
    EXPECT_GT(compared, 10) << "too few mutations stay readable to compare";
}

// Whole fragments put between the tags of a worksheet keep it well formed, so that nearly every
// one of these is compared.
TEST(SheetScan, WorksheetsWithFragmentsPutInReadAlike) {
    QTemporaryDir dir;
    const QList<QByteArray> seeds = worksheets();
    const QList<QByteArray> fragments = {
        "<c r=\"B1\"><v>5</v></c>", "<c><v>6.25</v></c>", "<c t=\"inlineStr\"><is><t>x&amp;y</t></is></c>",
        "<c t=\"s\"><v>1</v></c>", "<c s=\"1\"><v>40000</v></c>", "<c t=\"b\"><v>1</v></c>", "<row><c><v>1</v></c></row>",
        "<row r=\"12\"/>", "<!-- note -->", "<?pi x?>", "<v>7</v>", "<t>t</t>", "<rPh><t>p</t></rPh>",
        "<is><t>i</t></is>", "<f>A1</f>", "text", " &#x41; ", "\r\n", "<x:c xmlns:x=\"urn:x\"><x:v>2</x:v></x:c>",
        "<c r=\"C2\"/>"};
    test::Mutator mutator(test::fuzzSeed());
    int compared = 0;
    for (int i = 0, runs = test::fuzzRuns(150); i < runs; ++i) {
        SCOPED_TRACE(i);
        QByteArray xml = seeds[mutator.below(std::uint32_t(seeds.size()))];
        for (std::uint32_t k = 0, n = 1 + mutator.below(3); k < n; ++k) {
            QList<qsizetype> ends;  // after a tag, inside the root
            for (qsizetype at = xml.indexOf('>'); at >= 0 && at + 1 < xml.size(); at = xml.indexOf('>', at + 1))
                if (xml.indexOf("</", at) >= 0) ends.append(at + 1);
            ends.removeLast();
            xml.insert(ends[mutator.below(std::uint32_t(ends.size()))],
                       fragments[mutator.below(std::uint32_t(fragments.size()))]);
        }
        if (!compareReads(dir, xml)) continue;
        if (HasFailure()) return;
        ++compared;
    }
    EXPECT_GT(compared, test::fuzzRuns(150) / 2);
}

}  // namespace
}  // namespace pelmora::sheets
