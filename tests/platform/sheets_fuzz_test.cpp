// Fuzz harnesses of the sheet readers: every corpus file and a bounded number of seeded
// mutations of it must give either a sheet or a failure with a message and an empty sheet,
// never a crash, a hang or undefined behaviour (the test build runs with the address and
// undefined-behaviour sanitizers). See support/fuzz.h for longer runs.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/sheet_stream.h"
#include "platform/sheets_test_support.h"
#include "support/fuzz.h"
#include "support/zip_parts.h"

namespace pelmora::sheets {
namespace {

using testing::readBytes;
using testing::writeBytes;

void expectSoundOutcome(const Status& status, const SheetData& sheet) {
    EXPECT_EQ(sheet.lastRow() == 0, sheet.lastColumn() == 0);
    if (status.isOk()) {
        if (sheet.lastRow() > 0) {
            bool lastRowHoldsText = false;
            for (int c = 1; c <= sheet.lastColumn() && !lastRowHoldsText; ++c)
                lastRowHoldsText = !sheet.cell(sheet.lastRow(), c).isEmpty();
            EXPECT_TRUE(lastRowHoldsText);
        }
        return;
    }
    EXPECT_TRUE(status.code() == Status::Code::Corrupt || status.code() == Status::Code::IoError ||
                status.code() == Status::Code::TooLarge)
        << status.message();
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(sheet.lastRow(), 0);
}

template <typename Read>
void readAndCheck(const QString& path, Read read) {
    SheetData sheet;
    const Status status = read(path, sheet);
    expectSoundOutcome(status, sheet);
}

// Reads `bytes` as a file named `name` with `read` and checks the outcome. The file stays in
// `dir` when the reader crashes, to be added to the corpus.
template <typename Read>
void readAsFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes, Read read) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    writeBytes(path, bytes);
    readAndCheck(path, read);
}

// Reads every file of a corpus as it is; gives their bytes, the seeds of the mutations.
template <typename Read>
QList<QByteArray> replayCorpus(const char* kind, Read read) {
    QList<QByteArray> seeds;
    for (const QString& path : test::fuzzCorpus(kind)) {
        SCOPED_TRACE(path.toStdString());
        seeds.append(readBytes(path));
        readAndCheck(path, read);
    }
    return seeds;
}

TEST(SheetReaderFuzz, Csv) {
    const QList<QByteArray> seeds = replayCorpus("csv", readCsv);
    ASSERT_FALSE(seeds.isEmpty());
    QTemporaryDir dir;
    test::Mutator mutator(test::fuzzSeed(), {"\"", "\"\"", ",", "\r\n", "\n", "\r", "\xEF\xBB\xBF",
                                             "\xB9\xA4", "\xFF\xFF", "\"a,\nb\""});
    for (int i = 0, runs = test::fuzzRuns(400); i < runs; ++i) {
        SCOPED_TRACE(i);
        const QByteArray& seed = seeds[mutator.below(seeds.size())];
        readAsFile(dir, "input.csv", mutator.mutate(seed), readCsv);
    }
}

// Mutations of single parts of a workbook: a package whose zip bytes are damaged rarely gets
// past the checksums, so most runs change the XML inside and pack it again.
TEST(SheetReaderFuzz, Xlsx) {
    const QStringList corpus = test::fuzzCorpus("xlsx");
    ASSERT_FALSE(corpus.isEmpty());
    QTemporaryDir dir;
    // Tokens that mean something to the workbook's XML: addresses at and beyond the sheet's
    // bounds, every cell type, odd style indexes and values, escapes, entities, part targets.
    // clang-format off
    const QList<QByteArray> tokens = {
        "<c r=\"A1\"/>", "<c r=\"XFD1048576\"><v>1</v></c>", "<c r=\"A1048577\"/>",
        "<c r=\"ZZZZ1\"/>", "<row r=\"0\">", "<row r=\"2147483648\">", "<row>", "</row>",
        " t=\"s\"", " t=\"d\"", " t=\"b\"", " t=\"e\"", " t=\"inlineStr\"", " t=\"str\"",
        " s=\"1\"", " s=\"-1\"", " s=\"99999\"", "<v>1e308</v>", "<v>nan</v>", "<v>-inf</v>",
        "<v>2958466</v>", "<v>-1</v>", "<v>4294967296</v>", "<is><t>x</t></is>", "_x0000_",
        "_xD800_", "<rPh><t>", "</t></rPh>", " date1904=\"1\"",
        "<numFmt numFmtId=\"14\" formatCode=\"yyyy\"/>", "<xf numFmtId=\"22\"/>", "&amp;",
        "&#0;", "&#xFFFF;", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>", "&a;",
        " Target=\"../../../etc/passwd\"", " Target=\"/xl/worksheets/sheet1.xml\"",
        " TargetMode=\"External\""};
    // clang-format on
    test::Mutator mutator(test::fuzzSeed(), tokens);
    const QList<QByteArray> rawSeeds = replayCorpus("xlsx", readXlsx);
    std::vector<test::ZipParts> seeds;
    for (const QString& path : corpus) {
        test::ZipParts parts;
        if (test::readZipParts(path, parts) && !parts.empty()) seeds.push_back(parts);
    }
    ASSERT_FALSE(seeds.empty());
    const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    for (int i = 0, runs = test::fuzzRuns(300); i < runs; ++i) {
        SCOPED_TRACE(i);
        if (mutator.below(10) == 0) {
            readAsFile(dir, "input.xlsx", mutator.mutate(rawSeeds[mutator.below(rawSeeds.size())]),
                       readXlsx);
            continue;
        }
        test::ZipParts parts = seeds[mutator.below(static_cast<std::uint32_t>(seeds.size()))];
        auto& part = parts[mutator.below(static_cast<std::uint32_t>(parts.size()))];
        part.second = mutator.mutate(part.second);
        ASSERT_TRUE(test::writeZipParts(path, parts));
        readAndCheck(path, readXlsx);
    }
}

// Each read starts the helper program, so this harness runs fewer mutations; the helper's
// crashes are the expected outcome of many of them.
TEST(SheetReaderFuzz, Xls) {
    const QList<QByteArray> seeds = replayCorpus("xls", readXls);
    ASSERT_FALSE(seeds.isEmpty());
    QTemporaryDir dir;
    test::Mutator mutator(test::fuzzSeed());
    for (int i = 0, runs = test::fuzzRuns(20); i < runs; ++i) {
        SCOPED_TRACE(i);
        readAsFile(dir, "input.xls", mutator.mutate(seeds[mutator.below(seeds.size())]), readXls);
    }
}

// The program's side of the pipe from the .xls helper takes any bytes without harm.
TEST(SheetReaderFuzz, SheetStream) {
    QByteArray stream;
    {
        QBuffer buffer(&stream);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        SheetStreamWriter writer(buffer);
        writer.cell(1, 1, QStringLiteral("发生日期"));
        writer.cell(2, 3, QStringLiteral("1234.5"));
        writer.cell(7, 6, QStringLiteral("冬装 外套"));
        writer.finish(Status::ok());
    }
    test::Mutator mutator(test::fuzzSeed());
    for (int i = 0, runs = test::fuzzRuns(2000); i < runs; ++i) {
        SCOPED_TRACE(i);
        SheetData sheet;
        Status outcome;
        if (readSheetStream(mutator.mutate(stream), QStringLiteral("input.xls"), sheet, outcome))
            expectSoundOutcome(outcome, sheet);
        else
            EXPECT_EQ(sheet.lastRow(), 0);
    }
}

}  // namespace
}  // namespace pelmora::sheets
