/*
 * Drives MappedImportDialog through CSV files that each test writes into the fixture's folder. It
 * checks the mapping grid, remapping through a row's drop-down, and what Btn_Import leaves in
 * `members` and in the FamilyMember table. SetUp builds a dialog over three fields. Its writer
 * stamps UserNum 1 and passes each row to the dialog's own import, so a test's map choices decide
 * the cells written. The helpers read the grid through its model. `openEntry` shows the dialog
 * before clicking, and `seams.prompter` records every message the dialog shows.
 */
#include "spreadsheets/mapped_import_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::spreadsheets {
namespace {

using engine::Dataset;

// The member import: the family-member table with its three target fields.
class MappedImportDialogTest : public test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("FamilyMember");
        ASSERT_TRUE(ui::LoadTable(members, "FamilyMember", "UserNum=1"));
        dialog = std::make_unique<MappedImportDialog>(
            std::vector<ImportField>{{"NikeName", "称谓"}, {"MemberName", "姓名"}, {"Remark", "备注"}},
            ImportTarget{&members, "FamilyMember",
                         [this](Dataset& t, const ImportRow& row) {
                             t.field("UserNum").setAsInteger(1);
                             // `dialog` is read when a row is written, not when the lambda is
                             // made, so the writer always reaches the import of the dialog held at
                             // that moment.
                             return dialog->import().writeMappedCells(t, row);
                         }},
            MappedImportTexts{QStringLiteral("导入家庭成员")});
    }
    // `f` closes when it leaves scope, so the bytes are on disk before the caller opens the
    // returned path.
    QString csv(const char* name, const QByteArray& utf8) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
        return path;
    }
    // Column 0 holds the sheet column's 1-based number, column 1 its head and column 2 the chosen
    // field or 不导入.
    QTableView* grid() { return dialog->findChild<QTableView*>("Grid_Map"); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    QString head(int column) {
        return grid()->model()->headerData(column, Qt::Horizontal).toString();
    }
    // Clicks a row's entry, as the user does to choose another, and gives its drop-down.
    QComboBox* openEntry(int row) {
        // A mouse click only reaches a shown and exposed widget; the visibility check keeps later
        // calls from showing the dialog again.
        if (!dialog->isVisible()) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        const QModelIndex index = grid()->model()->index(row, 2);
        // Without the scroll, a far row such as 2999 lies outside the viewport and the click would
        // miss it.
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(index).center());
        // Null when the click opened no editor, which the tests assert against.
        return qobject_cast<QComboBox*>(grid()->indexWidget(index));
    }
    // The empty filter counts every user's rows in the table, not just the rows `members` shows.
    int storedMembers() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "FamilyMember", ""));
        return ds.recordCount();
    }

    test::ScopedSeams seams;
    Dataset members;
    std::unique_ptr<MappedImportDialog> dialog;
};

TEST_F(MappedImportDialogTest, ShowsTheMapLetsTheUserRemapAndImports) {
    // 姓名 and 称谓 match field captions and map to them; 电话 matches none and so starts as 不导入.
    ASSERT_TRUE(dialog->openFile(csv("m.csv", "姓名,称谓,电话\n张三,父亲,123\n李四,母亲,456\n")));
    EXPECT_EQ(dialog->windowTitle(), "导入家庭成员");
    EXPECT_EQ(dialog->findChild<QLabel*>("Label1")->text(),
              "为防止数据导入过程中出现错误,请在数据导入前备份数据库");
    ASSERT_EQ(grid()->model()->rowCount(), 3);
    EXPECT_EQ(head(1), "Excel文件字段");
    EXPECT_EQ(head(2), "本系统收支字段(可重新选择)");
    EXPECT_EQ(cell(2, 0), "3");
    EXPECT_EQ(cell(2, 1), "电话");
    EXPECT_EQ(cell(0, 2), "姓名");
    EXPECT_EQ(cell(1, 2), "称谓");
    EXPECT_EQ(cell(2, 2), "不导入");

    QComboBox* entry = openEntry(2);
    ASSERT_NE(entry, nullptr);
    // The four items are 不导入 followed by the three fields in the order given to the dialog.
    EXPECT_EQ(entry->count(), 4);
    EXPECT_EQ(entry->currentText(), "不导入");
    for (int i = 0; i < 3; ++i) QTest::keyClick(entry, Qt::Key_Down);  // 电话 goes to 备注
    EXPECT_EQ(cell(2, 2), "备注");
    // 3 is 备注's 1-based place in the field list; 0 would mean the column is not imported.
    EXPECT_EQ(dialog->import().map()[2].InnerFieldNum, 3);
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A plain successful import shows no message; only changed texts (see the last test) produce
    // one.
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(storedMembers(), 2);
    ASSERT_EQ(members.recordCount(), 2);
    members.first();
    EXPECT_EQ(members.field("MemberName").asString(), "张三");
    EXPECT_EQ(members.field("NikeName").asString(), "父亲");
    EXPECT_EQ(members.field("Remark").asString(), "123");
}

