#pragma once
// Transfers between two of a user's accounts: one TransferInfo row and two TransferDetail
// booking rows (a "支出" on the source account, a "收入" on the target, both RecordType 4,
// Source "转帐", Remark "帐户转帐:" + source alias + "-->" + target alias). A transfer is no
// income or payout of the household: it never touches the ledger.
//
// Every change here goes through one unit of work: the transfer row, its booking rows and the
// marks of the accounts involved reach the data file together, or nothing does (the tables and
// the callers' datasets are then as before). The functions tell the user about a failure.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pelmora::ledger {

// A transfer as the plan scheduler and the dialogs hand it over.
struct TTransferRecord {
    int UserNum = 0;
    int SourceAccount = 0;
    int DestAccount = 0;
    QDateTime TransferDate;
    double Money = 0;
    QString Remark;  // at most 200 bytes; longer texts are cut
};

inline const QString kSameAccountMessage = QStringLiteral("源帐户跟目标帐户不能选择同一帐户！");
inline const QString kNoSourceMessage = QStringLiteral("请选择源帐户！");
inline const QString kNoTargetMessage = QStringLiteral("请选择目标帐户！");
inline const QString kZeroAmountMessage = QStringLiteral("转帐金额不能为0，请输入！");
inline const QString kTransferSaveFailed =
    QStringLiteral("转帐没有保存：数据文件写入失败，帐户余额没有改变。");

// The dialog's checks, in order: the same account on both sides (none on both counts as the
// same), a missing source, a missing target, no amount or an amount of 0. The message to show,
// or an empty text when the input may be posted.
QString CheckTransferInput(int sourceAccount, int destAccount, std::optional<double> amount);

// "帐户转帐:" + AccountAliasById(source) + "-->" + AccountAliasById(target).
QString TransferRemarkOf(int sourceAccount, int destAccount);

// AccountAlias of the current user's account with that RecordID; empty when there is none.
QString AccountAliasById(int accountId);

// Posts a transfer of the current user: its TransferInfo row (UserNum from the record), the two
// booking rows and the marks of both accounts, in one unit of work. No check of the input is
// made (the dialog makes them first). The new transfer's RecordID, or 0 when nothing was saved.
int AddTransfer(const TTransferRecord& record);
// Posts several transfers in one unit of work, as AddTransfer posts one. Their RecordIDs in
// order, empty when nothing was saved.
std::vector<int> AddTransfers(const std::vector<TTransferRecord>& records);

// Rewrites the current user's transfer `transferId` with the record's accounts, date, amount and
// remark: the TransferInfo row, its first "支出" booking row (to the source) and its first "收入"
// booking row (to the target), and marks the old and new accounts of both sides. False when
// nothing was saved (no such transfer, or the write failed).
bool ChangeTransfer(int transferId, const TTransferRecord& record);

// Deletes the current user's transfer `transferId`, all its booking rows, and marks the accounts
// they booked. False when nothing was deleted.
bool DeleteTransfer(int transferId);

// The bank side of a transfer between a bank account and a securities account: a booking row of
// the current user with TransferID 0 (no TransferInfo row belongs to it), RecordType 4 and
// Source "转帐". The securities transfers write and delete it inside their own unit of work.
struct SecuritiesBooking {
    int account = 0;  // the bank account's RecordID
    QDate date;
    QString type;     // "收入" (money back from the securities account) or "支出"
    double money = 0;
    QString remark;
};
// Appends the booking row and marks its account, inside the caller's unit of work when there is
// one. The row's RecordID; 0 when nothing was saved (the user was told).
int AddSecuritiesBooking(const SecuritiesBooking& booking);
// Deletes the current user's securities booking row (TransferID 0) with this RecordID and marks
// its account. True when the row is gone or was never there; false when the table could not be
// read or written. A booking row of a transfer between two accounts is left alone.
bool DeleteSecuritiesBooking(int bookingId);
// Moves the current user's securities booking row (TransferID 0) with this RecordID to `date`,
// keeping its time of day, and marks its account, inside the caller's unit of work when there is
// one. True when moved or when there is no such row; false when the table could not be read or
// written. A booking row of a transfer between two accounts is left alone.
bool MoveSecuritiesBooking(int bookingId, const QDate& date);

enum class BookingDeleteResult { Deleted, NotFound, SecuritiesSide, Failed };
inline const QString kSecuritiesSideMessage = QStringLiteral(
    "这是证券转帐的银行方记录，不能在此删除，请在证券转帐历史中删除该笔转帐！");
// Deletes the transfer that a booking row belongs to (DeleteTransfer). The bank side of a
// securities transfer (TransferID 0) is refused, since deleting it here would leave the
// securities side behind: it is deleted from the securities transfer history.
BookingDeleteResult DeleteTransferOfBooking(int bookingId);

}  // namespace pelmora::ledger
