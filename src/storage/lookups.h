#pragma once
// One-value lookups in the program's tables, the two watch-list writers and the full
// recomputation of the ledger's running balance.
//
// Every operation loads its table from the open data file into a scratch dataset of its own and
// frees it before returning, also when an exception passes; nothing is cached between calls.
// "The current user" is the user of appState().CurrentUserNum. Keys are compared exactly (texts
// byte for byte, numbers by value). When the data file does not hold the table yet, a lookup
// returns its empty result (empty text, 0, or the value named below) without any message; when
// the table cannot be read, LoadTable has already shown "文件打开出错!" and the lookup returns its
// empty result as well. An empty text key matches nothing.

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelmora::engine {
class Dataset;
}

namespace pelmora::storage {

// ---- code lists (shared by all users)
// StockName of the StockCode row whose StockCode is `code`.
QString StockNameOf(const QString& code);
// FundName of the first FundCode row whose FundCode is `code` (texts compared exactly, so
// "020001" and "20001" are different funds).
QString FundNameOf(const QString& code);

// ---- the current user's rows
// AccountAlias of the user's AccountManage row with that RecordID.
QString AccountAliasOf(int accountId);
// The same for an id kept as decimal text (the ledger's Account field); text that is not a
// whole number (including empty text, "no account") finds nothing.
QString AccountAliasOf(const QString& accountId);
// MemberName of the user's FamilyMember row with that RecordID.
QString MemberNameOf(int memberId);
// RecordID of the user's first FamilyMember row (stored order) named exactly `name`; 0 when none.
int MemberIdOf(const QString& name);
// MoneyAcountCode of the user's StockAccount row with that RecordID.
QString StockMoneyAccountOf(int stockAccountId);
// True when none of the user's StockHistory rows refers to the stock account (StockAcountID),
// and when there is no journal table at all. False when the journal cannot be read: an account
// is never reported unused on the strength of a journal that could not be looked at.
bool StockAccountUnused(int stockAccountId);
// Number of monthly instalments (Months) of the loan term with that MonthsType code; 0 when
// none. Term codes are unique only within one user, so only the current user's rows and the
// system terms (IsSys = 1) are considered: the current user's own row of the code wins (first in
// stored order, system or not), as in the loan editor's term list; otherwise the first system
// row of the code of any user, for a user whose term list was never seeded.
int MonthsOfType(int type);
// StockPrice of the current user's manual-price row of the code with the latest StockDate,
// whatever the order of entry; among rows of the same date the one entered last. 0 when the
// user has no row for the code.
double LastStockPrice(const QString& code);
// The same price of every code the current user has priced, read in one pass: for windows that
// show many codes at once. Codes without a row are absent.
QHash<QString, double> LatestStockPrices();

// ---- category tree (HappenType; ids are unique over all users, so no user filter)
// The ids of every category below the given one, depth first (each child followed by its own
// descendants, children in stored order), each id with a comma before and after it: ",7,9,8,".
// Empty text for a leaf or an unknown id. Every id appears once even in damaged data whose
// parent links form a cycle.
QString HappenTypeDescendants(int categoryId);
// The parent links of every category, read once: for work that needs the descendants of many
// categories without loading the table for each.
class CategoryLinks {
public:
    // Reads HappenType. False when it could not be read (LoadTable has reported it); a data file
    // without the table gives no links.
    bool load();
    // The ids HappenTypeDescendants lists, in its order.
    std::vector<int> descendants(int categoryId) const;

private:
    std::unordered_map<int, std::vector<int>> children_;
};
// The TypeName of every category from the top one down to the given one, each followed by
// "-->" ("日常支出-->餐饮-->早餐-->"). Empty text when the id does not exist. The walk up follows
// ParentNodeID while it is greater than 0 and names an existing row; in damaged data whose
// parent links form a cycle it stops at 64 names.
QString HappenTypePath(int categoryId);

// ---- watch lists
// Appends {code, name, PinyinInitials(name), current user, StockTypeOf(code)} to CustomStock and
// saves the table, unless the current user's watch list already holds the code; other users'
// rows are not looked at. Nothing happens when the data file has no
// CustomStock table or it cannot be read.
void AddCustomStock(const QString& code, const QString& name);
// The same for the fund watch list CustomFund: {code, name, PinyinInitials(name), current user}.
void AddCustomFund(const QString& code, const QString& name);

// ---- ledger
// Recomputes RealBalance of every ledger row (Quorvex) of the current user, in RecordDate,
// RecordID order: a running total starting at 0 to which each row's Money is added when its
// Type is "收入" and from which it is subtracted otherwise; a row without Money adds nothing
// but still takes the running total. Opening and adjustment rows count like any other. Other
// users' rows are left untouched. Saves the ledger table. Rows not yet saved by an open window
// are not seen. Does nothing when the data file has no ledger table or it cannot be read (the
// latter was reported by LoadTable).
void RecalcRealBalance();
// The same for any user, and from a day on: with a valid `from`, rows dated before that day keep
// their RealBalance and the running total starts from the last of them (0 when none); a row
// without a date counts as the earliest. Saves only when a balance changed, inside the caller's
// unit of work when there is one. False when the table could not be read or written.
bool RecalcRealBalanceOf(int userNum, const QDate& from = QDate());
// The same recomputation on a dataset already loaded: it must show every ledger row of the user
// dated on or after `from` (every row of the user when `from` is invalid) and, when he has rows
// before that day, at least the last of them in RecordDate, RecordID order; rows of other users
// are passed over. Neither its filter nor its order may depend on RealBalance. Edits only the rows whose balance changes and saves nothing; the current row
// stays where it was. True when a balance changed.
bool RecalcRealBalanceIn(engine::Dataset& ds, int userNum, const QDate& from = QDate());
// What RecalcRealBalanceIn changes, without changing it: the RealBalance field and the view
// positions of the rows whose balance changes, each with its new balance. `carried` is where the
// running total starts when the dataset shows no row of the user before `from`: the balance of
// the last such row, which the caller knows from elsewhere (0 when he has none).
struct RealBalanceChanges {
    int field = -1;
    std::vector<std::pair<int, double>> rows;
};
RealBalanceChanges RealBalanceChangesIn(engine::Dataset& ds, int userNum, const QDate& from = QDate(),
                                        std::optional<double> carried = std::nullopt);
// RecalcRealBalanceIn and SaveTable of the ledger in one save, the balances written where the
// rows lie (SaveTableWithFloats) rather than into copies of them. False when the save failed (the
// user was told; the dataset holds the balances as changes not saved).
bool SaveRecalculatedRealBalance(engine::Dataset& ds, int userNum, const QDate& from = QDate(),
                                 std::optional<double> carried = std::nullopt);

}  // namespace pelmora::storage
