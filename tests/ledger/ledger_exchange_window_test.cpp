// The ledger's spreadsheet exchange inside the real program: "导入(I)", "导出(&O)" and the hidden
// "导入" of the ledger window, each through its dialog.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "ledger/account_balance.h"
#include "ledger/bank_statement_dialog.h"
#include "ledger/import_family_member_dialog.h"
#include "ledger/ledger_export_dialog.h"
#include "ledger/ledger_import_dialog.h"
#include "ledger/ledger_window.h"
#include "ledger/ledger_window_fixture.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xlsx_package.h"
#include "platform/sheets_test_support.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

// Each test runs the whole program window. SetUp adds two accounts for user 1, both with the
// recalculation mark at 0, so the import test can find the one it marks.
class LedgerExchangeWindowTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        Dataset accounts;
        ASSERT_TRUE(ui::LoadTable(accounts, kAccountTable, QString()));
        for (const char* alias : {"工商银行", "现金"}) {
            accounts.append();
            accounts.field("UserNum").setAsInteger(1);
            accounts.field("AccountAlias").setAsString(QString::fromUtf8(alias));
            // Starting at 0 lets the IsReCalcBalance=1 query after an import find only the account
            // the import marked.
            accounts.field("IsReCalcBalance").setAsInteger(0);
            accounts.post();
        }
        ASSERT_TRUE(ui::SaveTable(accounts, kAccountTable));
        // bank is the RecordID of the table's first account row, which is 工商银行 only when no
        // account was stored before.
        accounts.first();
        bank = accounts.field("RecordID").asInteger();
    }

    TFm_Quorvex* openLedger() { return openLedgerWindow(main); }
    // Ticks the row of a check list: a click on the row, then the space bar.
    static void tick(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << row;
    }
    static QStringList shown(TFm_Quorvex* w, const char* field) { return shownColumn(w, field); }
    QString writeCsv(const char* name, const QByteArray& utf8) {
        const QString path = programDir.filePath(QString::fromUtf8(name));
        sheets::testing::writeBytes(path, utf8);
        return path;
    }
    // "导入(I)" with the file chosen, the dialog's default account ticked, then "导入".
    void importThroughWindow(TFm_Quorvex* w, const QString& path) {
        seams.files.paths = {path};
        whenModal<TFm_BalanceMapField>([](TFm_BalanceMapField* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("数据导入"));
            auto* useAccount = child<QCheckBox>(d, "Chk_Account");
            // The dialog opens with the account box unticked. The space bar ticks it before the
            // account is chosen.
            ASSERT_FALSE(useAccount->isChecked());
            useAccount->setFocus();
            QTest::keyClick(useAccount, Qt::Key_Space);
            pelmora::test::chooseByKeys(child<QComboBox>(d, "CB_Account"),
                                        QStringLiteral("工商银行"));
            child(d, "Btn_Import")->click();
        });
        child<QToolButton>(w, "TB_Import")->click();
    }

    int bank = 0;
};

TEST_F(LedgerExchangeWindowTest, ImportAddsTheRowsToTheOpenLedgerAndMarksTheirAccount) {
    TFm_Quorvex* w = openLedger();
    importThroughWindow(w, writeCsv("march.csv",
                                    "发生日期,收支分类,收入,支出,说明\n"
                                    "2024/3/2,工资,\"5,000\",,三月\n"
                                    "20240303,餐饮,,25.5,\n"));
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].filter, kSheetFileFilter);
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('\n').toStdString();
    // The opening row is dated today, after the imported rows.
    EXPECT_EQ(shown(w, "Source"), (QStringList{"工资", "餐饮", "开户"}));
    // 5000 - 25.5 = 4974.5. The opening row, dated today and with no account money, keeps it.
    EXPECT_EQ(shown(w, "RealBalance"), (QStringList{"5000", "4974.5", "4974.5"}));
    EXPECT_EQ(shown(w, "AccountName"), (QStringList{"工商银行", "工商银行", ""}));
    Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, kAccountTable, QStringLiteral("IsReCalcBalance=1")));
    EXPECT_EQ(accounts.recordCount(), 1);
    EXPECT_EQ(accounts.field("RecordID").asInteger(), bank);
}

