/*
 * Reads one user's figures from the account, securities, goods, credit, debt and loan tables and
 * turns them into the rows and totals of the balance sheet. ReadSheetInputs calls the readers in
 * turn, advances the progress sink as it goes, and records each item that had rows it could not
 * read in SheetInputs::unread. A BalanceSheet made from those inputs gives each holding without a
 * known price one quote request, shared by holdings of the same kind and code, and applyQuote
 * stores the answers that securitiesSum then reads. Every row is rounded once to whole cents by
 * rowUnits, and the totals are summed from those integer units with MoneySum, so a row past
 * kRowLimit counts as 0 and is reported by beyondLimit.
 */
#include "balance_sheet/balance_sheet.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

#include "base/gbk.h"
#include "goods/goods_summary.h"
#include "ledger/account_balance.h"
#include "liabilities/claims_rules.h"
#include "liabilities/loan_book.h"
#include "platform/format.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_lists.h"
#include "ui/progress_sink.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::balance_sheet {

using engine::Dataset;
using engine::Value;

namespace {

using storage::UserFilter;

// A value that is neither a float nor an int, such as a null, reads as 0, so a missing amount adds
// nothing to a sum.
double numberOf(const Value& v) {
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    return 0;
}

// Stored text is GBK bytes; any other value gives an empty string.
QString textOf(const Value& v) { return v.isBytes() ? gbk::toUnicode(v.bytes()) : QString(); }

// The user's rows of a table, for reading only. False when it cannot be read (LoadTable told
// the user); true with an inactive dataset when the data file has no such table.
bool loadUserRows(Dataset& ds, const char* table, int userNum) {
    return ui::LoadMatchingRows(ds, table, UserFilter(userNum));
}

// Each item is recorded at most once; ReadSheetInputs sorts the list at the end, so the order of
// the calls does not matter.
void markUnread(SheetInputs& in, Item item) {
    if (std::find(in.unread.begin(), in.unread.end(), item) == in.unread.end())
        in.unread.push_back(item);
}

// Σ `field` over the user's rows of `table`, as stored; `item` is unread when the rows cannot be.
double sumOfField(const char* table, const char* field, int userNum, Item item, SheetInputs& in) {
    Dataset ds;
    if (!loadUserRows(ds, table, userNum)) {
        markUnread(in, item);
        return 0;
    }
    // An inactive dataset, meaning the table is absent, or a missing field gives 0 without marking
    // the item unread, because nothing failed to read.
    const int f = ds.active() ? ds.fieldIndex(field) : -1;
    if (f < 0) return 0;
    double sum = 0;
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) sum += numberOf(ds.valueAt(pos, f));
    return sum;
}

// Compares the stored GBK bytes with the encoded kind names, which are built once on the first
// call; an unmatched kind gives none and the row is not counted.
std::optional<Item> accountItemOf(const std::string& typeBytes) {
    static const std::string cash = gbk::fromUnicode(kCashAccount),
                             current = gbk::fromUnicode(kCurrentAccount),
                             timeDeposit = gbk::fromUnicode(kTimeDepositAccount),
                             creditCard = gbk::fromUnicode(kCreditCardAccount);
    if (typeBytes == cash) return Item::Cash;
    if (typeBytes == current || typeBytes == timeDeposit) return Item::Deposits;
    if (typeBytes == creditCard) return Item::CreditCards;
    return std::nullopt;
}

double& accountSum(SheetInputs& in, Item item) {
    // accountItemOf yields only these three items, and each selects its own running sum.
    return item == Item::Cash ? in.cash : item == Item::Deposits ? in.deposits : in.creditCards;
}

