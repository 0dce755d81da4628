/*
 * Tests the Excel export wizard TFm_ExportToExcel, built from parallel field names and captions, a
 * dataset and a title. Step 1 takes a file name, typed or chosen through the scripted file dialog.
 * Step 2 ticks columns in a check list, and its finish button writes an .xlsx sheet whose first
 * row holds the ticked captions in list order. Messages and file dialogs go through ScopedSeams,
 * so the tests read what was prompted instead of facing real dialogs. Written files are read back
 * with sheets::readSheet and their cell types checked.
 */
#include "spreadsheets/export_wizard_dialog.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/sheets/sheet_reader.h"
#include "platform/sheets_test_support.h"
#include "spreadsheets/spreadsheets_test_support.h"
#include "support/scripted_seams.h"
#include "support/typing.h"

namespace pelmora::spreadsheets {
namespace {

using engine::Dataset;
using engine::FieldType;

// Parallel to kCaptions: index f of one list names the field whose heading is index f of the
// other. This order fixes the sheet columns A to H.
const QStringList kNames = {"Name", "Code", "IdNo", "Money", "BuyDate", "Stamp", "Remark", "Count"};
const QStringList kCaptions = {"姓名", "编号", "身份证号", "金额", "购买时间", "记录时间", "备注", "数量"};

// Chinese text, texts that look like numbers, money, dates, a date and time, empty cells.
void fillRows(Dataset& ds) {
    // RecordID is not in kNames, so the wizard's field table holds only the eight listed fields.
    ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                     {"Name", FieldType::String, 50},
                     {"Code", FieldType::String, 20},
                     {"IdNo", FieldType::String, 20},
                     {"Money", FieldType::Currency, 0},
                     {"BuyDate", FieldType::Date, 0},
                     {"Stamp", FieldType::DateTime, 0},
                     {"Remark", FieldType::String, 50},
                     {"Count", FieldType::Integer, 0}});
    ds.createDataSet();
    const QList<QStringList> rows = {
        {"张三", "010010", "110101199003071234", "1234.5", "2024-03-05", "2024-03-06 13:45:30", "三月工资", "3"},
        {"李四·王五", "", "11010519491231002X", "-0.1", "", "", "", ""},
        {"", "00", "440301200001010011", "0", "2000-02-29", "2024-01-01", "a,\"b\"", "0"},
    };
    for (const QStringList& row : rows) {
        ds.append();
        // Every value goes in as text, and the field type decides how it is stored. Empty strings
        // end up as cells that are not stored at all.
        for (int f = 0; f < kNames.size(); ++f) ds.field(kNames[f].toStdString()).setAsString(row[f]);
        ds.post();
    }
    // Leaves the cursor on a middle row, so the tests can check that the wizard returns to it
    // after walking every row.
    ds.setRecNo(2);
}

class ExportWizardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    template <typename T>
    T* find(TFm_ExportToExcel& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromUtf8(name));
        // A missing widget is reported by its name, but the null is still returned to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(TFm_ExportToExcel& w, const char* name) { find<QAbstractButton>(w, name)->click(); }
    // Ticks a column of the shown wizard as a user does: a click on it, then the space bar.
    void tick(TFm_ExportToExcel& w, int item) {
        auto* list = find<QListWidget>(w, "CheckListBox1");
        // toggleCheck flips the state, so an item that is already ticked would be unticked; this
        // check makes each call a real tick. It needs a shown wizard, which is why the tests call
        // show() first.
        ASSERT_FALSE(ticked(w, item));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::toggleCheck(list, list->model()->index(item, 0)));
    }
    bool ticked(TFm_ExportToExcel& w, int item) {
        return find<QListWidget>(w, "CheckListBox1")->item(item)->checkState() == Qt::Checked;
    }

    QTemporaryDir dir;
    test::ScopedSeams seams;
    Dataset ds;
};

