/*
 * Builds and drives the personal income and expense window: a toolbar, a filter panel (dates,
 * categories, account, member) and a multi-select grid over the entries_ dataset. The constructor
 * builds the widgets, restores the grid layout and configures the custom-field columns. It then
 * makes sure an opening-balance row exists and applies this month's preset, which performs the
 * first load. Commands open dialogs that write to storage, then reload through BuildLedgerFilter,
 * which reads the panel, and call the month-totals hook. Free functions and a hook let other
 * windows reach the current window and reload it.
 */
#include "ledger/ledger_window.h"

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "ledger/account_manage_window.h"
#include "ledger/balance_detail_windows.h"
#include "ledger/bank_statement_dialog.h"
#include "ledger/category_book.h"
#include "ledger/custom_fields.h"
#include "ledger/import_family_member_dialog.h"
#include "ledger/ledger_dialogs.h"
#include "ledger/ledger_export_dialog.h"
#include "ledger/ledger_import_dialog.h"
#include "ledger/ledger_report.h"
#include "ledger/quorvex_edit_dialog.h"
#include "ledger/statistics_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {
namespace {

// The grid layout is restored from this file in the constructor and saved back in the destructor.
const QString kLayoutFile = QStringLiteral("QuorvexCfg.Ini");
// Entries sort by date, and entries of the same day sort by RecordID.
const std::string kLedgerOrder = "RecordDate;RecordID";
const QString kMoneyFormat = QStringLiteral("0.00;-0.00");
const QString kSingleRowOnly = QStringLiteral("请选择单条记录进行修改!");
const QString kAdjustmentFixed = QStringLiteral("对帐记录不能修改，您可删除后再重新调整余额！");
const QString kAskDelete = QStringLiteral("您确定删除所选记录吗？");
const QString kAskOpening = QStringLiteral("你确信要调整初始余额吗?");

// A colour item's swatch: its rectangle inset by 5 pixels left and right, 2 top and bottom.
QIcon swatch(const QColor& colour) {
    QPixmap pm(40, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(5, 2, 30, 12), colour);
    return QIcon(pm);
}

}  // namespace

// Gives other code access to the window current at the time of the call.
TFm_Quorvex* Fm_Quorvex() { return TFm_Quorvex::current(); }

// Does nothing when no ledger window is open.
void ReloadLedgerView() {
    if (TFm_Quorvex* open = TFm_Quorvex::current()) open->ReloadLedgerView();
}

TFm_Quorvex::TFm_Quorvex(QWidget* parent)
    : QWidget(parent), user_(appState().CurrentUserNum), entriesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_Quorvex"));
    setWindowTitle(QStringLiteral("个人收支管理"));
    setFont(ui::FormFont());

    // RecID numbers the rows by their position in the view, not by their stored id. CustomValue1
    // to CustomValue5 hold numeric copies of the custom text fields so their footers can sum them.
    entries_.addCalculatedField("RecID", engine::FieldType::Integer);
    for (int i = 1; i <= 5; ++i)
        entries_.addCalculatedField("CustomValue" + std::to_string(i), engine::FieldType::Float);
    entries_.setOnCalcFields([this](engine::Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        // A number field's text counts by its value; a text that is no number counts as nothing.
        for (int i = 0; i < 5; ++i) {
            // Only visible custom fields set up as numbers are parsed; customNumeric_ is filled in
            // setUpCustomColumns.
            if (!customNumeric_[i]) continue;
            bool ok = false;
            const double v = ds.field("CustomField" + std::to_string(i + 1)).asString().trimmed().toDouble(&ok);
            if (ok) ds.field("CustomValue" + std::to_string(i + 1)).setAsFloat(v);
        }
    });

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    buildToolBar(toolBar);
    QWidget* panel = buildFilterPanel();
    buildGrid();
    // buildMenus must come after buildToolBar and buildGrid, because it attaches menus to
    // statisticsButton_ and grid_, which those create.
    buildMenus();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(panel);
    layout->addWidget(grid_, 1);

    // Loading the layout before setUpCustomColumns lets the custom-field settings override the
    // visibility and captions stored in the layout.
    grid_->loadSysCfgLayout(kLayoutFile);
    setUpCustomColumns();
    // RecordID stays hidden whatever the saved layout holds.
    if (ui::GridColumn* id = grid_->columnByField(QStringLiteral("RecordID")))
        id->setVisible(false);

    // Every user has one opening row from the first opening on, also when a plan posted first.
    // The row is income of this month (after a carry-over, the carried balances): the month
    // totals take it.
    if (EnsureOpeningBalanceRow(user_, today()) && ledgerHooks().showMonthTotals)
        ledgerHooks().showMonthTotals();
    // Sets this month's dates; entries_ is not loaded yet, so this performs the first load.
    applyPreset(DatePreset::ThisMonth);
    grid_->setFooterVisible(true);
    ui::ApplyGridColors(grid_);
    fillLists();

    // The hook goes through the free function, so it reaches whichever window is current instead
    // of holding this one.
    ledgerViewHooks().reloadLedgerView = [] { ledger::ReloadLedgerView(); };
    // F5 and F6 reach the window before any of its controls.
    for (auto [key, type] : {std::pair{Qt::Key_F5, kIncome}, std::pair{Qt::Key_F6, kPayout}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // type is captured by copy in an init-capture because a structured binding cannot be named
        // in a lambda capture before C++20.
        connect(shortcut, &QShortcut::activated, this, [this, type = type] { addEntry(type, false); });
    }
}