TEST_F(LedgerExchangeWindowTest, AFailingRowSaysWhereAndTheLedgerStaysAsItWas) {
    TFm_Quorvex* w = openLedger();
    QByteArray rows = "发生日期,支出\n";
    for (int r = 2; r <= 1001; ++r) rows += "2024-03-10," + QByteArray(r == 600 ? "-9e99" : "1") + "\n";
    importThroughWindow(w, writeCsv("thousand.csv", rows));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{"导入出错：第600行，支出：“-9e99”超出金额范围。\n没有导入任何数据。"});
    EXPECT_EQ(shown(w, "Source"), QStringList{"开户"});
    // After the refusal the ledger table still exists in the container and holds only the opening
    // row.
    EXPECT_EQ(storage::containerDataSet()->hasTable(kQuorvexTable), true);
    Dataset ledgerRows;
    ASSERT_TRUE(ui::LoadTable(ledgerRows, kQuorvexTable, QString()));
    EXPECT_EQ(ledgerRows.recordCount(), 1);
}

// €, 😀 and a remark of 300 characters: the rows are imported, the emoji stored as "?", the
// remark cut to its field, and the user is told which rows.
TEST_F(LedgerExchangeWindowTest, ImportTellsWhichRowsHadTheirTextChanged) {
    TFm_Quorvex* w = openLedger();
    // 300 copies of one character, longer than the Remark field. The field keeps 250 of them.
    const QByteArray remark = QString(300, QChar(0x8D26)).toUtf8();
    importThroughWindow(w, writeCsv("texts.csv",
                                    "发生日期,收支分类,支出,说明\n"
                                    "2024-03-02,餐饮,5,€5 早餐\n"
                                    "2024-03-03,餐饮😀,6,\n"
                                    "2024-03-04,餐饮,7," +
                                        remark + "\n"));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{"导入完成，共导入3条记录。\n"
                          "1行的文字含有数据文件不能保存的字符，已替换为“?”：第3行。\n"
                          "1行的文字超过了字段的长度，已截断：第4行。"});
    EXPECT_EQ(shown(w, "Source"), (QStringList{"餐饮", "餐饮?", "餐饮", "开户"}));
    EXPECT_EQ(shown(w, "Remark").first(), QStringLiteral("€5 早餐"));
    EXPECT_EQ(shown(w, "Remark")[2].size(), 250);
}

TEST_F(LedgerExchangeWindowTest, AnAmountThatIsNoNumberIsRefusedWithItsRow) {
    TFm_Quorvex* w = openLedger();
    importThroughWindow(w, writeCsv("abc.csv", "发生日期,支出\n2024-03-02,5\n2024-03-03,abc\n"));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{"导入出错：第3行，支出：“abc”不是有效的金额。\n没有导入任何数据。"});
    EXPECT_EQ(shown(w, "Source"), QStringList{"开户"});
    EXPECT_FALSE(shown(w, "RealBalance").join(u' ').contains(u'-'));
}