TEST_F(ExportWizardTest, RoundTripKeepsEveryCellAndItsType) {
    fillRows(ds);
    TFm_ExportToExcel wizard(kNames, kCaptions, ds, QStringLiteral("物品信息"));
    find<QLineEdit>(wizard, "Edt_FileName")->setText(path("物品.xls"));  // saved as .xlsx
    click(wizard, "Btn_Next");
    // Ticks all eight columns, so every cell of the three rows is exported.
    click(wizard, "Btn_SelectAll");
    click(wizard, "Btn_Next");

    const QString file = path("物品.xlsx");
    EXPECT_EQ(seams.prompter.texts(), QStringList({"数据已导出到" + file}));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(wizard.exported());
    EXPECT_EQ(ds.recNo(), 2);  // back on its row
    EXPECT_FALSE(ds.controlsDisabled());
    // The .xls name is replaced, not written alongside the .xlsx file.
    EXPECT_FALSE(QFile::exists(path("物品.xls")));

    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(file, sheet));
    sheets::testing::expectSheet(
        sheet, {kCaptions,
                {"张三", "010010", "110101199003071234", "1234.5", "2024-03-05", "2024-03-06 13:45:30", "三月工资", "3"},
                {"李四·王五", "", "11010519491231002X", "-0.1", "", "", "", ""},
                {"", "00", "440301200001010011", "0", "2000-02-29", "2024-01-01", "a,\"b\"", "0"}});
    // Texts are stored as texts, numbers and dates as numbers; empty cells are not stored.
    const QMap<QString, QString> types = testing::cellTypes(file);
    // Row 1 holds the captions, rows 2 to 4 hold the three dataset rows, and columns A to H follow
    // kNames. Codes and ID numbers such as 010010 stay text, which keeps their leading zeros and
    // letters.
    for (const char* text : {"A1", "A2", "B2", "C2", "C3", "G2", "B4", "C4", "G4"})
        EXPECT_EQ(types.value(text, "none"), "s") << text;
    // An empty type attribute marks a numeric cell: money, count and both date columns are stored
    // as numbers.
    for (const char* number : {"D2", "E2", "F2", "H2", "D3", "D4", "E4", "F4", "H4"})
        EXPECT_EQ(types.value(number, "none"), "") << number;
    // Each of these came from an empty string, e.g. B3 is the second data row's empty Code and A4
    // is the third row's empty Name.
    for (const char* empty : {"A4", "B3", "E3", "F3", "G3", "H3"}) EXPECT_FALSE(types.contains(empty)) << empty;
}

TEST_F(ExportWizardTest, StepsMessagesTicksAndBrowse) {
    fillRows(ds);
    TFm_ExportToExcel wizard(kNames, kCaptions, ds, QStringLiteral("家庭成员"));
    ASSERT_EQ(wizard.fieldTable().size(), 8u);
    // InnerFieldNum counts from 1, so entry 3 is the fourth field, Money.
    EXPECT_EQ(wizard.fieldTable()[3].InnerFieldNum, 4);
    EXPECT_EQ(wizard.fieldTable()[3].InnerEnFieldName, "Money");
    EXPECT_EQ(wizard.fieldTable()[3].InnerFieldName, "金额");
    EXPECT_EQ(wizard.windowTitle(), "导出到Excel");
    EXPECT_TRUE(find<QPushButton>(wizard, "Btn_Prior")->isHidden());

    // Without a file name, step 1 only prompts and does not move on.
    click(wizard, "Btn_Next");  // no file name yet
    EXPECT_EQ(seams.prompter.texts(), QStringList({"请先输入要导出的文件名!"}));
    EXPECT_EQ(wizard.currentStep(), 1);

    // The scripted dialog returns this path without a suffix, and the wizard adds .xlsx to it.
    seams.files.paths = {path("chosen")};
    click(wizard, "Btn_Browse");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    // The dialog opens on a default name made of the wizard title plus .xlsx.
    EXPECT_EQ(QFileInfo(seams.files.calls[0].dir).fileName(), "家庭成员.xlsx");
    EXPECT_EQ(seams.files.calls[0].filter, "Excel文件(*.xlsx)|*.xlsx");
    EXPECT_EQ(find<QLineEdit>(wizard, "Edt_FileName")->text(), path("chosen.xlsx"));

    click(wizard, "Btn_Next");
    EXPECT_EQ(wizard.currentStep(), 2);
    EXPECT_FALSE(find<QPushButton>(wizard, "Btn_Prior")->isHidden());
    EXPECT_EQ(find<QPushButton>(wizard, "Btn_Next")->text(), "完成");
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(ticked(wizard, i));
    // With no column ticked, the finish button only prompts and the wizard stays on step 2.
    click(wizard, "Btn_Next");  // nothing ticked
    EXPECT_EQ(seams.prompter.texts().last(), "请选择要输出的列");
    EXPECT_EQ(wizard.currentStep(), 2);

    wizard.show();
    ASSERT_NO_FATAL_FAILURE(tick(wizard, 1));
    ASSERT_NO_FATAL_FAILURE(tick(wizard, 3));
    // Going back and then forward again keeps the ticks made on step 2.
    click(wizard, "Btn_Prior");
    EXPECT_EQ(wizard.currentStep(), 1);
    EXPECT_TRUE(find<QPushButton>(wizard, "Btn_Prior")->isHidden());
    EXPECT_EQ(find<QPushButton>(wizard, "Btn_Next")->text(), "下一步");
    click(wizard, "Btn_Next");
    EXPECT_TRUE(ticked(wizard, 1) && ticked(wizard, 3) && !ticked(wizard, 0));
    click(wizard, "Btn_SelectAll");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(ticked(wizard, i));
    click(wizard, "Btn_ClearAll");
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(ticked(wizard, i));

    // The two ticked columns, in list order, width 12, heads only centred formatting.
    ASSERT_NO_FATAL_FAILURE(tick(wizard, 6));
    // Ticked after column 6 yet exported before it, which shows the order comes from the list, not
    // from the ticking.
    ASSERT_NO_FATAL_FAILURE(tick(wizard, 1));
    click(wizard, "Btn_Next");
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path("chosen.xlsx"), sheet));
    // The second data row has an empty Code and Remark, so its sheet row reads as two empty cells.
    sheets::testing::expectSheet(sheet, {{"编号", "备注"}, {"010010", "三月工资"}, {"", ""}, {"00", "a,\"b\""}});
}

