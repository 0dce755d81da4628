/*
 * Builds and drives the account register window. The constructor assembles a tool bar, a grid, a
 * right-click menu and a collapsible analysis panel, then loads the open accounts. The grid is
 * bound through accountSource_ to the AccountRegister dataset. Commands hand their work to
 * accounts_, and some then call onCurrentAccountChanged. That method recomputes the current
 * account's six totals only when its RecordID differs from shownAccount_, then redraws the pie.
 * Setting shownAccount_ to -1 forces the next recompute. The grid layout and panel state are
 * restored on the first show, and the layout is saved in the destructor.
 */
#include "ledger/account_manage_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_edit_dialog.h"
#include "ledger/account_reports.h"
#include "ledger/account_statement_window.h"
#include "ledger/transfer_dialog.h"
#include "platform/format.h"
#include "platform/seams.h"
#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "ui/chart/chart_widget.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {
namespace {

// The grid's column layout file. It is read on the first show and written when the window is
// destroyed.
const QString kLayoutFile = QStringLiteral("AccountCfg.Ini");
// Format used by the 差额 column and by the three footer sums. It differs from the plain cell format
// of 初始额 and 余额 only by the leading comma.
const QString kSumFormat = QStringLiteral(",0.00;-,0.00");

// Works on a copy of the label's font. True sets both bold and underline, and false clears both;
// this gives the hover effect of the two panel links.
QFont underlinedBold(QFont f, bool on) {
    f.setBold(on);
    f.setUnderline(on);
    return f;
}

}  // namespace

TFm_AccountManage* Fm_AccountManage() { return TFm_AccountManage::current(); }

void RefreshAccountList() {
    if (TFm_AccountManage* window = Fm_AccountManage()) window->RefreshAccountList();
}

// accounts_ is bound to the user number current at construction and keeps it for the window's
// life.
TFm_AccountManage::TFm_AccountManage(QWidget* parent)
    : QWidget(parent),
      accounts_(std::make_unique<AccountRegister>(appState().CurrentUserNum)),
      accountSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_AccountManage"));
    setWindowTitle(QStringLiteral("帐户管理"));
    setFont(ui::FormFont());

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    buildToolBar(toolBar);
    buildGrid();
    buildMenu();
    // The tool bar comes first, then the grid with stretch 1 so it takes all spare height, then
    // the analysis panel, whose height setAnalyseState fixes.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(grid_, 1);
    layout->addWidget(buildAnalysisPanel());

    // The register loads and recalculates the open accounts before the source is bound to its
    // dataset. The two connections are made after that binding.
    accounts_->loadOpen(today());
    accountSource_->setDataSet(&accounts_->dataSet());
    connect(accountSource_, &ui::DataSource::recordChanged, this, &TFm_AccountManage::onCurrentAccountChanged);
    // After a dataset-level change the current row can keep the same RecordID while its amounts
    // changed. Clearing shownAccount_ makes the following call recompute rather than return early.
    connect(accountSource_, &ui::DataSource::dataSetChanged, this, [this] {
        shownAccount_ = -1;
        onCurrentAccountChanged();
    });
    // Fills the panel and chart for the initial current row, whatever signals the binding did or
    // did not emit.
    onCurrentAccountChanged();
}

// Member destructors run after this body, so accounts_ and its dataset are destroyed before
// QWidget deletes the child grid and source. Detaching both here keeps them from referring to a
// destroyed dataset.
TFm_AccountManage::~TFm_AccountManage() {
    grid_->saveSysCfgLayout(kLayoutFile);
    grid_->setDataSource(nullptr);
    accountSource_->setDataSet(nullptr);
}

// Loading, recalculation and totals all take the date from platform::clock() through this one
// helper.
QDate TFm_AccountManage::today() const { return platform::clock().today(); }

