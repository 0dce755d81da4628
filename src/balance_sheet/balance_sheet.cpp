#include "balance_sheet/balance_sheet.h"

#include <QHash>
#include <QStringList>
#include <map>

#include "base/gbk.h"
#include "exchange/progress_sink.h"
#include "goods/goods_summary.h"
#include "ledger/account_balance.h"
#include "liabilities/claims_rules.h"
#include "liabilities/loan_book.h"
#include "platform/format.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"

namespace pelmora::balance_sheet {

using engine::Dataset;
using engine::Value;

namespace {

using storage::UserFilter;

double numberOf(const Value& v) {
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    return 0;
}

QString textOf(const Value& v) { return v.isBytes() ? gbk::toUnicode(v.bytes()) : QString(); }

// The user's rows of a table, for reading only. False when the data file has no such table or
// it cannot be read (LoadTable has told the user).
bool loadUserRows(Dataset& ds, const char* table, int userNum) {
    return storage::LoadMatchingRows(ds, table, UserFilter(userNum)) && ds.active();
}

// Σ `field` over the user's rows of `table`, in ten-thousandths.
int64_t sumOfField(const char* table, const char* field, int userNum) {
    Dataset ds;
    if (!loadUserRows(ds, table, userNum)) return 0;
    const int f = ds.fieldIndex(field);
    if (f < 0) return 0;
    int64_t sum = 0;
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos)
        sum += MoneyUnits(numberOf(ds.valueAt(pos, f)));
    return sum;
}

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

// The balances of the user's cash, deposit and credit-card accounts, stale ones recomputed.
void readAccounts(int userNum, const QDate& today, SheetInputs& in) {
    Dataset ds;
    if (!loadUserRows(ds, ledger::kAccountTable, userNum)) return;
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
        const int id = fId >= 0 ? int(numberOf(ds.valueAt(pos, fId))) : 0;
        counted.push_back({*item, id, numberOf(ds.valueAt(pos, fBalance))});
        if (id > 0 && fStale >= 0 && numberOf(ds.valueAt(pos, fStale)) == 1)
            staleOpenings.emplace(id, fOpening >= 0 ? numberOf(ds.valueAt(pos, fOpening)) : 0);
    }
    if (!staleOpenings.empty()) {
        const auto figures = ledger::ComputeAccountBalances(userNum, staleOpenings, today);
        if (figures) {
            for (Counted& c : counted) {
                const auto found = figures->find(c.id);
                if (found != figures->end() && staleOpenings.count(c.id))
                    c.balance = found->second.balance;
            }
        }
    }
    for (const Counted& c : counted) {
        const int64_t units = MoneyUnits(c.balance);
        (c.item == Item::Cash       ? in.cash
         : c.item == Item::Deposits ? in.deposits
                                    : in.creditCards) += units;
    }
}

// The user's holdings of one table with their known prices.
void readHoldings(const char* table, bool fund, int userNum, std::vector<Holding>& out) {
    Dataset ds;
    if (!loadUserRows(ds, table, userNum)) return;
    const int fCode = ds.fieldIndex("StockCode"), fName = ds.fieldIndex("StockName"),
              fCount = ds.fieldIndex("Count"), fPrice = ds.fieldIndex("NewPrice");
    if (fCode < 0 || fCount < 0) return;
    QHash<QString, double> manual;
    if (!fund && !ds.isEmpty()) manual = securities::LatestStockPrices();
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) {
        Holding h;
        h.fund = fund;
        h.count = int64_t(numberOf(ds.valueAt(pos, fCount)));
        if (h.count == 0) continue;
        h.code = textOf(ds.valueAt(pos, fCode));
        h.name = fName >= 0 ? textOf(ds.valueAt(pos, fName)) : QString();
        const double newPrice = fPrice >= 0 ? numberOf(ds.valueAt(pos, fPrice)) : 0;
        h.knownPrice =
            fund ? (newPrice > 0 ? newPrice : 0)
                 : securities::ValueOfHolding(h.count, 0, newPrice, manual.value(h.code)).price;
        out.push_back(std::move(h));
    }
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

int64_t GoodsValueUnits(int userNum) {
    std::vector<goods::GoodsTypeTotal> totals;
    goods::LoadGoodsSummary(UserFilter(userNum), totals);
    int64_t units = 0;
    for (const goods::GoodsTypeTotal& t : totals) units += t.priceUnits;
    return units;
}

