/*
 * Tests moving contacts between sheets and the address book: importing CSV files through the
 * field-mapping dialog or straight through MappedSheetImport with a ContactImportTarget, the rules
 * that read sex and empty-birthday texts, and the export wizard writing an xlsx file. Every
 * ContactImportTest starts with group 朋友 holding one contact, 早有的, already opened and shown.
 * Because of that, each stored() listing starts with that contact, and some checks drop it with
 * mid(1). Imports are judged by the stored values of kStoredFields joined with "|", and by the
 * texts the prompter was given or the result's notes.
 */
#include "contacts/contact_exchange.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "contacts/address_book.h"
#include "contacts/contact_exchange_dialogs.h"
#include "contacts_fixture.h"
#include "platform/sheets/sheet_reader.h"
#include "ui/progress_sink.h"
#include "support/typing.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;

// Joins the fixtures directory fixed at build time, its contacts folder and the given file name.
QString fixture(const char* name) {
    return QStringLiteral(PELMORA_FIXTURES_DIR "/contacts/") + QString::fromUtf8(name);
}

// The expected rows below list values in exactly this order, ending with the group ID, so
// reordering this list means rewriting every expected string.
const QStringList kStoredFields = {"UserName",          "PersonSex",   "PersonBirth", "EMail",
                                   "PersonMobilePhone", "HomePhone1",  "CorpPhone1",  "CorpPhone2",
                                   "CorpName",          "CorpAddress", "HomeZipCode", "Remark",
                                   "PYHeader",          "GroupID"};

class ContactImportTest : public test::ContactsTest {
protected:
    // The group and the contact are added before book.open() so that the opened book already holds
    // them; the ASSERTs stop the test if the book cannot open or show the group.
    void SetUp() override {
        ContactsTest::SetUp();
        group = addGroup(QStringLiteral("朋友"));
        addContact(QStringLiteral("早有的"), group);
        ASSERT_TRUE(book.open());
        ASSERT_TRUE(book.showCurrentGroup());
    }

    // The entry of the map's row (a sheet column, from 0) chosen in the dialog's drop-down with
    // the keyboard, as a user does.
    static void choose(spreadsheets::MappedImportDialog& dialog, int row, const QString& caption) {
        auto* grid = dialog.findChild<QTableView*>(QStringLiteral("Grid_Map"));
        ASSERT_NE(grid, nullptr);
        // Column 2 of the map grid holds the address-book field chosen for the sheet column in
        // that row.
        const QModelIndex index = grid->model()->index(row, 2);
        auto* entry = qobject_cast<QComboBox*>(grid->indexWidget(index));
        // The combo box exists only while the cell is being edited, so when it is missing the cell
        // is scrolled into view and clicked to open its editor.
        if (!entry) {
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(index).center());
            entry = qobject_cast<QComboBox*>(grid->indexWidget(index));
        }
        ASSERT_NE(entry, nullptr) << row;
        // findText gives -1 for an unknown caption; the assertion stops here, because the Up loop
        // could never bring the index down to -1.
        const int target = entry->findText(caption);
        ASSERT_GE(target, 0) << caption.toStdString();
        while (entry->currentIndex() < target) QTest::keyClick(entry, Qt::Key_Down);
        while (entry->currentIndex() > target) QTest::keyClick(entry, Qt::Key_Up);
        // Checks that the key presses reached the import's map and not only the widget; a map
        // entry's InnerFieldNum equals the combo index.
        ASSERT_EQ(dialog.import().map()[size_t(row)].InnerFieldNum, target);
    }

    // Imports the file through TFm_MapField: `choices` are the user's entries (sheet column from
    // 1, caption); the rest stays as the dialog mapped it.
    void importThroughDialog(const QString& path,
                             const std::vector<std::pair<int, const char*>>& choices) {
        // Sheet columns in `choices` count from 1, while map rows count from 0, hence column - 1
        // below.
        TFm_MapField dialog(book, book.currentGroupId());
        EXPECT_EQ(dialog.windowTitle(), "映射输入字段");
        ASSERT_TRUE(dialog.openFile(path));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // ASSERT_NO_FATAL_FAILURE is needed because a failed ASSERT inside choose() only returns
        // from choose(), not from this method.
        for (const auto& [column, caption] : choices)
            ASSERT_NO_FATAL_FAILURE(choose(dialog, column - 1, QString::fromUtf8(caption)));
        // Clicking Btn_Import runs the import, and the dialog should then close as accepted.
        dialog.findChild<QPushButton*>(QStringLiteral("Btn_Import"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    // The 1 given here is also the second argument of every ContactImportTarget below.
    AddressBook book{1};
    int group = 0;
    // Passed to each run() so that the import reports no progress.
    ui::NoProgress quiet;
};

TEST_F(ContactImportTest, TheGridIsHeadedForContactsAndMatchesTheirCaptions) {
    TFm_MapField dialog(book, group);
    ASSERT_TRUE(dialog.openFile(fixture("contacts-gbk.csv")));
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("Grid_Map"));
    ASSERT_NE(grid, nullptr);
    QStringList heads;
    for (int c = 0; c < 3; ++c) heads << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads, (QStringList{"序号", "文本字段", "通讯录字段(可重新选择)"}));
    QList<int> entries;
    for (const spreadsheets::MapRow& row : dialog.import().map()) entries << row.InnerFieldNum;
    // 姓名 … 备注 by their own heads; 昵称, 电子邮件, 移动电话 and the rest wait for the user.
    EXPECT_EQ(entries, (QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 5, 3, 2, 17}));
    // The drop-down offers 18 entries, and entry 7 is the one captioned 单位电话1.
    EXPECT_EQ(dialog.import().fields().size(), 18u);
    EXPECT_EQ(dialog.import().captionOf(7), "单位电话1");
}

