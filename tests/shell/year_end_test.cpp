/*
 * Tests the year-end carry-over. YearEndCarryOver writes a history copy of the data file into
 * HistoryPath and recomputes each account's Money from its movements, using the result as both
 * Money and Balance. It then empties the ledger and transfer tables and returns the copy's path,
 * or an empty string on failure. The fixture builds accounts and movements through the AccountTest
 * helpers and reads tables back with ui::LoadTable. The failure tests take a snapshot of the
 * stored tables, inject a save or sync fault, and check that neither the data nor the history
 * folder changed.
 */
#include "shell/year_end.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "ledger/account_fixture.h"
#include "ledger/ledger_book.h"
#include "shell/year_end_dialog.h"
#include "storage/data_file.h"
#include "support/failing_files.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using engine::Value;
using ledger::kIncome;
using ledger::kPayout;

// Rows with this user number belong to someone other than kUser. The carry-over still recomputes
// that account (55 below), but its money stays out of kUser's opening row.
constexpr int kOtherUser = 2;

class YearEndTest : public ledger::test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // HistoryPath ends in a slash because copy names are appended to it directly, as the
        // expected path in the first test shows. It lies in the per-test directory, so each test
        // starts with no history files.
        appState().HistoryPath = dir.path() + "/History/";
    }

    // Every row of a table, all users.
    static int rowsOf(const char* table) {
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        // -1 marks a table that could not be opened, so it can never pass as an empty table in the
        // zero-row checks.
        return ds.active() ? ds.recordCount() : -1;
    }
    static double money(int account) { return accountValue(account, "Money").floatValue(); }

    // A movement of another user's account.
    static void addOthersMovement(int account, const QString& type, double amount) {
        // addMovement books the row for kUser. The row is then found by its RecordID, given
        // kOtherUser's number and saved back, so only its owner changes.
        const int id = addMovement(account, type, amount, today());
        engine::Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, ledger::kQuorvexTable, QString()));
        ASSERT_TRUE(ds.locate("RecordID", Value(id)));
        ds.edit();
        ds.field("UserNum").setAsInteger(kOtherUser);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, ledger::kQuorvexTable));
    }

    QStringList historyFiles() const {
        // Sorted by name, so the same-day copies compare in a fixed order.
        return QDir(appState().HistoryPath).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(YearEndTest, EveryAccountStartsTheNewYearWithItsRecomputedBalanceAndTheMovementsAreGone) {
    const int salary = addAccount("工资卡", 100);
    const int cash = addAccount("现金", 0);
    const int others = addAccount("他的卡", 50, kOtherUser);
    addMovement(salary, kIncome, 50, today());
    // The booking goes to the transfer tables rather than the ledger: the history copy later holds
    // one TransferDetail row.
    addBooking(salary, kPayout, 20, today(), 1);
    addMovement(salary, kIncome, 1000, today(), 2);  // the opening-balance row
    addMovement(cash, kPayout, 30.5, today());
    addOthersMovement(others, kIncome, 5);
    // A cached balance that nobody recomputed.
    setAccountField(salary, "Balance", Value(999.0));
    // With the recompute flag cleared, the stale 999 would stand unless the carry-over recomputes
    // it. The loop below expects Balance to equal Money and the flag to be back at 1.
    setAccountField(salary, "IsReCalcBalance", Value(int64_t(0)));
    // A zero-amount movement added last holds the highest ledger id. This lets the test show that
    // the new opening row takes a larger id rather than reusing an old one.
    const int lastLedgerId = addMovement(cash, kPayout, 0, today());

    const QString copy = YearEndCarryOver();

    EXPECT_EQ(copy, appState().HistoryPath + "Quorvex20240315.HBK");
    EXPECT_EQ(seams.prompter.texts(), QStringList{"年终结转操作完成!"});
    // 100 starting + 50 income − 20 payout = 130, because the 1000 opening-balance row is not
    // counted. Cash is 0 − 30.5 − 0 = −30.5, and the other user's card is 50 + 5 = 55.
    EXPECT_DOUBLE_EQ(money(salary), 130);
    EXPECT_DOUBLE_EQ(money(cash), -30.5);
    EXPECT_DOUBLE_EQ(money(others), 55);
    for (int account : {salary, cash, others}) {
        EXPECT_DOUBLE_EQ(accountValue(account, "Balance").floatValue(), money(account));
        EXPECT_EQ(accountValue(account, "IsReCalcBalance").intValue(), 1);
    }
    for (const char* table : {"Quorvex", "TransferInfo", "TransferDetail"})
        EXPECT_EQ(rowsOf(table), 0) << table;

    // The new year's opening row holds the carried amounts; ids go on after the old ones.
    ASSERT_TRUE(ledger::EnsureOpeningBalanceRow(kUser, today()));
    engine::Dataset ledgerRows;
    ASSERT_TRUE(ui::LoadTable(ledgerRows, ledger::kQuorvexTable, QString()));
    ASSERT_EQ(ledgerRows.recordCount(), 1);
    // 99.5 = 130 + (−30.5): only kUser's accounts are summed, so the other user's 55 is left out.
    EXPECT_DOUBLE_EQ(ledgerRows.field("Money").asCurrency(), 99.5);
    EXPECT_GT(ledgerRows.field("RecordID").asInteger(), lastLedgerId);

    // The history copy keeps the year as it was.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(copy));
    // Five ledger rows: kUser's four addMovement rows and the other user's one. Money still holds
    // the starting 100.
    EXPECT_EQ(rowsOf("Quorvex"), 5);
    EXPECT_EQ(rowsOf("TransferDetail"), 1);
    EXPECT_DOUBLE_EQ(money(salary), 100);
}

TEST_F(YearEndTest, TwoCarryOversOnOneDayKeepTwoHistoryCopies) {
    addAccount("工资卡", 100);
    ASSERT_FALSE(YearEndCarryOver().isEmpty());
    ASSERT_FALSE(YearEndCarryOver().isEmpty());
    // The second copy gets a 1 after the first copy's stem instead of overwriting it.
    EXPECT_EQ(historyFiles(), (QStringList{"Quorvex20240315.HBK", "Quorvex202403151.HBK"}));
}

TEST_F(YearEndTest, TheDialogWarnsFirstAndItsOkRunsTheCarryOver) {
    addAccount("工资卡", 100);
    TFm_YearEndCarryOver dialog;
    EXPECT_EQ(dialog.windowTitle(), "年终结转");
    auto* warning = dialog.findChild<QLabel*>("Label1");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "结转前请先备份数据");
    EXPECT_TRUE(warning->font().bold());
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(),
              "    注意：本操作将删除所有收支及转帐记录，所有帐户初\n"
              "始额将根据现有数据重新初始化,如以后想要查看历史数据，\n"
              "请点击菜单中的查看历史数据查看。");
    EXPECT_EQ(dialog.findChild<QPushButton*>("BitBtn2")->text(), "取消(&C)");
    auto* ok = dialog.findChild<QPushButton*>("BitBtn1");
    EXPECT_EQ(ok->text(), "确定(&O)");
    dialog.show();

    // The click both runs the carry-over and accepts the dialog, so exactly one history copy and
    // the completion message follow.
    ok->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(historyFiles(), QStringList{"Quorvex20240315.HBK"});
    EXPECT_EQ(seams.prompter.texts(), QStringList{kYearEndDone});
}