// The balances of the user's cash, deposit and credit-card accounts, stale ones recomputed.
void readAccounts(int userNum, const QDate& today, SheetInputs& in) {
    Dataset ds;
    if (!loadUserRows(ds, ledger::kAccountTable, userNum)) {
        // All three account items come from this one table, so a failed read marks every one of
        // them unread.
        for (Item item : {Item::Cash, Item::Deposits, Item::CreditCards}) markUnread(in, item);
        return;
    }
    if (!ds.active()) return;
    const int fId = ds.fieldIndex("RecordID"), fType = ds.fieldIndex("AccountType"),
              fBalance = ds.fieldIndex("Balance"), fOpening = ds.fieldIndex("Money"),
              fStale = ds.fieldIndex("IsReCalcBalance");
    if (fType < 0 || fBalance < 0) return;
    struct Counted {
        Item item;
        int id;
        double balance;
    };
    std::vector<Counted> counted;
    std::map<int, double> staleOpenings;
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) {
        const Value type = ds.valueAt(pos, fType);
        if (!type.isBytes()) continue;
        const std::optional<Item> item = accountItemOf(type.bytes());
        if (!item) continue;
        // Without a RecordID field the id is 0, and the id > 0 test below then keeps the row from
        // being recomputed, so it counts at its cached balance.
        const int id = fId >= 0 ? int(numberOf(ds.valueAt(pos, fId))) : 0;
        counted.push_back({*item, id, numberOf(ds.valueAt(pos, fBalance))});
        // An account is recomputed only when its id is positive and IsReCalcBalance is exactly 1.
        // Its opening amount is taken from Money, or 0 when that field is missing, and stored
        // under its id.
        if (id > 0 && fStale >= 0 && numberOf(ds.valueAt(pos, fStale)) == 1)
            staleOpenings.emplace(id, fOpening >= 0 ? numberOf(ds.valueAt(pos, fOpening)) : 0);
    }
    std::optional<std::map<int, ledger::AccountFigures>> figures;
    if (!staleOpenings.empty())
        figures = ledger::ComputeAccountBalances(userNum, staleOpenings, today);
    for (Counted& c : counted) {
        // A stale account whose id the result lacks keeps its cached balance and is not marked
        // unread. For example, a cached 100 that is recomputed as 80 adds 80 to its item.
        if (staleOpenings.count(c.id)) {
            if (!figures)
                markUnread(in, c.item);  // counted at its cached balance
            else if (const auto found = figures->find(c.id); found != figures->end())
                c.balance = found->second.balance;
        }
        // Credit cards accumulate as stored, negative while money is owed; itemSum flips the sign.
        accountSum(in, c.item) += c.balance;
    }
}

// The user's holdings of one table with their known prices. False when they, or for stocks the
// manual prices, cannot be read.
bool readHoldings(const char* table, bool fund, int userNum, std::vector<Holding>& out) {
    Dataset ds;
    if (!loadUserRows(ds, table, userNum)) return false;
    if (!ds.active()) return true;
    const int fCode = ds.fieldIndex("StockCode"), fName = ds.fieldIndex("StockName"),
              fCount = ds.fieldIndex("Count"), fPrice = ds.fieldIndex("NewPrice");
    if (fCode < 0 || fCount < 0) return true;
    // manual starts as an empty map, so fund tables and empty stock tables succeed. When
    // LatestStockPrices gives none, every manual price reads 0, yet the holdings are still
    // collected before the function returns false.
    std::optional<QHash<QString, double>> manual = QHash<QString, double>{};
    if (!fund && !ds.isEmpty()) manual = securities::LatestStockPrices(userNum);
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) {
        Holding h;
        h.fund = fund;
        h.count = int64_t(numberOf(ds.valueAt(pos, fCount)));
        // The count is truncated to whole shares, so a row holding less than one share is skipped.
        if (h.count == 0) continue;
        h.code = textOf(ds.valueAt(pos, fCode));
        h.name = fName >= 0 ? textOf(ds.valueAt(pos, fName)) : QString();
        const double newPrice = fPrice >= 0 ? numberOf(ds.valueAt(pos, fPrice)) : 0;
        const double manualPrice = manual ? manual->value(h.code) : 0;
        // The price comes from ValueOfHolding, given the stored NewPrice and, for stocks only, the
        // manual price. A result of 0 or less makes the constructor queue the holding for a web
        // quote.
        h.knownPrice =
            securities::ValueOfHolding(h.count, 0, newPrice, fund ? 0 : manualPrice).price;
        out.push_back(std::move(h));
    }
    return manual.has_value();
}

}  // namespace

QString ItemName(Item item) {
    switch (item) {
        case Item::Cash:
            return QStringLiteral("现金");
        case Item::Deposits:
            return QStringLiteral("存款");
        case Item::CreditCards:
            return QStringLiteral("信用卡");
        case Item::Securities:
            return QStringLiteral("证券资产");
        case Item::Goods:
            return QStringLiteral("物品");
        case Item::Credits:
            return QStringLiteral("债权");
        case Item::Debts:
            return QStringLiteral("债务");
        case Item::Loans:
            return QStringLiteral("个人贷款");
    }
    return {};
}

bool IsLiability(Item item) {
    return item == Item::CreditCards || item == Item::Debts || item == Item::Loans;
}

std::optional<double> GoodsValue(int userNum) {
    std::vector<goods::GoodsTypeTotal> totals;
    if (!goods::LoadGoodsSummary(UserFilter(userNum), totals)) return std::nullopt;
    MoneySum sum;
    for (const goods::GoodsTypeTotal& t : totals) sum.add(t.priceUnits);
    // A sum past what can be held stays past the sheet's limit.
    return sum.overflowed() ? HUGE_VAL : MoneyOfUnits(sum.units());
}