void TFm_AccountManage::buildToolBar(QToolBar* toolBar) {
    // Creates a named button, adds it to the tool bar and connects its click to a member function
    // or lambda. It returns the button so a caller can add a tooltip.
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        toolBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    // A plain click adds an account with an empty kind, which makes a plain account. The drop-down
    // lists the four kAccountKinds, each captured by value for its own action.
    addButton_ = tool("TB_Add", QStringLiteral(" 添加(&A) "), [this] { onAddClicked(QString()); });
    addKindMenu_ = new QMenu(addButton_);
    addKindMenu_->setObjectName(QStringLiteral("PM_AddKind"));
    for (const QString& kind : kAccountKinds)
        connect(addKindMenu_->addAction(kind), &QAction::triggered, this, [this, kind] { onAddClicked(kind); });
    addButton_->setMenu(addKindMenu_);
    // With MenuButtonPopup the button face still clicks, and only the arrow opens the kind menu.
    addButton_->setPopupMode(QToolButton::MenuButtonPopup);
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_AccountManage::onEditClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFm_AccountManage::onDeleteClicked);
    tool("TB_Transfer", QStringLiteral("帐户转帐(&T)"), &TFm_AccountManage::onTransferClicked);
    tool("TB_TransferList", QStringLiteral("转帐明细"), &TFm_AccountManage::onTransferListClicked);
    tool("TB_Statement", QStringLiteral("收支详细(&M)"), &TFm_AccountManage::onStatementClicked)
        ->setToolTip(QStringLiteral("帐户收支明细"));
    tool("TB_Print", QStringLiteral("打印(&P)"), &TFm_AccountManage::onPrintClicked);
    tool("TB_ShowAll", QStringLiteral("显示全部(&C)"), &TFm_AccountManage::onShowAllClicked)
        ->setToolTip(QStringLiteral("显示注销记录"));
    tool("TB_Logout", QStringLiteral("注销帐户(&L)"), &TFm_AccountManage::onCloseAccountClicked);
    tool("TB_Reopen", QStringLiteral("取消注销(&C)"), &TFm_AccountManage::onReopenClicked);
    // Step -1 swaps the current account with the row above, and 1 with the row below.
    // AccountRegister::move does nothing at either end.
    tool("TB_MoveUp", QStringLiteral("上移(&U)"), [this] { onMoveClicked(-1); });
    tool("TB_MoveDown", QStringLiteral("下移(&D)"), [this] { onMoveClicked(1); });
    // When the window sits in an MDI subwindow, the frame is closed so the subwindow goes too.
    // Otherwise the window closes itself.
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] {
        if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
}

void TFm_AccountManage::buildGrid() {
    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(accountSource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return grid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    col("RecID", QStringLiteral("序号"), 40);
    ui::GridColumn* alias = col("AccountAlias", QStringLiteral("帐户别名"), 100);
    col("PersonName", QStringLiteral("户主姓名"), 70);
    col("OpenAccountDate", QStringLiteral("开户日期"), 80);
    ui::GridColumn* money = col("Money", QStringLiteral("初始额"), 90);
    ui::GridColumn* balance = col("Balance", QStringLiteral("余额"), 90);
    // The field Income, captioned 差额, is the calculated Balance − Money from AccountRegister. For
    // example, balance 1500.00 with initial amount 1000.00 shows 500.00.
    ui::GridColumn* difference = col("Income", QStringLiteral("差额"), 90);
    col("AccountType", QStringLiteral("帐户类型"), 70);
    col("Account", QStringLiteral("帐号"), 130);
    col("CardID", QStringLiteral("卡号"), 130);
    // The box is checked when IsLogout is "1". closeAccount sets that value and reopenAccount
    // clears it.
    col("IsLogout", QStringLiteral("是否注销"), 60)->setCheckedValue(QStringLiteral("1"));
    col("ThisYearTimes", QStringLiteral("本年交易笔数"), 80);
    col("ThisMonthTimes", QStringLiteral("本月交易笔数"), 80);
    col("BankName", QStringLiteral("开户银行"), 110);
    col("MoneyType", QStringLiteral("币种"), 60);
    col("DepositType", QStringLiteral("存款类型"), 80);
    col("Remark", QStringLiteral("备注"), 200);
    money->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    balance->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    difference->setDisplayFormat(kSumFormat);
    alias->setFooterText(QStringLiteral("合计："));
    for (ui::GridColumn* c : {money, balance, difference}) c->setFooterSum(kSumFormat);
    grid_->setFooterBold(true);
    // Each group row shows the account count under the alias and the sum of balances under the
    // balance column.
    grid_->setGroupSummaries({{alias, {ui::SummaryKind::Count, {}, QStringLiteral("0"), {}}},
                                  {balance, {ui::SummaryKind::Sum, {}, QStringLiteral("余额合计:,0.00"), {}}}});
    // A double-click edits the row, just like the 修改 button.
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_AccountManage::onEditClicked);
}