TFm_Quorvex::~TFm_Quorvex() {
    // Saves the layout first. It then detaches the grid and the source from entries_, which as a
    // member is destroyed before the child widgets that refer to it.
    grid_->saveSysCfgLayout(kLayoutFile);
    grid_->setDataSource(nullptr);
    entriesSource_->setDataSet(nullptr);
    ui::FreeComboIds(accountCombo_);
    ui::FreeComboIds(memberCombo_);
    // Only the current window clears the hook, so closing another window leaves the live one's
    // hook in place.
    if (current() == this) ledgerViewHooks().reloadLedgerView = nullptr;
}

// All date logic in the window goes through this one clock.
QDate TFm_Quorvex::today() const { return platform::clock().today(); }

void TFm_Quorvex::buildToolBar(QWidget* bar) {
    // The only caller passes the QToolBar made in the constructor.
    auto* toolBar = static_cast<QToolBar*>(bar);
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        toolBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    addMenu_ = new QMenu(this);
    addMenu_->setObjectName(QStringLiteral("PM_Add"));
    auto addItem = [this](const char* name, const QString& text, auto slot) {
        ui::AddNamedMenuItem(addMenu_, name, text, this, slot);
    };
    addItem("N_AddIncome", QStringLiteral("添加收入(&I)"), [this] { addEntry(kIncome, false); });
    addItem("N_AddPayout", QStringLiteral("添加支出(&P)"), [this] { addEntry(kPayout, false); });
    addMenu_->addSeparator();
    addItem("N_Regulate", QStringLiteral("调整余额(&R)"), [this] { adjustBalance(); });
    // A click on the button itself opens the menu at the mouse.
    tool("TB_Add", QStringLiteral(" 添加(&A) "), [this] { addMenu_->popup(QCursor::pos()); });
    tool("TB_Delete", QStringLiteral("删除(&D)"), [this] { deleteSelected(); });
    tool("TB_Edit", QStringLiteral("修改(&E)"), [this] { changeEntry(); });
    tool("TB_Detail", QStringLiteral("编辑详细"), [this] { editDetails(); });
    tool("TB_Search", QStringLiteral("查询(&S)"), [this] { search(); });
    tool("TB_Refresh", QStringLiteral("刷新(&F)"), [this] { RecalcRunningBalance(); });
    tool("TB_Print", QStringLiteral("打印(&P)"), [this] { printLedger(); });
    statisticsButton_ =
        tool("TB_Stat", QStringLiteral("统计(&C)"), [this] { ShowStatisticsRange(this); });
    statisticsButton_->setPopupMode(QToolButton::MenuButtonPopup);
    tool("TB_Import", QStringLiteral("导入(I)"), [] {
        const QString path = platform::ChooseFileToOpen(QStringLiteral("导入"), kSheetFileFilter);
        // A cancelled file dialog returns an empty path, and nothing is imported.
        if (!path.isEmpty()) ShowLedgerImport(path);
    });
    tool("TB_Export", QStringLiteral("导出(&O)"),
         [this] { ShowLedgerExport(user_, entries_, this); });
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] {
        // Inside an MDI area the frame is closed so the frame goes too; otherwise the widget
        // closes itself.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
        else close();
    });
    tool("TB_BankImport", QStringLiteral("导入"), [] { ShowBankStatementImport(); })->setVisible(false);
    // QToolBar keeps its own visibility for widgets it holds: hide the action too.
    for (QAction* a : toolBar->actions())
        if (QWidget* w = toolBar->widgetForAction(a); w && w->objectName() == QStringLiteral("TB_BankImport"))
            a->setVisible(false);
}