TEST_F(ContactImportTest, AnOutlookExportThroughTheMappingDialog) {
    importThroughDialog(fixture("outlook-style.csv"), {{1, "姓名"},
                                                       {7, "EMail"},
                                                       {8, "手机"},
                                                       {9, "家庭电话1"},
                                                       {10, "单位电话1"},
                                                       {11, "单位电话2"},
                                                       {13, "单位名称"},
                                                       {15, "地址"},
                                                       {17, "邮编"},
                                                       {18, "生日"},
                                                       {19, "性别"},
                                                       {20, "备注"}});
    // The group ID as text ends every expected row.
    const QString g = QString::number(group);
    // Male and Female are read as 男 and 女, Unspecified is left empty and said so; "0/0/00" is
    // no birthday.
    EXPECT_EQ(
        stored(kStoredFields),
        (QStringList{
            "早有的||||||||||||" + QStringLiteral("|") + g,
            "明|0|1985-03-07|wangming@example.com|13800138000|010-62345678|010-88886666||"
            "北京某某科技有限公司|"
            "海淀区中关村大街1号|100080|大学同学|M|" +
                g,
            "丽|1|1990-12-31|li.li@example.com|13912345678||021-55556666|021-55557777|上海某某银行|"
            "浦东新区世纪大道100号|200120|住址含逗号：2号楼,3单元|L|" +
                g,
            "Anna|||anna@example.de|||+49 30 1234567|||Unter den Linden 5|10117||A|" + g,
            "强|0|||13700000000|||||||多行备注\r\n第二行|Q|" + g,
            "芳|1|1980-02-29|yanfang@example.com||||||||生日是闰年的二月二十九|F|" + g,
        }));
    // The dialog gives exactly one message: the count of imported rows, then one line naming the
    // single row whose sex text could not be read.
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{QStringLiteral("导入完成，共导入5条记录。\n"
                                         "1行的性别不是男、女（Male、Female、M、F），已留空：第4行。")});
    // Six shown contacts are 早有的 plus the five imported rows; hasChanges() being false means the
    // import left no pending edits on the dataset.
    EXPECT_EQ(shown(book.contacts()).size(), 6);
    EXPECT_FALSE(book.contacts().hasChanges());
}

TEST_F(ContactImportTest, AChineseSpreadsheetsCsvThroughTheMappingDialog) {
    // Only five columns need a choice here, since the other heads match their captions, as the
    // grid test above shows.
    importThroughDialog(
        fixture("contacts-gbk.csv"),
        {{3, "EMail"}, {4, "手机"}, {5, "家庭电话1"}, {6, "单位电话1"}, {7, "单位名称"}});
    const QString g = QString::number(group);
    EXPECT_EQ(
        stored(kStoredFields).mid(1),
        (QStringList{
            "王明|0|1985-03-07|wangming@example.com|13800138000|010-62345678|010-88886666||"
            "北京某某科技有限公司|"
            "海淀区中关村大街1号|100080|大学同学|W|" +
                g,
            "李丽|1|1990-12-31|li.li@example.com|13912345678||021-55556666||上海某某银行|"
            "浦东新区世纪大道100号|"
            "200120|住址含逗号：2号楼,3单元|L|" +
                g,
            "Anna Schmidt|||anna@example.de|||+49 30 1234567|||Unter den Linden 5|10117||A|" + g,
            "张强|0|||13700000000|||||||多行备注\r\n第二行|Z|" + g,
            "闫芳|1|1980-02-29|yanfang@example.com||||||||生日是闰年的二月二十九|Y|" + g,
        }));
}

