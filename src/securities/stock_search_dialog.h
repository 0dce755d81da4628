#pragma once
// The stock picker TFM_StockSearch "检索": the list stays empty until the search text first
// changes; every change reloads the whole stock list and shows the rows whose code, name or
// pinyin initials contain the text.

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFM_StockSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TFM_StockSearch(QWidget* parent = nullptr);
    ~TFM_StockSearch() override;

    // The current row's StockCode when the list was loaded and holds rows; empty text otherwise.
    QString chosenCode();

private:
    void onSearchChanged(const QString& text);

    engine::Dataset stocks_;
    ui::DataSource* stocksSource_;
    QLineEdit* searchEdit_;
    ui::TdxDBGrid* stockGrid_;
    QPushButton* okButton_;
};

// Shows the picker modally; the code chosen when it closed (by "确定" or its close box), or an
// empty text.
QString PickStockCode(QWidget* parent = nullptr);

}  // namespace pelmora::securities
