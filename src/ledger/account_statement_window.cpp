/*
 * Hosts two modal dialogs over one account. TFm_AccountDetail keeps two datasets, the full
 * statement and a period view, and one DataSource that it points at whichever is shown. The
 * constructor builds the statement, a preset or 检索(&S) builds the period view, and deleting a
 * transfer rebuilds both; every rebuild detaches the DataSource first and reattaches it
 * afterwards. TFm_AccountTotalDetail builds its month totals once when created, and the two Show
 * functions run each dialog to completion on the stack.
 */
#include "ledger/account_statement_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_manage_window.h"
#include "ledger/account_reports.h"
#include "ledger/account_statement.h"
#include "ledger/transfers.h"
#include "platform/seams.h"
#include "reports/print_preview_window.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "spreadsheets/sheet_export.h"
#include "storage/app_state.h"
#include "ui/controls/date_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {
namespace {

// Footer sum format of every amount column in both grids.
const QString kSums = QStringLiteral(",0.00;-,0.00");

}  // namespace

// ---------------------------------------------------------------- statement

TFm_AccountDetail::TFm_AccountDetail(int accountId, const QString& openDateText, double opening,
                                     QWidget* owner)
    : QDialog(owner),
      accountId_(accountId),
      openDateText_(openDateText),
      opening_(opening),
      userNum_(appState().CurrentUserNum),
      rowsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AccountDetail"));
    setWindowTitle(QStringLiteral("帐户收支明细"));
    setFont(ui::FormFont());
    resize(760, 480);

    auto* top = new QHBoxLayout;
    beginEdit_ = ui::Named(new ui::DateEdit(this), "Edt_Begin");
    endEdit_ = ui::Named(new ui::DateEdit(this), "Edt_End");
    searchButton_ = ui::Named(new QToolButton(this), "Btn_Search");
    searchButton_->setText(QStringLiteral("检索(&S)"));
    presetMenu_ = ui::Named(new QMenu(searchButton_), "PM_Search");
    for (int i = 0; i < kStatementPresets.size(); ++i)
        connect(presetMenu_->addAction(kStatementPresets[i]), &QAction::triggered, this, [this, i] { applyPreset(i); });
    searchButton_->setMenu(presetMenu_);
    // Clicking the button itself runs search(); its arrow opens the presets.
    searchButton_->setPopupMode(QToolButton::MenuButtonPopup);
    auto tool = [this](const char* name, const QString& text) {
        auto* b = ui::Named(new QToolButton(this), name);
        b->setText(text);
        return b;
    };
    QToolButton* exportButton = tool("Btn_Export", QStringLiteral("导出(&E)"));
    QToolButton* printButton = tool("Btn_Print", QStringLiteral("打印(&P)"));
    QToolButton* closeButton = tool("Btn_Close", QStringLiteral("关闭(&C)"));
    top->addWidget(new QLabel(QStringLiteral("起始时间"), this));
    top->addWidget(beginEdit_);
    top->addWidget(new QLabel(QStringLiteral("截止时间"), this));
    top->addWidget(endEdit_);
    top->addWidget(searchButton_);
    top->addStretch();
    top->addWidget(exportButton);
    top->addWidget(printButton);
    top->addWidget(closeButton);
    connect(searchButton_, &QToolButton::clicked, this, &TFm_AccountDetail::search);
    connect(exportButton, &QToolButton::clicked, this, &TFm_AccountDetail::exportRows);
    connect(printButton, &QToolButton::clicked, this, &TFm_AccountDetail::printRows);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(rowsSource_);
    grid_->addColumn(QStringLiteral("RowNO"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("DependDate"), QStringLiteral("发生日期"), 80);
    grid_->addColumn(QStringLiteral("Source"), QStringLiteral("收支分类"), 100)->setFooterText(QStringLiteral("合计："));
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("说明"), 220);
    for (const char* f : {"Income", "Payout"}) {
        // Captions are picked by comparing the field name's text, and decoded from UTF-8 because
        // the Chinese literals are plain narrow strings.
        ui::GridColumn* c = grid_->addColumn(QString::fromLatin1(f), QString::fromUtf8(f == std::string_view("Income") ? "收入" : "支出"), 80);
        c->setDisplayFormat(QStringLiteral("0.00;-0.00"));
        c->setFooterSum(kSums);
    }
    ui::GridColumn* balance = grid_->addColumn(QStringLiteral("Balance"), QStringLiteral("余额"), 90);
    balance->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    // The 余额 footer is given PerBalance: summing each row's signed amount yields the net movement,
    // e.g. 100 − 30 + 50 = 120, which is the last balance of a full statement, where adding up the
    // running balances would not be.
    balance->setFooterSum(kSums, QStringLiteral("PerBalance"));
    grid_->setFooterBold(true);
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);
    popupMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    QAction* remove = popupMenu_->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("N_Delete"));
    connect(remove, &QAction::triggered, this, &TFm_AccountDetail::deleteCurrent);
    grid_->setUserPopupMenu(popupMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    // Built last, once the grid is wired; periodShown_ is still false, so the full statement is
    // shown.
    rebuild();
}

