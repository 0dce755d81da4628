/*
 * Builds the credit and debt windows as one ClaimWindow chosen by side: a claim grid above tabs
 * holding the movement and plan grids, each bound through a DataSource to a dataset of the
 * window's ClaimBook. Toolbar, popup and double-click commands reach the add, edit and delete
 * methods. Add and edit let the book put a row into a pending state, then rerun the side's editor
 * until the book's save succeeds, and reload the book if the user gives up after a failure. New
 * claims and movements may post a ledger entry in the same unit of work. Each window registers
 * itself for Fm_Credit or Fm_Debt.
 */
#include "liabilities/claims_window.h"

#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/linked_entry_dialog.h"
#include "liabilities/claims_edit_dialog.h"
#include "liabilities/claims_saving.h"
#include "platform/dates.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

namespace {

// The open window of each side, or null. A newer window of the same side takes the slot, and a
// destructor clears it only while it still holds that window, so closing an older one leaves the
// newer one registered.
TFm_Credit* openCredits = nullptr;
TFm_Debt* openDebts = nullptr;

}  // namespace

ui::TdxDBGrid* ListGrid(QWidget* parent, const char* name, ui::DataSource* source) {
    auto* grid = ui::Named(new ui::TdxDBGrid(parent), name);
    grid->setDataSource(source);
    return grid;
}

// Every amount column is 90 wide and shows its field through `format`.
ui::GridColumn* AmountColumn(ui::TdxDBGrid* grid, const char* field, const QString& caption,
                             const QString& format) {
    ui::GridColumn* c = grid->addColumn(QString::fromLatin1(field), caption, 90);
    c->setDisplayFormat(format);
    return c;
}

// names come in the order add, delete, edit, exit, while the buttons appear as add, edit, delete,
// exit. An empty command gives a button with no action.
QToolBar* ListToolBar(QWidget* window, const char* const names[4], const ListCommands& commands,
                      const std::function<void()>& exit) {
    auto* bar = ui::Named(new QToolBar(window), "ToolBar1");
    auto tool = [bar, window](const char* name, const QString& caption,
                              const std::function<void()>& run) {
        QToolButton* b = ui::AddNamedToolButton(bar, name, caption);
        if (run) QObject::connect(b, &QToolButton::clicked, window, run);
    };
    tool(names[0], QStringLiteral(" 添加(&A) "), commands.add);
    tool(names[2], QStringLiteral("修改(&E)"), commands.edit);
    tool(names[1], QStringLiteral("删除(&D)"), commands.remove);
    tool(names[3], QStringLiteral("退出(&X)"), exit);
    return bar;
}

// Actions are named after the menu, as "PM_Credit_Add". The print item has no command and stays
// disabled.
QMenu* ListPopup(QWidget* window, const char* name, ui::TdxDBGrid* grid,
                 const ListCommands& commands, bool withPrint) {
    auto* menu = ui::Named(new QMenu(window), name);
    const QString prefix = QString::fromLatin1(name);
    auto item = [&](const char* suffix, const QString& text, const std::function<void()>& run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(prefix + QLatin1String(suffix));
        if (run) QObject::connect(a, &QAction::triggered, window, run);
        return a;
    };
    item("_Add", QStringLiteral("添加(&A)"), commands.add);
    item("_Delete", QStringLiteral("删除(&D)"), commands.remove);
    item("_Edit", QStringLiteral("修改(&E)"), commands.edit);
    if (withPrint) item("_Print", QStringLiteral("打印(&P)"), {})->setEnabled(false);
    grid->setUserPopupMenu(menu);
    return menu;
}

namespace {

// The columns of the list of claims.
void addClaimColumns(ui::TdxDBGrid* grid, const ClaimTerms& t) {
    grid->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid->addColumn(QStringLiteral("CDDate"), QStringLiteral("日期"), 80);
    grid->addColumn(QStringLiteral("FmailyMemberName"), t.memberRole, 80);
    grid->addColumn(QStringLiteral("CustomName"), t.customRole, 80);
    AmountColumn(grid, "CDMoney", QStringLiteral("金额"))->setFooterSum(kAmountFormat);
    // Unlike CDMoney, the balance column gets no footer sum.
    AmountColumn(grid, "CDBanlance", QStringLiteral("余额"), QStringLiteral("0.00;-0.00"));
    grid->addColumn(QStringLiteral("Description"), QStringLiteral("简要说明"), 160);
    grid->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
}

// The columns of the claim's movements.
void addMovementColumns(ui::TdxDBGrid* grid, const ClaimTerms& t) {
    grid->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid->addColumn(QStringLiteral("Action"), QStringLiteral("类别"), 80);
    AmountColumn(grid, "FirstMoney", t.firstColumnCaption)->setFooterSum(kAmountFormat);
    AmountColumn(grid, "SecondMoney", t.secondColumnCaption)->setFooterSum(kAmountFormat);
    grid->addColumn(QStringLiteral("DependDate"), QStringLiteral("发生日期"), 80);
    grid->addColumn(QStringLiteral("AccountAlias"), QStringLiteral("所属帐户"), 100);
    grid->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
}

// The columns of the claim's repayment plan.
void addPlanColumns(ui::TdxDBGrid* grid) {
    grid->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid->addColumn(QStringLiteral("ReturnDate"), QStringLiteral("日期"), 80);
    grid->addColumn(QStringLiteral("ReturnRate"), QStringLiteral("还款百分比(%)"), 90);
    AmountColumn(grid, "ReturnMoney", QStringLiteral("金额"));
    grid->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
}

}  // namespace

