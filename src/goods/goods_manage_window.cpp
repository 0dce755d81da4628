/*
 * Builds the goods window from a tool bar, a filter bar and a grid bound through one data source
 * to the goods dataset of a GoodsBook. Each tool button, context menu item and the grid's double
 * click calls one on*Clicked handler, and each handler hands the work to the book or to a dialog.
 * The filter bar's dates and category go through filterText into both the search and the summary.
 * The book has to be loaded before the data source is pointed at its dataset, and the category
 * drop-down has to exist before refreshCategories fills it.
 */
#include "goods/goods_manage_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "goods/goods_import_dialog.h"
#include "goods/goods_info_dialog.h"
#include "goods/goods_summary_dialog.h"
#include "goods/goods_types.h"
#include "ledger/import_family_member_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "reports/print_preview_window.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/app_state.h"
#include "ui/controls/date_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::goods {
namespace {

const QString kMoneyCell = QStringLiteral("0.00;-0.00");
const QString kMoneySum = QStringLiteral(",0.00;-,0.00");
// The filter tree's first entry: every category.
const QString kAnyCategory = QStringLiteral("    ");

}  // namespace

TFm_GoodsManage* Fm_GoodsManage() { return TFm_GoodsManage::current(); }

// The initialiser order follows the declaration order, so book_ is built for the current user
// before goodsSource_ is created.
TFm_GoodsManage::TFm_GoodsManage(QWidget* parent)
    : QWidget(parent), book_(appState().CurrentUserNum), goodsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_GoodsManage"));
    setWindowTitle(kGoodsTitle);
    setFont(ui::FormFont());
    resize(900, 520);

    // The book is loaded only when the table could be prepared. The data source is bound to its
    // dataset either way, so the grid always has a dataset, even if that dataset is empty or
    // closed.
    if (PrepareGoodsTable()) book_.load();
    goodsSource_->setDataSet(&book_.goods());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // buildToolBar keeps no pointer to the bar, so the layout below finds it again by its object
    // name "ToolBar1". Renaming the bar in one place but not the other would leave it out of the
    // window.
    buildToolBar();
    auto* filterBar = ui::Named(new QWidget(this), "Panel1");
    buildFilterBar(filterBar);
    buildGrid();
    layout->addWidget(findChild<QToolBar*>(QStringLiteral("ToolBar1")));
    layout->addWidget(filterBar);
    layout->addWidget(grid_, 1);
    // Runs last because it fills categoryBox_, which buildFilterBar creates.
    refreshCategories();
}

// Members are destroyed after this body runs, and child widgets only later in ~QWidget. Without
// these two resets, the grid and the data source would briefly point at book_'s goods after book_
// is gone.
TFm_GoodsManage::~TFm_GoodsManage() {
    grid_->setDataSource(nullptr);
    goodsSource_->setDataSet(nullptr);
}

void TFm_GoodsManage::buildToolBar() {
    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    // Each button is named and connected in one call, so every handler on the bar can be reached
    // both by its name and by its caption's accelerator.
    auto tool = [this, toolBar](const char* name, const QString& caption, auto slot) {
        ui::AddNamedToolButton(toolBar, name, caption, this, slot);
    };
    tool("TB_Add", QStringLiteral(" 添加(&A) "), &TFm_GoodsManage::onAddClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFm_GoodsManage::onDeleteClicked);
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_GoodsManage::onEditClicked);
    tool("TB_Summary", QStringLiteral("分类汇总(&C)"), &TFm_GoodsManage::onSummaryClicked);
    tool("TB_Print", QStringLiteral("打印(&P)"), &TFm_GoodsManage::onPrintClicked);
    tool("TB_Import", QStringLiteral("导入(&I)"), &TFm_GoodsManage::onImportClicked);
    tool("TB_Export", QStringLiteral("导出(&O)"), &TFm_GoodsManage::onExportClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &TFm_GoodsManage::closeWindow);
}