void TFm_AccountManage::buildMenu() {
    editMenu_ = new QMenu(this);
    editMenu_->setObjectName(QStringLiteral("PM_Edit"));
    auto item = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        return ui::AddNamedMenuItem(menu, name, text, this, slot);
    };
    // addNames and addCaptions are parallel to kAccountKinds, and the loop bound 4 assumes exactly
    // four kinds. Index i in every array must describe the same kind.
    const char* addNames[] = {"N_AddCurrent", "N_AddCash", "N_AddTimeDeposit", "N_AddCreditCard"};
    const QString addCaptions[] = {QStringLiteral("添加活期帐户(&A)"), QStringLiteral("添加现金帐户"),
                                   QStringLiteral("添加定期帐户"), QStringLiteral("添加信用卡帐户")};
    for (int i = 0; i < 4; ++i) {
        const QString kind = kAccountKinds[i];
        item(editMenu_, addNames[i], addCaptions[i], [this, kind] { onAddClicked(kind); });
    }
    editMenu_->addSeparator();
    item(editMenu_, "N_Edit", QStringLiteral("修改(&E)"), &TFm_AccountManage::onEditClicked);
    item(editMenu_, "N_Delete", QStringLiteral("删除(&R)"), &TFm_AccountManage::onDeleteClicked);
    editMenu_->addSeparator();
    item(editMenu_, "N_Statement", QStringLiteral("帐户收支明细(&M)"), &TFm_AccountManage::onStatementClicked);
    item(editMenu_, "N_Print", QStringLiteral("打印(&P)"), &TFm_AccountManage::onPrintClicked);
    // This submenu changes the kind of the current account. It uses the same four kinds, in the
    // same order as the add items.
    QMenu* kinds = editMenu_->addMenu(QStringLiteral("更改帐户类型"));
    kinds->setObjectName(QStringLiteral("N_ChangeKind"));
    const char* kindNames[] = {"N_KindCurrent", "N_KindCash", "N_KindTimeDeposit", "N_KindCreditCard"};
    for (int i = 0; i < 4; ++i) {
        const QString kind = kAccountKinds[i];
        item(kinds, kindNames[i], kind, [this, kind] { onChangeKindClicked(kind); });
    }
    // The grid shows this menu on right-click.
    grid_->setUserPopupMenu(editMenu_);
}

