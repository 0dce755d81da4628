/*
 * Runs a three-tab dialog over three datasets: the shared stock list, and the current user's watch
 * list and manual prices, each bound to a grid through its own data source. Each tab's toolbar
 * routes add, delete and edit to methods keyed by the Rows enum. datasetOf turns that enum into
 * the dataset, and runEditor turns it into the matching editor dialog. Only the stock tab has the
 * search edit, the context menu and the watch-list action. Price changes, by editor or delete,
 * call ManualPricesWritten. The online update reloads the stock list through the current search
 * text.
 */
#include "securities/stock_code_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "securities/stock_editors_dialog.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_list_update.h"
#include "securities/stock_lists.h"
#include "ui/form_parts.h"
#include "ui/named_widgets.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/controls/date_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

namespace {

// Adds a calculated RecID field filled from each row's record number, which every grid shows as
// the 序号 column; the constructor adds it before any load.
void addRowNumbers(engine::Dataset& ds) {
    ds.addCalculatedField("RecID", engine::FieldType::Integer);
    ds.setOnCalcFields([](engine::Dataset& d) { d.field("RecID").setAsInteger(d.recNo()); });
}

}  // namespace

TFM_StockCode::TFM_StockCode(QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags | Qt::WindowMaximizeButtonHint),
      stocksSource_(new ui::DataSource(this)),
      watchListSource_(new ui::DataSource(this)),
      pricesSource_(new ui::DataSource(this)),
      pages_(new QTabWidget(this)),
      searchEdit_(new QLineEdit(this)),
      stockMenu_(new QMenu(this)),
      updateButton_(ui::NamedButton(this, "BitBtn4", QStringLiteral("在线更新股票代码表"))),
      closeButton_(ui::NamedButton(this, "BitBtn5", QStringLiteral("关闭"))) {
    setObjectName(QStringLiteral("FM_StockCode"));
    setWindowTitle(QStringLiteral("股票代码"));
    setFont(ui::FormFont());
    resize(800, 560);

    for (engine::Dataset* ds : {&stocks_, &watchList_, &prices_}) addRowNumbers(*ds);
    // An empty search text loads the whole stock list.
    LoadStockList(stocks_, QString());
    // Only the watch list and prices are limited to the current user's rows; the stock list is
    // shared.
    ui::ShowTable(watchList_, kCustomStockTable, QLatin1Char(' ') + CurrentUserFilter());
    ui::ShowTable(prices_, kStockPriceTable, QLatin1Char(' ') + CurrentUserFilter());
    stocksSource_->setDataSet(&stocks_);
    watchListSource_->setDataSet(&watchList_);
    pricesSource_->setDataSet(&prices_);

    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setDocumentMode(true);
    // Tabs are added in Rows order, so buildTab's numbering (Stocks 1, Watched 2, Prices 3)
    // matches the tab position plus one.
    pages_->addTab(buildTab(Rows::Stocks, stocksSource_, QStringLiteral("证券代码")),
                   QStringLiteral("证券代码"));
    pages_->addTab(buildTab(Rows::Watched, watchListSource_, QStringLiteral("自选股")),
                   QStringLiteral("自选股"));
    pages_->addTab(buildTab(Rows::Prices, pricesSource_, QStringLiteral("股票价格维护")),
                   QStringLiteral("股票价格维护"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(ui::ButtonRow({updateButton_, closeButton_}));
    connect(updateButton_, &QPushButton::clicked, this, &TFM_StockCode::updateStockListOnline);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

TFM_StockCode::~TFM_StockCode() {
    // Each buildTab call sets one grid pointer, so all three are set here; grids are detached
    // before the sources, and both before the member datasets are destroyed.
    for (ui::TdxDBGrid* grid : {stockGrid_, watchGrid_, priceGrid_}) grid->setDataSource(nullptr);
    for (ui::DataSource* source : {stocksSource_, watchListSource_, pricesSource_})
        source->setDataSet(nullptr);
}

QWidget* TFM_StockCode::buildTab(Rows rows, ui::DataSource* source, const QString& caption) {
    auto* page = new QWidget(pages_);
    // Suffix for every object name on the tab: Stocks gives 1, Watched 2, Prices 3.
    const int n = int(rows) + 1;
    page->setObjectName(QStringLiteral("TabSheet%1").arg(n));
    page->setAccessibleName(caption);
    auto* bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(n));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only action to the bar and names it; actions appear in creation order, so add,
    // delete and edit lead every bar.
    auto action = [&](const QString& name, const QString& text) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        return a;
    };
    const QString suffix = QString::number(n);
    QAction* add = action(QStringLiteral("TB_Add") + suffix,
                          rows == Rows::Watched ? QStringLiteral(" 添加(&A) ") : QStringLiteral(" 添加(&A)"));
    QAction* del = action(QStringLiteral("TB_Delete") + suffix, QStringLiteral("删除(&D)"));
    QAction* change = action(QStringLiteral("TB_Edit") + suffix, QStringLiteral("修改(&E)"));
    // rows is captured by value, so each tab's actions work on that tab's own dataset.
    connect(add, &QAction::triggered, this, [this, rows] { addRow(rows); });
    connect(del, &QAction::triggered, this, [this, rows] { deleteRow(rows); });
    connect(change, &QAction::triggered, this, [this, rows] { editRow(rows); });

    auto* grid = new ui::TdxDBGrid(page);
    grid->setObjectName(QStringLiteral("dxDBGrid") + suffix);
    grid->setDataSource(source);
    grid->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    if (rows == Rows::Stocks) {
        // Named without the tab number, as only the stock tab has this action.
        QAction* watch = action(QStringLiteral("TB_AddCustom"), QStringLiteral("加入自选股"));
        connect(watch, &QAction::triggered, this, &TFM_StockCode::addCurrentToWatchList);
        searchEdit_->setObjectName(QStringLiteral("Edt_Search"));
        searchEdit_->setToolTip(QStringLiteral("输入股票代码、名称或拼音缩写进行查询"));
        searchEdit_->setMaximumWidth(200);
        bar->addWidget(searchEdit_);
        connect(searchEdit_, &QLineEdit::textChanged, this, &TFM_StockCode::searchStocks);
        stockMenu_->setObjectName(QStringLiteral("PM_StockCode"));
        // Each menu item fires the toolbar action it mirrors, so the menu and the toolbar share
        // one handler path.
        for (const auto& [text, target] :
             {std::pair{QStringLiteral("添加"), add}, std::pair{QStringLiteral("删除"), del},
              std::pair{QStringLiteral("修改"), change}, std::pair{QStringLiteral("加入自选股"), watch}})
            connect(stockMenu_->addAction(text), &QAction::triggered, target, &QAction::trigger);
        grid->setUserPopupMenu(stockMenu_);
        grid->addColumn(QStringLiteral("StockCode"), QStringLiteral("代码"), 90);
        grid->addColumn(QStringLiteral("StockName"), QStringLiteral("名称"), 130);
        grid->addColumn(QStringLiteral("StockType"), QStringLiteral("类别"), 100);
        stockGrid_ = grid;
    } else if (rows == Rows::Watched) {
        grid->addColumn(QStringLiteral("StockCode"), QStringLiteral("代码"), 90);
        grid->addColumn(QStringLiteral("StockName"), QStringLiteral("名称"), 130);
        grid->addColumn(QStringLiteral("StockType"), QStringLiteral("类别"), 100);
        watchGrid_ = grid;
    } else {
        // The date and the search button of this bar do nothing.
        auto* date = new ui::DateEdit(page);
        date->setObjectName(QStringLiteral("DateEdit1"));
        date->setDate(platform::clock().today());
        bar->addWidget(date);
        action(QStringLiteral("TB_Find"), QStringLiteral("检索(&F)"));
        grid->addColumn(QStringLiteral("StockCode"), QStringLiteral("证券代码"), 90);
        grid->addColumn(QStringLiteral("StockName"), QStringLiteral("证券名称"), 130);
        grid->addColumn(QStringLiteral("StockType"), QStringLiteral("类别"), 100);
        grid->addColumn(QStringLiteral("StockDate"), QStringLiteral("日期"), 100);
        grid->addColumn(QStringLiteral("StockPrice"), QStringLiteral("价格"), 90);
        priceGrid_ = grid;
    }
    // Created after the tab-specific actions and widgets, so exit is always the last item on the
    // bar.
    QAction* quit = action(QStringLiteral("TB_Exit") + suffix, QStringLiteral("退出(&X)"));
    connect(quit, &QAction::triggered, this, &QDialog::accept);
    ui::ApplyGridColors(grid);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(grid);
    return page;
}

// Every value other than Stocks or Watched falls to prices_.
engine::Dataset& TFM_StockCode::datasetOf(Rows rows) {
    switch (rows) {
        case Rows::Stocks:
            return stocks_;
        case Rows::Watched:
            return watchList_;
        default:
            return prices_;
    }
}

void TFM_StockCode::searchStocks(const QString& text) {
    const QString upper = text.toUpper();
    // setText emits textChanged again with the upper-case text, which passes this check and loads;
    // typing "pa" sets "PA" and returns, then the second call loads with "PA", so each keystroke
    // reloads only once.
    if (upper != text) {
        searchEdit_->setText(upper);  // comes back here with the upper-case text
        return;
    }
    if (searchEdit_->text() != text) searchEdit_->setText(text);
    // Reloads stocks_ filtered by the text; the grid follows through stocksSource_.
    LoadStockList(stocks_, text);
}

void TFM_StockCode::addCurrentToWatchList() {
    engine::Dataset& ds = stocks_;
    // Works on the stock list's current row, the one selected in its grid.
    if (!ds.active() || ds.isEmpty()) return;
    AddToWatchList(ds.field("StockCode").asString(), ds.field("StockName").asString(),
                   ds.field("StockPY").asString(), ds.field("StockType").asString());
    // Reloaded so the watch-list tab shows the row just added.
    ui::ShowTable(watchList_, kCustomStockTable, QLatin1Char(' ') + CurrentUserFilter());
    platform::prompter().information(kAddedToWatchList);
}

void TFM_StockCode::addRow(Rows rows) {
    engine::Dataset& ds = datasetOf(rows);
    if (!ds.active()) return;
    // The new row is appended before the editor opens, and the editor edits it through the same
    // data source.
    ds.append();
    // Set only on the user's own lists; the shared stock list rows carry no user.
    if (rows != Rows::Stocks) ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    runEditor(rows);
}

void TFM_StockCode::editRow(Rows rows) {
    engine::Dataset& ds = datasetOf(rows);
    if (!ds.active() || ds.isEmpty()) return;
    // Puts the current row in edit state before the editor, which binds to it through the data
    // source.
    ds.edit();
    runEditor(rows);
}

void TFM_StockCode::deleteRow(Rows rows) {
    const std::string& table = rows == Rows::Stocks    ? kStockCodeTable
                               : rows == Rows::Watched ? kCustomStockTable
                                                       : kStockPriceTable;
    // A failed save was reported and left the row as stored.
    if (ui::DeleteCurrentAndSave(datasetOf(rows), table, true) && rows == Rows::Prices)
        ManualPricesWritten();
}

// Each editor is modal and destroyed at the end of its case; only an accepted price edit tells
// that manual prices changed.
void TFM_StockCode::runEditor(Rows rows) {
    switch (rows) {
        case Rows::Stocks: {
            TFM_StockCodeEdit editor(stocksSource_, this);
            editor.exec();
            break;
        }
        case Rows::Watched: {
            TFm_CustomStock editor(watchListSource_, this);
            editor.exec();
            break;
        }
        case Rows::Prices: {
            TFM_StockPriceEdit editor(pricesSource_, this);
            if (editor.exec() == QDialog::Accepted) ManualPricesWritten();
            break;
        }
    }
}

void TFM_StockCode::updateStockListOnline() {
    const StockListUpdate update = UpdateStockList();
    if (update.ok) {
        // Reloading through the current search text makes codes added or changed by the update
        // show in the grid.
        searchStocks(searchEdit_->text());
        platform::prompter().information(StockListUpdateMessage(update));
    } else {
        platform::prompter().warning(StockListUpdateMessage(update));
    }
}

void ShowStockCodeWindow(QWidget* parent) {
    TFM_StockCode window(parent);
    // Maximised before exec, so the modal loop starts with the window at full size.
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

}  // namespace pelmora::securities
