/*
 * Shows the user's loans from a LoanBook in the upper grid and the current loan's schedule rows in
 * the lower one. Moving the loan cursor loads that loan's schedule through dxDBGrid1ChangeNode.
 * Each toolbar or menu action calls a loan_book or dialog function, then calls reload with the
 * loan and row ids the cursor should return to. reloading_ keeps the cursor moves made by
 * LoanBook::reload from loading a schedule a second time. The open window is remembered in
 * openLoans for Fm_OnLoanManage().
 */
#include "liabilities/loan_manage_window.h"

#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_manage_window.h"
#include "ledger/ledger_window.h"
#include "ledger/linked_entry_dialog.h"
#include "liabilities/loan_edit_dialog.h"
#include "liabilities/loan_prepay_dialog.h"
#include "liabilities/loan_prepayment.h"
#include "liabilities/loan_rate_dialog.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/grid/grid_column.h"
#include "ui/input_query.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

using engine::Dataset;

namespace {

// Set by the constructor. The destructor clears it only while it still points to that window, so
// closing an older window leaves a newer one registered.
TFm_OnLoanManage* openLoans = nullptr;

// Thousands separators and two decimals, with negative amounts shown with a minus sign.
const QString kMoneyFormat = QStringLiteral(",0.00;-,0.00");
const QString kDeleteQuestion = QStringLiteral("您确信要删除当前记录吗？");

// A caller's id for the linked-entry dialog: −1 for none.
int knownOrMinusOne(int id) { return id > 0 ? id : -1; }

// The RecordID of the row that becomes current once the current row is deleted: the one after
// it, or, for the last, the one before; 0 when none remains. The cursor does not move.
int idAfterDeleting(Dataset& ds) {
    // recNo is 1-based. With three rows and the second current (recNo 2), at is 1 and the third
    // row's id is returned. With the third current, the second row's id is returned. With a single
    // row, next is −1 and the result is 0, and an empty dataset also gives 0.
    const int at = ds.recNo() - 1;
    const int count = ds.recordCount();
    const int next = at + 1 < count ? at + 1 : at - 1;
    if (at < 0 || next < 0) return 0;
    const engine::Value id = ds.valueAt(next, ds.fieldIndex("RecordID"));
    // An id that is not an integer counts as none.
    return id.isInt() ? int(id.intValue()) : 0;
}

}  // namespace

// The open loan window, or null when none is open.
TFm_OnLoanManage* Fm_OnLoanManage() { return openLoans; }

// The window serves the user who is current when it is created.
TFm_OnLoanManage::TFm_OnLoanManage(QWidget* parent)
    : QWidget(parent),
      book_(appState().CurrentUserNum),
      loansSource_(new ui::DataSource(this)),
      scheduleSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_OnLoanManage"));
    setWindowTitle(QStringLiteral("个人贷款"));
    setFont(ui::FormFont());
    resize(820, 540);
    openLoans = this;

    // Loads before the sources are connected, so the cursor moves made while loading trigger no
    // schedule reload; load already brings the first loan's schedule. When loading fails, the
    // grids show no loans.
    book_.load();
    loansSource_->setDataSet(&book_.loans());
    scheduleSource_->setDataSet(&book_.schedule());

    auto* splitter = ui::Named(new QSplitter(Qt::Vertical, this), "Splitter1");
    auto* loanPart = new QWidget(splitter);
    auto* schedulePart = new QWidget(splitter);
    buildLoanPart(loanPart);
    buildSchedulePart(schedulePart);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Both a move to another loan and a reopened dataset make the schedule follow the current
    // loan.
    connect(loansSource_, &ui::DataSource::recordChanged, this,
            &TFm_OnLoanManage::dxDBGrid1ChangeNode);
    connect(loansSource_, &ui::DataSource::dataSetChanged, this,
            &TFm_OnLoanManage::dxDBGrid1ChangeNode);
}

// book_ is a member and is destroyed right after this body. The grids and sources are children
// deleted later by QWidget, so they are detached here to stop them reaching destroyed datasets.
TFm_OnLoanManage::~TFm_OnLoanManage() {
    if (openLoans == this) openLoans = nullptr;
    loanGrid_->setDataSource(nullptr);
    scheduleGrid_->setDataSource(nullptr);
    loansSource_->setDataSet(nullptr);
    scheduleSource_->setDataSet(nullptr);
}