void TFm_GoodsManage::buildFilterBar(QWidget* bar) {
    beginDateEdit_ = ui::Named(new ui::DateEdit(bar), "DTP_Begin");
    endDateEdit_ = ui::Named(new ui::DateEdit(bar), "DTP_End");
    categoryBox_ = ui::Named(new ledger::CategoryDropDown(bar), "TV_GoodsType");
    categoryBox_->setMinimumWidth(160);
    searchButton_ = ui::NamedButton(bar, "Btn_Search", QStringLiteral("检索(&S)"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("购买时间从"), bar));
    row->addWidget(beginDateEdit_);
    row->addWidget(new QLabel(QStringLiteral("到"), bar));
    row->addWidget(endDateEdit_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("物品分类"), bar));
    row->addWidget(categoryBox_);
    row->addWidget(searchButton_);
    row->addStretch();
    // The search runs only on this click. Changing the dates or the category alone does not filter
    // the grid.
    connect(searchButton_, &QPushButton::clicked, this, &TFm_GoodsManage::onSearchClicked);
}

void TFm_GoodsManage::buildGrid() {
    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(goodsSource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return grid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    col("RecID", QStringLiteral("序号"), 40);
    col("GoodsType", QStringLiteral("物品种类"), 90);
    col("GoodsName", QStringLiteral("物品名称"), 130);
    col("BuyDate", QStringLiteral("购买时间"), 80);
    col("Description", QStringLiteral("简要说明"), 160);
    col("OriginalAmount", QStringLiteral("初始数量"), 70);
    col("UseAmount", QStringLiteral("使用数量"), 70);
    // Only this quantity column and the two money columns below get footer sums. The empty format
    // leaves the Amount sum in the grid's default format.
    col("Amount", QStringLiteral("剩余数量"), 70)->setFooterSum(QString());
    // The cell format and the footer format are applied to both money columns in the same way, so
    // Cost and Price always show alike.
    for (ui::GridColumn* money :
         {col("Cost", QStringLiteral("成本"), 90), col("Price", QStringLiteral("估值"), 90)}) {
        money->setDisplayFormat(kMoneyCell);
        money->setFooterSum(kMoneySum);
    }
    // These columns are added and then hidden, so they exist in the grid but are not shown, each
    // captioned with its own field name.
    for (const char* field : {"State", "BackField1", "BackField2", "Remark"})
        grid_->hideColumn(col(field, QString::fromLatin1(field), 80));

    // The context menu repeats add, delete and edit from the tool bar. Only this menu offers
    // moving a row, with -1 for up and 1 for down.
    popupMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    ui::AddNamedMenuItem(popupMenu_, "N_Add", QStringLiteral("添加"), this,
                         &TFm_GoodsManage::onAddClicked);
    ui::AddNamedMenuItem(popupMenu_, "N_Delete", QStringLiteral("删除"), this,
                         &TFm_GoodsManage::onDeleteClicked);
    ui::AddNamedMenuItem(popupMenu_, "N_Edit", QStringLiteral("修改"), this,
                         &TFm_GoodsManage::onEditClicked);
    popupMenu_->addSeparator();
    ui::AddNamedMenuItem(popupMenu_, "N_Up", QStringLiteral("上移"), this,
                         [this] { onMoveClicked(-1); });
    ui::AddNamedMenuItem(popupMenu_, "N_Down", QStringLiteral("下移"), this,
                         [this] { onMoveClicked(1); });
    grid_->setUserPopupMenu(popupMenu_);
    // A double click on a row goes through the same check as the edit button (book_.edit()).
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_GoodsManage::onEditClicked);
}