SheetInputs ReadSheetInputs(int userNum, const QDate& today, ui::ProgressSink& progress) {
    SheetInputs in;
    progress.begin(10, 0, QStringLiteral("正在进行数据统计，请稍候。。。"));
    // The progress is hidden again however the reading ends.
    struct EndProgress {
        ui::ProgressSink& sink;
        ~EndProgress() { sink.end(); }
    } endProgress{progress};
    readAccounts(userNum, today, in);
    // The accounts take three progress steps, one for each of their items.
    for (int item = 0; item < 3; ++item) progress.advance();
    in.stockCash =
        sumOfField(securities::kStockAccountTable, "Balance", userNum, Item::Securities, in);
    // Stock cash and both holding tables all feed Item::Securities. Because || short-circuits, the
    // fund table is read only when the stock table succeeded.
    if (!readHoldings(securities::kStockHoldTable, false, userNum, in.holdings) ||
        !readHoldings(securities::kFundHoldTable, true, userNum, in.holdings))
        markUnread(in, Item::Securities);
    progress.advance();
    const std::optional<double> goods = GoodsValue(userNum);
    if (goods)
        in.goods = *goods;
    else
        markUnread(in, Item::Goods);
    progress.advance();
    in.credits = sumOfField(liabilities::TermsOf(liabilities::ClaimSide::Credit).infoTable,
                            "CDBanlance", userNum, Item::Credits, in);
    progress.advance();
    in.debts = sumOfField(liabilities::TermsOf(liabilities::ClaimSide::Debt).infoTable,
                          "CDBanlance", userNum, Item::Debts, in);
    progress.advance();
    const std::optional<double> loans = liabilities::OpenLoanPrincipal(userNum);
    if (loans)
        in.loanPrincipal = *loans;
    else
        markUnread(in, Item::Loans);
    progress.advance();
    // Items are marked in the order the readers run, so sorting by enum value puts the list in
    // sheet order.
    std::sort(in.unread.begin(), in.unread.end());
    return in;
}

// ---------------------------------------------------------------- the sheet

BalanceSheet::BalanceSheet(SheetInputs inputs) : inputs_(std::move(inputs)) {
    // requestOf_ gets exactly one entry per holding, in holding order, which securitiesSum and
    // unpriced index by position.
    requestOf_.reserve(inputs_.holdings.size());
    QHash<QString, int> indexOf;  // kind mark and code → request
    for (const Holding& h : inputs_.holdings) {
        if (h.knownPrice > 0) {
            requestOf_.push_back(-1);
            continue;
        }
        // The kind prefix keeps a stock and a fund that share a code apart. Stock "600000" and
        // fund "600000" become "S600000" and "F600000", two separate requests, while two stock
        // rows of "600000" share one request.
        const QString key = (h.fund ? QLatin1Char('F') : QLatin1Char('S')) + h.code;
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            found = indexOf.insert(key, int(requests_.size()));
            requests_.push_back(
                {h.code, h.fund ? securities::QuoteWay::AnyMarket : securities::QuoteWay::Stock});
        }
        requestOf_.push_back(*found);
    }
    // There is one unanswered slot per request, so quotesPending stays true until every request
    // has been applied once.
    answers_.resize(requests_.size());
}

void BalanceSheet::applyQuote(int index, const securities::QuoteResult& result) {
    // Returning early on an out-of-range or repeated index keeps answered_ counting each request
    // at most once.
    if (index < 0 || index >= int(answers_.size()) || answers_[size_t(index)].answered) return;
    Answer& a = answers_[size_t(index)];
    a.answered = true;
    // A failed or non-positive quote is stored as 0, which securitiesSum skips and unpriced
    // reports.
    a.price = !result.failed && result.price > 0 ? result.price : 0;
    ++answered_;
}

double BalanceSheet::securitiesSum() const {
    double sum = inputs_.stockCash;
    for (size_t i = 0; i < inputs_.holdings.size(); ++i) {
        const Holding& h = inputs_.holdings[i];
        const int request = requestOf_[i];
        // A quoted holding whose answer has not arrived yet has price 0, so it adds nothing until
        // applyQuote fills it.
        const double price = request < 0 ? h.knownPrice : answers_[size_t(request)].price;
        if (price > 0) sum += price * double(h.count);
    }
    return sum;
}

double BalanceSheet::itemSum(Item item) const {
    switch (item) {
        case Item::Cash:
            return inputs_.cash;
        case Item::Deposits:
            return inputs_.deposits;
        case Item::CreditCards:
            // Stored credit-card balances are negative while money is owed, so negating shows the
            // debt as a positive liability: a stored −1500.25 appears as 1500.25 under 负债.
            return -inputs_.creditCards;
        case Item::Securities:
            return securitiesSum();
        case Item::Goods:
            return inputs_.goods;
        case Item::Credits:
            return inputs_.credits;
        case Item::Debts:
            return inputs_.debts;
        case Item::Loans:
            return inputs_.loanPrincipal;
    }
    return 0;
}

