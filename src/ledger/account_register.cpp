/*
 * Keeps one user's accounts in a single dataset and implements the register's commands on its
 * current row. Loads filter by user, order rows by OrderNum and then recalculate balances. Each
 * command edits the current row, posts it and saves the table. When a save fails, postAndSave and
 * move discard the unsaved changes so the rows match the stored ones again. currentId returns 0 on
 * an empty or inactive dataset, which most commands use as their guard.
 */
#include "ledger/account_register.h"

#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

// Only an exact match with one of kAccountKinds selects a specific editor. Any other text, empty
// included, gives Plain.
AccountEditorKind EditorKindOf(const QString& accountType) {
    if (accountType == kAccountKinds[0]) return AccountEditorKind::Current;
    if (accountType == kAccountKinds[1]) return AccountEditorKind::Cash;
    if (accountType == kAccountKinds[2]) return AccountEditorKind::TimeDeposit;
    if (accountType == kAccountKinds[3]) return AccountEditorKind::CreditCard;
    return AccountEditorKind::Plain;
}

AccountRegister::AccountRegister(int userNum) : userNum_(userNum) {
    accounts_.addCalculatedField("RecID", engine::FieldType::Integer);
    accounts_.addCalculatedField("Income", engine::FieldType::Float);
    // Calculated per row: RecID is the row's record number, and Income is Balance − Money. For
    // example, 1500 − 1000 gives 500.
    accounts_.setOnCalcFields([](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        ds.field("Income").setAsFloat(ds.field("Balance").asCurrency() - ds.field("Money").asCurrency());
    });
}

// Loads only rows whose IsLogout is null. The index is set only when the load left the dataset
// active. recalc runs in either case, and the result is true only when the read succeeded and the
// dataset is active.
bool AccountRegister::loadOpen(const QDate& today) {
    const bool read = ui::LoadTable(
        accounts_, kAccountTable, QStringLiteral("(IsLogout is null) And ") + storage::UserFilter(userNum_));
    if (accounts_.active()) accounts_.setIndexFieldNames("OrderNum");
    recalc(today);
    return read && accounts_.active();
}

bool AccountRegister::loadAll(const QDate& today) {
    const bool read =
        ui::LoadTable(accounts_, kAccountTable, storage::UserFilter(userNum_));
    if (accounts_.active()) accounts_.setIndexFieldNames("OrderNum");
    recalc(today);
    return read && accounts_.active();
}

// The RecordID is captured before loadAll moves the cursor. The row is found again only when there
// was one.
void AccountRegister::refresh(const QDate& today) {
    const int remembered = currentId();
    loadAll(today);
    if (remembered > 0 && accounts_.active() && !accounts_.isEmpty())
        accounts_.locate("RecordID", Value(remembered));
}

int AccountRegister::recalc(const QDate& today) {
    return RecalcAccountBalances(accounts_, userNum_, today);
}

int AccountRegister::currentId() {
    if (!accounts_.active() || accounts_.isEmpty()) return 0;
    return accounts_.field("RecordID").asInteger();
}

// A pending insert or edit is settled by postOrDrop before the new row is appended. With an empty
// kind, AccountType stays blank, which makes a plain account.
void AccountRegister::append(const QString& kind) {
    if (!accounts_.active()) return;
    accounts_.postOrDrop();
    accounts_.append();
    accounts_.field("UserNum").setAsInteger(userNum_);
    accounts_.field("IsReCalcBalance").setAsInteger(1);
    if (kind.isEmpty()) return;
    accounts_.field("AccountType").setAsString(kind);
    if (EditorKindOf(kind) == AccountEditorKind::CreditCard) {
        accounts_.field("OverDraftIsAlert").setAsInteger(0);
        accounts_.field("CheckOutDay").setAsInteger(5);
        accounts_.field("PayDay").setAsInteger(25);
        accounts_.field("PreDays").setAsInteger(3);
    }
}

// A row already in insert or edit state is left as it is.
bool AccountRegister::edit() {
    if (currentId() == 0) return false;
    if (accounts_.state() == Dataset::State::Browse) accounts_.edit();
    return true;
}