// Builds the loan toolbar, the loan grid's columns and its popup menu. The menu offers the
// toolbar's actions except Exit, and a double click edits the loan.
void TFm_OnLoanManage::buildLoanPart(QWidget* part) {
    auto* toolBar = ui::Named(new QToolBar(part), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& caption,
                                void (TFm_OnLoanManage::*slot)()) {
        QToolButton* b = ui::AddNamedToolButton(toolBar, name, caption);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    tool("TB_Add", QStringLiteral(" 添加(&A) "), &TFm_OnLoanManage::onAddClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFm_OnLoanManage::onDeleteClicked);
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_OnLoanManage::onEditClicked);
    tool("TB_AdjustRate", QStringLiteral("调整利率"), &TFm_OnLoanManage::onAdjustRateClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &TFm_OnLoanManage::closeWindow);

    loanGrid_ = ui::Named(new ui::TdxDBGrid(part), "dxDBGrid1");
    loanGrid_->setDataSource(loansSource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return loanGrid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    // RecID and the *Name and AccountAlias columns are the values LoanBook adds to each loan row.
    col("RecID", QStringLiteral("序号"), 40);
    col("AcountName", QStringLiteral("帐户名称"), 100);
    col("BankName", QStringLiteral("贷款机构"), 100);
    col("DebtorName", QStringLiteral("债务人"), 60);
    col("AssetName", QStringLiteral("资产名称"), 90);
    col("AssetMaybeValue", QStringLiteral("总金额"), 90)->setDisplayFormat(kMoneyFormat);
    col("AccountAlias", QStringLiteral("还款帐户"), 90);
    col("OnLoanType", QStringLiteral("贷款类型"), 110);
    col("BargainNo", QStringLiteral("合同号"), 80);
    col("OnLoanMoney", QStringLiteral("贷款金额"), 90)->setDisplayFormat(kMoneyFormat);
    col("TermName", QStringLiteral("期限"), 80);
    col("StartDate", QStringLiteral("贷款日期"), 80)
        ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    col("AtTermDate", QStringLiteral("到期日期"), 80);
    col("Rate", QStringLiteral("年利率(%)"), 70);
    col("MethodName", QStringLiteral("还款方式"), 60);

    loanMenu_ = ui::Named(new QMenu(this), "PM_OnLoan");
    ui::AddNamedMenuItem(loanMenu_, "N_Add", QStringLiteral("添加(&A)"), this,
                         &TFm_OnLoanManage::onAddClicked);
    ui::AddNamedMenuItem(loanMenu_, "N_Delete", QStringLiteral("删除(&D)"), this,
                         &TFm_OnLoanManage::onDeleteClicked);
    ui::AddNamedMenuItem(loanMenu_, "N_Edit", QStringLiteral("修改(&E)"), this,
                         &TFm_OnLoanManage::onEditClicked);
    ui::AddNamedMenuItem(loanMenu_, "N_AdjustRate", QStringLiteral("调整利率"), this,
                         &TFm_OnLoanManage::onAdjustRateClicked);
    loanGrid_->setUserPopupMenu(loanMenu_);
    connect(loanGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_OnLoanManage::onEditClicked);

    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(loanGrid_);
}

// Builds the schedule toolbar, grid and popup menu. The menu lacks prepayment and row deletion.
void TFm_OnLoanManage::buildSchedulePart(QWidget* part) {
    auto* toolBar = ui::Named(new QToolBar(part), "ToolBar2");
    auto tool = [this, toolBar](const char* name, const QString& caption,
                                void (TFm_OnLoanManage::*slot)()) {
        connect(ui::AddNamedToolButton(toolBar, name, caption), &QToolButton::clicked, this, slot);
    };
    tool("TB_Pay", QStringLiteral("按期还款(&N)"), &TFm_OnLoanManage::onPayClicked);
    tool("TB_Prepay", QStringLiteral("提前还款(&A)"), &TFm_OnLoanManage::onPrepayClicked);
    tool("TB_Mark", QStringLiteral("标记为已归还(&S)"), &TFm_OnLoanManage::onMarkClicked);
    tool("TB_Unmark", QStringLiteral("取消标记(&U)"), &TFm_OnLoanManage::onUnmarkClicked);
    tool("TB_Remark", QStringLiteral("修改备注(&M)"), &TFm_OnLoanManage::onRemarkClicked);
    tool("TB_DeleteRow", QStringLiteral("删除(&R)"), &TFm_OnLoanManage::onDeleteRowClicked);

    scheduleGrid_ = ui::Named(new ui::TdxDBGrid(part), "dxDBGrid2");
    scheduleGrid_->setDataSource(scheduleSource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return scheduleGrid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    col("RecID", QStringLiteral("序号"), 40);
    col("PayDate", QStringLiteral("付款日期"), 80);
    // The captions are plain UTF-8 literals, hence QString::fromUtf8. Each of the three money
    // columns gets a sum in the footer.
    for (auto [field, caption] :
         {std::pair{"PayMoney", "当期付款额"}, {"Corpus", "本金"}, {"Accrual", "利息"}}) {
        ui::GridColumn* c = col(field, QString::fromUtf8(caption), 90);
        c->setDisplayFormat(kMoneyFormat);
        c->setFooterSum(kMoneyFormat);
    }
    col("RemainCorpus", QStringLiteral("剩余本金"), 90)->setDisplayFormat(kMoneyFormat);
    col("Rate", QStringLiteral("当期利率"), 70)->setDisplayFormat(QStringLiteral(",0.0000"));
    // The box is ticked when BGiveBack holds 1.
    col("BGiveBack", QStringLiteral("是否归还"), 60)->setCheckedValue(QStringLiteral("1"));
    col("Remark", QStringLiteral("备注"), 160);

    scheduleMenu_ = ui::Named(new QMenu(this), "PM_OnloadDetail");
    ui::AddNamedMenuItem(scheduleMenu_, "N_Pay", QStringLiteral("还款"), this,
                         &TFm_OnLoanManage::onPayClicked);
    ui::AddNamedMenuItem(scheduleMenu_, "N_Mark", QStringLiteral("标记为已归还"), this,
                         &TFm_OnLoanManage::onMarkClicked);
    ui::AddNamedMenuItem(scheduleMenu_, "N_Unmark", QStringLiteral("取消标记"), this,
                         &TFm_OnLoanManage::onUnmarkClicked);
    ui::AddNamedMenuItem(scheduleMenu_, "N_Remark", QStringLiteral("修改备注"), this,
                         &TFm_OnLoanManage::onRemarkClicked);
    scheduleGrid_->setUserPopupMenu(scheduleMenu_);

    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(scheduleGrid_);
}

// Colours the grids and shows the schedule footer once, on the first show the program itself makes
// rather than one the window system reports.
void TFm_OnLoanManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || coloured_) return;
    coloured_ = true;
    ui::ApplyGridColors(loanGrid_);
    ui::ApplyGridColors(scheduleGrid_);
    scheduleGrid_->setFooterVisible(true);
}

