#pragma once
// The older borrow/lend register: the module window TFm_Onloan "个人借贷管理" (one at a time)
// listing the user's rows with the totals borrowed and lent, and the editor TFm_OnloanEdit
// "借贷信息维护". Opening the window makes the register's table ready (onloan_register.h).

#include <QWidget>

#include "liabilities/claims_edit_dialog.h"
#include "liabilities/onloan_register.h"

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

// Edits the register's current row (inserting or editing). "确定(&O)" requires one of the two
// directions and an amount > 0, posts the row and closes with 1 for the window to save it;
// "取消(&C)" (−1) and closing (0) drop the pending row.
class TFm_OnloanEdit final : public RowEditorBase {
    Q_OBJECT
public:
    TFm_OnloanEdit(OnloanRegister& list, QWidget* owner = nullptr);

private:
    void onOkClicked();

    ui::DBComboBox* typeBox_;
    ui::CalcEdit* moneyEdit_;
};

class TFm_Onloan final : public QWidget {
    Q_OBJECT
public:
    // Makes the table ready and loads the logged-in user's rows.
    explicit TFm_Onloan(QWidget* parent = nullptr);
    ~TFm_Onloan() override;

    OnloanRegister& list() { return list_; }
    ui::TdxDBGrid* grid() const { return listGrid_; }

    void addRow();
    void editRow();
    void deleteRow();
    void printList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool editUntilSaved();
    void closeWindow();

    OnloanRegister list_;
    ui::DataSource* listSource_;
    ui::TdxDBGrid* listGrid_;
    bool shown_ = false;
};

// The open window, or null.
TFm_Onloan* Fm_Onloan();

}  // namespace pelmora::liabilities
