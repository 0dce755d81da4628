#pragma once
// A loan's rate history: the list TFm_AdjustRate "调整利率" and the entry dialog TFm_AddRate
// "调整税率". A rate added or deleted is applied to the loan's open instalments with the whole
// history at once (loan_rates.h); the loan window shows the schedule again when the list closes.

#include <QDate>
#include <QDialog>

#include "engine/dataset.h"

class QPlainTextEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

// "新的贷款年利率(%)", "开始生效日期", "说明". "确定(&O)" checks the input, adds the rate and
// applies the history; it stays open when a check refuses or the save fails.
class TFm_AddRate final : public QDialog {
    Q_OBJECT
public:
    TFm_AddRate(int userNum, int loanId, QWidget* owner = nullptr);

    // The RecordID of the rate row added; 0 until OK saved one.
    int savedRateId() const { return saved_; }

private:
    void onOkClicked();

    int userNum_;
    int loanId_;
    int saved_ = 0;
    ui::CalcEdit* rateEdit_;
    ui::DateEdit* adjustDateEdit_;
    QPlainTextEdit* remarkEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class TFm_AdjustRate final : public QDialog {
    Q_OBJECT
public:
    // The list of the current user's loan; a loan without rates gets its opening rate (its
    // annual rate from its start date) when the list opens.
    TFm_AdjustRate(int loanId, const QDate& loanStart, double loanRate, QWidget* owner = nullptr);
    ~TFm_AdjustRate() override;

    engine::Dataset& rates() { return rates_; }
    ui::TdxDBGrid* grid() const { return ratesGrid_; }

private:
    void loadRates();
    void onAddClicked();
    void onDeleteClicked();

    int userNum_;
    int loanId_;
    QDate loanStart_;
    double loanRate_;
    engine::Dataset rates_;
    ui::DataSource* ratesSource_;
    ui::TdxDBGrid* ratesGrid_;
};

// Shows the rate list of the loan modally (ShowLoanRateAdjustments of the loan window's
// "调整利率").
void ShowLoanRateAdjustments(int loanId, const QDate& loanStart, double loanRate, QWidget* owner);

}  // namespace pelmora::liabilities
