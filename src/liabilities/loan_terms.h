#pragma once
// The user's loan terms (Months): twelve system rows (IsSys = 1) seeded per user, and his own.
// A loan stores the term's code (MonthsType), unique within the user; a new term gets the user's
// largest code plus 1. System rows are neither changed nor deleted, and neither is a term that
// one of the user's loans stores.

#include <QString>

#include "engine/dataset.h"
#include "ledger/reference_list.h"

namespace pelmora::liabilities {

inline const QString kSystemTermNoEdit = QStringLiteral("系统分类不能编辑！");
inline const QString kSystemTermNoDelete = QStringLiteral("系统分类不能删除！");
inline const QString kTermInUseNoEdit = QStringLiteral("该期限已被贷款使用，不能修改！");
inline const QString kTermInUseNoDelete = QStringLiteral("该期限已被贷款使用，不能删除！");
inline const QString kTermMonthsTooFew = QStringLiteral("期限必须大于0!");

// The largest MonthsType among the rows of the dataset plus 1 (1 when it shows none).
int NextLoanTermType(engine::Dataset& terms);
// True when one of the user's loans stores the term code; also when the loans cannot be read,
// so that a term is never taken for unused on the strength of a table that could not be looked at.
bool LoanTermInUse(int userNum, int termType);

class LoanTerms {
public:
    explicit LoanTerms(int userNum);

    // Loads the user's terms. False when they cannot be read.
    bool load();
    // The terms with the calculated RecID and 说明 ("Explain": "系统分类" or "自定义分类").
    engine::Dataset& terms() { return list_.dataSet(); }
    // Whether the current row is a system row.
    bool currentIsSystem();

    // " 添加(&A) ": a new row {UserNum, MonthsType = NextLoanTermType, IsSys = 0} being inserted.
    void append();
    // "修改(&E)": puts the current row in edit state. Refused (false) on an empty list, and with
    // the information kSystemTermNoEdit / kTermInUseNoEdit.
    bool edit();
    // The row editor's "确定": "请输入类别名称!", "请输入期限!", kTermMonthsTooFew, then posts and
    // saves. False when refused or not saved.
    bool post();
    void cancel();
    // "删除(&D)": refused with kSystemTermNoDelete / kTermInUseNoDelete, else asks
    // "您确信要删除当前记录吗？", deletes and saves.
    bool remove();

private:
    int userNum_;
    ledger::ReferenceList list_;
};

}  // namespace pelmora::liabilities
