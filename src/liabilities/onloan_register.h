#pragma once
// The older borrow/lend register (table Onloan, per user): one flat list of dated amounts, each
// borrowed ("借入") or lent ("借出"). Its rows seeded the credits and debts when those tables were
// first created; its window TFm_Onloan keeps it. Unlike the other tables, the register's table is
// created by its window, and a table of the layout before users existed (no UserNum) is brought
// to the current layout there, its rows becoming the administrator's.

#include <QString>
#include <QStringList>

#include "engine/dataset.h"
#include "reports/engine/report.h"

namespace pelmora::liabilities {

inline constexpr char kOnloanTable[] = "Onloan";
inline const QString kBorrowedType = QStringLiteral("借入");
inline const QString kLentType = QStringLiteral("借出");
inline const QString kChooseOnloanType = QStringLiteral("请选择借贷类型！");
inline const QString kOnloanAmountEmpty = QStringLiteral("金额不能为空，请输入！");

// The two directions the editor offers in its drop-down, in its order; any other text may be
// typed.
const QStringList& OnloanTypes();
// Whether a row's Type is borrowed money: "借入", blanks around it ignored. Every other Type
// counts as lent.
bool IsBorrowed(const QString& type);

// The editor's checks: a direction (any text but blanks), then an amount > 0.
QString CheckOnloan(const QString& type, const QString& amountText);

// Makes the register's table ready: a stored table whose layout lacks UserNum is rebuilt in the
// current layout in one save, every row copied field by field by name (all but RecordID, so the
// rows are numbered anew in their stored order) and given UserNum 1; a missing table is created
// empty with the title "个人借贷管理". Nothing changes for a table of the current layout. False
// when the table could not be read or written (the user was told).
bool PrepareOnloanTable();

class OnloanRegister {
public:
    explicit OnloanRegister(int userNum);
    OnloanRegister(const OnloanRegister&) = delete;
    OnloanRegister& operator=(const OnloanRegister&) = delete;

    // PrepareOnloanTable, then the user's rows in RecordID order. False when they cannot be read.
    bool load();

    // Calculated fields: RecID (position), borrow (Money of a borrowed row), Loan (Money of any
    // other row) and banlance (Money borrowed, −Money lent).
    engine::Dataset& rows() { return rows_; }

    // A new row of the user in insert state; false when the list is not loaded.
    bool append();
    // The current row in edit state; false when the list is empty.
    bool edit();
    // Stores the posted row. False when it could not be saved (the row stays unsaved).
    bool save();
    // Deletes the current row after "您确信要删除当前记录吗？".
    bool remove();
    // Drops what was not saved and loads the user's rows again.
    void reload();

private:
    int userNum_;
    engine::Dataset rows_;
};

// The printed list "个人借贷明细" of the rows shown: ruled columns "序 号", "日  期", "借贷类型",
// "姓  名", "金  额", "原因", "备注", the totals "借入总计：", "借出总计：", "差额总计：" and the
// page numbers. The dataset must outlive the report.
reports::Report OnloanReport(engine::Dataset& rows);

}  // namespace pelmora::liabilities
