#pragma once
// The month detail TFm_MonthDetail ("月收支明细"): every ledger entry of the user in one month,
// income and payout in columns of their own, with a printed report and a spreadsheet export.
// Modal; opens on this month.

#include <QDialog>

#include "engine/dataset.h"

class QSpinBox;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {

class TFm_MonthDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_MonthDetail(QWidget* owner = nullptr);
    ~TFm_MonthDetail() override;

    // "统计(&S)": loads the month of the boxes. False when the ledger could not be read (the user
    // was told).
    bool load();

    engine::Dataset& rows() { return rows_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    QSpinBox* yearBox() const { return yearBox_; }
    QSpinBox* monthBox() const { return monthBox_; }

private:
    void onStatClicked();
    void exportRows();
    void printReport();

    engine::Dataset members_;
    engine::Dataset rows_;
    ui::DataSource* rowsSource_;
    ui::TdxDBGrid* grid_;
    QSpinBox* yearBox_;
    QSpinBox* monthBox_;
    int loadedYear_ = 0, loadedMonth_ = 0;
};

void ShowMonthDetail();

}  // namespace pelmora::stats
