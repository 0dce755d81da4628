/*
 * Implements the rules and the writers of linked entries. Each write goes through
 * AddLedgerEntries. PostLinkedEntry wraps it, together with the caller's saves, in one
 * SaveInOneUnit call, and only after that succeeds does it store the category and account as the
 * defaults for the kind and record number. AddFinanceRecord and AddFinanceRecords convert plan
 * records through EntryOfRecord and then write them the same way, with no dialog and no remembered
 * defaults.
 */
#include "ledger/linked_entry.h"

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "platform/format.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

QString LinkedEntryCaption(const QString& kind, bool income) {
    struct Captions {
        const QString& kind;
        const char16_t* payout;
        const char16_t* income;
    };
    // A null text means that kind has no caption of its own in that direction. For example,
    // kLinkedGoods with income finds null, the loop moves on, and "还贷" is returned. Kinds not
    // listed here, such as kLinkedOnLoan, also get "还贷".
    static const Captions captions[] = {
        {kLinkedCredit, u"借出债款支出", u"还贷"},
        {kLinkedDebt, u"归还贷款支出", u"借入债款收入"},
        {kLinkedInsurance, u"添加保险明细", u"添加保险明细"},
        {kLinkedGoods, u"购置物品支出", nullptr},
        {kLinkedStock, nullptr, u"股票收益收入"},
    };
    for (const Captions& c : captions) {
        if (c.kind != kind) continue;
        const char16_t* text = income ? c.income : c.payout;
        if (text) return QString::fromUtf16(text);
    }
    return QStringLiteral("还贷");
}

double LinkedAmount(double amount) { return RoundTo(amount, 2); }

QString LinkedSourceKey(const QString& kind, int recordNumber) {
    return kind + QStringLiteral("Source") + QString::number(recordNumber);
}

QString LinkedAccountKey(const QString& kind, int recordNumber) {
    return kind + QStringLiteral("Account") + QString::number(recordNumber);
}

QString CheckLinkedEntry(const QString& source, int account, const QString& amountText) {
    // The first failing check wins. The amount is only checked for being non-blank text, so "0"
    // passes.
    if (source.trimmed().isEmpty()) return kChooseCategory;
    if (account <= 0) return kChooseAccount;
    if (amountText.trimmed().isEmpty()) return kEnterAmount;
    return {};
}

int PostLinkedEntry(const QString& kind, int recordNumber, const LedgerEntry& entry,
                    const LinkedSaves& alongside) {
    std::vector<int> ids;
    const bool ok = ui::SaveInOneUnit(
        [&] {
            ids = AddLedgerEntries(appState().CurrentUserNum, {entry});
            // An empty id list or a failing caller save makes the unit report failure, and the
            // function then returns 0.
            return !ids.empty() && (!alongside || alongside(ids.front()));
        },
        kLedgerSaveFailed);
    if (!ok) return 0;
    // These settings are written only after the unit succeeded, so a failed post leaves the old
    // defaults in place. The category is kept by its id (happenTypeNum), which
    // applyRememberedDefaults later looks up in the tree to get its name.
    storage::WriteUserSetting(LinkedAccountKey(kind, recordNumber), QString::number(entry.account));
    storage::WriteUserSetting(LinkedSourceKey(kind, recordNumber),
                              QString::number(entry.happenTypeNum));
    return ids.front();
}

LedgerEntry EntryOfRecord(const TFinanceRecord& r) {
    LedgerEntry e;
    e.date = r.RecordDate.date();
    e.type = r.Type.trimmed().isEmpty() ? kPayout : r.Type;
    e.money = r.Money;
    e.source = gbk::cutText(r.Source, 50);
    e.happenTypeNum = r.HappenTypeNum;
    e.remark = gbk::cutText(r.Remark, 200);
    e.account = r.Account > 0 ? r.Account : 0;
    e.familyMember = r.FamilyMemberNum > 0 ? r.FamilyMemberNum : 0;
    return e;
}

std::vector<int> AddFinanceRecords(int userNum, const std::vector<TFinanceRecord>& records) {
    std::vector<LedgerEntry> entries;
    entries.reserve(records.size());
    for (const TFinanceRecord& r : records) entries.push_back(EntryOfRecord(r));
    return AddLedgerEntries(userNum, entries);
}

int AddFinanceRecord(const TFinanceRecord& record) {
    // Uses the record's own UserNum, whereas PostLinkedEntry always posts for the current user.
    const std::vector<int> ids = AddFinanceRecords(record.UserNum, {record});
    return ids.empty() ? 0 : ids.front();
}

}  // namespace pelmora::ledger
