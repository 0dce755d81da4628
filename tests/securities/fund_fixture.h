/*
 * Builds on the stock account fixture by making the two fund catalogue tables. It also gives
 * builders that fill a FundOrder for each kind of move, and a post helper that plans and writes an
 * order as kUser. Tests post an order and then call holding or balance, so each check reads what
 * was stored rather than in-memory state.
 */
#pragma once
// Fund holdings over securities accounts: the securities tables plus the fund list and the fund
// watch list, orders posted through the fund writers, and the stored holdings read back.

#include "securities/fund_lists.h"
#include "securities/fund_operations.h"
#include "securities/stock_account_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {

class FundTest : public StockAccountTest {
protected:
    // The base set-up must run first; the fund tables are then created empty for each test.
    void SetUp() override {
        StockAccountTest::SetUp();
        for (const char* t : {kFundCodeTable, kCustomFundTable})
            pelmora::test::createCatalogueTable(t);
    }

    static FundOrder order(JournalKind kind, int account, const QString& code,
                           const QDate& date = today()) {
        FundOrder o;
        o.kind = kind;
        o.stockAccountId = account;
        o.code = code;
        // Every order is named after its code, so tests never supply a name.
        o.name = QStringLiteral("基金") + code;
        o.date = date;
        return o;
    }
    // The amount is money paid in and the rate is a percent; both the rate of 0 and today's date
    // apply unless given.
    static FundOrder subscription(int account, const QString& code, double amount, double netValue,
                                  double rate = 0, const QDate& date = today()) {
        FundOrder o = order(JournalKind::FundSubscribe, account, code, date);
        o.amount = amount;
        o.netValue = netValue;
        o.ratePercent = rate;
        return o;
    }
    static FundOrder redemption(int account, const QString& code, int64_t units, double netValue,
                                double rate = 0, const QDate& date = today()) {
        FundOrder o = order(JournalKind::FundRedeem, account, code, date);
        o.units = units;
        o.netValue = netValue;
        o.ratePercent = rate;
        return o;
    }
    static FundOrder split(int account, const QString& code, double ratio,
                           const QDate& date = today()) {
        FundOrder o = order(JournalKind::FundSplit, account, code, date);
        o.ratio = ratio;
        return o;
    }
    static FundOrder dividend(int account, const QString& code, double amount,
                              const QDate& date = today()) {
        FundOrder o = order(JournalKind::FundDividend, account, code, date);
        o.amount = amount;
        return o;
    }

    // Plans and posts the order; the refusal's text when it was refused, empty when posted.
    static QString post(const FundOrder& o, PostedFundOrder* posted = nullptr) {
        FundPlan plan;
        // A refusal returns before anything is posted, so a refused order writes nothing through
        // this helper.
        if (const std::optional<FundRefusal> refusal = PlanFundOrder(kUser, o, plan))
            return refusal->text;
        const std::optional<PostedFundOrder> done = PostFundOrder(plan);
        EXPECT_TRUE(done.has_value());
        // posted is filled only when the post succeeded and the caller passed a pointer; a failed
        // post still returns an empty string after its expectation fails.
        if (done && posted) *posted = *done;
        return {};
    }

    struct StoredHolding {
        int id = 0;
        int64_t units = 0;
        double cost = 0;
    };
    // The stored holding of the code in the account; id 0 when there is none.
    static StoredHolding holding(int account, const QString& code) {
        Dataset ds;
        // The whole holding table is loaded and scanned, and the first row matching both account
        // and code is returned.
        EXPECT_TRUE(ui::LoadTable(ds, kFundHoldTable, QString()));
        for (ds.first(); ds.active() && !ds.eof(); ds.next())
            if (ds.field("StockAcountID").asInteger() == account &&
                ds.field("StockCode").asString() == code)
                return {ds.field("RecordID").asInteger(), ds.field("Count").asInt64(),
                        ds.field("StockHoldCost").asCurrency()};
        // No match gives the zero-initialised record: id 0, no units and cost 0.
        return {};
    }
    static double balance(int account) {
        return stockAccountValue(account, "Balance").floatValue();
    }
};

}  // namespace pelmora::securities::test
