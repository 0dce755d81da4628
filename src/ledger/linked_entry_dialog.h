#pragma once
// The linked-entry dialog TFm_AddPayOut: how loans, credits, debts, insurance, securities and
// goods post the ledger entry that goes with what they record, and how a plan that asks before
// it runs posts its entry.
//
// Calling it:
//   const int id = AddLinkedPayout(member, account, recordNumber, kLinkedInsurance, 120.0, date);
//   if (id > 0) { /* posted: `id` is the ledger row's RecordID */ }
// - member, account: RecordIDs in FamilyMember and AccountManage; −1 when the caller knows none.
// - recordNumber: the caller's own number (the loan's RecordID, the payment row's RecordID, 1 for
//   goods, −1 for a new credit or a stock transfer). The dialog remembers per kind and number the
//   category and account last confirmed (LinkedSourceKey/LinkedAccountKey) and starts from them.
// - kind: one of the kind words of linked_entry.h; it picks the caption.
// - amount: what the caller computed (a loan's instalment, a profit); the dialog offers it as
//   LinkedAmount, in whole cents: 1,592.18016186842 is offered as 1,592.18.
// The result is the new row's RecordID, or 0 when nothing was posted. Whatever the user did, the
// caller's account is marked for recomputation afterwards and the month totals are refreshed;
// after a post the open ledger window and account register are brought up to date.
//
// A caller whose own rows must reach the data file together with the entry hands their saves in
// as `alongside` (LinkedSaves, linked_entry.h): OK writes the entry and runs them in one unit of
// work after the dialog's checks, and commits both or neither. When that fails the user is told
// and the dialog stays open with what he typed, to try again or cancel. The caller opens no unit
// of work of its own around the dialog; when the result is 0 nothing of the entry or of its saves
// was written, and the caller decides what to store without an entry:
//   const int id = AddLinkedIncome(-1, bank, -1, kLinkedStock, profit, date, this,
//                                  [&](int entryId) { return WriteTransfer(plan, entryId); });
//   if (id <= 0) { /* no entry: WriteTransfer(plan, 0) on its own, or nothing */ }

#include <QDate>
#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "ledger/linked_entry.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class CategoryDropDown;

class TFm_AddPayOut final : public QDialog {
    Q_OBJECT
public:
    // The dialog for entries of direction `type` ("收入" or "支出") of the current user: the
    // category tree of that direction (two levels), the user's accounts (closed ones included)
    // and members.
    TFm_AddPayOut(const QString& type, QWidget* owner = nullptr);

    // Shows the entry to complete; `remember` names the kind and number whose defaults the
    // confirmed entry becomes.
    void setEntry(const LedgerEntry& entry, const QString& kind, int recordNumber);
    // The category and account remembered for the kind and number, over what setEntry showed:
    // the category's name from the tree (empty when the tree lacks it), the account when stored.
    void applyRememberedDefaults();
    // Labels the date "发生日期" (a plan's occurrence).
    void setPlanDateLabel();
    // The caller's saves that go into the confirmed entry's unit of work (PostLinkedEntry).
    void setAlongside(LinkedSaves alongside) { alongside_ = std::move(alongside); }

    // The RecordID of the posted entry; 0 until one was posted.
    int result() const { return posted_; }

    CategoryDropDown* categoryBox() const { return categoryBox_; }

private:
    void onOkClicked();
    LedgerEntry entryShown() const;

    QString type_;
    QString kind_;
    int recordNumber_ = 0;
    int posted_ = 0;
    LinkedSaves alongside_;
    engine::Dataset accounts_, members_;
    QLabel* dateLabel_;
    ui::DateEdit* dateEdit_;
    ui::CalcEdit* moneyEdit_;
    CategoryDropDown* categoryBox_;
    QComboBox* accountCombo_;
    QComboBox* memberCombo_;
    QPlainTextEdit* remarkEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// A payout ("支出") or an income ("收入") entry confirmed through the dialog (see above).
// `alongside`, when given, are the caller's own saves that reach the data file together with the
// entry, or not at all.
int AddLinkedPayout(int member, int account, int recordNumber, const QString& kind, double amount,
                    const QDate& date, QWidget* owner = nullptr, const LinkedSaves& alongside = {});
int AddLinkedIncome(int member, int account, int recordNumber, const QString& kind, double amount,
                    const QDate& date, QWidget* owner = nullptr, const LinkedSaves& alongside = {});

// A plan's entry shown for the user to confirm (caption "执行收支计划--" + type). The new row's
// RecordID, 0 when cancelled.
int ExecuteFinancePlan(const TFinanceRecord& record, QWidget* owner = nullptr);

}  // namespace pelmora::ledger
