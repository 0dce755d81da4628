/*
 * Two dialogs manage a loan's rate changes. TFm_AdjustRate lists the rates in a grid over its
 * rates_ dataset and opens TFm_AddRate for a new one. Both leave the storage work to AddLoanRate
 * and DeleteLoanRate, under a progress window, and the list is reloaded after each successful
 * change. ShowLoanRateAdjustments runs the list modally.
 */
#include "liabilities/loan_rate_dialog.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "liabilities/loan_book.h"
#include "liabilities/loan_rates.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/progress_widgets.h"

namespace pelmora::liabilities {

// ---------------------------------------------------------------- entry

TFm_AddRate::TFm_AddRate(int userNum, int loanId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), userNum_(userNum), loanId_(loanId) {
    setObjectName(QStringLiteral("Fm_AddRate"));
    setWindowTitle(QStringLiteral("调整税率"));
    setFont(ui::FormFont());
    rateEdit_ = ui::Named(new ui::CalcEdit(this), "Edt_Rate");
    adjustDateEdit_ = ui::Named(new ui::DateEdit(this), "Edt_AdjustDate");
    auto* remark = ui::Named(new ui::DBMemo(this), "Memo_Remark");
    // The memo accepts no more bytes than the stored Remark field holds.
    remark->setMaxBytes(storage::textFieldSize(kAdjustRateTable, "Remark"));
    remarkEdit_ = remark;
    // Tab moves to the next control instead of inserting a tab into the remark.
    remarkEdit_->setTabChangesFocus(true);
    remarkEdit_->setFixedHeight(60);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新的贷款年利率(%)"), rateEdit_);
    form->addRow(QStringLiteral("开始生效日期"), adjustDateEdit_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    connect(okButton_, &QPushButton::clicked, this, &TFm_AddRate::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

// The input is checked before anything is saved. On a problem, focus goes to the date when the
// check names it, and otherwise to the rate. The rate is dereferenced only after CheckRateInput
// reported no problem.
void TFm_AddRate::onOkClicked() {
    const std::optional<double> rate = rateEdit_->value();
    const QDate from = adjustDateEdit_->date();
    RateField field = RateField::None;
    const QString problem = CheckRateInput(rate, from, field);
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        if (field == RateField::Date)
            adjustDateEdit_->setFocus();
        else
            rateEdit_->setFocus();
        return;
    }
    ui::ProgressWindowSink progress(kScheduleProgressTitle);
    saved_ = AddLoanRate(userNum_, loanId_, from, *rate, remarkEdit_->toPlainText(), progress);
    // saved_ keeps the id AddLoanRate returned. Only a positive id closes the dialog; otherwise it
    // stays open with the input intact.
    if (saved_ > 0) accept();
}

// ---------------------------------------------------------------- list

TFm_AdjustRate::TFm_AdjustRate(int loanId, const QDate& loanStart, double loanRate, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      userNum_(appState().CurrentUserNum),
      loanId_(loanId),
      loanStart_(loanStart),
      loanRate_(loanRate),
      ratesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AdjustRate"));
    setWindowTitle(QStringLiteral("调整利率"));
    setFont(ui::FormFont());
    resize(420, 300);
    // The rates are loaded before the data source is bound to them, so the grid sees a filled
    // dataset from the start.
    loadRates();
    ratesSource_->setDataSet(&rates_);

    ratesGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    ratesGrid_->setDataSource(ratesSource_);
    ratesGrid_->addColumn(QStringLiteral("AdjustDate"), QStringLiteral("调整时间"), 90);
    ratesGrid_->addColumn(QStringLiteral("Rate"), QStringLiteral("贷款年利率(%)"), 100);
    ratesGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("说明"), 180);
    ui::ApplyGridColors(ratesGrid_);

    auto* addButton = ui::NamedButton(this, "Btn_AddRate", QStringLiteral("调整利率"));
    auto* deleteButton = ui::NamedButton(this, "Btn_Delete", QStringLiteral("删除"));
    auto* exitButton = ui::NamedButton(this, "Btn_Exit", QStringLiteral("退出"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ratesGrid_);
    layout->addLayout(ui::ButtonRow({addButton, deleteButton, exitButton}));
    connect(addButton, &QPushButton::clicked, this, &TFm_AdjustRate::onAddClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TFm_AdjustRate::onDeleteClicked);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The grid and the source are detached here, because the rates_ member is destroyed before the
// base QWidget destroys its child widgets. Without this, they would briefly refer to a dataset
// that no longer exists.
TFm_AdjustRate::~TFm_AdjustRate() {
    ratesGrid_->setDataSource(nullptr);
    ratesSource_->setDataSet(nullptr);
}

void TFm_AdjustRate::loadRates() { LoadLoanRates(rates_, loanId_, loanStart_, loanRate_); }

void TFm_AdjustRate::onAddClicked() {
    TFm_AddRate entry(userNum_, loanId_, this);
    if (entry.exec() != QDialog::Accepted) return;
    loadRates();
    // After a reload, the cursor is put on the rate just added, found by the id the entry dialog
    // saved.
    rates_.locate("RecordID", engine::Value(entry.savedRateId()));
}

void TFm_AdjustRate::onDeleteClicked() {
    // With fewer than two rows nothing happens, so the last remaining rate can never be deleted.
    if (!rates_.active() || rates_.recordCount() < 2) return;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return;
    const int at = rates_.recNo();
    ui::ProgressWindowSink progress(kScheduleProgressTitle);
    if (!DeleteLoanRate(userNum_, loanId_, rates_.field("RecordID").asInteger(), progress)) return;
    loadRates();
    // The cursor returns to the old position, capped at the new count. Deleting the third of three
    // rows leaves two, and min(3, 2) puts the cursor on the last one.
    if (!rates_.isEmpty()) rates_.setRecNo(std::min(at, rates_.recordCount()));
}

// Runs the list modally; its result is not used, since every change has already been saved inside
// it.
void ShowLoanRateAdjustments(int loanId, const QDate& loanStart, double loanRate, QWidget* owner) {
    TFm_AdjustRate list(loanId, loanStart, loanRate, owner);
    list.exec();
}

}  // namespace pelmora::liabilities