// The head row stays visible at all times. Either analysisDetails_ (six boxes and the chart) or
// the one-line smallTotals_ is shown beside it, as setAnalyseState chooses.
QWidget* TFm_AccountManage::buildAnalysisPanel() {
    analysisPanel_ = new QWidget(this);
    analysisPanel_->setObjectName(QStringLiteral("PnlTotal"));
    auto* outer = new QVBoxLayout(analysisPanel_);
    outer->setContentsMargins(4, 2, 4, 2);

    auto* head = new QHBoxLayout;
    arrowImage_ = new QLabel(analysisPanel_);
    arrowImage_->setObjectName(QStringLiteral("Img_Arrow"));
    analyseLabel_ = new QLabel(QStringLiteral("帐户分析"), analysisPanel_);
    analyseLabel_->setObjectName(QStringLiteral("Lbl_Analyse"));
    smallTotals_ = new QWidget(analysisPanel_);
    smallTotals_->setObjectName(QStringLiteral("PnlSmallTotal"));
    auto* small = new QHBoxLayout(smallTotals_);
    small->setContentsMargins(0, 0, 0, 0);
    smallTotalLabel_ = new QLabel(smallTotals_);
    smallTotalLabel_->setObjectName(QStringLiteral("Lbl_SmallTotal"));
    small->addWidget(smallTotalLabel_);
    detailLabel_ = new QLabel(QStringLiteral("详细统计"), analysisPanel_);
    detailLabel_->setObjectName(QStringLiteral("Lbl_Detail"));
    head->addWidget(arrowImage_);
    head->addWidget(analyseLabel_);
    head->addWidget(smallTotals_, 1);
    head->addStretch();
    head->addWidget(detailLabel_);
    outer->addLayout(head);
    // Both labels act as links through eventFilter: they change on hover and act on release.
    for (QLabel* l : {analyseLabel_, detailLabel_}) l->installEventFilter(this);

    analysisDetails_ = new QWidget(analysisPanel_);
    analysisDetails_->setObjectName(QStringLiteral("PnlBig"));
    auto* big = new QHBoxLayout(analysisDetails_);
    big->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QGridLayout;
    // Each box takes two grid cells, its caption in column*2 and the read-only, right-aligned box
    // in column*2+1. For example, column 1 uses cells 2 and 3.
    auto box = [this, boxes](const char* name, const QString& caption, int row, int column) {
        auto* e = new QLineEdit(analysisDetails_);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        boxes->addWidget(new QLabel(caption, analysisDetails_), row, column * 2);
        boxes->addWidget(e, row, column * 2 + 1);
        return e;
    };
    monthIncomeBox_ = box("Edt_MonthIncome", QStringLiteral("本月累计收入"), 0, 0);
    monthPayoutBox_ = box("Edt_MonthPayout", QStringLiteral("本月累计支出"), 0, 1);
    yearIncomeBox_ = box("Edt_YearIncome", QStringLiteral("本年累计收入"), 1, 0);
    yearPayoutBox_ = box("Edt_YearPayout", QStringLiteral("本年累计支出"), 1, 1);
    totalIncomeBox_ = box("Edt_TotalIncome", QStringLiteral("收入合计"), 2, 0);
    totalPayoutBox_ = box("Edt_TotalPayout", QStringLiteral("支出合计"), 2, 1);
    big->addLayout(boxes);

    chartGroup_ = new QGroupBox(QStringLiteral("收支比较图"), analysisDetails_);
    chartGroup_->setObjectName(QStringLiteral("GrpChart"));
    auto* chartLayout = new QHBoxLayout(chartGroup_);
    auto* radios = new QVBoxLayout;
    monthRadio_ = new QRadioButton(QStringLiteral("本月"), chartGroup_);
    monthRadio_->setObjectName(QStringLiteral("RB_Month"));
    yearRadio_ = new QRadioButton(QStringLiteral("本年"), chartGroup_);
    yearRadio_->setObjectName(QStringLiteral("RB_Year"));
    allRadio_ = new QRadioButton(QStringLiteral("全部"), chartGroup_);
    allRadio_->setObjectName(QStringLiteral("RB_All"));
    monthRadio_->setChecked(true);
    // Switching the period only redraws from the cached totals_. Nothing is recomputed.
    for (QRadioButton* r : {monthRadio_, yearRadio_, allRadio_}) {
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TFm_AccountManage::drawChart);
    }
    radios->addStretch();
    chart_ = new chart::ChartWidget(chartGroup_);
    chart_->setObjectName(QStringLiteral("Chart1"));
    chart_->setMinimumSize(260, 140);
    chartLayout->addLayout(radios);
    chartLayout->addWidget(chart_, 1);
    big->addWidget(chartGroup_, 1);
    outer->addWidget(analysisDetails_);
    // The panel starts expanded; the saved state replaces this on the first show.
    setAnalyseState(1);
    return analysisPanel_;
}

