/*
 * Builds the starting state for every balance sheet test and the helpers that fill it. SetUp runs
 * in a fixed order: it checks the settings directory and points settings there, clears the program
 * state with user 1 current, runs the base setup, and only then creates the tables. Every helper
 * appends one row through appendRow and fills only the fields the sheet reads. Helpers that make
 * parent rows return the new row's id so later rows can point at it. workedCaseWithoutHolding
 * stacks the shared example that the tests extend with a holding, a stale account or a damaged
 * table.
 */
#pragma once
// A fresh data file with every table the balance sheet reads, opened as the program's data file
// with user 1 logged in, scripted seams and a private settings store standing in for the registry
// key (where the quote server's address is kept); and the rows of each kind the sheet counts.

#include <gtest/gtest.h>

#include <QDate>
#include <QSettings>
#include <QTemporaryDir>
#include <vector>

#include "platform/registry.h"
#include "securities/quotes.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/table_rows.h"

namespace pelmora::balance_sheet::test {

using engine::Dataset;
using pelmora::test::appendRow;

inline constexpr int kUser = 1;
inline constexpr int kOtherUser = 2;

class BalanceSheetTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        // With the native user-scope path pointed at the temporary directory, any setting written
        // during the test lands there and goes away with it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // The state is reset before the base SetUp runs, so nothing from an earlier test carries
        // over and whatever that setup does already sees user 1.
        appState() = AppState{};
        appState().CurrentUserNum = kUser;
        DataFileTest::SetUp();
        // The tables are created after the base setup, so they go into this test's fresh data
        // file; the list covers every table a test here fills or damages.
        for (const char* table : {"AccountManage", "Quorvex", "TransferDetail", "StockAccount",
                                  "StockHold", "FundHold", "StockPrice", "GoodsManage",
                                  "CreditInfo", "DebtInfo", "OnLoanAccount", "OnLoanDetail"})
            pelmora::test::createCatalogueTable(table);
    }
    void TearDown() override {
        DataFileTest::TearDown();
        // The state is cleared again after the base teardown, so the next test, in any fixture,
        // starts from the defaults.
        appState() = AppState{};
    }

    void useQuoteServer(const QString& base) {
        // Writes the base address into the private settings directory, under the key the quote
        // code reads.
        platform::WriteRegSetting(securities::kQuoteServerSetting, base);
    }

    // An account of the kind with its cached balance; `opening` is its opening amount (Money).
    int account(const QString& type, double balance, double opening = 0, bool stale = false,
                int user = kUser) {
        // The returned id is what ledgerEntry takes. A stale row (IsReCalcBalance 1) is recomputed
        // by the sheet from its opening amount and ledger instead of Balance: opening 200, income
        // 1,000 and payout 200 give 1,000 even though Balance holds 0.
        return appendRow("AccountManage", [&](Dataset& ds) {
            ds.field("AccountType").setAsString(type);
            ds.field("Balance").setAsCurrency(balance);
            ds.field("Money").setAsCurrency(opening);
            ds.field("IsReCalcBalance").setAsInteger(stale ? 1 : 0);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    // A ledger income (or payout) of the account.
    void ledgerEntry(int accountId, bool income, double money) {
        // The account is referred to by its id as text; the date and RecordType are fixed, since
        // only the kind, amount and account enter the recomputation.
        appendRow("Quorvex", [&](Dataset& ds) {
            ds.field("RecordDate").setAsDate(QDate(2024, 3, 1));
            ds.field("Type").setAsString(income ? QStringLiteral("收入") : QStringLiteral("支出"));
            ds.field("Money").setAsCurrency(money);
            ds.field("Account").setAsString(QString::number(accountId));
            ds.field("RecordType").setAsInteger(1);
            ds.field("UserNum").setAsInteger(kUser);
        });
    }
    // Securities cash is counted under 证券资产 next to the holdings, and it may be negative.
    int stockAccount(double balance, int user = kUser) {
        return appendRow("StockAccount", [&](Dataset& ds) {
            ds.field("Balance").setAsCurrency(balance);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    void holding(const char* table, const QString& code, const QString& name, int count,
                 double newPrice, int user) {
        appendRow(table, [&](Dataset& ds) {
            ds.field("StockCode").setAsString(code);
            ds.field("StockName").setAsString(name);
            ds.field("Count").setAsInteger(count);
            ds.field("NewPrice").setAsCurrency(newPrice);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    void stock(const QString& code, const QString& name, int count, double newPrice = 0,
               int user = kUser) {
        holding("StockHold", code, name, count, newPrice, user);
    }
    void fund(const QString& code, const QString& name, int units, double netValue = 0,
              int user = kUser) {
        holding("FundHold", code, name, units, netValue, user);
    }
    // Manual prices are per user and dated. For a stock without a stored price, the sheet takes
    // that user's latest one.
    void manualPrice(const QString& code, const QDate& date, double price, int user = kUser) {
        appendRow("StockPrice", [&](Dataset& ds) {
            ds.field("StockCode").setAsString(code);
            ds.field("StockDate").setAsDate(date);
            ds.field("StockPrice").setAsCurrency(price);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    void goods(double value, int user = kUser) {
        appendRow("GoodsManage", [&](Dataset& ds) {
            ds.field("GoodsName").setAsString(QStringLiteral("电视机"));
            ds.field("Price").setAsCurrency(value);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    void claim(const char* table, double balance, int user = kUser) {
        // The same figure goes into both amount fields; the window tests fill only CDBanlance and
        // still see it counted.
        appendRow(table, [&](Dataset& ds) {
            ds.field("CDMoney").setAsCurrency(balance);
            ds.field("CDBanlance").setAsCurrency(balance);
            ds.field("UserNum").setAsInteger(user);
        });
    }
    // One schedule row. The sheet counts only the principal of unrepaid rows toward 个人贷款.
    struct Instalment {
        double corpus;
        double accrual;
        bool repaid;
    };
    // A loan with its schedule rows.
    int loan(const std::vector<Instalment>& rows, int user = kUser) {
        // The loan row carries no amount; what is owed comes only from its schedule rows.
        const int id = appendRow("OnLoanAccount", [&](Dataset& ds) {
            ds.field("AcountName").setAsString(QStringLiteral("房贷"));
            ds.field("UserNum").setAsInteger(user);
        });
        scheduleRows(id, rows, user);
        return id;
    }
    // Kept apart from loan so a test can attach rows to any loan id, including another user's rows
    // on an existing loan or an id with no loan, and the sheet skips both. PayMoney is principal
    // plus interest.
    void scheduleRows(int loanId, const std::vector<Instalment>& rows, int user = kUser) {
        for (const Instalment& r : rows) {
            appendRow("OnLoanDetail", [&](Dataset& ds) {
                ds.field("UserNum").setAsInteger(user);
                ds.field("OnLoanAccount").setAsInteger(loanId);
                ds.field("Corpus").setAsCurrency(r.corpus);
                ds.field("Accrual").setAsCurrency(r.accrual);
                ds.field("PayMoney").setAsCurrency(r.corpus + r.accrual);
                ds.field("BGiveBack").setAsInteger(r.repaid ? 1 : 0);
            });
        }
    }

    // The worked case without the holding: cash 1,000; deposits 5,000 and 20,000; a credit card
    // at −500; securities cash 3,000; goods 2,000; a credit of 900; a debt of 1,500; a loan with
    // 8,000 principal open (and 2,000 repaid, and interest that never counts).
    void workedCaseWithoutHolding() {
        // Assets come to 1,000 + 25,000 + 3,000 + 2,000 + 900 = 31,900 and liabilities to 500 +
        // 1,500 + 8,000 = 10,000. A holding of 1,000 shares at 10.50 adds 10,500, for 42,400.
        account(QStringLiteral("现金"), 1000);
        account(QStringLiteral("活期"), 5000);
        account(QStringLiteral("定期"), 20000);
        account(QStringLiteral("信用卡"), -500);
        stockAccount(3000);
        goods(2000);
        claim("CreditInfo", 900);
        claim("DebtInfo", 1500);
        loan({{2000, 300, true}, {3000, 250, false}, {5000, 200, false}});
    }

    // Lives as long as the test, so the settings path set in SetUp stays valid through teardown.
    QTemporaryDir settingsDir;
    // The unreadable-table tests read what this object's prompter was asked.
    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::balance_sheet::test
