/*
 * Holds the entry editor's logic that needs no window. Defaults are read from and written to the
 * user settings, and a default category name is turned into an id by searching HappenType. The
 * balance comes from ComputeAccountBalance at today's date. ValidateEntry runs the save checks,
 * and SaveEditorEntry hands the entry to the ledger writer.
 */
#include "ledger/entry_editing.h"

#include <cmath>

#include "ledger/account_balance.h"
#include "ledger/category_tree.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {

const QString kDefaultAccountKey = QStringLiteral("DefaultAccount");
const QString kDefaultMemberKey = QStringLiteral("DefaultMember");

// Parses a stored id: " 12 " gives 12, while "abc", "0" and "-3" give 0.
int idOfText(const QString& text) {
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// Amounts are currency values: four decimals.
double currency(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

QString ReadDefaultAccount() {
    QString value = storage::ReadUserSetting(kDefaultAccountKey);
    if (value.trimmed().isEmpty()) {
        // Copies the registry value into the user setting, so later reads find it there.
        value = platform::ReadRegSetting(kDefaultAccountKey);
        storage::WriteUserSetting(kDefaultAccountKey, value);
    }
    return value;
}

int DefaultAccountId() { return idOfText(ReadDefaultAccount()); }

int DefaultMemberId() { return idOfText(storage::ReadUserSetting(kDefaultMemberKey)); }

QString DefaultCategoryKey(const QString& type) {
    return type == kIncome ? QStringLiteral("DefaultIncomeType") : QStringLiteral("DefaultPayOutType");
}

void WriteDefault(const QString& key, const QString& value) { storage::WriteUserSetting(key, value); }

CategoryRef FindCategoryByName(int userNum, const QString& type, const QString& name) {
    CategoryRef found{0, name, type};
    if (name.trimmed().isEmpty()) return found;
    engine::Dataset ds;
    const QString filter = storage::UserFilter(userNum) + QStringLiteral(" And Type=") + storage::QuotedFilterText(type);
    if (!ui::LoadTable(ds, kHappenTypeTable, filter) || !ds.active()) return found;
    // Ordered by OrderNum so the first match is the first in sibling order; names compare exactly,
    // without trimming.
    ds.setIndexFieldNames("OrderNum");
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.field("TypeName").asString() == name) {
            found.id = ds.field("RecordID").asInteger();
            return found;
        }
    }
    return found;
}

CategoryRef DefaultCategory(int userNum, const QString& type) {
    const QString name = storage::ReadUserSetting(DefaultCategoryKey(type));
    if (name.trimmed().isEmpty()) return CategoryRef{0, {}, type};
    return FindCategoryByName(userNum, type, name);
}

std::optional<double> AccountBalanceForEntry(int userNum, int accountId, double opening) {
    bool ok = true;
    // Today's date from the platform clock is passed as the date of the balance.
    const AccountFigures f = ComputeAccountBalance(userNum, accountId, opening, platform::clock().today(), &ok);
    if (!ok) return std::nullopt;
    return currency(f.balance);
}

QString BalanceText(double balance) { return FormatFloat(QStringLiteral("0.00"), balance); }

bool ValidateEntry(EntryForm& form) {
    platform::Prompter& prompter = platform::prompter();
    if (form.source.trimmed().isEmpty()) {
        prompter.information(kChooseCategory);
        return false;
    }
    if (form.type.trimmed().isEmpty()) form.type = kPayout;
    // Blank text and a missing parsed amount both refuse the entry.
    if (form.moneyText.trimmed().isEmpty() || !form.money) {
        prompter.information(kEnterAmount);
        return false;
    }
    if (form.balanceShown && !form.balanceText.isEmpty() && form.type == kPayout) {
        bool ok = false;
        const double balance = form.balanceText.toDouble(&ok);
        // Both sides are rounded to four decimals first: 150 against a shown 120.5 asks, while
        // 120.5 against 120.5 does not. Balance text that does not parse asks nothing.
        if (ok && currency(*form.money) > currency(balance) &&
            prompter.ask(platform::MessageKind::Information, kOverBalance, platform::Buttons::YesNo) !=
                platform::Answer::Yes)
            return false;
    }
    return true;
}

int SaveEditorEntry(int userNum, const LedgerEntry& entry, std::optional<int> current) {
    // A change returns the same id on success. An add returns the first id AddLedgerEntries gives
    // back, or 0 when it gave none.
    if (current) return ChangeLedgerEntry(userNum, *current, entry, OrderNumbering::FromRecordId) ? *current : 0;
    const std::vector<int> ids = AddLedgerEntries(userNum, {entry}, OrderNumbering::FromRecordId);
    return ids.empty() ? 0 : ids.front();
}

}  // namespace pelmora::ledger
