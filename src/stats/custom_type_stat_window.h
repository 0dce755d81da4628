#pragma once
// The custom-field summary TFm_CustomTypeStat ("自定义字段分类汇总"): the numeric custom fields of
// the entries of the ledger's filter summed per category; "导出(&E)" writes the grid through the
// grid's own export. Modal.

#include <QDialog>

#include "engine/dataset.h"
#include "stats/ledger_stats.h"

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {

class TFm_CustomTypeStat final : public QDialog {
    Q_OBJECT
public:
    // `type` 0: income entries, otherwise payout entries of the ledger's `filter`.
    TFm_CustomTypeStat(const QString& filter, int type, QWidget* owner = nullptr);
    ~TFm_CustomTypeStat() override;

    // False when the ledger could not be read (the user was told).
    bool compute();

    engine::Dataset& customTotals() { return customTotals_; }
    ui::TdxDBGrid* grid() const { return grid_; }

private:
    void exportGrid();

    QString filter_;
    int type_;
    CustomColumns columns_;
    engine::Dataset customTotals_;
    ui::DataSource* statSource_;
    ui::TdxDBGrid* grid_;
};

// The custom-field summary on the ledger's filter text; type 0 income, otherwise payout.
void ShowCustomFieldSummary(const QString& filter, int type);

}  // namespace pelmora::stats