// The alias is checked before the date, so only the first blank field is reported. A row without
// OrderNum gets its own RecordID after the first post, so RecordID 42 gets OrderNum 42. The cursor
// then returns to that row by RecordID.
bool AccountRegister::acceptEditor() {
    if (!accounts_.active()) return false;
    if (accounts_.field("AccountAlias").asString().trimmed().isEmpty()) {
        platform::prompter().information(kAliasRequired);
        return false;
    }
    if (accounts_.field("OpenAccountDate").asString().trimmed().isEmpty()) {
        platform::prompter().information(kOpenDateRequired);
        return false;
    }
    if (accounts_.state() == Dataset::State::Browse) accounts_.edit();
    accounts_.field("IsReCalcBalance").setAsInteger(1);
    accounts_.post();
    if (accounts_.field("OrderNum").isNull()) {
        const int id = accounts_.field("RecordID").asInteger();
        accounts_.edit();
        accounts_.field("OrderNum").setAsInteger(id);
        accounts_.post();
        accounts_.locate("RecordID", Value(id));
    }
    return ui::SaveTable(accounts_, kAccountTable);
}

void AccountRegister::cancelEditor() { storage::DiscardUnsaved(accounts_, kAccountTable); }

bool AccountRegister::remove() { return ui::DeleteCurrentAndSave(accounts_, kAccountTable, true); }

bool AccountRegister::postAndSave() {
    accounts_.post();
    if (ui::SaveTable(accounts_, kAccountTable)) return true;
    storage::DiscardUnsaved(accounts_, kAccountTable);
    return false;
}

bool AccountRegister::closeAccount() {
    if (currentId() == 0) return false;
    // Any answer other than Yes leaves the row untouched.
    if (platform::prompter().ask(platform::MessageKind::Information, kCloseQuestion,
                                 platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;
    accounts_.edit();
    accounts_.field("IsLogout").setAsInteger(1);
    return postAndSave();
}

bool AccountRegister::reopenAccount() {
    if (currentId() == 0) return false;
    accounts_.edit();
    // Clearing the field makes it null again, which loadOpen's "IsLogout is null" filter selects.
    accounts_.field("IsLogout").clear();
    return postAndSave();
}

bool AccountRegister::changeKind(const QString& kind) {
    if (currentId() == 0) return false;
    accounts_.edit();
    accounts_.field("AccountType").setAsString(kind);
    if (accounts_.field("OverDraftIsAlert").isNull()) accounts_.field("OverDraftIsAlert").setAsInteger(0);
    return postAndSave();
}

// Swaps OrderNum with the neighbour row. For example, the current row 3 with OrderNum 30 and step
// -1 meets row 2 with OrderNum 20: row 2 becomes 30 and the current row becomes 20. Equal numbers
// cannot be swapped, so the cursor returns and false is given. Each locate by RecordID brings the
// cursor back to the moved row after its OrderNum is rewritten.
bool AccountRegister::move(int step) {
    const int id = currentId();
    if (id == 0) return false;
    const int target = accounts_.recNo() + step;
    if (target < 1 || target > accounts_.recordCount()) return false;
    const int order = accounts_.field("OrderNum").asInteger();
    accounts_.setRecNo(target);
    const int otherOrder = accounts_.field("OrderNum").asInteger();
    if (otherOrder == order) {
        accounts_.locate("RecordID", Value(id));
        return false;
    }
    accounts_.edit();
    accounts_.field("OrderNum").setAsInteger(order);
    accounts_.post();
    accounts_.locate("RecordID", Value(id));
    accounts_.edit();
    accounts_.field("OrderNum").setAsInteger(otherOrder);
    accounts_.post();
    const bool saved = ui::SaveTable(accounts_, kAccountTable);
    if (!saved) storage::DiscardUnsaved(accounts_, kAccountTable);
    accounts_.locate("RecordID", Value(id));
    return saved;
}

}  // namespace pelmora::ledger
