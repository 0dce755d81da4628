#pragma once
// The account register's rules without its window: the user's AccountManage rows in OrderNum
// order with the calculated 序号 (RecID) and 差额 (Income = Balance − Money), the commands of the
// register (add, edit through an editor, delete, close and reopen, change of kind, move up and
// down) and the editors' OK rule. The window shows the dataset and calls these.

#include <QDate>
#include <QString>
#include <QStringList>

#include "engine/dataset.h"
#include "ledger/account_balance.h"

namespace pelmora::ledger {

// The four kinds offered; any other text (empty included) is a plain account.
inline const QStringList kAccountKinds = {QStringLiteral("活期"), QStringLiteral("现金"),
                                          QStringLiteral("定期"), QStringLiteral("信用卡")};

// Which of the five editors edits an account of this AccountType.
enum class AccountEditorKind { Current, Cash, TimeDeposit, CreditCard, Plain };
AccountEditorKind EditorKindOf(const QString& accountType);

inline const QString kAliasRequired = QStringLiteral("帐户别名不能为空，请输入！");
inline const QString kOpenDateRequired = QStringLiteral("开户日期不能为空，请输入！");
inline const QString kCloseQuestion = QStringLiteral("您确信要注销当前帐户吗?");

class AccountRegister {
public:
    explicit AccountRegister(int userNum);

    engine::Dataset& dataSet() { return accounts_; }
    int userNum() const { return userNum_; }

    // Loads the open accounts ("(IsLogout is null) And UserNum=" + user), then recomputes.
    bool loadOpen(const QDate& today);
    // "显示全部(&C)": loads all of the user's accounts, then recomputes.
    bool loadAll(const QDate& today);
    // RefreshAccountList: loadAll, then back to the account that was current (when any).
    void refresh(const QDate& today);
    // RecalcAccountBalances on the loaded rows.
    int recalc(const QDate& today);

    // Appends a row of the kind (empty: no kind) with UserNum and IsReCalcBalance 1; a credit
    // card gets OverDraftIsAlert 0, CheckOutDay 5, PayDay 25, PreDays 3. The row is in insert
    // state for the editor.
    void append(const QString& kind);
    // Puts the current row in edit state; false when the list is empty.
    bool edit();
    // The editors' OK: the alias, then the opening date must not be blank (the message is shown
    // and false returned, the row still pending); then IsReCalcBalance 1, OrderNum := RecordID
    // when empty, and the table is saved. True when the row was saved; after a failed save the
    // row stays posted but unsaved, so that the editor can show it and save it again.
    bool acceptEditor();
    // Drops a pending insert or edit and any change that could not be saved: the rows are the
    // stored ones again.
    void cancelEditor();
    // "删除(&D)": asks, deletes the current row and saves. Movements naming it are left as they are.
    bool remove();
    // "注销帐户(&L)" (after the question) and "取消注销(&C)".
    bool closeAccount();
    bool reopenAccount();
    // Sets AccountType; an empty OverDraftIsAlert becomes 0.
    bool changeKind(const QString& kind);
    // Exchanges OrderNum with the previous (step −1) or next (step 1) row and saves; nothing at
    // the ends or on an empty list. The moved account stays current.
    bool move(int step);

    // The current row's RecordID; 0 when the list is empty.
    int currentId();

private:
    bool postAndSave();

    int userNum_;
    engine::Dataset accounts_;
};

}  // namespace pelmora::ledger
