/*
 * Maintains loan terms through a list dialog, TFM_MonthManage, and a row editor,
 * TFm_MonthsManageEdit. The list loads the current user's LoanTerms and shows its dataset through
 * a DataSource and grid. Add puts LoanTerms into append and Edit into edit; the editor then runs
 * modally on the same DataSource, so its controls change the current row directly. Its OK posts
 * through LoanTerms, and any other close cancels the pending change. Delete calls
 * LoanTerms::remove straight from the list.
 */
#include "liabilities/loan_term_dialog.h"

#include <QFormLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/app_state.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

// ---------------------------------------------------------------- row editor

TFm_MonthsManageEdit::TFm_MonthsManageEdit(LoanTerms& terms, ui::DataSource* source, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), terms_(terms) {
    setObjectName(QStringLiteral("Fm_MonthsManageEdit"));
    setWindowTitle(QStringLiteral("期数维护"));
    setFont(ui::FormFont());
    auto* code = ui::Named(new ui::DBEdit(source, "MonthsType", this), "Edt_MonthsType");
    // The code field is shown but cannot be typed in; only the name and months are editable here.
    code->setReadOnly(true);
    nameEdit_ = ui::Named(new ui::DBEdit(source, "MonthsName", this), "Edt_MonthsName");
    monthsEdit_ = ui::Named(new ui::SpinEdit(source, "Months", this), "Edt_Months");
    // The term in months is limited to 0 through 1200.
    monthsEdit_->setRange(0, 1200);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), code);
    form->addRow(QStringLiteral("类别名称"), nameEdit_);
    form->addRow(QStringLiteral("期限(月)"), monthsEdit_);
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    connect(okButton_, &QPushButton::clicked, this, &TFm_MonthsManageEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_MonthsManageEdit::onOkClicked() {
    // When post refuses, the dialog stays open. The focus moves to the name box if the name is
    // blank after trimming, otherwise to the months box.
    if (terms_.post()) {
        accept();
        return;
    }
    if (terms_.terms().field("MonthsName").asString().trimmed().isEmpty())
        nameEdit_->setFocus();
    else
        monthsEdit_->setFocus();
}

void TFm_MonthsManageEdit::done(int result) {
    // Cancel, Escape and closing the window all reach done through reject, so any close other than
    // accept discards the pending append or edit.
    if (result != QDialog::Accepted) terms_.cancel();
    QDialog::done(result);
}

// ---------------------------------------------------------------- list

TFM_MonthManage::TFM_MonthManage(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      terms_(appState().CurrentUserNum),
      termsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_MonthManage"));
    setWindowTitle(QStringLiteral("期限维护"));
    setFont(ui::FormFont());
    resize(460, 360);
    // The terms are loaded before the dataset is bound, so the grid shows them as soon as it is
    // connected.
    terms_.load();
    termsSource_->setDataSet(&terms_.terms());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& caption,
                                void (TFM_MonthManage::*slot)()) {
        connect(ui::AddNamedToolButton(toolBar, name, caption), &QToolButton::clicked, this, slot);
    };
    tool("TB_Add", QStringLiteral(" 添加(&A) "), &TFM_MonthManage::onAddClicked);
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFM_MonthManage::onEditClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFM_MonthManage::onDeleteClicked);
    connect(ui::AddNamedToolButton(toolBar, "TB_Exit", QStringLiteral("退出(&X)")),
            &QToolButton::clicked, this, &QDialog::accept);

    termsGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    termsGrid_->setDataSource(termsSource_);
    termsGrid_->addColumn(QStringLiteral("MonthsType"), QStringLiteral("编号"), 50);
    termsGrid_->addColumn(QStringLiteral("MonthsName"), QStringLiteral("类别名称"), 140);
    termsGrid_->addColumn(QStringLiteral("Months"), QStringLiteral("期限(月)"), 70);
    termsGrid_->addColumn(QStringLiteral("Explain"), QStringLiteral("说明"), 90);
    // System terms in grey, the user's own in black.
    engine::Dataset& ds = terms_.terms();
    const int isSys = ds.fieldIndex("IsSys");
    // The hook holds the dataset by reference and looks up the IsSys column once. Only an integer
    // 1 greys a row; a null or any other value shows black.
    termsGrid_->setCellStyleHook([&ds, isSys](int row, int, ui::CellStyle& style) {
        const engine::Value v = ds.valueAt(row, isSys);
        style.foreground =
            v.isInt() && v.intValue() == 1 ? QColor(128, 128, 128) : QColor(Qt::black);
    });
    ui::ApplyGridColors(termsGrid_);
    connect(termsGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFM_MonthManage::onEditClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(termsGrid_);
}

TFM_MonthManage::~TFM_MonthManage() {
    // terms_ is destroyed before the QDialog base deletes its child grid and source. Unbinding
    // them here keeps them from reaching the dataset after it is gone.
    termsGrid_->setDataSource(nullptr);
    termsSource_->setDataSet(nullptr);
}

void TFM_MonthManage::openEditor() {
    // The editor lives on the stack and shares termsSource_, so it edits whichever row is current
    // in the list.
    TFm_MonthsManageEdit editor(terms_, termsSource_, this);
    editor.exec();
}

void TFM_MonthManage::onAddClicked() {
    // Appending is refused while the dataset is not active, so the editor never opens on an
    // unloaded table.
    if (!terms_.terms().active()) return;
    terms_.append();
    openEditor();
}

void TFM_MonthManage::onEditClicked() {
    // The editor opens only when LoanTerms allows the current row to be edited.
    if (terms_.edit()) openEditor();
}

void TFM_MonthManage::onDeleteClicked() { terms_.remove(); }

void ShowLoanTerms(QWidget* owner) {
    TFM_MonthManage list(owner);
    list.exec();
}

}  // namespace pelmora::liabilities
