// The status bar's month totals follow what the ledger holds: from the very first login on a
// new data file (before its ledger table exists) and after the year-end carry-over, whose
// carried balances come back as the opening row once the ledger window opens. A ledger that
// cannot be read leaves the pane as it was.

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "engine/dataset.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "shell/main_window_logic.h"
#include "shell/year_end_dialog.h"
#include "support/data_file_fixture.h"
#include "support/program_windows.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::whenModal;

const QString kZeroTotals = QStringLiteral("本月累计收入：0.00，本月累计支出：0.00，差额：0.00");

class MonthTotalsWindowTest : public pelmora::test::ProgramWindowTest {
protected:
    QString totals() const {
        return main->findChild<QLabel*>(QStringLiteral("RzMarqueeStatus1"))->text();
    }
};

TEST_F(MonthTotalsWindowTest, TheFirstLoginOnANewDataFileShowsZeros) {
    EXPECT_EQ(totals(), kZeroTotals);
}

TEST_F(MonthTotalsWindowTest, AfterTheCarryOverTheOpeningRowOfTheLedgerIsCounted) {
    engine::Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, ledger::kAccountTable, QString()));
    accounts.append();
    accounts.field("UserNum").setAsInteger(appState().CurrentUserNum);
    accounts.field("AccountAlias").setAsString(QStringLiteral("工资卡"));
    accounts.field("Money").setAsCurrency(800);
    accounts.post();
    ASSERT_TRUE(ui::SaveTable(accounts, ledger::kAccountTable));
    ledger::LedgerEntry pay;
    pay.type = ledger::kPayout;
    pay.source = QStringLiteral("住房");
    pay.money = 300;
    pay.date = seams.clock.today();
    pay.account = accounts.field("RecordID").asInteger();
    ASSERT_EQ(ledger::AddLedgerEntries(appState().CurrentUserNum, {pay}).size(), 1u);
    main->ShowMonthTotals();
    ASSERT_EQ(totals(), QStringLiteral("本月累计收入：0.00，本月累计支出：300.00，差额：-300.00"));

    whenModal<TFm_YearEndCarryOver>([](TFm_YearEndCarryOver* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    main->findChild<QAction*>(QStringLiteral("N_YearEnd"))->trigger();
    EXPECT_EQ(totals(), kZeroTotals);

    // The ledger's first opening writes the carried 500.00 as this month's opening income.
    main->findChild<QAction*>(QStringLiteral("N_Quorvex"))->trigger();
    EXPECT_EQ(totals(), QStringLiteral("本月累计收入：500.00，本月累计支出：0.00，差额：500.00"));
}

class MonthTotalsReadTest : public pelmora::test::DataFileTest {
protected:
    pelmora::test::ScopedSeams seams;
};

TEST_F(MonthTotalsReadTest, NoLedgerYetGivesZerosAndAnUnreadableOneNothing) {
    const QDate today(2024, 3, 15);
    EXPECT_EQ(ReadMonthTotalsText(today, 1), kZeroTotals) << "no ledger table";
    pelmora::test::createCatalogueTable("Quorvex");
    EXPECT_EQ(ReadMonthTotalsText(today, 1), kZeroTotals) << "an empty ledger";
    ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(dataFilePath, "Quorvex"));
    EXPECT_EQ(ReadMonthTotalsText(today, 1), std::nullopt) << "a damaged ledger";
}

}  // namespace
}  // namespace pelmora::shell::test
