#pragma once
// A table model over a dataset's view, for grids and lists. Rows are read on demand from the
// dataset (nothing is copied), so a view over 100,000 rows opens at once. The model follows the
// dataset through a DataSource.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "ui/data_source.h"

namespace pelmora::ui {

struct ModelColumn {
    int field = -1;  // field position in the dataset (data, calculated or lookup field)
    QString caption;
    // A FormatFloat format for numeric and date fields ("#,##0.00"); empty: the field's text.
    QString displayFormat;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the cell's engine::Value as a QVariant-wrapped text/number, and the
    // field position of a column.
    enum Role { RawValueRole = Qt::UserRole + 1, FieldRole };

    explicit DatasetModel(DataSource* source, QObject* parent = nullptr);

    DataSource* source() const { return source_; }
    // Columns in display order; by default every field of the dataset with its name as caption.
    void setColumns(std::vector<ModelColumn> columns);
    const std::vector<ModelColumn>& columns() const { return columns_; }
    // Columns for the named fields, captions given alongside (same length or empty).
    void setColumnsByName(const QStringList& fields, const QStringList& captions = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the text into the field of that row's edit buffer (moving the dataset there and
    // putting it into edit mode); false when the text does not convert. Posting is left to the
    // dataset's next move or to the caller.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The display text of a cell as the grid shows it (also used by exports and summaries).
    QString displayText(int row, int column) const;

Q_SIGNALS:
    // The dataset's cursor moved to this row (-1 when none).
    void currentRowChanged(int row);

private:
    void reset();
    void defaultColumns();
    engine::Dataset* ds() const { return source_ ? source_->dataSet() : nullptr; }

    DataSource* source_;
    std::vector<ModelColumn> columns_;
    bool autoColumns_ = true;
    int rows_ = 0;
};

}  // namespace pelmora::ui