std::optional<int64_t> BalanceSheet::rowUnits(Item item) const {
    const double sum = itemSum(item);
    // The negated comparison also rejects NaN, and HUGE_VAL from GoodsValue fails it as well.
    if (!(std::fabs(sum) <= kRowLimit)) return std::nullopt;  // NaN included
    // The sum is rounded to cents once and then held in ten-thousandths, so 12.3 becomes 123000
    // units.
    return MoneyUnits(RoundTo(sum, 2));
}

double BalanceSheet::asset(Item item) const {
    // Both columns read the same rounded row, so an item past the limit shows 0 in each.
    return IsLiability(item) ? 0 : MoneyOfUnits(shownUnits(item));
}

double BalanceSheet::liability(Item item) const {
    return IsLiability(item) ? MoneyOfUnits(shownUnits(item)) : 0;
}

double BalanceSheet::totalAssets() const {
    MoneySum sum;
    // Summing integer units makes each total equal to the sum of the rows as shown; because
    // kRowLimit is an eighth of the range, eight rows cannot overflow.
    for (Item item : kItems)
        if (!IsLiability(item)) sum.add(shownUnits(item));
    return MoneyOfUnits(sum.units());
}

double BalanceSheet::totalLiabilities() const {
    MoneySum sum;
    for (Item item : kItems)
        if (IsLiability(item)) sum.add(shownUnits(item));
    return MoneyOfUnits(sum.units());
}

double BalanceSheet::netAssets() const {
    MoneySum sum;
    // The net is computed in the same units, so it equals totalAssets() − totalLiabilities()
    // exactly.
    for (Item item : kItems) {
        if (IsLiability(item))
            sum.subtract(shownUnits(item));
        else
            sum.add(shownUnits(item));
    }
    return MoneyOfUnits(sum.units());
}

std::vector<Item> BalanceSheet::beyondLimit() const {
    std::vector<Item> out;
    for (Item item : kItems)
        if (!rowUnits(item)) out.push_back(item);
    return out;
}

std::vector<UnpricedHolding> BalanceSheet::unpriced() const {
    std::vector<UnpricedHolding> out;
    for (size_t i = 0; i < inputs_.holdings.size(); ++i) {
        const int request = requestOf_[i];
        if (request < 0) continue;
        // Only answered requests are reported; a holding whose quote is still pending is not yet
        // unpriced.
        const Answer& a = answers_[size_t(request)];
        if (a.answered && a.price <= 0)
            out.push_back({inputs_.holdings[i].code, inputs_.holdings[i].name});
    }
    return out;
}

bool BalanceSheet::incomplete() const {
    // Calls beyondLimit and unpriced again, so the result follows any quotes applied since the
    // last call.
    return !inputs_.unread.empty() || !beyondLimit().empty() || !unpriced().empty();
}

QString UnpricedNote(const std::vector<UnpricedHolding>& holdings, int shown) {
    if (holdings.empty()) return {};
    QStringList names;
    for (const UnpricedHolding& h : holdings) {
        // Names stop after `shown` entries. With 12 holdings and shown = 10, ten names are listed,
        // followed by "等共12只".
        if (int(names.size()) == shown) break;
        names << QStringLiteral("%1(%2，未计入)").arg(h.name.isEmpty() ? h.code : h.name, h.code);
    }
    QString note =
        QStringLiteral("数据不完整，以下证券未取得最新价格：") + names.join(QStringLiteral("、"));
    if (int(holdings.size()) > shown) note += QStringLiteral("等共%1只").arg(holdings.size());
    return note;
}

namespace {

QString itemNames(const std::vector<Item>& items) {
    QStringList names;
    for (Item item : items) names << ItemName(item);
    return names.join(QStringLiteral("、"));
}

}  // namespace

// The lines always come in this order: unread items, items past the limit, then unpriced holdings.
// The result is an empty string when all three are empty.
QString SheetNote(const BalanceSheet& sheet, int shownHoldings) {
    QStringList lines;
    if (!sheet.inputs().unread.empty())
        lines << QStringLiteral("数据不完整，以下项目有数据无法读取：") +
                     itemNames(sheet.inputs().unread);
    if (const std::vector<Item> beyond = sheet.beyondLimit(); !beyond.empty())
        lines << QStringLiteral("数据不完整，以下项目的金额超出可计算的范围，未计入：") +
                     itemNames(beyond);
    if (const QString holdings = UnpricedNote(sheet.unpriced(), shownHoldings); !holdings.isEmpty())
        lines << holdings;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pelmora::balance_sheet
