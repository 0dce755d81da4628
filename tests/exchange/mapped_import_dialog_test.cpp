/*
 * These tests drive MappedImportDialog on the family-member table. Each test writes a small file
 * into the fixture's directory and opens it through the dialog. It then reads the mapping grid by
 * object name, clicks the import button and checks the dialog result, the scripted prompter's
 * messages, the in-memory members dataset and the stored table. The fixture's writer stamps
 * UserNum 1 and hands each row to the dialog's own import to copy the mapped cells. One test swaps
 * in a writer that fails on long text, to show that a failed import keeps nothing.
 */
#include "exchange/mapped_import_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::exchange {
namespace {

using engine::Dataset;

// The member import: the family-member table with its three target fields.
class MappedImportDialogTest : public test::DataFileTest {
protected:
    // ASSERT_NO_FATAL_FAILURE stops this setup when the base setup failed, so no table is created
    // in a missing data file.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("FamilyMember");
        // Only user 1's rows are loaded into members, the dataset the import appends to;
        // storedMembers reads the table separately to see what was really saved.
        ASSERT_TRUE(storage::LoadTable(members, "FamilyMember", "UserNum=1"));
        // The combo entries follow the captions in this order after a leading 不导入, so each combo
        // holds four entries and index 3 is 备注.
        dialog = std::make_unique<MappedImportDialog>(
            std::vector<ImportField>{{"NikeName", "称谓"}, {"MemberName", "姓名"}, {"Remark", "备注"}},
            ImportTarget{&members, "FamilyMember",
                         [this](Dataset& t, const ImportRow& row) {
                             // UserNum is set before the mapped cells are written, so every
                             // imported row carries user 1.
                             t.field("UserNum").setAsInteger(1);
                             // The lambda reaches the dialog through this at import time, so it
                             // relies on dialog already holding the dialog it belongs to.
                             return dialog->import().writeMappedCells(t, row);
                         }},
            MappedImportTexts{QStringLiteral("导入家庭成员")});
    }
    // The bytes are written as given, with no byte-order mark; the path is returned even when
    // opening fails, and the EXPECT records that failure.
    QString csv(const char* name, const QByteArray& utf8) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
        return path;
    }
    // Column 0 holds the 1-based sheet column number, column 1 the sheet heading and column 2 the
    // combo that picks the target field.
    QTableWidget* grid() { return dialog->findChild<QTableWidget*>("Grid_Map"); }
    QComboBox* entry(int row) { return qobject_cast<QComboBox*>(grid()->cellWidget(row, 2)); }
    // The filter is empty, so this counts every stored row, not only those loaded into members.
    int storedMembers() {
        Dataset ds;
        EXPECT_TRUE(storage::LoadTable(ds, "FamilyMember", ""));
        return ds.recordCount();
    }

    test::ScopedSeams seams;
    Dataset members;
    std::unique_ptr<MappedImportDialog> dialog;
};

TEST_F(MappedImportDialogTest, ShowsTheMapLetsTheUserRemapAndImports) {
    // 姓名 and 称谓 match captions and are preselected; 电话 matches none, so its combo starts at 不导入.
    ASSERT_TRUE(dialog->openFile(csv("m.csv", "姓名,称谓,电话\n张三,父亲,123\n李四,母亲,456\n")));
    EXPECT_EQ(dialog->windowTitle(), "导入家庭成员");
    EXPECT_EQ(dialog->findChild<QLabel*>("Label1")->text(),
              "为防止数据导入过程中出现错误,请在数据导入前备份数据库");
    ASSERT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), "Excel文件字段");
    EXPECT_EQ(grid()->horizontalHeaderItem(2)->text(), "本系统收支字段(可重新选择)");
    // The third heading (index 2) is numbered "3" because the column is 1-based.
    EXPECT_EQ(grid()->item(2, 0)->text(), "3");
    EXPECT_EQ(grid()->item(2, 1)->text(), "电话");
    EXPECT_EQ(entry(0)->currentText(), "姓名");
    EXPECT_EQ(entry(1)->currentText(), "称谓");
    EXPECT_EQ(entry(2)->currentText(), "不导入");
    EXPECT_EQ(entry(2)->count(), 4);

    entry(2)->setCurrentIndex(3);  // 电话 goes to 备注
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A successful import asks nothing.
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(storedMembers(), 2);
    ASSERT_EQ(members.recordCount(), 2);
    members.first();
    EXPECT_EQ(members.field("MemberName").asString(), "张三");
    EXPECT_EQ(members.field("NikeName").asString(), "父亲");
    EXPECT_EQ(members.field("Remark").asString(), "123");
}

// The row number in the message counts the heading as row 1, so the long value on the third line
// is 第3行; the first data row, already written, must not remain.
TEST_F(MappedImportDialogTest, AFailedImportSaysSoAndCloses) {
    // A writer that refuses names longer than ten characters fails at sheet row 3.
    dialog = std::make_unique<MappedImportDialog>(
        std::vector<ImportField>{{"NikeName", "称谓"}},
        ImportTarget{&members, "FamilyMember",
                     [](Dataset& t, const ImportRow& row) {
                         // This refusal's message is what the dialog puts after the row number in
                         // its failure text.
                         if (row.text(1).size() > 10) return Status::invalid("称谓太长");
                         t.field("NikeName").setAsString(row.text(1));
                         return Status::ok();
                     }},
        MappedImportTexts{});
    ASSERT_TRUE(dialog->openFile(csv("m.csv", "称谓\n父亲\n一二三四五六七八九十十一\n")));
    dialog->findChild<QPushButton*>("Btn_Import")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // A single prompt combines the row, the writer's message and the statement that nothing was
    // imported.
    EXPECT_EQ(seams.prompter.texts(), QStringList({"导入出错：第3行，称谓太长。\n没有导入任何数据。"}));
    EXPECT_EQ(members.recordCount(), 0);
    EXPECT_EQ(storedMembers(), 0);
}

// The file holds a valid heading, yet the .txt name alone gets it refused, as the warning lists
// only xlsx, xls and csv.
TEST_F(MappedImportDialogTest, AnUnreadableFileIsExplainedAndTheMapStaysEmpty) {
    const QString path = csv("m.txt", "称谓\n");
    EXPECT_FALSE(dialog->openFile(path));
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[0].text,
              QStringLiteral("无法读取数据文件“%1”：只能读取Excel文件(*.xlsx、*.xls)和CSV文件(*.csv)。").arg(path));
    // A refused file leaves the map without rows.
    EXPECT_EQ(grid()->rowCount(), 0);
}

}  // namespace
}  // namespace pelmora::exchange
