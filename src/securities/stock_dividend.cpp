#include "securities/stock_dividend.h"

#include <limits>

#include "platform/format.h"
#include "platform/seams.h"
#include "securities/stock_accounts.h"
#include "securities/stock_holding.h"
#include "securities/stock_lists.h"
#include "securities/stock_trades.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;

namespace {

double atCurrencyPrecision(double v) { return MoneyOfUnits(MoneyUnits(v)); }

}  // namespace

std::optional<double> PerTenOf(const QString& text) {
    const std::optional<double> v = TypedNumber(text);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

QString ReadDistributionForm(const DistributionForm& form, Distribution& out) {
    Distribution d;
    d.code = form.code.trimmed();
    if (form.holdingId <= 0 || d.code.isEmpty()) return kStockRequired;
    if (!form.cash && !form.bonus && !form.rights) return kKindRequired;
    auto perTen = [](bool chosen, const QString& text, std::optional<double>& into) {
        if (!chosen) return true;
        into = PerTenOf(text);
        return into.has_value();
    };
    if (!perTen(form.cash, form.cashPerTen, d.cashPerTen) ||
        !perTen(form.bonus, form.bonusPerTen, d.bonusPerTen) ||
        !perTen(form.rights, form.rightsPerTen, d.rightsPerTen))
        return kPerTenInvalid;
    if (form.rights) {
        const std::optional<double> price = TypedNumber(form.rightsPrice);
        if (form.rightsPrice.trimmed().isEmpty() || (price && *price == 0)) return kRightsPriceZero;
        if (!price || *price < 0) return kRightsPriceInvalid;
        d.rightsPrice = *price;
    }
    if (!form.date.isValid()) return kDistributionDateRequired;
    d.stockAccountId = form.stockAccountId;
    d.holdingId = form.holdingId;
    d.name = form.name.trimmed();
    d.date = form.date;
    out = d;
    return {};
}

DistributionTotals TotalsOfDistribution(const Distribution& d, int64_t shares) {
    DistributionTotals t;
    if (d.cashPerTen) t.cash = atCurrencyPrecision(CashDividendTotal(*d.cashPerTen, shares));
    if (d.bonusPerTen) t.bonusShares = NewSharesPerTen(*d.bonusPerTen, shares);
    if (d.rightsPerTen) {
        t.rightsShares = NewSharesPerTen(*d.rightsPerTen, shares);
        t.rightsMoney = atCurrencyPrecision(double(t.rightsShares) * d.rightsPrice);
    }
    return t;
}

std::optional<PostedDistribution> PostDistribution(int userNum, const Distribution& d) {
    platform::Prompter& prompter = platform::prompter();
    if (!HasTradeTables()) {
        prompter.information(kNoTradeTables);
        return std::nullopt;
    }
    Dataset holding;
    if (!ui::LoadMatchingRows(holding, kStockHoldTable,
                                   QStringLiteral("UserNum=%1 And RecordID=%2 And StockAcountID=%3")
                                       .arg(userNum)
                                       .arg(d.holdingId)
                                       .arg(d.stockAccountId)) ||
        !holding.active())
        return std::nullopt;
    if (holding.isEmpty()) {
        prompter.information(kStockRequired);
        return std::nullopt;
    }
    const int64_t shares = holding.field("Count").asInt64();
    PostedDistribution posted;
    posted.totals = TotalsOfDistribution(d, shares);
    const DistributionTotals& t = posted.totals;
    if (shares + t.bonusShares + t.rightsShares > std::numeric_limits<int32_t>::max()) {
        prompter.information(kHoldingTooLarge);
        return std::nullopt;
    }
    const QString market = StockTypeOf(d.code);
    HoldingState state{shares, holding.field("StockHoldCost").asCurrency()};

    const bool saved = ui::SaveInOneUnit(
        [&] {
            Dataset journal, details;
            if (!LoadJournalForAppend(journal) || !LoadMovementsForAppend(details)) return false;
            // One kind: its journal row and its movement, and the holding it changes.
            auto book = [&](JournalKind kind, int movementKind, double price, int64_t count,
                            double money) {
                JournalEntry e;
                e.stockAccountId = d.stockAccountId;
                e.kind = kind;
                e.date = d.date;
                e.amount = money;
                e.accountText = QString::number(d.stockAccountId);
                e.stockType = market;
                e.stockCode = d.code;
                e.stockName = d.name;
                e.price = price;
                e.count = int(count);
                if (kind != JournalKind::Dividend) {
                    e.commission = 0.0;
                    e.charge = 0.0;
                }
                MovementRow row;
                row.kind = movementKind;
                row.date = d.date;
                row.code = d.code;
                row.name = d.name;
                row.amount = movementKind == kCashDividendMovement ? 0 : int(count);
                row.price = price;
                row.money = SignedMoneyOf(kind, money);
                row.stockAccountId = d.stockAccountId;
                row.historyId = AppendJournalRow(journal, userNum, e);
                AppendMovementRow(details, row);
                state = ApplyMovement(state, {movementKind, row.amount, price});
            };
            if (d.cashPerTen) book(JournalKind::Dividend, kCashDividendMovement, 0, shares, t.cash);
            if (d.bonusPerTen) book(JournalKind::BonusShares, kBonusMovement, 0, t.bonusShares, 0);
            if (d.rightsPerTen)
                book(JournalKind::RightsShares, kRightsMovement, d.rightsPrice, t.rightsShares,
                     t.rightsMoney);
            if (d.bonusPerTen || d.rightsPerTen) {
                holding.edit();
                holding.field("Count").setAsInteger(state.count);
                holding.field("StockHoldCost").setAsCurrency(state.cost);
                holding.post();
            }
            return ui::SaveTable(journal, kStockHistoryTable) &&
                   ui::SaveTable(details, kStockHoldDetailTable) &&
                   ui::SaveTable(holding, kStockHoldTable) &&
                   StoreStockAccountBalance(userNum, d.stockAccountId);
        },
        kDistributionSaveFailed);
    if (!saved) return std::nullopt;
    posted.countAfter = int(state.count);
    posted.costAfter = state.cost;
    return posted;
}

}  // namespace pelmora::securities
