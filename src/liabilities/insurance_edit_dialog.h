#pragma once
// The insurance window's editors: TFM_InsuranceEdit "商业保险" for a policy and
// TFM_InsuranceDetailEdit "保险明细编辑" for a payment or refund. Each edits the current row of its
// list in the window's InsuranceBook; "确定" checks what is shown (insurance_book.h), completes and
// posts the row and closes with 1, for the window to save it; "取消" closes with −1, closing it
// otherwise with 0, both cancelling the pending insert or edit.

#include "liabilities/claims_edit_dialog.h"
#include "liabilities/insurance_book.h"

namespace pelmora::ui {
class SpinEdit;
}

namespace pelmora::liabilities {

class TFM_InsuranceEdit final : public RowEditorBase {
    Q_OBJECT
public:
    TFM_InsuranceEdit(InsuranceBook& book, QWidget* owner = nullptr);

    // The end of payment shown (invalid when blank).
    QDate endDate() const;

private:
    // The end date from the start date and the years, when both are filled in.
    void recomputeEndDate();
    void onOkClicked();

    InsuranceBook& book_;
    ui::DBEdit* nameEdit_;
    ui::DBComboBox* holderBox_;
    ui::DateEdit* startEdit_;
    ui::SpinEdit* yearsEdit_;
    ui::DateEdit* endEdit_;
    ui::CalcEdit* premiumEdit_;
};

class TFM_InsuranceDetailEdit final : public RowEditorBase {
    Q_OBJECT
public:
    TFM_InsuranceDetailEdit(InsuranceBook& book, QWidget* owner = nullptr);

private:
    void onOkClicked();

    ui::DBLookupComboBox* kindBox_;
    ui::CalcEdit* moneyEdit_;
};

}  // namespace pelmora::liabilities