// Runs its setup once, guarded by shownOnce_: grid colors, footer, the saved layout and the saved
// AnalyseState. Any stored value other than "2", a missing one included, gives the expanded panel.
void TFm_AccountManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::ApplyGridColors(grid_);
    grid_->setFooterVisible(true);
    grid_->loadSysCfgLayout(kLayoutFile);
    const QString state = storage::ReadUserSetting(QStringLiteral("AnalyseState"));
    setAnalyseState(state == QStringLiteral("2") ? 2 : 1);
}

// Any value other than 2 counts as 1. Expanded shows the details at height 188 and hides the
// one-line totals. Collapsed shows the one-line totals at height 26.
void TFm_AccountManage::setAnalyseState(int state) {
    analyseState_ = state == 2 ? 2 : 1;
    const bool expanded = analyseState_ == 1;
    analysisDetails_->setVisible(expanded);
    smallTotals_->setVisible(!expanded);
    analysisPanel_->setFixedHeight(expanded ? 188 : 26);
    arrowImage_->setPixmap(style()->standardIcon(expanded ? QStyle::SP_ArrowRight : QStyle::SP_ArrowDown)
                             .pixmap(12, 12));
}

// Hover adds bold and underline plus a pointing hand. A release on 帐户分析 toggles the panel and
// stores the new state; a release on 详细统计 opens the monthly totals. Returning true consumes the
// release, and every other event is passed on.
bool TFm_AccountManage::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == analyseLabel_ || label == detailLabel_)) {
        switch (event->type()) {
        case QEvent::Enter:
            label->setFont(underlinedBold(label->font(), true));
            label->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            label->setFont(underlinedBold(label->font(), false));
            label->unsetCursor();
            break;
        case QEvent::MouseButtonRelease:
            if (label == analyseLabel_) {
                setAnalyseState(analyseState_ == 1 ? 2 : 1);
                storage::WriteUserSetting(QStringLiteral("AnalyseState"), QString::number(analyseState_));
            } else {
                onDetailStatisticsClicked();
            }
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The reload can keep the same current RecordID while its balances changed. Clearing shownAccount_
// therefore forces fresh totals.
void TFm_AccountManage::RefreshAccountList() {
    accounts_->refresh(today());
    shownAccount_ = -1;
    onCurrentAccountChanged();
}

// Returns whatever AccountRegister::recalc returns for today.
int TFm_AccountManage::RecalcAccountBalances() { return accounts_->recalc(today()); }

// Does nothing when no rows are loaded. append leaves a new row in insert state for the editor.
// Balances are recalculated after the editor returns, whatever its outcome.
void TFm_AccountManage::onAddClicked(const QString& kind) {
    if (!accounts_->dataSet().active()) return;
    accounts_->append(kind);
    OpenAccountEditor(*accounts_, accountSource_, this);
    RecalcAccountBalances();
}

// Does nothing on an empty list, because edit returns false there.
void TFm_AccountManage::onEditClicked() {
    if (!accounts_->edit()) return;
    OpenAccountEditor(*accounts_, accountSource_, this);
    RecalcAccountBalances();
}

void TFm_AccountManage::onDeleteClicked() { accounts_->remove(); }

void TFm_AccountManage::onTransferClicked() { ShowTransferDialog(this); }

// The account list is reloaded after ShowTransferList returns.
void TFm_AccountManage::onTransferListClicked() {
    ShowTransferList(this);
    RefreshAccountList();
}

void TFm_AccountManage::onStatementClicked() {
    // Does nothing on an empty list. It passes the current row's RecordID, its opening date as
    // text and its initial amount Money.
    if (accounts_->currentId() == 0) return;
    engine::Dataset& ds = accounts_->dataSet();
    ShowAccountStatement(ds.field("RecordID").asInteger(), ds.field("OpenAccountDate").asString(),
                         ds.field("Money").asCurrency(), this);
}

// Reached from the 详细统计 label. It takes the same three values of the current row as the statement
// does.
void TFm_AccountManage::onDetailStatisticsClicked() {
    if (accounts_->currentId() == 0) return;
    engine::Dataset& ds = accounts_->dataSet();
    ShowAccountMonthTotals(ds.field("RecordID").asInteger(), ds.field("OpenAccountDate").asString(),
                           ds.field("Money").asCurrency(), this);
}

void TFm_AccountManage::onPrintClicked() {
    if (!accounts_->dataSet().active()) return;
    reports::PreviewReport(AccountListReport(accounts_->dataSet(), appState().CurrentUserName), this);
}

// Loads the closed accounts as well. The totals are recomputed only if the current RecordID
// changed.
void TFm_AccountManage::onShowAllClicked() {
    accounts_->loadAll(today());
    onCurrentAccountChanged();
}

// closeAccount asks first. The closed row stays listed with IsLogout 1 until the list is reloaded.
void TFm_AccountManage::onCloseAccountClicked() {
    accounts_->closeAccount();
    onCurrentAccountChanged();
}

void TFm_AccountManage::onReopenClicked() { accounts_->reopenAccount(); }

void TFm_AccountManage::onChangeKindClicked(const QString& kind) { accounts_->changeKind(kind); }

void TFm_AccountManage::onMoveClicked(int step) { accounts_->move(step); }

// Returns early while a row is being inserted or edited, and when the current account is already
// shown. An empty list gives id 0, which zeroes all amounts. For example, total income 800 and
// total payout 1200 give 收支差额 -400.00.
void TFm_AccountManage::onCurrentAccountChanged() {
    engine::Dataset& ds = accounts_->dataSet();
    if (ds.state() != engine::Dataset::State::Browse) return;
    const int id = accounts_->currentId();
    if (id == shownAccount_) return;
    shownAccount_ = id;
    totals_ = id > 0 ? ComputeAccountTotals(accounts_->userNum(), id, today()) : AccountTotals{};
    const QString f = QStringLiteral("0.00");
    monthIncomeBox_->setText(FormatFloat(f, totals_.monthIncome));
    monthPayoutBox_->setText(FormatFloat(f, totals_.monthPayout));
    yearIncomeBox_->setText(FormatFloat(f, totals_.yearIncome));
    yearPayoutBox_->setText(FormatFloat(f, totals_.yearPayout));
    totalIncomeBox_->setText(FormatFloat(f, totals_.totalIncome));
    totalPayoutBox_->setText(FormatFloat(f, totals_.totalPayout));
    smallTotalLabel_->setText(QStringLiteral("当前帐户收入合计：%1    支出合计：%2    收支差额：%3")
                                .arg(FormatFloat(f, totals_.totalIncome), FormatFloat(f, totals_.totalPayout),
                                     FormatFloat(f, totals_.totalIncome - totals_.totalPayout)));
    drawChart();
}

// Rebuilds the pie from totals_ with two points, income and payout, for the checked period. 本月 is
// the default. The legend shows each slice's percentage.
void TFm_AccountManage::drawChart() {
    chart::Chart& c = chart_->chart();
    c.clearSeries();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    c.setTextFont(font);
    c.setAxesVisible(false);
    c.setLegendTextStyle(chart::LegendTextStyle::RightPercent);
    double income = totals_.monthIncome, payout = totals_.monthPayout;
    if (yearRadio_->isChecked()) {
        income = totals_.yearIncome;
        payout = totals_.yearPayout;
    } else if (allRadio_->isChecked()) {
        income = totals_.totalIncome;
        payout = totals_.totalPayout;
    }
    chart::Series pie(chart::SeriesKind::Pie);
    pie.points = {{income, QStringLiteral("收入"), {}}, {payout, QStringLiteral("支出"), {}}};
    c.addSeries(std::move(pie));
}

}  // namespace pelmora::ledger
