#pragma once
// The editors of the credit and debt windows, one design for both sides: the claim
// (TFm_CreditEdit "债权信息编辑", TFm_DebtEdit "债务信息编辑"), a movement (TFm_CreditDetailEdit
// "债权明细", TFm_DebtDetailEdit "债务明细") and a plan row (TFm_CreditPlanEdit "债权还款计划",
// TFm_DebtPlanEdit "债务计划编辑").
//
// Each edits the current row of its list in the window's ClaimBook (in insert or edit state)
// through the controls bound to it. "确定" checks what is shown (claims_rules.h; the message as
// information, the editor stays), completes and posts the row and closes with the result 1; the
// window then saves it (claims_saving.h). "取消" closes with −1, closing it otherwise with 0; both
// cancel the pending insert or edit.

#include <QDialog>

#include "liabilities/claims_book.h"

class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DataSource;
class DateEdit;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

// The editors' shared frame, also that of the insurance editors: the row being edited, the
// result codes and the cancelling of a pending edit.
class RowEditorBase : public QDialog {
    Q_OBJECT
public:
    void done(int result) override;

protected:
    RowEditorBase(engine::Dataset& rows, QWidget* owner);
    // Lays out the form above the buttons "确定" (okButton_, connected by the editor) and "取消",
    // with these captions.
    void finish(QLayout* form, const QString& okCaption, const QString& cancelCaption);
    // A list-only box "DBLkCmb_Account" on the field, offering the AccountAlias of `accounts`.
    ui::DBLookupComboBox* accountBox(const char* field, engine::Dataset& accounts);
    // Shows the message of a failed check; true when there was none.
    static bool passes(const QString& problem);
    // Posts the row and closes with 1.
    void postAndClose();

    engine::Dataset& rows_;
    ui::DataSource* source_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class ClaimEditDialog : public RowEditorBase {
    Q_OBJECT
protected:
    ClaimEditDialog(ClaimBook& book, QWidget* owner);

private:
    void onOkClicked();

    ClaimBook& book_;
    ui::DBComboBox* memberBox_;
    ui::DBComboBox* customBox_;
    ui::CalcEdit* moneyEdit_;
};

class ClaimDetailEditDialog : public RowEditorBase {
    Q_OBJECT
protected:
    ClaimDetailEditDialog(ClaimBook& book, QWidget* owner);

private:
    void onOkClicked();

    ClaimBook& book_;
    ui::DBComboBox* kindBox_;
    ui::CalcEdit* moneyEdit_;
};

class ClaimPlanEditDialog : public RowEditorBase {
    Q_OBJECT
protected:
    ClaimPlanEditDialog(ClaimBook& book, QWidget* owner);

private:
    void onPercentLeft();
    void onOkClicked();

    double opening_;
    QLineEdit* percentEdit_;
    ui::CalcEdit* moneyEdit_;
};

class TFm_CreditEdit final : public ClaimEditDialog {
    Q_OBJECT
public:
    TFm_CreditEdit(ClaimBook& book, QWidget* owner = nullptr) : ClaimEditDialog(book, owner) {}
};
class TFm_DebtEdit final : public ClaimEditDialog {
    Q_OBJECT
public:
    TFm_DebtEdit(ClaimBook& book, QWidget* owner = nullptr) : ClaimEditDialog(book, owner) {}
};
class TFm_CreditDetailEdit final : public ClaimDetailEditDialog {
    Q_OBJECT
public:
    TFm_CreditDetailEdit(ClaimBook& book, QWidget* owner = nullptr)
        : ClaimDetailEditDialog(book, owner) {}
};
class TFm_DebtDetailEdit final : public ClaimDetailEditDialog {
    Q_OBJECT
public:
    TFm_DebtDetailEdit(ClaimBook& book, QWidget* owner = nullptr)
        : ClaimDetailEditDialog(book, owner) {}
};
class TFm_CreditPlanEdit final : public ClaimPlanEditDialog {
    Q_OBJECT
public:
    TFm_CreditPlanEdit(ClaimBook& book, QWidget* owner = nullptr)
        : ClaimPlanEditDialog(book, owner) {}
};
class TFm_DebtPlanEdit final : public ClaimPlanEditDialog {
    Q_OBJECT
public:
    TFm_DebtPlanEdit(ClaimBook& book, QWidget* owner = nullptr)
        : ClaimPlanEditDialog(book, owner) {}
};

// Runs the side's editor of a claim, a movement or a plan row modally; its result.
int RunClaimEditor(ClaimBook& book, QWidget* owner);
int RunMovementEditor(ClaimBook& book, QWidget* owner);
int RunPlanEditor(ClaimBook& book, QWidget* owner);

}  // namespace pelmora::liabilities