// Grid and DataSource are children deleted by QWidget's destructor, which runs after the dataset
// members are destroyed; detaching here keeps them from pointing at destroyed datasets.
TFm_AccountDetail::~TFm_AccountDetail() {
    grid_->setDataSource(nullptr);
    rowsSource_->setDataSet(nullptr);
}

// The period view once a preset or search has run; the full statement before that.
engine::Dataset& TFm_AccountDetail::shownRows() { return periodShown_ ? periodView_ : statement_; }

void TFm_AccountDetail::rebuild() {
    // Detached while the datasets are closed and recreated, so the grid never follows a dataset
    // being rebuilt; a shown period is rebuilt from the new statement with the stored bounds.
    rowsSource_->setDataSet(nullptr);
    BuildAccountStatement(statement_, userNum_, accountId_, openDateText_, opening_);
    if (periodShown_) BuildPeriodView(statement_, periodView_, begin_, end_);
    rowsSource_->setDataSet(&shownRows());
}

void TFm_AccountDetail::showPeriod(const QDate& begin, const QDate& end) {
    // The all-records begin is not written into the begin edit, which keeps its previous date.
    if (begin != kAllRecordsBegin) beginEdit_->setDate(begin);
    endEdit_->setDate(end);
    // Stored so rebuild() can redo this period after a deletion.
    begin_ = begin;
    end_ = end;
    rowsSource_->setDataSet(nullptr);
    BuildPeriodView(statement_, periodView_, begin, end);
    periodShown_ = true;
    rowsSource_->setDataSet(&periodView_);
}

void TFm_AccountDetail::applyPreset(int index) {
    const auto [begin, end] = StatementPresetPeriod(index, platform::clock().today());
    showPeriod(begin, end);
}

void TFm_AccountDetail::search() {
    const QDate today = platform::clock().today();
    // A blank or invalid edit becomes kAllRecordsBegin or 31 December of this year, the same
    // bounds as the all-records preset.
    const QDate begin = beginEdit_->date().isValid() ? beginEdit_->date() : kAllRecordsBegin;
    const QDate end = endEdit_->date().isValid() ? endEdit_->date() : QDate(today.year(), 12, 31);
    showPeriod(begin, end);
}

void TFm_AccountDetail::deleteCurrent() {
    engine::Dataset& rows = shownRows();
    if (!rows.active() || rows.isEmpty()) return;
    // Only booking rows (SourceTypeID 2) can be deleted here; opening, ledger and period opening
    // rows get the warning.
    if (rows.field("SourceTypeID").asInteger() != 2) {
        platform::prompter().warning(QStringLiteral("只有转帐记录，可在此删除！"));
        return;
    }
    if (!platform::prompter().confirm(QStringLiteral("您确认要删除当前记录吗？"))) return;
    // Nothing is refreshed unless the transfer was actually deleted; after a deletion, the account
    // list is refreshed and the statement rebuilt, keeping a shown period.
    if (DeleteTransferOfBooking(rows.field("PrikeyID").asInteger()) != BookingDeleteResult::Deleted) return;
    RefreshAccountList();
    rebuild();
}