// The tree is rebuilt from scratch each time. The "every category" node comes first with id 0,
// parent 0 and level 1, followed by the user's own categories.
void TFm_GoodsManage::refreshCategories() {
    std::vector<ledger::CategoryNode> nodes;
    nodes.push_back(ledger::CategoryNode{0, 0, 1, kAnyCategory, QString(), QString(), {}});
    for (ledger::CategoryNode& node : LoadGoodTypeTree(book_.userNum()))
        nodes.push_back(std::move(node));
    categoryBox_->setNodes(nodes);
    // Resets the choice to the first node, so after a refresh the filter covers every category
    // again, whatever was chosen before.
    categoryBox_->setChoice(0, kAnyCategory);
}

void TFm_GoodsManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, not from the program. Together with
    // layoutLoaded_, this means colours, footers and the stored layout are applied once, on the
    // first programmatic show.
    if (event->spontaneous() || layoutLoaded_) return;
    layoutLoaded_ = true;
    ui::ApplyGridColors(grid_);
    grid_->setFooterVisible(true);
    grid_->loadSysCfgLayout(QString::fromLatin1(kGoodsLayoutFile));
}

// The layout is stored on every close, including the current column widths and order.
void TFm_GoodsManage::closeEvent(QCloseEvent* event) {
    grid_->saveSysCfgLayout(QString::fromLatin1(kGoodsLayoutFile));
    QWidget::closeEvent(event);
}

// Reads the bar's current values, so the summary can reflect a filter the grid has not yet been
// searched with.
QString TFm_GoodsManage::filterText() {
    return GoodsFilterText(
        {beginDateEdit_->date(), endDateEdit_->date(), categoryBox_->categoryText()},
        book_.userNum());
}

// The editor is modal and lives only for this call. It receives the book and the data source, so
// its changes land in the same dataset the grid shows.
void TFm_GoodsManage::openEditor(bool newItem) {
    TFm_GoodsInfoEdit editor(book_, goodsSource_, newItem, this);
    editor.exec();
}

// When the goods dataset is not open, nothing is appended. append starts the new row before the
// editor opens in new-item mode.
void TFm_GoodsManage::onAddClicked() {
    if (!book_.goods().active()) return;
    book_.append();
    openEditor(true);
}

// The editor opens only when the book agrees to put the current row into edit. Otherwise the click
// does nothing.
void TFm_GoodsManage::onEditClicked() {
    if (book_.edit()) openEditor(false);
}

// Deleting, moving and searching are all left to the book's own rules.
void TFm_GoodsManage::onDeleteClicked() { book_.remove(); }

void TFm_GoodsManage::onMoveClicked(int step) { book_.move(step); }

void TFm_GoodsManage::onSearchClicked() { book_.applyFilter(filterText()); }

// The summary dialog loads its own copy of the goods through the filter text, so it does not
// depend on what the grid currently shows.
void TFm_GoodsManage::onSummaryClicked() { ShowGoodsSummary(filterText(), this); }

// Print, import and export all do nothing while the goods dataset is closed.
void TFm_GoodsManage::onPrintClicked() {
    if (!book_.goods().active()) return;
    // Any row still in edit is settled through postOrDrop before the report reads the dataset.
    book_.goods().postOrDrop();
    reports::PreviewReport(GoodsListReport(book_.goods(), appState().CurrentUserName), this);
}

void TFm_GoodsManage::onImportClicked() {
    if (!book_.goods().active()) return;
    const QString path = platform::ChooseFileToOpen(QStringLiteral("导入"), ledger::kSheetFileFilter);
    // An empty path, meaning no file was chosen, ends the import before anything is read.
    if (!path.isEmpty()) ShowGoodsImport(book_, path);
}

void TFm_GoodsManage::onExportClicked() {
    if (!book_.goods().active()) return;
    // As with printing, a pending edit is settled before the export wizard walks the dataset.
    book_.goods().postOrDrop();
    spreadsheets::ShowExportToExcelWizard(GoodsExportFieldNames(), GoodsExportCaptions(),
                                          book_.goods(), kGoodsExportName);
}

// The module's own close routine is used rather than close(), so the exit button closes the window
// the same way its module does.
void TFm_GoodsManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::goods