ClaimWindow::ClaimWindow(ClaimSide side, QWidget* parent)
    : QWidget(parent),
      book_(side, appState().CurrentUserNum),
      claimSource_(new ui::DataSource(this)),
      movementSource_(new ui::DataSource(this)),
      planSource_(new ui::DataSource(this)) {
    const ClaimTerms& t = book_.terms();
    setWindowTitle(t.caption);
    setFont(ui::FormFont());
    resize(780, 520);
    SetDateTimeFormats();
    // The rows are loaded before the sources are bound, so the grids open on the loaded data.
    book_.load();
    claimSource_->setDataSet(&book_.claims());
    movementSource_->setDataSet(&book_.movements());
    planSource_->setDataSet(&book_.plans());

    // The two sides name the same four buttons differently; ListToolBar reads each array as add,
    // delete, edit, exit.
    static const char* const creditTools[4] = {"ToolButton1", "ToolButton2", "ToolButton3",
                                               "ToolButton6"};
    static const char* const debtTools[4] = {"TB_Add", "TB_Delete", "TB_Edit", "TB_Exit"};
    // Built in the order add, edit, remove, and shared by the toolbar and the claim grid's popup.
    const ListCommands claimCommands{[this] { addClaim(); }, [this] { editClaim(); },
                                     [this] { deleteClaim(); }};
    QToolBar* toolBar = ListToolBar(this, side == ClaimSide::Credit ? creditTools : debtTools,
                                    claimCommands, [this] { closeWindow(); });

    claimGrid_ = ListGrid(this, "dxDBGrid1", claimSource_);
    addClaimColumns(claimGrid_, t);

    movementGrid_ = ListGrid(this, "dxDBGrid2", movementSource_);
    addMovementColumns(movementGrid_, t);

    planGrid_ = ListGrid(this, "dxDBGrid3", planSource_);
    addPlanColumns(planGrid_);

    const bool credit = side == ClaimSide::Credit;
    claimMenu_ = ListPopup(this, credit ? "PM_Credit" : "PM_Debt", claimGrid_, claimCommands, true);
    movementMenu_ = ListPopup(
        this, credit ? "PM_CreditDetail" : "PM_DebtDetail", movementGrid_,
        {[this] { addMovement(); }, [this] { editMovement(); }, [this] { deleteMovement(); }},
        false);
    planMenu_ =
        ListPopup(this, credit ? "PM_CreditPlan" : "PM_DebtPlan", planGrid_,
                  {[this] { addPlan(); }, [this] { editPlan(); }, [this] { deletePlan(); }}, false);

    detailTabs_ = ui::Named(new QTabWidget(this), "PageControl1");
    // Each tab page holds one grid with no margin. Movements are added first, so index 0 in
    // showEvent selects the movement tab.
    auto sheet = [this](const char* name, ui::TdxDBGrid* grid, const QString& caption) {
        auto* page = ui::Named(new QWidget(detailTabs_), name);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(grid);
        detailTabs_->addTab(page, caption);
    };
    sheet("TabSheet1", movementGrid_, t.movementTab);
    sheet("TabSheet2", planGrid_, t.planTab);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(claimGrid_, 3);
    layout->addWidget(detailTabs_, 2);

    // Each change of the claim list's current row calls the book's followCurrentClaim.
    connect(claimSource_, &ui::DataSource::recordChanged, this,
            [this] { book_.followCurrentClaim(); });
    // Double clicks follow the side's terms: credit edits claims, debt edits plan rows, and
    // movements are edited on both sides.
    if (t.claimGridEdits)
        connect(claimGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &ClaimWindow::editClaim);
    connect(movementGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &ClaimWindow::editMovement);
    if (t.planGridEdits)
        connect(planGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &ClaimWindow::editPlan);
}

ClaimWindow::~ClaimWindow() {
    // book_ is destroyed after this body but before QWidget deletes the child grids and sources,
    // so they are detached first and never point at a dataset that is already gone.
    for (ui::TdxDBGrid* grid : {claimGrid_, movementGrid_, planGrid_}) grid->setDataSource(nullptr);
    for (ui::DataSource* source : {claimSource_, movementSource_, planSource_})
        source->setDataSet(nullptr);
}

void ClaimWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Styling runs once, on the first show the program itself causes; shows that come from the
    // window system only reach the base handler.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    for (ui::TdxDBGrid* grid : {claimGrid_, movementGrid_, planGrid_}) ui::ApplyGridColors(grid);
    claimGrid_->setFooterVisible(true);
    movementGrid_->setFooterVisible(true);
    detailTabs_->setCurrentIndex(0);
}

bool SaveWithLinkedEntry(const LinkedProposal& p, const std::function<bool()>& saves,
                         QWidget* owner) {
    // On Yes the saves run inside the entry dialog's posting. If the user says No or the dialog
    // posts nothing, the row is still saved on its own through SaveTogether. The int the dialog
    // passes to the saves is ignored.
    if (platform::prompter().confirm(kAlsoPostQuestion)) {
        const ledger::LinkedSaves alongside = [&saves](int) { return saves(); };
        const int posted =
            p.income ? ledger::AddLinkedIncome(p.member, p.account, p.recordNumber, p.kind,
                                               p.amount, p.date, owner, alongside)
                     : ledger::AddLinkedPayout(p.member, p.account, p.recordNumber, p.kind,
                                               p.amount, p.date, owner, alongside);
        if (posted > 0) return true;
    }
    return SaveTogether(saves);
}

bool ClaimWindow::editUntilSaved(engine::Dataset& rows, int (*editor)(ClaimBook&, QWidget*),
                                 const std::function<bool()>& save) {
    // The editor's result drives the loop. When the user gives up after a failed save, the whole
    // book is reloaded.
    return EditUntilSaved(
        rows, [&] { return editor(book_, this); }, save, [this] { book_.reload(); });
}

SaveWithEntry WithLinkedEntry(QWidget* owner) {
    // The owner pointer is captured by value and becomes the entry dialog's parent.
    return [owner](const LinkedProposal& p, const std::function<bool()>& saves) {
        return SaveWithLinkedEntry(p, saves, owner);
    };
}

void ClaimWindow::addClaim() {
    // Only a new claim or movement proposes a ledger entry. Edits save with saveClaim(false) or
    // saveMovement(false), and plan rows never propose one.
    if (!book_.appendClaim(platform::clock().today())) return;
    editUntilSaved(book_.claims(), &RunClaimEditor,
                   [this] { return book_.saveClaim(true, WithLinkedEntry(this)); });
}

void ClaimWindow::editClaim() {
    if (!book_.editClaim()) return;
    editUntilSaved(book_.claims(), &RunClaimEditor, [this] { return book_.saveClaim(false); });
}

void ClaimWindow::deleteClaim() { book_.deleteClaim(); }

void ClaimWindow::addMovement() {
    // The new row is dated today from the platform clock, and nothing opens when the book refuses
    // to append.
    if (!book_.appendMovement(platform::clock().today())) return;
    editUntilSaved(book_.movements(), &RunMovementEditor,
                   [this] { return book_.saveMovement(true, WithLinkedEntry(this)); });
}

void ClaimWindow::editMovement() {
    if (!book_.editMovement()) return;
    editUntilSaved(book_.movements(), &RunMovementEditor,
                   [this] { return book_.saveMovement(false); });
}

void ClaimWindow::deleteMovement() { book_.deleteMovement(); }

void ClaimWindow::addPlan() {
    if (!book_.appendPlan(platform::clock().today())) return;
    editUntilSaved(book_.plans(), &RunPlanEditor, [this] { return book_.savePlan(); });
}

void ClaimWindow::editPlan() {
    if (!book_.editPlan()) return;
    editUntilSaved(book_.plans(), &RunPlanEditor, [this] { return book_.savePlan(); });
}

void ClaimWindow::deletePlan() { book_.deletePlan(); }

void ClaimWindow::closeWindow() { ui::CloseModuleWindow(this); }

// ---------------------------------------------------------------- the two windows

TFm_Credit* Fm_Credit() { return openCredits; }
// Null while no window of that side is open.
TFm_Debt* Fm_Debt() { return openDebts; }

TFm_Credit::TFm_Credit(QWidget* parent) : ClaimWindow(ClaimSide::Credit, parent) {
    setObjectName(QStringLiteral("Fm_Credit"));
    // Registered as soon as it is built, replacing any earlier window of this side.
    openCredits = this;
}

TFm_Credit::~TFm_Credit() {
    if (openCredits == this) openCredits = nullptr;
}

TFm_Debt::TFm_Debt(QWidget* parent) : ClaimWindow(ClaimSide::Debt, parent) {
    setObjectName(QStringLiteral("Fm_Debt"));
    openDebts = this;
}

TFm_Debt::~TFm_Debt() {
    if (openDebts == this) openDebts = nullptr;
}

}  // namespace pelmora::liabilities
