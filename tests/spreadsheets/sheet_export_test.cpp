/*
 * Tests exporting a dataset straight to an xlsx file shaped by a SheetLayout. The layout holds a
 * caption, a merged title row and typed, sized columns. `ShowDirectExport` and `RunDirectExport`
 * ask for a file through `seams.files`, write the rows and report through `prompter`. The tests
 * read the written workbook back to check cells, merges, widths and styles. They also check that
 * the dataset's current row, its controls and any existing file are as before. ExcelFileName's
 * rules for the chosen name are checked case by case.
 */
#include "spreadsheets/sheet_export.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/sheets/sheet_reader.h"
#include "platform/sheets_test_support.h"
#include "spreadsheets/spreadsheets_test_support.h"
#include "support/scripted_seams.h"
#include "ui/progress_window.h"

namespace pelmora::spreadsheets {
namespace {

using engine::Dataset;
using engine::FieldType;
using platform::MessageKind;

// A goods summary: the layout of a direct export with a title and money columns.
class DirectExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Three rows with the current row set to 2, so the tests can check that the export
        // restores the position after walking every row.
        summary.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                              {"TypeName", FieldType::String, 50},
                              {"Cost", FieldType::Currency, 0},
                              {"Percent", FieldType::String, 20}});
        summary.createDataSet();
        for (const auto& [name, cost, percent] :
             {std::tuple{"家电", 3000.0, "     75.00%"}, {"书籍", 999.5, "     24.99%"}, {"杂物", 0.5, "      0.01%"}}) {
            summary.append();
            summary.field("TypeName").setAsString(QString::fromUtf8(name));
            summary.field("Cost").setAsFloat(cost);
            summary.field("Percent").setAsString(QString::fromUtf8(percent));
            summary.post();
        }
        summary.setRecNo(2);
        layout.caption = QStringLiteral("分类汇总情况");
        layout.title = QStringLiteral("分类汇总情况");
        // Each column gives a head, a width and a field; 成本 adds the Money type and a number
        // format.
        layout.columns = {{QStringLiteral("序号"), 6, "RecordID"},
                          {QStringLiteral("分类名称"), 13, "TypeName"},
                          {QStringLiteral("成本"), 13, "Cost", CellType::Money, QStringLiteral("#,##0.00;-#,##0.00")},
                          {QStringLiteral("百分比"), 13, "Percent", CellType::Auto, {}, false}};
        platform::installPrompter(&prompter);
    }
    void TearDown() override { platform::installPrompter(nullptr); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    test::ScopedSeams seams;
    testing::CheckingPrompter prompter;
    Dataset summary;
    SheetLayout layout;
};

TEST_F(DirectExportTest, WritesTitleHeadsTypedCellsAndReportsOnlyOnceTheFileIsInPlace) {
    QStringList progressSeen;
    // Replacing the cell producer records the progress window's title and tip while rows are being
    // read.
    layout.columns[1].value = [&progressSeen](Dataset& ds) {
        if (ui::TFm_Progress* p = ui::Fm_Progress()) progressSeen << p->Title() + "/" + p->Tip();
        return ExportCell::fromText(ds.field("TypeName").asString());
    };
    const QString file = path("汇总.xlsx");
    // The check runs when the message is shown, so the report must come only after the file is in
    // place.
    prompter.onAsk = [&file](const QString&) { EXPECT_TRUE(QFile::exists(file)); };
    // The chosen name has no extension; ExcelFileName turns it into 汇总.xlsx.
    seams.files.paths = {path("汇总")};

    ExportFileDialog dialog;
    dialog.proposedName = QStringLiteral("分类汇总");
    EXPECT_TRUE(ShowDirectExport(summary, layout, dialog));
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].filter, "Excel文件|*.xlsx");
    EXPECT_EQ(QFileInfo(seams.files.calls[0].dir).fileName(), "分类汇总.xlsx");
    EXPECT_TRUE(QDir::isAbsolutePath(seams.files.calls[0].dir)) << "never the working folder";
    EXPECT_EQ(prompter.texts, QStringList({"数据已导出到" + file}));
    EXPECT_EQ(prompter.kinds[0], MessageKind::Information);
    EXPECT_EQ(progressSeen.first(), "数据导出/正在导出数据，请稍候。。。");
    EXPECT_EQ(ui::Fm_Progress(), nullptr);
    EXPECT_EQ(summary.recNo(), 2);
    EXPECT_FALSE(summary.controlsDisabled());

    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(file, sheet));
    sheets::testing::expectSheet(sheet, {{"分类汇总情况"},
                                         {"序号", "分类名称", "成本", "百分比"},
                                         {"1", "家电", "3000", "     75.00%"},
                                         {"2", "书籍", "999.5", "     24.99%"},
                                         {"3", "杂物", "0.5", "      0.01%"}});
    sheets::XlsxPackage package;
    QByteArray xml, styles;
    ASSERT_TRUE(package.open(file));
    ASSERT_TRUE(package.read(QStringLiteral("xl/worksheets/sheet1.xml"), xml));
    ASSERT_TRUE(package.read(QStringLiteral("xl/styles.xml"), styles));
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:D1\"/>"));
    // The 6-wide column appears with this width value in the sheet XML.
    EXPECT_TRUE(xml.contains("width=\"6.7109375\"")) << xml.toStdString();
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00;-#,##0.00\""));
    EXPECT_TRUE(styles.contains("<name val=\"宋体\"/>"));
    const QMap<QString, QString> types = testing::cellTypes(file);
    // An empty type attribute marks a numeric cell; "s" marks a shared string.
    EXPECT_EQ(types.value("A3", "none"), "");   // the number 1
    EXPECT_EQ(types.value("C3", "none"), "");   // money as a number
    EXPECT_EQ(types.value("D3", "none"), "s");  // a percentage text
}

