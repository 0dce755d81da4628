#pragma once
// Ledger entries that other parts of the program post: what a loan, credit, debt, insurance,
// securities or goods window hands over, and the entries of income and payout plans. The
// dialog through which a user confirms such an entry is in linked_entry_dialog.h; this header
// holds the rules it uses and the writer of the entries that plans post by themselves.
//
// Every entry is written through the ledger's one row writer (AddLedgerEntries): the row with its
// stored copies, the running balance from its date on and the mark of its account reach the data
// file in one unit of work, or nothing does.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ledger/ledger_book.h"

namespace pelmora::ledger {

// An entry as the plan scheduler hands it over.
struct TFinanceRecord {
    int UserNum = 0;
    QString Type;         // "收入" or "支出"; empty counts as "支出"
    QDateTime RecordDate;
    double Money = 0;
    int FamilyMemberNum = 0;  // 0 = none
    int Account = 0;          // 0 = none
    QString Source;           // the category's name, at most 50 bytes
    int HappenTypeNum = 0;
    QString Remark;           // at most 200 bytes
};

// The kind words of the callers; each keeps its own defaults per record number.
inline const QString kLinkedOnLoan = QStringLiteral("OnLoan");
inline const QString kLinkedCredit = QStringLiteral("Credit");
inline const QString kLinkedDebt = QStringLiteral("Debt");
inline const QString kLinkedInsurance = QStringLiteral("Insurance");
inline const QString kLinkedGoods = QStringLiteral("Goods");
inline const QString kLinkedStock = QStringLiteral("Stock");

// The amount a linked entry offers for what its caller computed (an instalment, a profit, an early
// repayment): rounded to whole cents, as the household pays it; 1592.18016186842 gives 1592.18.
double LinkedAmount(double amount);

// The dialog's caption for a caller kind and direction ("还贷" for a kind without its own).
QString LinkedEntryCaption(const QString& kind, bool income);

// The user settings that remember, per kind and record number, the category (its RecordID) and
// the account (its RecordID) of the last entry confirmed: kind + "Source" + number and
// kind + "Account" + number ("OnLoanSource7", "GoodsAccount1").
QString LinkedSourceKey(const QString& kind, int recordNumber);
QString LinkedAccountKey(const QString& kind, int recordNumber);

inline const QString kChooseCategory = QStringLiteral("请选择收支分类！");
inline const QString kChooseAccount = QStringLiteral("请选择所属帐户！");
inline const QString kEnterAmount = QStringLiteral("请输入金额！");

// The dialog's checks in order: a category (by its name), an account, an amount. The message to
// show, or an empty text when the entry may be posted.
QString CheckLinkedEntry(const QString& source, int account, const QString& amountText);

// The caller's own saves that belong with a linked entry (say, the instalment it pays marked
// repaid, or a transfer that keeps the entry's RecordID): run inside the entry's unit of work
// once the entry was written, with the entry's new RecordID; false when they failed (having told
// the user), and then nothing is posted. They run while no dialog is open, so a unit of work is
// never held open across one.
using LinkedSaves = std::function<bool(int entryId)>;

// Posts a confirmed entry of the current user, with the caller's saves when given, in one unit
// of work, and once it was committed remembers the entry's category and account under the kind
// and record number. The new row's RecordID, 0 when nothing was saved (the user was told).
int PostLinkedEntry(const QString& kind, int recordNumber, const LedgerEntry& entry,
                    const LinkedSaves& alongside = {});

// The entry a plan's record describes: "支出" for an empty type, no account or member for ids
// below 1, the texts cut to their field sizes.
LedgerEntry EntryOfRecord(const TFinanceRecord& record);

// Posts a plan's entry without a dialog (see the header comment). The new row's RecordID, 0 when
// nothing was saved.
int AddFinanceRecord(const TFinanceRecord& record);
// The same for several entries of one user in one unit of work; their RecordIDs in order, empty
// when nothing was saved.
std::vector<int> AddFinanceRecords(int userNum, const std::vector<TFinanceRecord>& records);

}  // namespace pelmora::ledger
