#pragma once
// The goods window TFm_GoodsManage "物品管理" (one at a time, an MDI child of the main window,
// opened maximised): the filter bar ("购买时间从" DTP_Begin, "到" DTP_End, "物品分类" TV_GoodsType
// with its first entry of four blanks meaning every category, "检索(&S)" Btn_Search), the list
// with its footers and context menu (添加, 删除, 修改, 上移, 下移) and the tool bar ( 添加(&A) ,
// 删除(&D), 修改(&E), 分类汇总(&C), 打印(&P), 导入(&I), 导出(&O), 退出(&X)). A double click edits.
// The rules are GoodsBook's (goods_book.h); the column layout is kept in "GoodsManageCfg.Ini".

#include <QWidget>

#include "goods/goods_book.h"
#include "ui/single_window.h"

class QMenu;
class QPushButton;
class QToolButton;

namespace pelmora::ledger {
class CategoryDropDown;
}

namespace pelmora::ui {
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::goods {

class TFm_GoodsManage final : public QWidget, public ui::SingleWindow<TFm_GoodsManage> {
    Q_OBJECT
public:
    // Prepares the goods table (creating it, or rebuilding one of the older layout) and loads
    // the logged-in user's goods and categories.
    explicit TFm_GoodsManage(QWidget* parent = nullptr);
    ~TFm_GoodsManage() override;

    GoodsBook& book() { return book_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    ledger::CategoryDropDown* categoryBox() const { return categoryBox_; }
    // The filter text of the filter bar as it stands, whether or not "检索(&S)" was pressed (a
    // date edit keeps only whole dates).
    QString filterText();
    // Reads the user's categories into the filter's tree again.
    void refreshCategories();

protected:
    // The first showing applies the grid colours, switches the footers on and applies the
    // stored column layout.
    void showEvent(QShowEvent* event) override;
    // Stores the column layout.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildFilterBar(QWidget* bar);
    void buildGrid();
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onMoveClicked(int step);
    void onSearchClicked();
    void onSummaryClicked();
    void onPrintClicked();
    void onImportClicked();
    void onExportClicked();
    void openEditor(bool newItem);
    void closeWindow();

    GoodsBook book_;
    ui::DataSource* goodsSource_;
    ui::TdxDBGrid* grid_;
    QMenu* popupMenu_;
    ui::DateEdit* beginDateEdit_;
    ui::DateEdit* endDateEdit_;
    ledger::CategoryDropDown* categoryBox_;
    QPushButton* searchButton_;
    bool layoutLoaded_ = false;
};

// The open goods window, or null.
TFm_GoodsManage* Fm_GoodsManage();

}  // namespace pelmora::goods