// A write that fails half way leaves the accounts, the ledger and the transfers as they were,
// and no history copy is left as if the carry-over had been done.
TEST_F(YearEndTest, AFailureLeavesEverythingAsBefore) {
    const int salary = addAccount("工资卡", 100);
    addMovement(salary, kIncome, 50, today());
    addBooking(salary, kPayout, 20, today(), 1);
    const std::string before =
        pelmora::test::storedTables({"AccountManage", "Quorvex", "TransferInfo", "TransferDetail"});
    // Saves of TransferDetail fail, so the carry-over stops after other tables may already have
    // been written. The snapshot comparison shows they were put back.
    ASSERT_NO_FATAL_FAILURE(ledger::test::failSavesOf("TransferDetail"));

    EXPECT_TRUE(YearEndCarryOver().isEmpty());

    ASSERT_NO_FATAL_FAILURE(ledger::test::allowSaves());
    EXPECT_EQ(
        pelmora::test::storedTables({"AccountManage", "Quorvex", "TransferInfo", "TransferDetail"}),
        before);
    EXPECT_TRUE(historyFiles().isEmpty());
    ASSERT_FALSE(seams.prompter.asked.empty());
    // The last message must be the failure text, and the completion text must never have been
    // shown.
    EXPECT_TRUE(seams.prompter.asked.back().text.startsWith(kYearEndFailed));
    EXPECT_FALSE(seams.prompter.texts().contains(kYearEndDone));
    EXPECT_DOUBLE_EQ(money(salary), 100);
}

// The history copy is the only record of the year the carry-over removes: when it, or its name
// in its folder, cannot be synced to the disk, the ledger is not emptied.
TEST_F(YearEndTest, AHistoryCopyThatCannotReachTheDiskStopsTheCarryOver) {
    const int salary = addAccount("工资卡", 100);
    addMovement(salary, kIncome, 50, today());
    const QString history = QDir::cleanPath(appState().HistoryPath);
    // First the copy's temporary .pending file, then the history folder itself, whose sync makes
    // the copy's name durable. A failure at either one stops the carry-over.
    for (const QString& failing : {history + "/Quorvex20240315.HBK.pending", history}) {
        SCOPED_TRACE(failing.toStdString());
        seams.prompter.asked.clear();
        const std::string before = pelmora::test::storedTables({"AccountManage", "Quorvex"});
        {
            const std::string path = QFile::encodeName(failing).toStdString();
            // FailingFiles returns EIO only for a sync of this one path, and only while it is in
            // scope. The closing brace lifts the fault before the checks run.
            pelmora::test::FailingFiles faults(
                [path](storage::FileOperation op, const std::string& at) {
                    return op == storage::FileOperation::Sync && at == path ? EIO : 0;
                });
            EXPECT_TRUE(YearEndCarryOver().isEmpty());
        }
        EXPECT_EQ(pelmora::test::storedTables({"AccountManage", "Quorvex"}), before);
        EXPECT_TRUE(historyFiles().isEmpty());
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_TRUE(seams.prompter.asked[0].text.startsWith(kYearEndFailed + "\n不能保存历史数据："));
    }
}

}  // namespace
}  // namespace pelmora::shell::test
