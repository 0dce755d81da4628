#pragma once
// The stock code window TFM_StockCode "股票代码": the shared stock list with its search and the
// online update, the user's watch list and his manual prices, each on a tab with its editor.

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFM_StockCode final : public QDialog {
    Q_OBJECT
public:
    // Loads the whole stock list and the current user's watch list and manual prices.
    explicit TFM_StockCode(QWidget* parent = nullptr);
    ~TFM_StockCode() override;

    engine::Dataset& stocks() { return stocks_; }
    engine::Dataset& watchList() { return watchList_; }

    // The stock list's search: reloads the whole list and shows the rows that match.
    void searchStocks(const QString& text);
    // "加入自选股": puts the current stock on the user's watch list unless it is there, and says
    // "加入成功!" either way. Nothing happens when the list is empty.
    void addCurrentToWatchList();
    // "在线更新股票代码表": fetches the stock-list document and applies it as a whole, then
    // reports what was added and changed, or why nothing was.
    void updateStockListOnline();

private:
    enum class Rows { Stocks, Watched, Prices };
    engine::Dataset& datasetOf(Rows rows);
    // " 添加(&A)": appends a row (with the user for his own lists) and opens its editor.
    void addRow(Rows rows);
    // "修改(&E)": when there are rows, edits the current one in its editor.
    void editRow(Rows rows);
    // "删除(&D)": deletes the current row after the question and saves.
    void deleteRow(Rows rows);
    void runEditor(Rows rows);
    QWidget* buildTab(Rows rows, ui::DataSource* source, const QString& caption);

    engine::Dataset stocks_;
    engine::Dataset watchList_;
    engine::Dataset prices_;
    ui::DataSource* stocksSource_;
    ui::DataSource* watchListSource_;
    ui::DataSource* pricesSource_;
    QTabWidget* pages_;
    ui::TdxDBGrid* stockGrid_;
    ui::TdxDBGrid* watchGrid_;
    ui::TdxDBGrid* priceGrid_;
    QLineEdit* searchEdit_;
    QMenu* stockMenu_;
    QPushButton* updateButton_;
    QPushButton* closeButton_;
};

// Creates the window, shows it modally (maximised) over `parent` and frees it.
void ShowStockCodeWindow(QWidget* parent = nullptr);

}  // namespace pelmora::securities