// Skipped during reload, which places the schedule itself. Otherwise the schedule loads only when
// it belongs to another loan.
void TFm_OnLoanManage::dxDBGrid1ChangeNode() {
    if (!reloading_) book_.showScheduleOfCurrentLoan();
}

void TFm_OnLoanManage::reload(int loanId, int rowId) {
    reloading_ = true;
    book_.reload(loanId, rowId);
    reloading_ = false;
}

// The loan id is read before the editor opens, because the editor reads the book's loans. An added
// loan becomes current on its first schedule row; a changed loan keeps its current schedule row.
// The terms are refreshed because the editor may have changed the term list.
void TFm_OnLoanManage::openEditor(bool adding) {
    const int loanId = book_.currentLoanId();
    TFm_OnLoanManageEdit editor(book_, adding ? 0 : loanId, this);
    if (editor.exec() != QDialog::Accepted) return;
    book_.reloadTerms();
    reload(adding ? editor.savedLoanId() : loanId, adding ? 0 : book_.currentRowId());
}

void TFm_OnLoanManage::onAddClicked() { openEditor(true); }

// Editing needs a current loan.
void TFm_OnLoanManage::onEditClicked() {
    if (book_.currentLoanId() > 0) openEditor(false);
}

void TFm_OnLoanManage::onDeleteClicked() {
    const int loanId = book_.currentLoanId();
    if (loanId <= 0 || !platform::prompter().confirm(kDeleteLoanQuestion)) return;
    // Taken before deleting so the cursor can land on the neighbouring loan. When DeleteLoan
    // refuses or fails, nothing is reloaded.
    const int next = idAfterDeleting(book_.loans());
    if (DeleteLoan(book_.userNum(), loanId)) reload(next, 0);
}

