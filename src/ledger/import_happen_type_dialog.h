#pragma once
// The category import TFm_ImportHappenTypeFromExcel ("导入收支分类"): the rows of a category sheet
// (columns 分类名称, 类别, 上级分类名称, 备注 from row 2 on) in a read-only grid, the box
// "同名类别不导入" and the import into the maintenance window's categories.

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "ledger/category_book.h"

class QCheckBox;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::sheets {
class SheetData;
}

namespace pelmora::ledger {

// Every sheet row from 2 to the last, also empty ones, as texts of columns 1 to 4.
std::vector<CategorySheetRow> CategorySheetRows(const sheets::SheetData& sheet);

class TFm_ImportHappenTypeFromExcel final : public QDialog {
    Q_OBJECT
public:
    // Reads the file; a file that cannot be read is reported (the file and why) and the dialog
    // shows no rows.
    TFm_ImportHappenTypeFromExcel(const QString& path, CategoryBook& book,
                                  QWidget* owner = nullptr);
    ~TFm_ImportHappenTypeFromExcel() override;

    // True after an import was saved (the window then rebuilds its tree).
    bool imported() const { return imported_; }

private:
    // "导入(&I)": imports the rows, reports what was added and what was left out, closes.
    void onImportClicked();

    CategoryBook& book_;
    std::vector<CategorySheetRow> rows_;
    engine::Dataset shownRows_;
    ui::DataSource* rowsSource_;
    ui::TdxDBGrid* grid_;
    QCheckBox* skipSameNameBox_;
    QPushButton* importButton_;
    QPushButton* closeButton_;
    bool imported_ = false;
};

}  // namespace pelmora::ledger
