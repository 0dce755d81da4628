#pragma once
// The transfer windows: the transfer dialog TFm_Transfer ("帐户转帐"), the transfer list
// TFm_TransDetail ("转帐明细") and its editor TFm_TransEdit ("转帐明细"). The dialogs hold the
// transfer being made or changed in their own controls and write it through transfers.h only
// on OK, so cancelling leaves every table and list as it was, and a failed write keeps the
// dialog open with what the user typed.

#include <QDialog>
#include <memory>

#include "engine/dataset.h"
#include "ledger/transfers.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::ledger {

// The common form: 源帐户, 目标帐户 (the user's accounts, closed ones included, in OrderNum
// order, listed by alias), 转帐日期, 转帐金额, 摘要, and "确定(&O)", "取消(&C)".
class TransferForm : public QDialog {
    Q_OBJECT
public:
    // The transfer shown; the user's edits go into it on OK.
    void setRecord(const TTransferRecord& record);
    TTransferRecord record() const;

protected:
    TransferForm(const char* name, const QString& caption, QWidget* owner);
    // Writes the record; true closes the dialog.
    virtual bool save() = 0;
    // Shows no amount (a new transfer).
    void clearAmount();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOkClicked();

    engine::Dataset accounts_;
    QComboBox* sourceCombo_;
    QComboBox* destCombo_;
    ui::DateEdit* dateEdit_;
    ui::CalcEdit* amountEdit_;
    QLineEdit* remarkEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    int userNum_ = 0;
};

class TFm_Transfer final : public TransferForm {
    Q_OBJECT
public:
    // A new transfer of the current user dated today.
    explicit TFm_Transfer(QWidget* owner = nullptr);

protected:
    bool save() override;
};

class TFm_TransEdit final : public TransferForm {
    Q_OBJECT
public:
    TFm_TransEdit(int transferId, const TTransferRecord& record, QWidget* owner = nullptr);

protected:
    bool save() override;

private:
    int transferId_;
};

class TFm_TransDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_TransDetail(QWidget* owner = nullptr);
    ~TFm_TransDetail() override;
    engine::Dataset& transfers() { return transfers_; }
    // "刷新(&F)".
    void reload();

private:
    void onEditClicked();
    void onDeleteClicked();

    engine::Dataset accounts_;
    engine::Dataset transfers_;
    ui::DataSource* transferSource_;
    ui::TdxDBGrid* grid_;
    QMenu* popupMenu_;
};

// The register's "帐户转帐(&T)": TFm_Transfer, modal.
void ShowTransferDialog(QWidget* owner = nullptr);
// A plan's transfer shown in the dialog (caption "执行转帐计划") for the user to confirm.
void RunTransferPlanInteractive(const TTransferRecord& record, QWidget* owner = nullptr);
// The register's "转帐明细": TFm_TransDetail, modal.
void ShowTransferList(QWidget* owner = nullptr);

}  // namespace pelmora::ledger