QWidget* TFm_Quorvex::buildFilterPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pnl_Filter"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    beginDateEdit_ = new ui::DateEdit(panel);
    beginDateEdit_->setObjectName(QStringLiteral("DE_Begin"));
    endDateEdit_ = new ui::DateEdit(panel);
    endDateEdit_->setObjectName(QStringLiteral("DE_End"));
    categoryEdit_ = new QLineEdit(panel);
    categoryEdit_->setObjectName(QStringLiteral("Edt_HappenType"));
    // Read-only, so categories change only through the picker, which sets the ids and names
    // together.
    categoryEdit_->setReadOnly(true);
    auto* pick = new QPushButton(QStringLiteral("..."), panel);
    pick->setObjectName(QStringLiteral("Btn_HappenType"));
    pick->setFixedWidth(24);
    accountCombo_ = new QComboBox(panel);
    accountCombo_->setObjectName(QStringLiteral("CB_Account"));
    memberCombo_ = new QComboBox(panel);
    memberCombo_->setObjectName(QStringLiteral("CB_Member"));
    filterButton_ = new QToolButton(panel);
    filterButton_->setObjectName(QStringLiteral("TB_Filter"));
    filterButton_->setText(QStringLiteral("检索(&S)"));
    filterButton_->setPopupMode(QToolButton::MenuButtonPopup);
    presetMenu_ = new QMenu(filterButton_);
    presetMenu_->setObjectName(QStringLiteral("PM_Preset"));
    // Each entry here lines up with the preset at the same position in the loop below.
    const char* names[] = {"N_LastWeek", "N_LastMonth", "N_LastYear", "N_ThisWeek", "N_ThisMonth", "N_ThisYear"};
    int i = 0;
    for (DatePreset p : {DatePreset::LastWeek, DatePreset::LastMonth, DatePreset::LastYear, DatePreset::ThisWeek,
                         DatePreset::ThisMonth, DatePreset::ThisYear}) {
        QAction* a = presetMenu_->addAction(DatePresetCaption(p));
        a->setObjectName(QString::fromLatin1(names[i++]));
        connect(a, &QAction::triggered, this, [this, p] { applyPreset(p); });
    }
    QAction* all = presetMenu_->addAction(QStringLiteral("显示所有记录"));
    all->setObjectName(QStringLiteral("N_ShowAll"));
    connect(all, &QAction::triggered, this, &TFm_Quorvex::showAllRecords);
    filterButton_->setMenu(presetMenu_);
    // The button body filters by the panel; the arrow opens the date presets and "show all".
    connect(filterButton_, &QToolButton::clicked, this, &TFm_Quorvex::applyPanelFilter);
    connect(pick, &QPushButton::clicked, this, [this] {
        TFm_SelectHappenType picker(user_, this);
        // A cancelled picker keeps the earlier choice.
        if (picker.exec() == QDialog::Accepted) setChosenCategories(picker.idList(), picker.nameList());
    });

    row->addWidget(new QLabel(QStringLiteral("入帐时间从"), panel));
    row->addWidget(beginDateEdit_);
    row->addWidget(new QLabel(QStringLiteral("到"), panel));
    row->addWidget(endDateEdit_);
    row->addWidget(new QLabel(QStringLiteral("收支分类"), panel));
    row->addWidget(categoryEdit_);
    row->addWidget(pick);
    row->addWidget(new QLabel(QStringLiteral("帐户"), panel));
    row->addWidget(accountCombo_);
    row->addWidget(new QLabel(QStringLiteral("收支人员"), panel));
    row->addWidget(memberCombo_);
    row->addWidget(filterButton_);
    row->addStretch();
    return panel;
}

