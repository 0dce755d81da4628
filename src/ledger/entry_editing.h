#pragma once
// What the entry editor decides without its window: the user's defaults (account, member and
// the category of each direction), the balance shown while a new entry is typed, the checks
// before a save and the save itself through the ledger's one writer.
//
// Defaults live in the user's settings (section "User:" + user number): "DefaultAccount" and
// "DefaultMember" hold ids as text, "DefaultIncomeType" and "DefaultPayOutType" category names.
// An empty value is no default.

#include <QString>
#include <optional>
#include <vector>

#include "ledger/ledger_book.h"

namespace pelmora::ledger {

inline const QString kChooseCategory = QStringLiteral("请选择收支分类！");
inline const QString kEnterAmount = QStringLiteral("请输入金额！");
inline const QString kBadEntryDate = QStringLiteral("日期输入有误！");
inline const QString kOverBalance = QStringLiteral("支出金额大于了帐户余额,请确认是否继续保存?");
inline const QString kPreferLeafCategory = QStringLiteral("收支分类请尽量选择最末级分类!");
inline const QString kDefaultSet = QStringLiteral("设置成功！");
inline const QString kDefaultCleared = QStringLiteral("取消成功！");

// ---- defaults
// "DefaultAccount" of the user; when it is blank, the registry value "DefaultAccount" is read,
// written into the user setting and returned.
QString ReadDefaultAccount();
// The id a default names; 0 for none (blank or not a positive number).
int DefaultAccountId();
int DefaultMemberId();
// The setting that holds the default category of a direction ("收入": "DefaultIncomeType",
// anything else "DefaultPayOutType").
QString DefaultCategoryKey(const QString& type);
void WriteDefault(const QString& key, const QString& value);

// A category of the user found by name among those of one direction (the first in OrderNum
// order when several share the name). id 0 when there is none.
struct CategoryRef {
    int id = 0;
    QString name;
    QString type;
};
CategoryRef FindCategoryByName(int userNum, const QString& type, const QString& name);
// The default category of the direction with its id, so that a new entry keeping it is saved
// with both Source and HappenTypeNum; an empty name when the user set none.
CategoryRef DefaultCategory(int userNum, const QString& type);

// ---- the balance panel
// The account's balance as the editor shows it: the opening amount plus the account's stored
// ledger and booking rows (the rule of ComputeAccountBalance), rounded to four decimals. The
// entry being edited counts with its stored values, a new one not at all. nullopt when a table
// could not be read.
std::optional<double> AccountBalanceForEntry(int userNum, int accountId, double opening);
// "0.00" text of a balance.
QString BalanceText(double balance);

// ---- checks and saving
struct EntryForm {
    QString source;
    QString type;            // set to "支出" by the check when blank
    QString moneyText;       // as typed
    std::optional<double> money;
    bool balanceShown = false;  // a new entry's balance panel
    QString balanceText;        // empty until computed
};
// The checks of 确定 and 保存并添加, in order: a category, a direction ("支出" when blank), an
// amount, and for a payout above the shown balance the question kOverBalance (No refuses).
// Equal amounts, incomes and changed entries (no balance shown) are never asked about. Zero and
// negative amounts pass. Tells the user why when it refuses.
bool ValidateEntry(EntryForm& form);

// Saves one entry in one unit of work: a new one (`current` empty) through AddLedgerEntries,
// which recomputes the running balance from its date, or a change of `current` through
// ChangeLedgerEntry. Rows, stored copies, the marks of the old and the new account and the
// recomputation go out together; a row without OrderNum gets its RecordID there. The entry's
// RecordID, 0 after a failure (nothing written).
int SaveEditorEntry(int userNum, const LedgerEntry& entry, std::optional<int> current);

}  // namespace pelmora::ledger
