#pragma once
// The editors of a recorded fund journal row, each modal and bound to the fund window's current
// journal row (which FundBook::beginMoveEdit put into edit state): TFm_FundApplyBuyEdit
// "基金申购编辑", TFM_FundRedeemEdit "基金赎回编辑", TFm_FundSplitEdit "基金拆分编辑" and
// TFM_FundDividendsEdit "基金分红编辑". 确定 checks and saves the row with its holding and the
// account's balance (FundBook::acceptMoveEdit) and keeps the editor open after a refusal or a
// failed save; closing it otherwise drops the edit. Money is edited as stored, with its sign.

#include <QDialog>

#include "securities/fund_book.h"
#include "securities/stock_journal_kinds.h"

class QFormLayout;
class QPushButton;

namespace pelmora::ui {
class DataSource;
}

namespace pelmora::securities {

class FundMoveEditor : public QDialog {
    Q_OBJECT
public:
    FundMoveEditor(FundBook& book, ui::DataSource* source, QWidget* owner);

protected:
    void done(int result) override;
    // Adds a number edit bound to the field, named `name`, under `caption`.
    void addMoney(const char* name, const QString& caption, const char* field);
    void addUnits(const char* name, const QString& caption);
    // Lays the fields out over the buttons.
    void layOut();

private:
    void onOkClicked();

    FundBook& book_;
    ui::DataSource* source_;
    QFormLayout* form_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class TFm_FundApplyBuyEdit final : public FundMoveEditor {
    Q_OBJECT
public:
    TFm_FundApplyBuyEdit(FundBook& book, ui::DataSource* source, QWidget* owner = nullptr);
};

class TFM_FundRedeemEdit final : public FundMoveEditor {
    Q_OBJECT
public:
    TFM_FundRedeemEdit(FundBook& book, ui::DataSource* source, QWidget* owner = nullptr);
};

class TFm_FundSplitEdit final : public FundMoveEditor {
    Q_OBJECT
public:
    TFm_FundSplitEdit(FundBook& book, ui::DataSource* source, QWidget* owner = nullptr);
};

class TFM_FundDividendsEdit final : public FundMoveEditor {
    Q_OBJECT
public:
    TFM_FundDividendsEdit(FundBook& book, ui::DataSource* source, QWidget* owner = nullptr);
};

// Shows the editor that matches the kind of the row modally on the fund window's current journal
// row; true when saved, false for a kind that is not a fund's.
bool ShowFundMoveEditor(JournalKind kind, FundBook& book, ui::DataSource* source,
                        QWidget* owner = nullptr);

}  // namespace pelmora::securities