TEST_F(DirectExportTest, AFailedWriteWarnsOnceAndLeavesTheOldFileAsItWas) {
    const QString file = path("汇总.xlsx");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A cell longer than a sheet can hold fails the write after every row was read.
    layout.columns[3].value = [](Dataset&) { return ExportCell::fromText(QString(40000, QLatin1Char('x'))); };
    // The upper-case .XLS name is written as 汇总.xlsx, so the existing file is the one at stake.
    seams.files.paths = {path("汇总.XLS")};
    ui::NoProgress quiet;
    EXPECT_FALSE(RunDirectExport(summary, layout, ExportFileDialog{}, quiet));
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(prompter.kinds[0], MessageKind::Warning);
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("数据没有导出，文件“%1”无法写入：").arg(path("汇总.xlsx"))))
        << prompter.texts[0].toStdString();
    // The failed write leaves the old bytes, and no temporary file stays beside them.
    EXPECT_EQ(sheets::testing::readBytes(file), "old");
    EXPECT_EQ(testing::entriesOf(dir.path()), QStringList({"汇总.xlsx"}));
    EXPECT_EQ(summary.recNo(), 2);
    EXPECT_FALSE(summary.controlsDisabled());
}

TEST_F(DirectExportTest, AnEmptyListOrACancelledDialogDoesNothing) {
    ui::NoProgress quiet;
    // `seams.files` has no path queued here, which counts as a cancelled dialog.
    EXPECT_FALSE(RunDirectExport(summary, layout, ExportFileDialog{}, quiet));  // cancelled
    EXPECT_EQ(seams.files.calls.size(), 1u);
    summary.setFilter(QStringLiteral("Cost > 5000"));
    summary.setFiltered(true);
    seams.files.paths = {path("x")};
    // The filter matches no row, so the export stops before asking for a file.
    EXPECT_FALSE(RunDirectExport(summary, layout, ExportFileDialog{}, quiet));
    EXPECT_EQ(seams.files.calls.size(), 1u);  // no dialog for an empty list
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_TRUE(testing::entriesOf(dir.path()).isEmpty());
}

TEST(ExcelFileName, AlwaysGivesAnXlsxName) {
    // .xls and .XLS become .xlsx; .xlsx and .XLSX stay as given; other extensions get .xlsx
    // appended. A trailing dot is dropped, a dot in a folder name is ignored, surrounding spaces
    // are trimmed and a blank name gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b.xlsx"},           {"/a/b.xls", "/a/b.xlsx"},     {"/a/b.XLS", "/a/b.xlsx"},
        {"/a/b.xlsx", "/a/b.xlsx"},      {"/a/b.XLSX", "/a/b.XLSX"},    {"/a/b.txt", "/a/b.txt.xlsx"},
        {"/a/b.", "/a/b.xlsx"},          {"/a.d/b", "/a.d/b.xlsx"},     {"  ", ""},
        {" 收支记录 ", "收支记录.xlsx"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(ExcelFileName(QString::fromUtf8(chosen)), QString::fromUtf8(written)) << chosen;
}

}  // namespace
}  // namespace pelmora::spreadsheets