TEST_F(LedgerExchangeWindowTest, ExportWritesTheTickedColumnsAsMoneyAndKeepsTheRow) {
    TFm_Quorvex* w = openLedger();
    importThroughWindow(w, writeCsv("rows.csv", "发生日期,收入,支出\n2024-03-02,1234.5,\n2024-03-03,,34\n"));
    Dataset& ds = w->entries();
    // The current record is moved before the export. Both exports must leave it on the same
    // RecordID.
    ds.setRecNo(2);
    const int current = ds.field("RecordID").asInteger();
    const QString file = programDir.filePath(QStringLiteral("收支.xlsx"));
    QStringList items;
    whenModal<TFm_ExportFinance>([&](TFm_ExportFinance* wizard) {
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("导出收支记录"));
        EXPECT_EQ(wizard->proposedFileName(), QStringLiteral("收支记录.xlsx"));
        pelmora::test::typeInto(wizard, "Edt_FileName", file);
        child(wizard, "Btn_Next")->click();
        auto* list = child<QListWidget>(wizard, "CheckListBox1");
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        // Positions in the list of ten columns checked below: 5 is 收入, 7 is 余额.
        tick(list, 5);  // 收入
        tick(list, 7);  // 余额
        child(wizard, "Btn_Next")->click();
    });
    child<QToolButton>(w, "TB_Export")->click();
    EXPECT_EQ(items, (QStringList{"序号", "发生日期", "收支分类", "所属帐户", "收支类型", "收入", "支出", "余额", "说明",
                                  "收支人员"}));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据已导出到" + file});
    EXPECT_EQ(ds.field("RecordID").asInteger(), current);

    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(file, sheet));
    EXPECT_EQ(sheet.lastColumn(), 2);
    // One header row plus the three ledger rows. The payout row has no income, hence its empty
    // cell, and its balance is 1234.5 - 34 = 1200.5.
    EXPECT_EQ(sheet.lastRow(), 4);
    const QStringList expected[] = {{"收入", "余额"}, {"1234.5", "1234.5"}, {"", "1200.5"}, {"", "1200.5"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(sheet.cell(r + 1, c + 1), expected[r][c]) << r + 1 << "," << c + 1;
    sheets::XlsxPackage package;
    QByteArray styles;
    ASSERT_TRUE(package.open(file));
    ASSERT_TRUE(package.read(QStringLiteral("xl/styles.xml"), styles));
    // The money columns are written with a currency number format, found in the package's styles
    // part.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"￥#,##0.00;￥-#,##0.00\"").toUtf8())) << styles.toStdString();

    // The grid's context item opens the same wizard; 序号 counts the rows as the window shows them.
    const QString numbered = programDir.filePath(QStringLiteral("序号.xlsx"));
    whenModal<TFm_ExportFinance>([&](TFm_ExportFinance* wizard) {
        pelmora::test::typeInto(wizard, "Edt_FileName", numbered);
        child(wizard, "Btn_Next")->click();
        auto* list = child<QListWidget>(wizard, "CheckListBox1");
        tick(list, 0);  // 序号
        tick(list, 2);  // 收支分类
        child(wizard, "Btn_Next")->click();
    });
    w->findChild<QAction*>(QStringLiteral("N_PExport"))->trigger();
    ASSERT_TRUE(sheets::readSheet(numbered, sheet));
    EXPECT_EQ(sheet.lastRow(), 4);
    // The 序号 column counts data rows from 1, on sheet rows 2 to 4.
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(sheet.cell(r, 1), QString::number(r - 1));
    EXPECT_EQ(sheet.cell(4, 2), QStringLiteral("开户"));
    EXPECT_EQ(ds.field("RecordID").asInteger(), current);
}

// The tool bar holds the bank-statement import's button hidden, so that no click reaches it;
// the import it runs reads a statement into the open ledger.
TEST_F(LedgerExchangeWindowTest, TheHiddenBankStatementImportReadsAStatement) {
    TFm_Quorvex* w = openLedger();
    auto* button = child<QToolButton>(w, "TB_BankImport");
    // The button and its one tool bar action are both hidden, so the test runs the import through
    // ShowBankStatementImport.
    EXPECT_FALSE(button->isVisible());
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    ASSERT_NE(bar, nullptr);
    int actions = 0;
    for (QAction* a : bar->actions()) {
        if (bar->widgetForAction(a) != button) continue;
        ++actions;
        EXPECT_FALSE(a->isVisible());
    }
    EXPECT_EQ(actions, 1);
    int listed = 0;
    whenModal<TFM_Import>([&](TFM_Import* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("数据导入"));
        // Pressing import before a file is opened gives the only prompt seen, "请先打开数据文件!".
        child(d, "Btn_Import")->click();  // nothing listed yet
        pelmora::test::typeInto(d, "Edt_File",
                                QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/statement-gbk.csv"));
        child(d, "Btn_Open")->click();
        // The grid's row count after opening the GBK statement is kept and checked to be 4.
        listed = child<ui::TdxDBGrid>(d, "dxDBGrid1")->rowCount();
        pelmora::test::chooseByKeys(child<QComboBox>(d, "CB_Account"), QStringLiteral("工商银行"));
        child(d, "Btn_Import")->click();
        child(d, "Btn_Close")->click();
    });
    ShowBankStatementImport();
    EXPECT_EQ(listed, 4);
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请先打开数据文件!"});
    // The four statement rows come before the opening row, all on the chosen account.
    EXPECT_EQ(shown(w, "Source"), (QStringList{"工资", "消费", "转账", "利息", "开户"}));
    EXPECT_EQ(shown(w, "AccountName"), (QStringList{"工商银行", "工商银行", "工商银行", "工商银行", ""}));
}

}  // namespace
}  // namespace pelmora::ledger::test