TEST_F(MappedImportDialogTest, AFailedImportSaysSoAndCloses) {
    // A writer that refuses names longer than ten characters fails at sheet row 3.
    dialog = std::make_unique<MappedImportDialog>(
        std::vector<ImportField>{{"NikeName", "称谓"}},
        ImportTarget{&members, "FamilyMember",
                     [](Dataset& t, const ImportRow& row) {
                         // Sheet row 3 holds an eleven-character text, so the writer refuses it
                         // after row 2 has already been written.
                         if (row.text(1).size() > 10) return Status::invalid("称谓太长");
                         t.field("NikeName").setAsString(row.text(1));
                         return Status::ok();
                     }},
        MappedImportTexts{});
    ASSERT_TRUE(dialog->openFile(csv("m.csv", "称谓\n父亲\n一二三四五六七八九十十一\n")));
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The writer's message comes back with its sheet row number, and the row written before it is
    // not kept either.
    EXPECT_EQ(seams.prompter.texts(), QStringList({"导入出错：第3行，称谓太长。\n没有导入任何数据。"}));
    EXPECT_EQ(members.recordCount(), 0);
    EXPECT_EQ(storedMembers(), 0);
}

TEST_F(MappedImportDialogTest, AnUnreadableFileIsExplainedAndTheMapStaysEmpty) {
    const QString path = csv("m.txt", "称谓\n");
    // The .txt extension alone is refused, although the content is valid CSV.
    EXPECT_FALSE(dialog->openFile(path));
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[0].text,
              QStringLiteral("无法读取数据文件“%1”：只能读取Excel文件(*.xlsx、*.xls)和CSV文件(*.csv)。").arg(path));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
}

// The sheet's columns are rows of a model: a sheet of many columns makes no widget per column,
// and the drop-down exists only for the row being edited.
TEST_F(MappedImportDialogTest, ManyColumnsMakeOneDropDownAtATime) {
    QByteArray heads = "姓名";
    QByteArray values = "张三";
    // The heads are 姓名, 列2 to 列3000 and 备注, giving 3001 columns. The value under 列c is c, so the
    // 列3000 cell holds "3000".
    for (int c = 2; c <= 3000; ++c) {
        heads += ",列" + QByteArray::number(c);
        values += "," + QByteArray::number(c);
    }
    heads += ",备注";
    values += ",父亲";
    ASSERT_TRUE(dialog->openFile(csv("wide.csv", heads + "\n" + values + "\n")));
    ASSERT_EQ(grid()->model()->rowCount(), 3001);
    EXPECT_EQ(cell(3000, 2), "备注");
    EXPECT_TRUE(dialog->findChildren<QComboBox*>().isEmpty());
    QComboBox* entry = openEntry(2999);
    ASSERT_NE(entry, nullptr);
    // One step down from 不导入 lands on 称谓, the first field.
    QTest::keyClick(entry, Qt::Key_Down);  // 列3000 goes to 称谓
    openEntry(0);
    // The drop-down of the earlier row is removed by a deferred delete, so posted deletes are run
    // before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChildren<QComboBox*>().size(), 1);
    EXPECT_EQ(cell(2999, 2), "称谓");
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(members.recordCount(), 1);
    members.first();
    EXPECT_EQ(members.field("NikeName").asString(), "3000");
    EXPECT_EQ(members.field("Remark").asString(), "父亲");
}

// A sheet past the readers' limits is refused when it is opened: the reader's message names the
// limit, the map stays empty and an import adds nothing.
TEST_F(MappedImportDialogTest, ASheetPastTheLimitsIsRefusedWithItsMessage) {
    QByteArray wide = "a";
    // One row of 100000 cells, past the 16384-column limit that the message names.
    for (int c = 2; c <= 100000; ++c) wide += ",a";
    const QString path = csv("columns.csv", "姓名\n" + wide + "\n");
    EXPECT_FALSE(dialog->openFile(path));
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(
        seams.prompter.asked[0].text,
        QStringLiteral("文件“%1”的工作表用到了第16385列，超过了本程序能读取的16384列。").arg(path));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    // With the map empty, a click on import must add no row.
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(members.recordCount(), 0);
    EXPECT_EQ(storedMembers(), 0);
}

// Texts the member table cannot hold as they are are stored changed, and the user is told.
TEST_F(MappedImportDialogTest, ChangedTextsAreListedAfterTheImport) {
    // The emoji is a character the data file cannot store, so it is written as "?". The message
    // names sheet row 2.
    ASSERT_TRUE(dialog->openFile(csv("m.csv", "姓名,称谓\n张三😀,父亲\n李四,母亲\n")));
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(seams.prompter.texts(), QStringList({"导入完成，共导入2条记录。\n1行的文字含有数据文"
                                                   "件不能保存的字符，已替换为“?”：第2行。"}));
    members.first();
    EXPECT_EQ(members.field("MemberName").asString(), "张三?");
}

}  // namespace
}  // namespace pelmora::spreadsheets
