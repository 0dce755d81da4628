/*
 * Builds the stored state every loan test starts from, and the helpers that drive it and read it
 * back. SetUp first lets the account fixture prepare the ledger. It then creates the loan
 * catalogue tables, points the system parameter file into a temporary directory and seeds the rows
 * a loan refers to, so every helper must run after SetUp. input() yields a loan whose fields refer
 * to those seeded ids, and addLoan stores it through AddLoan with no progress shown. stored,
 * storedIds and loanValue load back the schedule rows, their record ids and single fields of the
 * loan row, while storedLoanTables gives a snapshot that tests compare before and after an
 * operation.
 */
#pragma once
// Common ground of the loan tests: the ledger's tables with an account, a member and expense
// categories, the loan tables, two terms of the user, and helpers that add loans and read what
// was stored.

#include <QTemporaryDir>

#include "ledger/account_fixture.h"
#include "liabilities/loan_book.h"
#include "liabilities/loan_rates.h"
#include "ui/progress_sink.h"
#include "support/data_file_fixture.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities::test {

using engine::Dataset;
using engine::Value;

// Records what a schedule writer reports to the progress window.
struct RecordingProgress final : ui::ProgressSink {
    // Logs the maximum and tip of each begin call and drops the second argument, so a test can
    // compare the calls as plain text.
    void begin(int maximum, int, const QString& tip) override {
        calls << QStringLiteral("begin %1 %2").arg(maximum).arg(tip);
    }
    void setTip(const QString&) override {}
    // Counts advance calls instead of logging them, so calls holds only the begin and end entries.
    void advance() override { ++steps; }
    void end() override { calls << QStringLiteral("end"); }
    QStringList calls;
    int steps = 0;
};

class LoanTest : public ledger::test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Each named table is created empty; the loan operations read or write them, and SetUp
        // fills some of them below.
        for (const char* t : {"OnLoanAccount", "OnLoanDetail", "Months", "AdjustRate", "CustomSet",
                              "BalanceDetail", "GoodType", "ReturnMode"})
            pelmora::test::createCatalogueTable(t);
        // Points the system parameter file into iniDir, which lives only as long as the fixture,
        // so nothing written there reaches another test.
        appState().SysParamIniFile = iniDir.filePath(QStringLiteral("SysParam.ini"));
        bank = addAccount(QStringLiteral("工行"), 100);
        member = pelmora::test::addFamilyMember(QStringLiteral("张三"), kUser);
        loans = addCategory(QStringLiteral("贷款"), ledger::kPayout);
        // The mortgage category is created under the loans category, both as payouts; the
        // prepayment tests book their ledger entries to it.
        mortgage = addCategory(QStringLiteral("房贷"), ledger::kPayout, loans);
        // Term type 1 has 12 months, which matches the termType of input() and the default months
        // of addLoan; term 11 is a second choice of 240 months.
        addTerm(1, QStringLiteral("1年(12期)"), 12, 1);
        addTerm(11, QStringLiteral("20年(240期)"), 240, 1);
        house = pelmora::test::appendRow(kGoodTypeTable, [](Dataset& ds) {
            ds.field("GoodTypeName").setAsString(QStringLiteral("不动产类"));
            ds.field("UserNum").setAsInteger(kUser);
        });
        // Return modes 1 and 2 are the method codes RepayMethodOf reads: 1 for equal instalments,
        // 2 for equal principal.
        for (auto [id, name] : {std::pair{1, "等额法"}, {2, "递减法"}})
            pelmora::test::appendRow(kReturnModeTable, [id, name](Dataset& ds) {
                ds.field("ReturnModeID").setAsInteger(id);
                ds.field("ReturnModeName").setAsString(QString::fromUtf8(name));
            });
    }

    // Returns what appendRow gives for the new row; user defaults to the fixture's user.
    static int addTerm(int type, const QString& name, int months, int isSys, int user = kUser) {
        return pelmora::test::appendRow(kLoanTermTable, [&](Dataset& ds) {
            ds.field("MonthsType").setAsInteger(type);
            ds.field("MonthsName").setAsString(name);
            ds.field("Months").setAsInteger(months);
            ds.field("IsSys").setAsInteger(isSys);
            ds.field("UserNum").setAsInteger(user);
        });
    }

    // 12,000 at 6 % over the 12 months of term 1 from 2024-01-15, equal instalments, paid from
    // the bank account by the member.
    LoanInput input(RepayMethod method = RepayMethod::EqualInstalment) const {
        LoanInput in;
        in.accountName = QStringLiteral("房贷");
        in.loanType = LoanKinds().front();
        in.bankName = QStringLiteral("工商银行");
        in.assetType = house;
        in.assetValue = 500000;
        in.principal = 12000;
        in.rate = 6;
        // The method is stored as its integer value; a loan made with equal principal reads back
        // method 2 in the prepayment view.
        in.method = int(method);
        in.termType = 1;
        in.bankAccount = bank;
        in.familyMember = member;
        in.startDate = QDateTime(QDate(2024, 1, 15), QTime(9, 30));
        return in;
    }

    // months must agree with the term of the input, and the default of 12 matches term 1. A
    // non-positive id fails the test through EXPECT_GT but is still returned.
    int addLoan(const LoanInput& in, int months = 12) {
        ui::NoProgress none;
        const int id = AddLoan(kUser, in, months, none);
        EXPECT_GT(id, 0);
        return id;
    }

    // Loads only this loan's rows for the user through ScheduleFilter and turns them into rows
    // with ReadInstalments. A failed load fails the test but still returns what ReadInstalments
    // makes of the dataset.
    static std::vector<InstalmentRow> stored(int loanId) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kOnLoanDetailTable, ScheduleFilter(kUser, loanId)));
        return ReadInstalments(ds);
    }
    // Reads the RecordID column under the same filter as stored and converts each text id to an
    // integer.
    static std::vector<int> storedIds(int loanId) {
        std::vector<int> ids;
        for (const QString& id :
             column(kOnLoanDetailTable, ScheduleFilter(kUser, loanId), "RecordID"))
            ids.push_back(id.toInt());
        return ids;
    }
    // Loads the whole loan table with an empty filter and finds the loan by RecordID; a loan that
    // is not found gives a default Value.
    static Value loanValue(int loanId, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kOnLoanAccountTable, QString()));
        if (!ds.locate("RecordID", Value(loanId))) return {};
        return ds.field(field).value();
    }
    // Marks the first count rows repaid, in the order storedIds returns them; count must not
    // exceed the number of stored rows.
    static void markRepaid(int loanId, int count) {
        const std::vector<int> ids = storedIds(loanId);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(SetInstalmentRepaid(kUser, ids[size_t(i)], true));
    }
    // The parts of the data file the loan operations write.
    static std::string storedLoanTables() {
        // Takes in the ledger and account tables as well as the loan tables, so comparing two
        // snapshots also catches a ledger row or account change left behind.
        return pelmora::test::storedTables(
            {"OnLoanAccount", "OnLoanDetail", "AdjustRate", "Quorvex", "AccountManage"});
    }

    QTemporaryDir iniDir;
    // Record ids of the seeded rows, set in SetUp and used by input() and the tests.
    int bank = 0, member = 0, loans = 0, mortgage = 0, house = 0;
};

}  // namespace pelmora::liabilities::test
