/*
 * Validates a distribution form, works out its cash, bonus and rights totals from the holding's
 * share count, and books them. PostDistribution loads the one holding row and computes the totals.
 * It refuses results beyond the 32-bit share range. planDistribution then chains each chosen kind
 * through ApplyMovement. writeDistribution stores the journal rows, the holding and the account
 * balance inside one save unit. Nothing is written until the whole plan exists.
 */
#include "securities/stock_dividend.h"

#include <limits>
#include <vector>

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

// Rounds v to currency precision by converting it to money units and back.
double atCurrencyPrecision(double v) { return MoneyOfUnits(MoneyUnits(v)); }

}  // namespace

std::optional<double> PerTenOf(const QString& text) {
    const std::optional<double> v = TypedNumber(text);
    // Values that TypedNumber rejects, and negative values, give nullopt; zero is accepted.
    if (!v || *v < 0) return std::nullopt;
    return v;
}

// Checks run in a fixed order and the message of the first failure is returned with out untouched;
// an empty result means out was filled.
QString ReadDistributionForm(const DistributionForm& form, Distribution& out) {
    Distribution d;
    d.code = form.code.trimmed();
    if (form.holdingId <= 0 || d.code.isEmpty()) return kStockRequired;
    if (!form.cash && !form.bonus && !form.rights) return kKindRequired;
    // An unchosen kind passes and leaves its per-ten empty, which makes TotalsOfDistribution and
    // planDistribution skip that kind.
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
        // A blank price or "0" gives kRightsPriceZero, while "-1" or unparsable text gives
        // kRightsPriceInvalid.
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

// Both the bonus and the rights shares are computed from the same shares count, not from each
// other; rightsMoney is the share count times the price, rounded to currency.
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

namespace {

// A distribution worked out before anything is written.
struct DistributionPlan {
    std::vector<HoldingBooking> bookings;  // of the kinds chosen: cash, bonus, rights
    HoldingState after;                    // the holding once every kind is booked
    bool newShares = false;                // bonus or rights: the holding changes
};

// Books each kind chosen on the holding as the kinds before it left it.
DistributionPlan planDistribution(const Distribution& d, const DistributionTotals& t,
                                  const HoldingState& before) {
    DistributionPlan plan;
    plan.after = before;
    // Only bonus or rights change the holding's count and cost; cash alone leaves the holding row
    // unedited.
    plan.newShares = d.bonusPerTen || d.rightsPerTen;
    const QString market = StockTypeOf(d.code);
    auto book = [&](JournalKind kind, int movementKind, double price, int64_t count, double money) {
        HoldingBooking b;
        JournalEntry& e = b.entry;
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
        b.movementKind = movementKind;
        // A cash dividend moves no shares, so ApplyMovement sees 0 shares while the journal entry
        // still records before.count.
        b.shares = movementKind == kCashDividendMovement ? 0 : int(count);
        plan.after = ApplyMovement(plan.after, {movementKind, b.shares, price});
        plan.bookings.push_back(b);
    };
    // Kinds are booked in the order cash, bonus, rights, each on the state the one before it left.
    if (d.cashPerTen) book(JournalKind::Dividend, kCashDividendMovement, 0, before.count, t.cash);
    if (d.bonusPerTen) book(JournalKind::BonusShares, kBonusMovement, 0, t.bonusShares, 0);
    if (d.rightsPerTen)
        book(JournalKind::RightsShares, kRightsMovement, d.rightsPrice, t.rightsShares,
             t.rightsMoney);
    return plan;
}

// The unit of work of a planned distribution: its rows, the holding, the account's balance.
bool writeDistribution(int userNum, int stockAccountId, const DistributionPlan& plan,
                       Dataset& holding) {
    // Journal rows go first; the holding is edited only for new shares but saved either way, and
    // the account balance is stored last.
    if (!WriteHoldingBookings(userNum, plan.bookings)) return false;
    if (plan.newShares) {
        holding.edit();
        holding.field("Count").setAsInteger(plan.after.count);
        holding.field("StockHoldCost").setAsCurrency(plan.after.cost);
        holding.post();
    }
    return ui::SaveTable(holding, kStockHoldTable) &&
           StoreStockAccountBalance(userNum, stockAccountId);
}

}  // namespace

std::optional<PostedDistribution> PostDistribution(int userNum, const Distribution& d) {
    platform::Prompter& prompter = platform::prompter();
    if (!HasTradeTables()) {
        prompter.information(kNoTradeTables);
        return std::nullopt;
    }
    Dataset holding;
    if (!ui::LoadMatchingRows(
            holding, kStockHoldTable,
            storage::UserFilter(userNum) + QStringLiteral(" And RecordID=%1 And StockAcountID=%2")
                                               .arg(d.holdingId)
                                               .arg(d.stockAccountId)) ||
        !holding.active())
        return std::nullopt;
    if (holding.isEmpty()) {
        prompter.information(kStockRequired);
        return std::nullopt;
    }
    const HoldingState before{holding.field("Count").asInt64(),
                              holding.field("StockHoldCost").asCurrency()};
    PostedDistribution posted;
    posted.totals = TotalsOfDistribution(d, before.count);
    const DistributionTotals& t = posted.totals;
    // Checked in 64-bit before the plan narrows counts to int: 2,000,000,000 held plus 200,000,000
    // bonus exceeds 2,147,483,647 and is refused.
    if (before.count + t.bonusShares + t.rightsShares > std::numeric_limits<int32_t>::max()) {
        prompter.information(kHoldingTooLarge);
        return std::nullopt;
    }
    const DistributionPlan plan = planDistribution(d, t, before);
    // A failed unit returns nullopt, with kDistributionSaveFailed handed to SaveInOneUnit.
    if (!ui::SaveInOneUnit(
            [&] { return writeDistribution(userNum, d.stockAccountId, plan, holding); },
            kDistributionSaveFailed))
        return std::nullopt;
    // The narrowing is within range because of the check above.
    posted.countAfter = int(plan.after.count);
    posted.costAfter = plan.after.cost;
    return posted;
}

}  // namespace pelmora::securities
