/*
 * Builds the register's row editor and its module window. The window owns an OnloanRegister for
 * the current user and shows its rows through a DataSource in a grid, with footer sums for borrow
 * and Loan. A file-level pointer lets Fm_Onloan find the open window. Add and edit first put a row
 * into insert or edit state, then editUntilSaved runs the editor, saves and reloads through
 * EditUntilSaved. Delete goes straight to the register, and print goes to the report preview. The
 * destructor detaches the grid and the source from the dataset before list_ is destroyed.
 */
#include "liabilities/onloan_window.h"

#include <QFormLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "liabilities/claims_saving.h"
#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "ui/controls/db_controls.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

namespace {

// Set by the window's constructor, and cleared by its destructor only while it still points at
// that window.
TFm_Onloan* openRegister = nullptr;

const QString kTotalFormat = QStringLiteral("￥,0.00;-￥,0.00");

}  // namespace

// ---------------------------------------------------------------- editor

TFm_OnloanEdit::TFm_OnloanEdit(OnloanRegister& list, QWidget* owner)
    : RowEditorBase(list.rows(), owner) {
    setObjectName(QStringLiteral("Fm_OnloanEdit"));
    setWindowTitle(QStringLiteral("借贷信息维护"));
    auto* tabs = ui::Named(new QTabWidget(this), "PageControl1");
    auto* page = ui::Named(new QWidget(tabs), "TabSheet1");
    auto* form = new QFormLayout(page);
    auto* number = ui::Named(new ui::DBEdit(source_, "RecordID", page), "DBEdit_RecordID");
    number->setReadOnly(true);
    typeBox_ = ui::Named(new ui::DBComboBox(source_, "Type", page), "DBCmb_Type");
    typeBox_->addItems(OnloanTypes());
    typeBox_->refresh();
    moneyEdit_ = ui::Named(new ui::CalcEdit(source_, "Money", page), "DBCalcEdit1");
    form->addRow(QStringLiteral("序号"), number);
    form->addRow(QStringLiteral("时间"),
                 ui::Named(new ui::DateEdit(source_, "HappenDate", page), "DBDateEdit1"));
    form->addRow(QStringLiteral("借贷类型"), typeBox_);
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("姓名"),
                 ui::Named(new ui::DBEdit(source_, "Actor", page), "DBEdit_Actor"));
    form->addRow(QStringLiteral("原因"),
                 ui::Named(new ui::DBEdit(source_, "Source", page), "DBEdit_Source"));
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", page), "DBMemo1"));
    tabs->addTab(page, QStringLiteral("借贷信息"));
    auto* body = new QVBoxLayout;
    body->addWidget(tabs);
    finish(body, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(okButton_, &QPushButton::clicked, this, &TFm_OnloanEdit::onOkClicked);
}

void TFm_OnloanEdit::onOkClicked() {
    // The combo text may be typed rather than chosen; it is trimmed, checked and written back in
    // that form, so a stored Type carries no blanks.
    const QString type = typeBox_->currentText().trimmed();
    // When the check fails the dialog stays open and nothing is written to the row.
    if (!passes(CheckOnloan(type, moneyEdit_->text()))) return;
    rows_.field("Type").setAsString(type);
    // The amount comes from the edit's text, the same text CheckOnloan accepted.
    rows_.field("Money").setAsCurrency(AmountOfText(moneyEdit_->text()));
    postAndClose();
}

// ---------------------------------------------------------------- window

TFm_Onloan* Fm_Onloan() { return openRegister; }

TFm_Onloan::TFm_Onloan(QWidget* parent)
    : QWidget(parent), list_(appState().CurrentUserNum), listSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_Onloan"));
    setWindowTitle(QStringLiteral("个人借贷管理"));
    setFont(ui::FormFont());
    resize(760, 420);
    openRegister = this;
    list_.load();
    listSource_->setDataSet(&list_.rows());

    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    // Each button is created by name and its click is connected to a member slot, so the five
    // calls below differ only in name, caption and slot.
    auto tool = [this, bar](const char* name, const QString& caption, void (TFm_Onloan::*slot)()) {
        connect(ui::AddNamedToolButton(bar, name, caption), &QToolButton::clicked, this, slot);
    };
    tool("TB_Add", QStringLiteral(" 添加(&A) "), &TFm_Onloan::addRow);
    tool("TB_Edit", QStringLiteral("修改(&E) "), &TFm_Onloan::editRow);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFm_Onloan::deleteRow);
    tool("TB_Print", QStringLiteral("打印(&P)"), &TFm_Onloan::printList);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &TFm_Onloan::closeWindow);

    listGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    listGrid_->setDataSource(listSource_);
    listGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    listGrid_->addColumn(QStringLiteral("HappenDate"), QStringLiteral("时间"), 80)
        ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    listGrid_->addColumn(QStringLiteral("Actor"), QStringLiteral("姓名"), 80);
    listGrid_->addColumn(QStringLiteral("Source"), QStringLiteral("原因"), 160);
    listGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 180)
        ->setFooterText(QStringLiteral("合计："));
    // borrow and Loan each get a column with its own footer sum, so the totals borrowed and lent
    // show separately; banlance has no grid column.
    for (const auto& [field, caption] : {std::pair{"borrow", "借入"}, std::pair{"Loan", "借出"}}) {
        ui::GridColumn* c =
            listGrid_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100);
        c->setDisplayFormat(QStringLiteral(",0.00"));
        c->setFooterSum(kTotalFormat);
    }
    // The amounts are drawn in blue.
    listGrid_->setCellStyleHook([this](int, int column, ui::CellStyle& style) {
        // The colour is chosen by field name rather than column index, so it follows the two
        // amount columns wherever they stand.
        const QString field = listGrid_->column(column)->fieldName();
        if (field == QLatin1String("borrow") || field == QLatin1String("Loan"))
            style.foreground = Qt::blue;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(listGrid_);
    connect(listGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_Onloan::editRow);
}

TFm_Onloan::~TFm_Onloan() {
    if (openRegister == this) openRegister = nullptr;
    // Members are destroyed before the QWidget base deletes its children, so list_ goes before the
    // grid and the source; detaching them here keeps both from pointing at a destroyed dataset.
    listGrid_->setDataSource(nullptr);
    listSource_->setDataSet(nullptr);
}

void TFm_Onloan::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised. The
    // styling runs once, on the first show the program makes.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    ui::ApplyGridColors(listGrid_);
    listGrid_->setFooterBold(true);
    listGrid_->setFooterVisible(true);
}

bool TFm_Onloan::editUntilSaved() {
    // The editor is built afresh each time the first step runs; saving and reloading go through
    // the register.
    return EditUntilSaved(
        list_.rows(), [this] { return TFm_OnloanEdit(list_, this).exec(); },
        [this] { return list_.save(); }, [this] { list_.reload(); });
}

void TFm_Onloan::addRow() {
    // The editor opens only when the register has put a row into insert state.
    if (list_.append()) editUntilSaved();
}

void TFm_Onloan::editRow() {
    if (list_.edit()) editUntilSaved();
}

void TFm_Onloan::deleteRow() { list_.remove(); }

void TFm_Onloan::printList() {
    // A pending row is posted or dropped before the report reads the dataset.
    list_.rows().postOrDrop();
    reports::PreviewReport(OnloanReport(list_.rows()), this);
}

void TFm_Onloan::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::liabilities