void TFm_Quorvex::buildGrid() {
    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(entriesSource_);
    // Multi-select lets deleteSelected act on several rows; editing and details refuse more than
    // one selected row.
    grid_->setMultiSelect(true);
    auto col = [this](const char* field, const QString& caption, int width) {
        return grid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    // Hides the column and keeps it out of the user's column customizing.
    auto never = [](ui::GridColumn* c) {
        c->setVisible(false);
        c->setCustomizable(false);
    };
    never(col("Flag", QStringLiteral("标志"), 30));
    ui::GridColumn* recId = col("RecID", QStringLiteral("序号"), 50);
    col("RecordDate", QStringLiteral("发生日期"), 80);
    ui::GridColumn* source = col("Source", QStringLiteral("收支分类"), 100);
    col("Type", QStringLiteral("收支类型"), 60)->setVisible(false);
    col("Remark", QStringLiteral("说明"), 200);
    ui::GridColumn* income = col("Income", QStringLiteral("收入"), 80);
    ui::GridColumn* payout = col("PayOut", QStringLiteral("支出"), 80);
    never(col("Money", QStringLiteral("发生额"), 80));
    ui::GridColumn* balance = col("RealBalance", QStringLiteral("余额"), 90);
    col("RecordID", QStringLiteral("记录号"), 60);
    col("AccountName", QStringLiteral("所属帐户"), 90)->setVisible(false);
    col("FamilyMemberName", QStringLiteral("收支人员"), 70)->setAlignment(Qt::AlignCenter);
    const QString customCaptions[] = {QStringLiteral("自定义字段一"), QStringLiteral("自定义字段二"),
                                      QStringLiteral("自定义字段三"), QStringLiteral("自定义字段四"),
                                      QStringLiteral("自定义字段五")};
    for (int i = 0; i < 5; ++i)
        col(("CustomField" + std::to_string(i + 1)).c_str(), customCaptions[i], 100);
    // These helper fields stay hidden. The cell hook reads HasDetail and RecordColor, and the
    // footers sum banlance.
    for (const char* f : {"HasDetail", "RecordType", "Account", "RecordColor", "banlance"})
        never(col(f, QString::fromLatin1(f), 10));
    for (ui::GridColumn* c : {income, payout, balance}) c->setDisplayFormat(kMoneyFormat);
    source->setFooterText(QStringLiteral("合计："));
    income->setFooterSum(kMoneyFormat);
    payout->setFooterSum(kMoneyFormat);
    // The balance column shows RealBalance, but its footer sums banlance, giving the net of income
    // minus payout over the rows shown.
    balance->setFooter({ui::SummaryKind::Sum, QStringLiteral("banlance"), QStringLiteral("差额：0.00;差额：-0.00"), {}});
    grid_->setFooterBold(true);
    // Group rows count entries under the 序号 column and sum Income, PayOut and banlance with the
    // currency sign.
    grid_->setGroupSummaries({{recId, {ui::SummaryKind::Count, {}, QStringLiteral("0"), {}}},
                              {income,
                               {ui::SummaryKind::Sum,
                                QStringLiteral("Income"),
                                QStringLiteral("   收入合计：￥,0.00;-￥,0.00"),
                                {}}},
                              {payout,
                               {ui::SummaryKind::Sum,
                                QStringLiteral("PayOut"),
                                QStringLiteral("   支出合计：￥,0.00;-￥,0.00"),
                                {}}},
                              {balance,
                               {ui::SummaryKind::Sum,
                                QStringLiteral("banlance"),
                                QStringLiteral("   差额合计：￥,0.00;   差额合计-￥,0.00"),
                                {}}}});

    // Marked rows in their colour (unless selected); the line-item icon in the 序号 cell.
    const int recIdColumn = recId->index();
    const QIcon detailIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    grid_->setCellStyleHook([this, recIdColumn, detailIcon](int row, int column,
                                                            ui::CellStyle& style) {
        // The hook reads the dataset by row index, so it does not depend on the grid's current
        // record.
        const engine::Value flag = entries_.valueAt(row, entries_.fieldIndex("Flag"));
        if (flag.isInt() && flag.intValue() == 1) {
            const engine::Value colour = entries_.valueAt(row, entries_.fieldIndex("RecordColor"));
            // A colour value that is not bytes passes an empty name to ColourOfMark.
            style.background = ColourOfMark(colour.isBytes() ? QString::fromLatin1(colour.bytes()) : QString());
        }
        if (column == recIdColumn) {
            const engine::Value detail = entries_.valueAt(row, entries_.fieldIndex("HasDetail"));
            if (detail.isInt() && detail.intValue() == 1) style.icon = detailIcon;
        }
    });
    // A double-click goes through the same checks as the Edit button.
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, [this] { changeEntry(); });
}

