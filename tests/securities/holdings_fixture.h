/*
 * Gives each test one bank account and one securities account linked to it. It builds trade
 * requests for that account and posts them through PostTrade as kUser. It then reads back what the
 * trade writer stored: the code's holding row, its movement rows and the account's journal rows
 * (the last two ordered by id), plus the stored cash balance. Tests call buy or sell first and
 * then compare the read-back values. tradeTables snapshots every table a trade writes, so a failed
 * post can be shown to have changed nothing.
 */
#pragma once
// Holdings of a securities account over the account fixture: trades written through the trade
// writer, and the stored holding, movements and journal read back.

#include <QString>
#include <vector>

#include "securities/stock_account_fixture.h"
#include "securities/stock_trades.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {

class HoldingsTest : public StockAccountTest {
protected:
    // The base SetUp must run first, since it creates the data file and the account and securities
    // tables that the catalogues and rows below go into.
    void SetUp() override {
        StockAccountTest::SetUp();
        // StockAccountTest creates only the account, ledger and securities tables, so the
        // catalogues a trade reads are created here.
        for (const char* t : {"StockPrice", "StockCharge", "SysParam", "StockCode", "CustomStock"})
            pelmora::test::createCatalogueTable(t);
        // The bank is added before the securities account because addStockAccount stores the
        // bank's id in BankAcountID, and it stores it only when the id is above 0.
        bank = addAccount(QStringLiteral("工行"));
        account = addStockAccount(QStringLiteral("国信"), bank);
    }

    // Fills a request for the fixture's account, dated the scripted today. The name is the same
    // whatever the code, so tests vary only side, code, count, price and fees.
    TradeRequest trade(TradeSide side, const QString& code, int count, double price,
                       double commission = 0, double stamp = 0, double other = 0) const {
        TradeRequest r;
        r.side = side;
        r.stockAccountId = account;
        r.date = today();
        r.code = code;
        r.name = QStringLiteral("浦发银行");
        r.count = count;
        r.price = price;
        r.commission = commission;
        r.stamp = stamp;
        r.other = other;
        return r;
    }
    std::optional<PostedTrade> buy(const QString& code, int count, double price, double fees = 0) {
        // The single fees argument goes in as the commission; stamp and other stay 0. So buy(code,
        // 100, 10.0, 5) posts 100 shares at 10 with a commission of 5.
        return PostTrade(kUser, trade(TradeSide::Buy, code, count, price, fees));
    }
    std::optional<PostedTrade> sell(const QString& code, int count, double price, double fees = 0) {
        return PostTrade(kUser, trade(TradeSide::Sell, code, count, price, fees));
    }

    // The stored holding of the code in the account: count and cost; none when there is none.
    std::optional<std::pair<int, double>> holding(const QString& code) const {
        Dataset ds;
        // The load is checked with EXPECT_TRUE so a failed load is reported, while the function
        // still returns nullopt through the inactive check below.
        EXPECT_TRUE(ui::LoadTable(ds, kStockHoldTable, HoldingFilter(kUser, account, code)));
        if (!ds.active() || ds.isEmpty()) return std::nullopt;
        // A second row for the same code and account is reported, but the values of the row the
        // dataset is on are still returned.
        EXPECT_EQ(ds.recordCount(), 1) << "one holding per code and account";
        return std::pair{ds.field("Count").asInteger(), ds.field("StockHoldCost").asCurrency()};
    }

    struct StoredMovement {
        int kind;
        QString name;
        int amount;
        double price, money;
        int historyId;
    };
    // Reads the movement rows of the code in the fixture's account. An inactive dataset gives an
    // empty vector rather than a failure of its own.
    std::vector<StoredMovement> movements(const QString& code) const {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kStockHoldDetailTable, MovementFilter(account, code)));
        std::vector<StoredMovement> out;
        if (!ds.active()) return out;
        // Sorting by DetailID makes the vector follow the order in which the rows were written,
        // whatever order the table returns.
        ds.setIndexFieldNames("DetailID");
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back({ds.field("OperTypeID").asInteger(), ds.field("OperTypeName").asString(),
                           ds.field("Amount").asInteger(), ds.field("StockPrice").asCurrency(),
                           ds.field("Money").asCurrency(), ds.field("HistoryID").asInteger()});
        return out;
    }

    struct StoredJournalRow {
        int id;
        QString type;
        int count;
        double price, money, commission, charge;
    };
    // Reads the journal rows of the fixture's user and account, sorted by RecordID so that index 0
    // is the earliest row written.
    std::vector<StoredJournalRow> journal() const {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(
            ds, kStockHistoryTable,
            QStringLiteral("UserNum=%1 And StockAcountID=%2").arg(kUser).arg(account)));
        std::vector<StoredJournalRow> out;
        if (!ds.active()) return out;
        ds.setIndexFieldNames("RecordID");
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back({ds.field("RecordID").asInteger(), ds.field("HistoryType").asString(),
                           ds.field("StockCount").asInteger(), ds.field("StockPrice").asCurrency(),
                           ds.field("Money").asCurrency(), ds.field("Commision").asCurrency(),
                           ds.field("Charge").asCurrency()});
        return out;
    }
    // Reads the Balance stored in the account row; it is not recomputed from the journal.
    double balance() const { return stockAccountValue(account, "Balance").floatValue(); }

    // Every stored part of the tables a trade writes.
    static std::string tradeTables() {
        // The snapshot is compared before and after a post to show that a failed trade left all
        // four tables as they were.
        return pelmora::test::storedTables(
            {kStockHistoryTable, kStockHoldTable, kStockHoldDetailTable, kStockAccountTable});
    }

    // Both ids stay 0 until SetUp adds the accounts.
    int bank = 0;
    int account = 0;
};

}  // namespace pelmora::securities::test