TEST_F(ContactImportTest, SexesBirthdaysAndBlankRows) {
    // Runs the import without the dialog, so the map comes only from matching the sheet's heads.
    spreadsheets::MappedSheetImport import(ContactSheetFields());
    // With the head as row 1, the data rows are 2 to 8; rows 3 and 6 hold only blanks or spaces,
    // are skipped, and leave five rows to import.
    ASSERT_TRUE(import.open(writeFile(QStringLiteral("sexes.csv"),
                                      "姓名,性别,生日,手机\n"
                                      "甲,男,1985-3-7,1\n"
                                      ",,,\n"
                                      "乙,女,00-0-0,2\n"
                                      "丙,,0/0/00,3\n"
                                      " , , ,\n"
                                      "丁,未知,,4\n"
                                      "戊, 女 ,20240229,5\n")));
    const spreadsheets::ImportResult result =
        import.run(ContactImportTarget(book.contacts(), 1, group), quiet);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_EQ(result.rowsImported, 5);
    EXPECT_EQ(
        stored({"UserName", "PersonSex", "PersonBirth", "PY"}).mid(1),
        (QStringList{"甲|0|1985-03-07|J", "乙|1||Y", "丙|||B", "丁|||D", "戊|1|2024-02-29|W"}));
    // Rows 5 (丙, empty sex) and 7 (丁, 未知) are noted. 乙's "00-0-0" and 丙's "0/0/00" count as no
    // birthday, and 戊's " 女 " is trimmed.
    EXPECT_EQ(result.notes,
              QStringList{QStringLiteral("2行的性别不是男、女（Male、Female、M、F），已留空：第5、7行。")});
    // After a failed run, the next run of the same target counts its own rows only.
    const spreadsheets::ImportTarget target = ContactImportTarget(book.contacts(), 1, group);
    spreadsheets::MappedSheetImport failing(ContactSheetFields());
    ASSERT_TRUE(failing.open(writeFile(QStringLiteral("failing.csv"), "姓名,性别\n己,x\n,女\n")));
    // failing.csv fails because its row 3 has no name, after row 2 has already drawn a sex note.
    ASSERT_FALSE(failing.run(target, quiet).ok());
    spreadsheets::MappedSheetImport again(ContactSheetFields());
    ASSERT_TRUE(again.open(writeFile(QStringLiteral("again.csv"), "姓名,性别\n庚,x\n辛,f\n")));
    const spreadsheets::ImportResult second = again.run(target, quiet);
    ASSERT_TRUE(second.ok());
    // Only 庚's "x" on row 2 is noted, since 辛's "f" reads as female; had the failed run's row been
    // kept, there would be two rows.
    EXPECT_EQ(second.notes,
              QStringList{QStringLiteral("1行的性别不是男、女（Male、Female、M、F），已留空：第2行。")});
}