void TFm_Quorvex::buildMenus() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PM_Edit"));
    auto item = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        return ui::AddNamedMenuItem(menu, name, text, this, slot);
    };
    item(popupMenu_, "N_PAddIncome", QStringLiteral("添加收入"),
         [this] { addEntry(kIncome, false); });
    item(popupMenu_, "N_PInsertIncome", QStringLiteral("插入收入"),
         [this] { addEntry(kIncome, true); });
    item(popupMenu_, "N_PAddPayout", QStringLiteral("添加支出"),
         [this] { addEntry(kPayout, false); });
    item(popupMenu_, "N_PInsertPayout", QStringLiteral("插入支出"),
         [this] { addEntry(kPayout, true); });
    item(popupMenu_, "N_PRegulate", QStringLiteral("调整余额"), [this] { adjustBalance(); });
    popupMenu_->addSeparator();
    item(popupMenu_, "N_PDelete", QStringLiteral("删除"), [this] { deleteSelected(); });
    item(popupMenu_, "N_PEdit", QStringLiteral("修改"), [this] { changeEntry(); });
    item(popupMenu_, "N_PDetail", QStringLiteral("编辑详细"), [this] { editDetails(); });
    item(popupMenu_, "N_PAllDetail", QStringLiteral("查看所有详细"),
         [this] { ShowAllBalanceDetails(this); });
    popupMenu_->addSeparator();
    markMenu_ = popupMenu_->addMenu(QStringLiteral("标记该记录"));
    markMenu_->setObjectName(QStringLiteral("N_Mark"));
    // Opening the submenu marks the row already (in the colour it had), whose item is ticked.
    connect(markMenu_, &QMenu::aboutToShow, this, [this] {
        markCurrent(std::nullopt);
        // With no rows loaded, the current colour is empty and no colour item is ticked.
        const QString current = entries_.active() && !entries_.isEmpty()
                                    ? entries_.field("RecordColor").asString()
                                    : QString();
        for (QAction* a : markMenu_->actions())
            a->setChecked(!current.isEmpty() && a->data().toString() == current);
    });
    int i = 0;
    for (const MarkColour& c : MarkColours()) {
        // Each item keeps its colour name in data() so that aboutToShow can tick the current one.
        QAction* a = item(markMenu_, "", c.caption, [this, name = c.name] { markCurrent(name); });
        a->setObjectName(QStringLiteral("N_Colour%1").arg(++i));
        a->setIcon(swatch(c.colour));
        a->setCheckable(true);
        a->setData(c.name);
    }
    item(popupMenu_, "N_Unmark", QStringLiteral("取消标记"), [this] { unmarkCurrent(); });
    popupMenu_->addSeparator();
    item(popupMenu_, "N_PPrint", QStringLiteral("打印"), [this] { printLedger(); });
    item(popupMenu_, "N_PStat", QStringLiteral("统计"), [this] { ShowStatisticsRange(this); });
    item(popupMenu_, "N_PExport", QStringLiteral("导出"),
         [this] { ShowLedgerExport(user_, entries_, this); });
    grid_->setUserPopupMenu(popupMenu_);

    statisticsMenu_ = new QMenu(this);
    statisticsMenu_->setObjectName(QStringLiteral("PM_Stat"));
    item(statisticsMenu_, "N_MonthTrend", QStringLiteral("月收支走势分析"),
         [this] { ShowStatisticsRange(this); });
    statisticsMenu_->addSeparator();
    // The statistics windows, through the hooks their library installs.
    auto run = [](const auto& hook, auto... args) {
        if (hook) hook(args...);
    };
    item(statisticsMenu_, "N_CategoryIncome", QStringLiteral("分类汇总情况(收入)"),
         [this, run] { run(statisticsHooks().showCategorySummary, BuildLedgerFilter(), 0); });
    item(statisticsMenu_, "N_CategoryPayout", QStringLiteral("分类汇总情况(支出)"),
         [this, run] { run(statisticsHooks().showCategorySummary, BuildLedgerFilter(), 1); });
    item(statisticsMenu_, "N_CategoryDetail", QStringLiteral("分类汇总明细"), [this] {
        engine::Dataset rows;
        // Rows are loaded under the panel's filter; a failed load previews nothing.
        if (LoadCategoryReportRows(rows, user_, BuildLedgerFilter()))
            reports::PreviewReport(CategoryReport(rows), this);
    });
    statisticsMenu_->addSeparator();
    item(statisticsMenu_, "N_MonthDetail", QStringLiteral("月收支明细"),
         [run] { run(statisticsHooks().showMonthDetail); });
    item(statisticsMenu_, "N_MonthCategory", QStringLiteral("月分类汇总情况"),
         [run] { run(statisticsHooks().showMonthCategorySummary); });
    statisticsMenu_->addSeparator();
    item(statisticsMenu_, "N_YearCategory", QStringLiteral("年度收支分类汇总表"),
         [run] { run(statisticsHooks().showYearCategorySummary); });
    statisticsMenu_->addSeparator();
    item(statisticsMenu_, "N_CustomField", QStringLiteral("自定义字段分类汇总"),
         [this, run] { run(statisticsHooks().showCustomFieldSummary, BuildLedgerFilter(), 0); });
    statisticsButton_->setMenu(statisticsMenu_);
}

