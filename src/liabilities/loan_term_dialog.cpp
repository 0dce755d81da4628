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
    code->setReadOnly(true);
    Edt_MonthsName = ui::Named(new ui::DBEdit(source, "MonthsName", this), "Edt_MonthsName");
    Edt_Months = ui::Named(new ui::SpinEdit(source, "Months", this), "Edt_Months");
    Edt_Months->setRange(0, 1200);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), code);
    form->addRow(QStringLiteral("类别名称"), Edt_MonthsName);
    form->addRow(QStringLiteral("期限(月)"), Edt_Months);
    okButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    cancelButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton, cancelButton}));
    connect(okButton, &QPushButton::clicked, this, &TFm_MonthsManageEdit::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_MonthsManageEdit::onOkClicked() {
    if (terms_.post()) {
        accept();
        return;
    }
    if (terms_.terms().field("MonthsName").asString().trimmed().isEmpty())
        Edt_MonthsName->setFocus();
    else
        Edt_Months->setFocus();
}

void TFm_MonthsManageEdit::done(int result) {
    if (result != QDialog::Accepted) terms_.cancel();
    QDialog::done(result);
}

// ---------------------------------------------------------------- list

TFM_MonthManage::TFM_MonthManage(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      terms_(appState().CurrentUserNum),
      DS_Months(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_MonthManage"));
    setWindowTitle(QStringLiteral("期限维护"));
    setFont(ui::FormFont());
    resize(460, 360);
    terms_.load();
    DS_Months->setDataSet(&terms_.terms());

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

    dxDBGrid1 = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    dxDBGrid1->setDataSource(DS_Months);
    dxDBGrid1->addColumn(QStringLiteral("MonthsType"), QStringLiteral("编号"), 50);
    dxDBGrid1->addColumn(QStringLiteral("MonthsName"), QStringLiteral("类别名称"), 140);
    dxDBGrid1->addColumn(QStringLiteral("Months"), QStringLiteral("期限(月)"), 70);
    dxDBGrid1->addColumn(QStringLiteral("Explain"), QStringLiteral("说明"), 90);
    // System terms in grey, the user's own in black.
    engine::Dataset& ds = terms_.terms();
    const int isSys = ds.fieldIndex("IsSys");
    dxDBGrid1->setCellStyleHook([&ds, isSys](int row, int, ui::CellStyle& style) {
        const engine::Value v = ds.valueAt(row, isSys);
        style.foreground =
            v.isInt() && v.intValue() == 1 ? QColor(128, 128, 128) : QColor(Qt::black);
    });
    ui::ApplyGridColors(dxDBGrid1);
    connect(dxDBGrid1, &ui::TdxDBGrid::rowDoubleClicked, this, &TFM_MonthManage::onEditClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(dxDBGrid1);
}

TFM_MonthManage::~TFM_MonthManage() {
    dxDBGrid1->setDataSource(nullptr);
    DS_Months->setDataSet(nullptr);
}

void TFM_MonthManage::openEditor() {
    TFm_MonthsManageEdit editor(terms_, DS_Months, this);
    editor.exec();
}

void TFM_MonthManage::onAddClicked() {
    if (!terms_.terms().active()) return;
    terms_.append();
    openEditor();
}

void TFM_MonthManage::onEditClicked() {
    if (terms_.edit()) openEditor();
}

void TFM_MonthManage::onDeleteClicked() { terms_.remove(); }

void ShowLoanTerms(QWidget* owner) {
    TFM_MonthManage list(owner);
    list.exec();
}

}  // namespace pelmora::liabilities
