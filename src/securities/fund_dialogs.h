#pragma once
// The four operations on fund units, each a modal dialog for one securities account (the fund
// window's current account): TFm_FundApplyBuy "基金申购", TFm_FundRedeem "基金赎回",
// TFm_FundSplit "基金拆分" and TFm_FundDividends "基金分红". They check and write through
// fund_operations.h: nothing is written before 确定 but the watch list, a refusal or a failed
// write keeps the dialog open with what the user typed, and after a write the journal and
// account windows are brought up to date.

#include <QDialog>
#include <QHash>
#include <QString>

#include "engine/dataset.h"
#include "securities/fund_operations.h"

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
class DBEdit;
class SpinEdit;
}  // namespace pelmora::ui

namespace pelmora::securities {

// What the four dialogs share: 基金代码 with the watch list's drop-down beside it (hint
// "从自选股中选择"), 基金名称, 交易日期 (today), 交易帐户 (the account, shown and disabled),
// 备注, "确定(&O)" and "取消(&C)". A code of more than 4 characters typed fills the name from the
// fund list, read once when the dialog is made (typing reads no table and tells no failure); an
// item picked from the drop-down fills code and name as they stand in it.
class FundOrderDialog : public QDialog {
    Q_OBJECT
public:
    FundOrderDialog(JournalKind kind, int stockAccountId, QWidget* owner);

    // The holding the operation was written to; 0 before it was written.
    int postedHolding() const { return postedHolding_; }

protected:
    // The form holding the common controls; the dialogs add theirs, then call layOut().
    QFormLayout* form() const { return form_; }
    void layOut();
    // The order the common controls give.
    FundOrder commonOrder() const;
    // Plans and posts the order: a refusal is shown and keeps the dialog open; a write refreshes
    // the journal and account windows and closes the dialog.
    void post(const FundOrder& order);
    // Called after the code or the date changed.
    virtual void codeOrDateChanged() {}
    // The watch list's items again, the item of `code` shown when it holds one.
    void fillWatchList(const QString& code = {});
    // Shows a fund's name from a list in 基金名称, cut to what the name's fields hold.
    void showName(const QString& name);

    JournalKind kind_;
    int accountId_;
    engine::Dataset accounts_;
    QHash<QString, QString> fundNames_;  // the fund list's names by code
    QLineEdit* codeEdit_;
    QComboBox* watchList_;
    ui::DBEdit* nameEdit_;
    ui::DateEdit* dateEdit_;
    QComboBox* accountCombo_;
    ui::DBEdit* remarkEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QHBoxLayout* codeRow_;  // the code edit and the drop-down

private:
    void onCodeEdited(const QString& code);
    void onWatchListPicked(int index);

    QFormLayout* form_;
    int postedHolding_ = 0;
};

class TFm_FundApplyBuy final : public FundOrderDialog {
    Q_OBJECT
public:
    TFm_FundApplyBuy(int stockAccountId, QWidget* owner = nullptr);

private:
    // 申购份数 from 申购金额, 单位净值 and 申购费率, when the amount is given.
    void recomputeUnits();
    // "…": the fund picker; a fund chosen is filled in with its net value from the web and put on
    // the watch list.
    void onPickClicked();
    void onOkClicked();

    QPushButton* pickButton_;
    ui::CalcEdit* priceEdit_;
    ui::CalcEdit* rateEdit_;
    ui::CalcEdit* totalEdit_;
    ui::SpinEdit* countEdit_;
};

class TFm_FundRedeem final : public FundOrderDialog {
    Q_OBJECT
public:
    TFm_FundRedeem(int stockAccountId, QWidget* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // 赎回金额 = units × net value × (1 − rate / 100).
    void recomputeAmount();
    void onOkClicked();

    ui::CalcEdit* priceEdit_;
    ui::CalcEdit* rateEdit_;
    ui::CalcEdit* totalEdit_;
    ui::SpinEdit* countEdit_;
};

class TFm_FundSplit final : public FundOrderDialog {
    Q_OBJECT
public:
    TFm_FundSplit(int stockAccountId, QWidget* owner = nullptr);

protected:
    // 原有份额: the units the account held of the fund at the end of the date.
    void codeOrDateChanged() override;

private:
    // 拆分后份额 = floor(原有份额 × 拆分比例).
    void recomputeUnits();
    void onOkClicked();

    ui::CalcEdit* ratioEdit_;
    ui::SpinEdit* unitsEdit_;
    ui::SpinEdit* unitsAfterEdit_;
};

class TFm_FundDividends final : public FundOrderDialog {
    Q_OBJECT
public:
    TFm_FundDividends(int stockAccountId, QWidget* owner = nullptr);

private:
    void onOkClicked();

    ui::CalcEdit* moneyEdit_;
};

// Each shows its dialog modally for the securities account; the RecordID of the holding an
// operation was written to, 0 when none was written.
int ShowFundApplyBuy(int stockAccountId, QWidget* owner = nullptr);
int ShowFundRedeem(int stockAccountId, QWidget* owner = nullptr);
int ShowFundSplit(int stockAccountId, QWidget* owner = nullptr);
int ShowFundDividends(int stockAccountId, QWidget* owner = nullptr);

}  // namespace pelmora::securities