void TFm_Quorvex::setUpCustomColumns() {
    // When no settings exist, all five custom columns are hidden.
    const CustomFieldSettings settings = LoadCustomFieldSettings(user_);
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const CustomFieldSetting& f = settings.fields[size_t(i)];
        ui::GridColumn* c = grid_->columnByField(QStringLiteral("CustomField%1").arg(i + 1));
        const bool shown = settings.exists && f.visible;
        // customNumeric_ drives both the parsing in the calculated fields and the footer sum, so a
        // hidden field is never parsed or summed.
        customNumeric_[i] = shown && f.type == kCustomFieldNumber;
        c->setVisible(shown);
        c->setCustomizable(shown);
        c->setAllowGrouping(shown);
        if (shown) c->setCaption(f.name);
        // Numeric fields sum their parsed CustomValue copy rather than the text field.
        if (customNumeric_[i]) c->setFooterSum(QStringLiteral("0.00"), QStringLiteral("CustomValue%1").arg(i + 1));
        else c->setFooter({});
    }
}

// Reloads after setup so the calculated fields are worked out again with the new numeric flags.
void TFm_Quorvex::applyCustomFieldSettings() {
    setUpCustomColumns();
    ReloadLedgerView();
}

void TFm_Quorvex::fillLists() {
    // Accounts are listed in OrderNum order.
    ui::FillComboWithIds(accountCombo_, "AccountManage", "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    ui::FitComboDropDown(accountCombo_);
    ui::FillComboWithIds(memberCombo_, "FamilyMember", "RecordID", {}, members_, "MemberName");
}

// ---- filters and reloads

QString TFm_Quorvex::BuildLedgerFilter() const {
    LedgerFilterPanel p;
    // A blank date edit leaves its side unset instead of passing its display text.
    if (!beginDateEdit_->isBlank()) p.beginText = beginDateEdit_->text().trimmed();
    if (!endDateEdit_->isBlank()) p.endText = endDateEdit_->text().trimmed();
    p.categoryIds = categoryIds_;
    p.categoryNames = categoryNames_;
    auto id = [](QComboBox* box) {
        const int v = ui::comboId(box, box->currentIndex()).toInt();
        // An empty combo text or a negative id gives 0.
        return box->currentText().trimmed().isEmpty() || v < 0 ? 0 : v;
    };
    p.accountId = id(accountCombo_);
    p.memberId = id(memberCombo_);
    return ledger::BuildLedgerFilter(p, user_);
}

void TFm_Quorvex::setChosenCategories(const QString& ids, const QString& names) {
    categoryIds_ = ids;
    categoryNames_ = names;
    // The line edit shows only the names; the ids go into the filter.
    categoryEdit_->setText(names);
}

void TFm_Quorvex::reload(const QString& filter) {
    // Remembers the current record's id so the cursor can return to it after the load.
    const int id = currentId();
    entries_.disableControls();
    // The order is set before the rows come in, so that the load sorts only the rows it shows.
    if (entries_.indexFieldNames() != kLedgerOrder) entries_.setIndexFieldNames(kLedgerOrder);
    ui::ShowTable(entries_, kQuorvexTable, filter);
    // If there was no current record, or it is no longer in the view, the cursor goes to the first
    // row.
    if (entries_.active() && (id <= 0 || !entries_.locate("RecordID", engine::Value(id))))
        entries_.first();
    entries_.enableControls();
    // Attaches the source once, after the first load.
    if (entriesSource_->dataSet() != &entries_) entriesSource_->setDataSet(&entries_);
}

void TFm_Quorvex::ReloadLedgerView() { reload(BuildLedgerFilter()); }

void TFm_Quorvex::afterWrite() {
    ReloadLedgerView();
    // After every write, another window's month totals are refreshed if it installed the hook.
    if (ledgerHooks().showMonthTotals) ledgerHooks().showMonthTotals();
}

void TFm_Quorvex::RecalcRunningBalance() {
    // Recomputes the user's stored running balances before reloading.
    ledger::RecalcRunningBalance(user_);
    afterWrite();
}

void TFm_Quorvex::applyPanelFilter() {
    // With nothing loaded yet, a full reload applies the panel's filter at load time.
    if (!entries_.active()) {
        ReloadLedgerView();
        return;
    }
    entries_.setFilter(BuildLedgerFilter());
    entries_.setFiltered(true);
}

void TFm_Quorvex::ApplyDatePreset(const QDate& start) {
    beginDateEdit_->setDate(start);
    // The end comes from today alone, not from the preset's start.
    endDateEdit_->setDate(DatePresetEnd(today()));
    // Presets reset the account and member combos to their first item.
    accountCombo_->setCurrentIndex(0);
    memberCombo_->setCurrentIndex(0);
    if (!entries_.active())
        ReloadLedgerView();
    else applyPanelFilter();
}

void TFm_Quorvex::applyPreset(DatePreset preset) { ApplyDatePreset(DatePresetStart(preset, today())); }

void TFm_Quorvex::showAllRecords() {
    if (!entries_.active()) ReloadLedgerView();
    // The view filter narrows to the user alone; the category choice stays in the panel.
    entries_.setFilter(storage::UserFilter(user_));
    entries_.setFiltered(true);
    entries_.first();
    // Under the date order the first row is the earliest, so the begin edit shows the earliest
    // date; an empty view clears it.
    beginDateEdit_->setDate(entries_.isEmpty() ? QDate() : entries_.field("RecordDate").asDate());
    endDateEdit_->clearDate();
    accountCombo_->setCurrentIndex(0);
    memberCombo_->setCurrentIndex(0);
}

// ---- commands

int TFm_Quorvex::currentId() {
    // Returns 0 for no current record: inactive, empty, or off both ends of the data.
    if (!entries_.active() || entries_.isEmpty() || (entries_.eof() && entries_.bof())) return 0;
    return entries_.field("RecordID").asInteger();
}

LedgerEntry TFm_Quorvex::entryOfCurrent() {
    LedgerEntry e;
    e.date = entries_.field("RecordDate").asDate();
    e.type = entries_.field("Type").asString();
    // A null Money leaves the entry's default amount.
    if (!entries_.field("Money").isNull()) e.money = entries_.field("Money").asFloat();
    e.source = entries_.field("Source").asString();
    e.happenTypeNum = entries_.field("HappenTypeNum").asInteger();
    e.remark = entries_.field("Remark").asString();
    // Account is stored as text; a value that is not a number turns into 0 and counts as unlinked.
    e.account = entries_.field("Account").asString().toInt();
    e.familyMember = entries_.field("FamilyMemberNum").asInteger();
    for (int i = 0; i < 5; ++i)
        e.customFields[i] = entries_.field("CustomField" + std::to_string(i + 1)).asString();
    // An imported name that links no account or member stays with the row through a change.
    if (e.account <= 0) e.unlinkedAccountName = entries_.field("AccountName").asString();
    if (e.familyMember <= 0) e.unlinkedMemberName = entries_.field("FamilyMemberName").asString();
    return e;
}

void TFm_Quorvex::addEntry(const QString& type, bool insertAtCurrent) {
    LedgerEntry start;
    start.type = type;
    start.date = today();
    // An insert takes the current row's date, so under the date order the new entry sits next to
    // that row.
    if (insertAtCurrent && currentId() > 0) start.date = entries_.field("RecordDate").asDate();
    // Passing std::nullopt as the id opens the editor for a new entry.
    TFm_QuorvexEdit editor(user_, start, std::nullopt, this);
    editor.exec();
    // The editor saved and recomputed each entry from its own date.
    if (!editor.savedIds().empty()) {
        // Reloads, then moves the cursor to the last entry saved.
        reload(BuildLedgerFilter());
        entries_.locate("RecordID", engine::Value(editor.savedIds().back()));
    }
    // Month totals are refreshed even when the editor saved nothing.
    if (ledgerHooks().showMonthTotals) ledgerHooks().showMonthTotals();
}

void TFm_Quorvex::changeEntry() {
    if (currentId() <= 0) return;
    if (grid_->selectedCount() > 1) {
        platform::prompter().warning(kSingleRowOnly);
        return;
    }
    // Adjustment rows cannot be edited, the opening row has its own dialog, and every other row
    // uses the entry editor.
    const RecordKind kind = RecordKindOf(entries_);
    if (kind == RecordKind::Adjustment) {
        platform::prompter().information(kAdjustmentFixed);
        return;
    }
    if (kind == RecordKind::Opening) {
        if (!platform::prompter().confirm(kAskOpening)) return;
        std::optional<double> money;
        // A null opening amount is passed as no value rather than as 0.
        if (!entries_.field("Money").isNull()) money = entries_.field("Money").asFloat();
        TFm_StartMoney dialog(user_, entries_.field("RecordDate").asDate(), money, this);
        dialog.exec();
    } else {
        TFm_QuorvexEdit editor(user_, entryOfCurrent(), currentId(), this);
        editor.exec();
    }
    // Each save of either dialog recomputed the balances it changes.
    afterWrite();
}

void TFm_Quorvex::deleteSelected() {
    // Returns early when there is no current record or nothing is selected.
    if (currentId() <= 0 || grid_->selectedCount() == 0) return;
    if (!platform::prompter().confirm(kAskDelete)) return;
    std::vector<int> ids;
    const int idField = entries_.fieldIndex("RecordID");
    // Selected rows are view positions; each row's id is read by position, and values that are not
    // integers are skipped.
    for (int row : grid_->selectedRows()) {
        const engine::Value v = entries_.valueAt(row, idField);
        if (v.isInt()) ids.push_back(int(v.intValue()));
    }
    DeleteLedgerEntries(user_, ids, today());
    afterWrite();
    RefreshAccountList();
}

void TFm_Quorvex::adjustBalance() {
    TFm_RegulateBalance dialog(user_, today(), this);
    // Only an accepted dialog counts as posted; afterWrite runs in either case.
    const bool posted = dialog.exec() == QDialog::Accepted;
    afterWrite();
    // The adjustment marked its account: the register shows the balance recomputed.
    if (posted) RefreshAccountList();
}

void TFm_Quorvex::markCurrent(std::optional<QString> colourName) {
    const int id = currentId();
    if (id <= 0) return;
    SetRowMark(id, colourName);
    // Reloads so the cell hook sees the new Flag and RecordColor.
    ReloadLedgerView();
}

void TFm_Quorvex::unmarkCurrent() {
    const int id = currentId();
    if (id <= 0) return;
    ClearRowMark(id);
    ReloadLedgerView();
}

void TFm_Quorvex::editDetails() {
    if (currentId() <= 0) return;
    if (grid_->selectedCount() > 1) {
        platform::prompter().warning(kSingleRowOnly);
        return;
    }
    // The item window keeps HasDetail of every entry it shows in step with its items.
    ShowBalanceDetail(currentId(), entries_.field("Money").asFloat(), &entries_, this);
    // The flag for this entry is then recomputed, and the reload shows or hides the item icon.
    UpdateHasDetailFlag(currentId());
    ReloadLedgerView();
}

void TFm_Quorvex::search() {
    TFm_FinanceSearch dialog(user_, this);
    // Cancel or an empty condition leaves the view as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.filterText().isEmpty()) return;
    // A condition the view cannot apply is told, never passed over with the old view kept.
    if (!entries_.setFilter(dialog.filterText())) {
        platform::prompter().information(kSearchRefused);
        return;
    }
    // The search condition replaces whatever filter the loaded rows had.
    entries_.setFiltered(true);
}

void TFm_Quorvex::printLedger() {
    // Prints the rows as currently filtered and ordered, and only once they are loaded.
    if (entries_.active())
        reports::PreviewReport(LedgerReport(entries_, appState().CurrentUserName), this);
}


}  // namespace pelmora::ledger