TEST_F(ContactImportTest, ABadRowImportsNothingAndNamesTheRowAndTheCell) {
    // Cells are named by column letter and sheet row, with the head as row 1; 生日 is the third
    // column, so the bad birthday on row 3 is C3.
    const struct {
        const char* name;
        QByteArray sheet;
        const char* says;
    } cases[] = {
        {"no name", "姓名,手机\n甲,1\n,2\n", "第3行，姓名不能为空"},
        {"a birthday that is no date", "手机,姓名,生日\n1,甲,1985-3-7\n2,乙,明年\n",
         "第3行，生日（单元格C3）：“明年”不是有效的日期"},
        {"no such day", "姓名,生日\n甲,1981-02-29\n",
         "第2行，生日（单元格B2）：“1981-02-29”不是有效的日期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spreadsheets::MappedSheetImport import(ContactSheetFields());
        ASSERT_TRUE(import.open(writeFile(QStringLiteral("bad.csv"), c.sheet)));
        const spreadsheets::ImportResult result =
            import.run(ContactImportTarget(book.contacts(), 1, group), quiet);
        EXPECT_FALSE(result.ok());
        const QString text = spreadsheets::ImportFailureText(result);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        // Even 甲, the good row before the bad one, is not stored: a failing run keeps none of its
        // rows.
        EXPECT_EQ(stored({"UserName"}), QStringList{"早有的"});
        EXPECT_EQ(shown(book.contacts()), QStringList{"早有的"});
        EXPECT_FALSE(book.contacts().hasChanges());
    }
}

// SexCodeOfText accepts 男 and 女, and Male, Female, M and F in any letter case with spaces around
// them. It rejects empty text, longer forms such as 男性, digits and partial words such as Fe.
// IsNoBirthday holds for blank text and for all-zero date forms only, so "0/0/01" is a date.
TEST(ContactSheetRules, SexAndNoBirthdayTexts) {
    int code = -1;
    EXPECT_TRUE(SexCodeOfText(QStringLiteral("男"), code));
    EXPECT_EQ(code, kMale);
    EXPECT_TRUE(SexCodeOfText(QStringLiteral(" 女"), code));
    EXPECT_EQ(code, kFemale);
    for (const char* male : {"Male", "male", " M ", "m", "MALE"}) {
        code = -1;
        EXPECT_TRUE(SexCodeOfText(QString::fromUtf8(male), code)) << male;
        EXPECT_EQ(code, kMale) << male;
    }
    for (const char* female : {"Female", "FEMALE", "F", "f "}) {
        code = -1;
        EXPECT_TRUE(SexCodeOfText(QString::fromUtf8(female), code)) << female;
        EXPECT_EQ(code, kFemale) << female;
    }
    for (const char* other : {"", "Unspecified", "男性", "0", "1", "Mr", "Fe"})
        EXPECT_FALSE(SexCodeOfText(QString::fromUtf8(other), code)) << other;
    for (const char* none : {"", "  ", "00-0-0", "0/0/00", "0000-00-00", "0000-00-00 00:00:00"})
        EXPECT_TRUE(IsNoBirthday(QString::fromUtf8(none))) << none;
    for (const char* date : {"1985-3-7", "2000-01-01", "0/0/01", "10/0/00", "abc"})
        EXPECT_FALSE(IsNoBirthday(QString::fromUtf8(date))) << date;
}

// Three contacts are added with sex codes 0, 1 and 5, next to 早有的, which has no sex.
TEST_F(ContactImportTest, TheExportWithOnlySexTickedWritesOneColumn) {
    addContact(QStringLiteral("王明"), group, 1,
               [](Dataset& ds) { ds.field("PersonSex").setAsInteger(0); });
    addContact(QStringLiteral("李丽"), group, 1,
               [](Dataset& ds) { ds.field("PersonSex").setAsInteger(1); });
    addContact(QStringLiteral("Anna"), group, 1,
               [](Dataset& ds) { ds.field("PersonSex").setAsInteger(5); });
    ASSERT_TRUE(book.showCurrentGroup());
    // The current record is set to 2 here and checked again after the export, so the wizard has to
    // leave the cursor where it found it.
    book.contacts().setRecNo(2);

    TFm_ExportAddress wizard(book.contacts());
    EXPECT_EQ(wizard.windowTitle(), "导出地址本");
    const QString path = dir.filePath(QStringLiteral("地址本.xlsx"));
    auto* list = wizard.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    ASSERT_EQ(list->count(), 17);
    EXPECT_EQ(list->item(0)->text(), "姓名");
    EXPECT_EQ(list->item(16)->text(), "备注");
    wizard.findChild<QLineEdit*>(QStringLiteral("Edt_FileName"))->setText(path);
    // The first Next leaves the file page for the field list. The wizard is shown before the
    // toggle so the click lands on a visible item.
    wizard.findChild<QPushButton*>(QStringLiteral("Btn_Next"))->click();
    wizard.show();
    // Only the 性别 item is ticked, so the written sheet should hold a single column.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::toggleCheck(list, list->model()->index(1, 0)));  // 性别
    // The second Next writes the file and reports its path through the prompter.
    wizard.findChild<QPushButton*>(QStringLiteral("Btn_Next"))->click();
    EXPECT_TRUE(wizard.exported());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据已导出到" + path});

    sheets::SheetData sheet;
    // Reads the file back; rows and columns in SheetData count from 1, and row 1 holds the head.
    ASSERT_TRUE(sheets::readSheet(path, sheet));
    EXPECT_EQ(sheet.lastColumn(), 1);
    QStringList column;
    for (int r = 1; r <= sheet.lastRow(); ++r) column << sheet.cell(r, 1);
    EXPECT_EQ(column, (QStringList{"性别", "", "男", "女", "女"}));  // 早有的 has none
    EXPECT_EQ(book.contacts().recNo(), 2);
}

}  // namespace
}  // namespace pelmora::contacts