void TFm_AccountDetail::exportRows() {
    spreadsheets::SheetLayout layout;
    layout.caption = layout.title = QStringLiteral("帐户收支明细");
    using spreadsheets::CellType;
    layout.columns = {
        {QStringLiteral("序号"), 6, "RowNO", CellType::Auto},
        {QStringLiteral("发生日期"), 12.63, "DependDate", CellType::Auto},
        {QStringLiteral("收支分类"), 13, "Source", CellType::Text},
        {QStringLiteral("说明"), 35, "Remark", CellType::Text},
        {QStringLiteral("收入"), 12.63, "Income", CellType::Money},
        {QStringLiteral("支出"), 12.63, "Payout", CellType::Money},
        {QStringLiteral("结余"), 12.63, "Balance", CellType::Money},
    };
    spreadsheets::ExportFileDialog dialog;
    dialog.proposedName = QStringLiteral("帐户收支明细");
    // Exports whichever dataset is shown, so a period view exports only its opening row and the
    // rows inside the period.
    spreadsheets::ShowDirectExport(shownRows(), layout, dialog);
}

// Prints the shown rows, so the printout follows the current period.
void TFm_AccountDetail::printRows() { reports::PreviewReport(AccountStatementReport(shownRows()), this); }

// ---------------------------------------------------------------- month totals

TFm_AccountTotalDetail::TFm_AccountTotalDetail(int accountId, const QString& openDateText, double opening,
                                               QWidget* owner)
    : QDialog(owner), monthsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AccountTotalDetail"));
    setWindowTitle(QStringLiteral("详细统计"));
    setFont(ui::FormFont());
    resize(560, 400);
    // Built only here, and the dialog offers no rebuild, so it shows the totals as they were when
    // it opened.
    BuildAccountMonthTotals(months_, appState().CurrentUserNum, accountId, openDateText, opening);
    monthsSource_->setDataSet(&months_);

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    // slot may be a member function or a lambda; each toolbar button's clicked signal is connected
    // to it.
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        connect(ui::AddNamedToolButton(toolBar, name, text), &QToolButton::clicked, this, slot);
    };
    tool("TB_Export", QStringLiteral("导出(&E)"), &TFm_AccountTotalDetail::exportRows);
    tool("TB_Print", QStringLiteral("打印(&P)"),
         [this] { reports::PreviewReport(AccountMonthTotalsReport(months_), this); });
    tool("TB_Exit", QStringLiteral("退出(&X)"), &QDialog::accept);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(monthsSource_);
    grid_->addColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("StatYear"), QStringLiteral("年份"), 60)->setFooterText(QStringLiteral("合计："));
    grid_->addColumn(QStringLiteral("StatMonth"), QStringLiteral("月份"), 50);
    // Display format per amount column; the footers all use kSums.
    const std::pair<const char*, QString> amounts[] = {{"Income", QStringLiteral(",0.00;-,0.00")},
                                                       {"Payout", QStringLiteral(",0.00;,0.00")},
                                                       {"Balance", QStringLiteral(",0.00;-,0.00")}};
    const QString captions[] = {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("差额")};
    for (int i = 0; i < 3; ++i) {
        ui::GridColumn* c = grid_->addColumn(QString::fromLatin1(amounts[i].first), captions[i], 100);
        c->setDisplayFormat(amounts[i].second);
        c->setFooterSum(kSums);
    }
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid_);
}

// Detached for the same reason as in TFm_AccountDetail's destructor.
TFm_AccountTotalDetail::~TFm_AccountTotalDetail() {
    grid_->setDataSource(nullptr);
    monthsSource_->setDataSet(nullptr);
}

// Field names and captions pair up by position, so both lists must keep the same order.
void TFm_AccountTotalDetail::exportRows() {
    spreadsheets::ShowExportToExcelWizard(
        {QStringLiteral("RecId"), QStringLiteral("StatYear"), QStringLiteral("StatMonth"), QStringLiteral("Income"),
         QStringLiteral("Payout"), QStringLiteral("Balance")},
        {QStringLiteral("序号"), QStringLiteral("年份"), QStringLiteral("月份"), QStringLiteral("收入"),
         QStringLiteral("支出"), QStringLiteral("差额")},
        months_, QStringLiteral("帐户统计"));
}

// ---------------------------------------------------------------- openers

void ShowAccountStatement(int accountId, const QString& openDateText, double opening, QWidget* owner) {
    // exec() blocks until the dialog closes, and the window is destroyed when this function
    // returns.
    TFm_AccountDetail window(accountId, openDateText, opening, owner);
    window.exec();
}

void ShowAccountMonthTotals(int accountId, const QString& openDateText, double opening, QWidget* owner) {
    TFm_AccountTotalDetail window(accountId, openDateText, opening, owner);
    window.exec();
}

}  // namespace pelmora::ledger
