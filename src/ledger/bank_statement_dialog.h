#pragma once
// The bank-statement import TFM_Import ("数据导入"): the file field "数据文件" (Edt_File) with its
// browse button (Btn_Browse), the lists "所属帐户" (CB_Account) and "收支人" (CB_Member) of the
// user's accounts and members, the buttons "打开(&O)" (Btn_Open), "导入(&I)" (Btn_Import) and
// "关闭(&C)" (Btn_Close), the statement list in dxDBGrid1 (序号, 交易日期, 业务摘要, 收入金额,
// 支出金额) and the status text "目前只支持工行的CAV格式文件" (Lbl_Status).
//
// "打开(&O)" reads the file (ReadBankStatement): a missing file says "请先选择数据文件!"; a file
// that cannot be read gives ReadFailureText as a warning; a row that does not convert gives its
// row and cell as an error. The list then stays empty. "导入(&I)" with an empty list says
// "请先打开数据文件!"; otherwise the listed movements go into the ledger (ImportBankStatement)
// with the chosen account and member, the open ledger window reloads and the open account
// register refreshes its list.

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "ledger/bank_statement_import.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class TFM_Import final : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Import(int userNum, QWidget* parent = nullptr);
    ~TFM_Import() override;

    // The statement list as read by the last "打开(&O)".
    const std::vector<StatementRow>& statement() const { return rows_; }

private:
    void onBrowseClicked();
    void onOpenClicked();
    void onImportClicked();
    void showStatement();

    int userNum_;
    std::vector<StatementRow> rows_;
    engine::Dataset statementList_, accounts_, members_;
    ui::DataSource* statementSource_;
    QLineEdit* fileEdit_;
    QToolButton* browseButton_;
    QComboBox* accountList_;
    QComboBox* memberList_;
    QPushButton* openButton_;
    QPushButton* importButton_;
    QPushButton* closeButton_;
    ui::TdxDBGrid* statementGrid_;
    QLabel* statusLabel_;
};

// Creates the dialog without owner, shows it modally and frees it.
void ShowBankStatementImport();

}  // namespace pelmora::ledger