void TFm_OnLoanManage::onAdjustRateClicked() {
    const int loanId = book_.currentLoanId();
    if (loanId <= 0) return;
    Dataset& loans = book_.loans();
    // Passes the current loan's start date and starting rate. The window reloads afterwards
    // whatever the dialog did, since it reports no result.
    ShowLoanRateAdjustments(loanId, loans.field("StartDate").asDate(),
                            loans.field("Rate").asFloat(), this);
    reload(loanId, book_.currentRowId());
}

void TFm_OnLoanManage::onPayClicked() {
    const int loanId = book_.currentLoanId();
    const int rowId = book_.currentRowId();
    if (loanId <= 0 || rowId <= 0) return;
    const int userNum = book_.userNum();
    // A row already stored as repaid is paid again only after confirmation.
    if (InstalmentRepaid(userNum, rowId) && !platform::prompter().confirm(kPayAgainQuestion))
        return;
    Dataset& loans = book_.loans();
    Dataset& schedule = book_.schedule();
    // Posts a payout of the row's amount on its due date, for the loan's debtor and repayment
    // account (−1 when either is unset). The callback marks the row repaid when the entry is
    // saved. Only a positive result, meaning an entry was posted, reloads the window.
    const int posted = ledger::AddLinkedPayout(
        knownOrMinusOne(loans.field("FamilyMemberNum").asInteger()),
        knownOrMinusOne(loans.field("BankAcountID").asInteger()), loanId, ledger::kLinkedOnLoan,
        schedule.field("PayMoney").asFloat(), schedule.field("PayDate").asDate(), this,
        [userNum, rowId](int) { return SetInstalmentRepaid(userNum, rowId, true); });
    if (posted > 0) reload(loanId, rowId);
}

void TFm_OnLoanManage::onPrepayClicked() {
    const int loanId = book_.currentLoanId();
    // A current schedule row is required even though only the loan id is used.
    if (loanId <= 0 || book_.currentRowId() <= 0) return;
    PrepaymentView view;
    QString refusal;
    if (!OpenPrepayment(book_.userNum(), loanId, view, refusal)) {
        // A refusal text is shown when there is one; otherwise the window stays silent.
        if (!refusal.isEmpty()) platform::prompter().information(refusal);
        return;
    }
    TFm_AheadGiveBack dialog(view, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Row 0 puts the cursor on the first schedule row, since prepayment changes the rows.
    reload(loanId, 0);
}

void TFm_OnLoanManage::onMarkClicked() {
    const int rowId = book_.currentRowId();
    // Reloads only when the mark was saved, and stays on the same row.
    if (rowId > 0 && SetInstalmentRepaid(book_.userNum(), rowId, true))
        reload(book_.currentLoanId(), rowId);
}

void TFm_OnLoanManage::onUnmarkClicked() {
    const int rowId = book_.currentRowId();
    if (rowId > 0 && SetInstalmentRepaid(book_.userNum(), rowId, false))
        reload(book_.currentLoanId(), rowId);
}

// The prompt starts empty, not with the stored remark, and its length is limited to the Remark
// field's size. Cancelling ends the loop. A failed save asks again with the text typed so far.
void TFm_OnLoanManage::onRemarkClicked() {
    const int rowId = book_.currentRowId();
    if (rowId <= 0) return;
    // Asked for again, with what was typed, while the remark cannot be saved.
    QString remark;
    const int size = storage::textFieldSize(kOnLoanDetailTable, "Remark");
    while (ui::InputQueryEx(QStringLiteral("请输入备注信息"), QStringLiteral("备注"), remark, false,
                            size)) {
        if (SetInstalmentRemark(book_.userNum(), rowId, remark)) {
            reload(book_.currentLoanId(), rowId);
            return;
        }
    }
}

void TFm_OnLoanManage::onDeleteRowClicked() {
    const int rowId = book_.currentRowId();
    if (rowId <= 0 || !platform::prompter().confirm(kDeleteQuestion)) return;
    // Taken before deleting, so the cursor lands on the following row, or on the previous one when
    // the last row was deleted.
    const int next = idAfterDeleting(book_.schedule());
    if (DeleteInstalment(book_.userNum(), rowId)) reload(book_.currentLoanId(), next);
}

void TFm_OnLoanManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::liabilities