TEST_F(ExportWizardTest, ShowExportToExcelWizardRunsTheWizardModally) {
    fillRows(ds);
    QString caption;
    // A zero timer fires once ShowExportToExcelWizard's modal loop runs, and drives the shown
    // wizard through both steps.
    QTimer::singleShot(0, [&] {
        auto* wizard = qobject_cast<TFm_ExportToExcel*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        caption = wizard->windowTitle();
        wizard->findChild<QLineEdit*>("Edt_FileName")->setText(path("modal"));
        wizard->findChild<QPushButton*>("Btn_Next")->click();
        wizard->findChild<QPushButton*>("Btn_SelectAll")->click();
        wizard->findChild<QPushButton*>("Btn_Next")->click();
    });
    // True because the run ended in an export; the run below, which ends in Cancel, returns false.
    EXPECT_TRUE(ShowExportToExcelWizard(kNames, kCaptions, ds, QStringLiteral("家庭成员")));
    EXPECT_EQ(caption, "导出到Excel");
    EXPECT_TRUE(QFile::exists(path("modal.xlsx")));

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("Btn_Cancel")->click(); });
    EXPECT_FALSE(ShowExportToExcelWizard(kNames, kCaptions, ds, QString()));
}

TEST_F(ExportWizardTest, AnEmptyDatasetGivesTheHeadsOnly) {
    fillRows(ds);
    // The filter hides all three rows, leaving an empty but active dataset.
    ds.setFilter(QStringLiteral("Count > 100"));
    ds.setFiltered(true);
    ASSERT_TRUE(ds.isEmpty());
    TFm_ExportToExcel wizard(kNames, kCaptions, ds, QString());
    find<QLineEdit>(wizard, "Edt_FileName")->setText(path("empty"));
    click(wizard, "Btn_Next");
    wizard.show();
    ASSERT_NO_FATAL_FAILURE(tick(wizard, 0));
    click(wizard, "Btn_Next");
    EXPECT_EQ(seams.prompter.texts(), QStringList({"数据已导出到" + path("empty.xlsx")}));
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path("empty.xlsx"), sheet));
    // Only the heading of the one ticked column is written.
    sheets::testing::expectSheet(sheet, {{"姓名"}});
}

TEST_F(ExportWizardTest, AFileThatCannotBeWrittenIsExplainedAndTheWizardStays) {
    fillRows(ds);
    TFm_ExportToExcel wizard(kNames, kCaptions, ds, QString());
    // This folder does not exist in the temporary directory, so the write has to fail.
    const QString target = path("无此文件夹/成员.xlsx");
    find<QLineEdit>(wizard, "Edt_FileName")->setText(target);
    click(wizard, "Btn_Next");
    click(wizard, "Btn_SelectAll");
    click(wizard, "Btn_Next");
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[0].text,
              QStringLiteral("数据没有导出，文件“%1”无法写入：文件夹“%2”不存在。")
                  .arg(target, path("无此文件夹")));
    // The wizard stays open on step 2 so the name can be changed, and exported() stays false.
    EXPECT_EQ(wizard.currentStep(), 2);
    EXPECT_FALSE(wizard.exported());
    EXPECT_TRUE(find<QLabel>(wizard, "Label_Progress")->isHidden());
    EXPECT_TRUE(find<QProgressBar>(wizard, "Gauge1")->isHidden());
    // No file at all, not even a partial one, is left in the directory.
    EXPECT_TRUE(testing::entriesOf(dir.path()).isEmpty());
}

}  // namespace
}  // namespace pelmora::spreadsheets