SheetInputs ReadSheetInputs(int userNum, const QDate& today, exchange::ProgressSink& progress) {
    SheetInputs in;
    progress.begin(10, 0, QStringLiteral("正在进行数据统计，请稍候。。。"));
    // The progress is hidden again however the reading ends.
    struct EndProgress {
        exchange::ProgressSink& sink;
        ~EndProgress() { sink.end(); }
    } endProgress{progress};
    readAccounts(userNum, today, in);
    for (int item = 0; item < 3; ++item) progress.advance();
    in.stockCash = sumOfField(securities::kStockAccountTable, "Balance", userNum);
    readHoldings(securities::kStockHoldTable, false, userNum, in.holdings);
    readHoldings(securities::kFundHoldTable, true, userNum, in.holdings);
    progress.advance();
    in.goods = GoodsValueUnits(userNum);
    progress.advance();
    in.credits = sumOfField(liabilities::TermsOf(liabilities::ClaimSide::Credit).infoTable,
                            "CDBanlance", userNum);
    progress.advance();
    in.debts = sumOfField(liabilities::TermsOf(liabilities::ClaimSide::Debt).infoTable,
                          "CDBanlance", userNum);
    progress.advance();
    in.loanPrincipal = MoneyUnits(liabilities::OpenLoanPrincipal(userNum).value_or(0));
    progress.advance();
    return in;
}

// ---------------------------------------------------------------- the sheet

BalanceSheet::BalanceSheet(SheetInputs inputs) : inputs_(std::move(inputs)) {
    requestOf_.reserve(inputs_.holdings.size());
    QHash<QString, int> indexOf;  // kind mark and code → request
    for (const Holding& h : inputs_.holdings) {
        const QString key = (h.fund ? QLatin1Char('F') : QLatin1Char('S')) + h.code;
        auto found = indexOf.constFind(key);
        if (found == indexOf.cend()) {
            found = indexOf.insert(key, int(requests_.size()));
            requests_.push_back(
                {h.code, h.fund ? securities::QuoteWay::AnyMarket : securities::QuoteWay::Stock});
        }
        requestOf_.push_back(*found);
    }
    answers_.resize(requests_.size());
}

void BalanceSheet::applyQuote(int index, const securities::QuoteResult& result) {
    if (index < 0 || index >= int(answers_.size()) || answers_[size_t(index)].answered) return;
    Answer& a = answers_[size_t(index)];
    a.answered = true;
    a.failed = result.failed;
    a.price = !result.failed && result.price > 0 ? result.price : 0;
    ++answered_;
}

int64_t BalanceSheet::securitiesUnits() const {
    int64_t units = inputs_.stockCash;
    for (size_t i = 0; i < inputs_.holdings.size(); ++i) {
        const Holding& h = inputs_.holdings[i];
        const Answer& a = answers_[size_t(requestOf_[i])];
        const double price = a.price > 0 ? a.price : h.knownPrice;
        if (price > 0) units += MoneyUnits(price * double(h.count));
    }
    return units;
}

int64_t BalanceSheet::itemUnits(Item item) const {
    switch (item) {
        case Item::Cash:
            return inputs_.cash;
        case Item::Deposits:
            return inputs_.deposits;
        case Item::CreditCards:
            return -inputs_.creditCards;
        case Item::Securities:
            return securitiesUnits();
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

double BalanceSheet::asset(Item item) const {
    return IsLiability(item) ? 0 : MoneyOfUnits(itemUnits(item));
}

double BalanceSheet::liability(Item item) const {
    return IsLiability(item) ? MoneyOfUnits(itemUnits(item)) : 0;
}

double BalanceSheet::totalAssets() const {
    int64_t units = 0;
    for (Item item : kItems)
        if (!IsLiability(item)) units += itemUnits(item);
    return MoneyOfUnits(units);
}

double BalanceSheet::totalLiabilities() const {
    int64_t units = 0;
    for (Item item : kItems)
        if (IsLiability(item)) units += itemUnits(item);
    return MoneyOfUnits(units);
}

double BalanceSheet::netAssets() const {
    int64_t units = 0;
    for (Item item : kItems) units += IsLiability(item) ? -itemUnits(item) : itemUnits(item);
    return MoneyOfUnits(units);
}

std::vector<UnpricedHolding> BalanceSheet::unpriced() const {
    std::vector<UnpricedHolding> out;
    for (size_t i = 0; i < inputs_.holdings.size(); ++i) {
        const Holding& h = inputs_.holdings[i];
        const Answer& a = answers_[size_t(requestOf_[i])];
        if (!a.answered || a.price > 0) continue;
        if (a.failed || h.knownPrice <= 0) out.push_back({h.code, h.name, h.knownPrice});
    }
    return out;
}

QString UnpricedNote(const std::vector<UnpricedHolding>& holdings, int shown) {
    if (holdings.empty()) return {};
    QStringList names;
    for (const UnpricedHolding& h : holdings) {
        if (int(names.size()) == shown) break;
        names << QStringLiteral("%1(%2，%3)")
                     .arg(h.name.isEmpty() ? h.code : h.name, h.code,
                          h.lastPrice > 0 ? QStringLiteral("按最近价格计")
                                          : QStringLiteral("未计入"));
    }
    QString note =
        QStringLiteral("数据不完整，以下证券未取得最新价格：") + names.join(QStringLiteral("、"));
    if (int(holdings.size()) > shown) note += QStringLiteral("等共%1只").arg(holdings.size());
    return note;
}

}  // namespace pelmora::balance_sheet
