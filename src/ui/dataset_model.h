#pragma once
// A table model over a dataset's view, for grids and lists. Rows are read on demand from the
// dataset (nothing is copied), so a view over 100,000 rows opens at once. The model follows the
// dataset through a DataSource.
//
// A row the dataset is adding (append() or insert(), not yet posted) is shown where the dataset
// puts it, at recNo() - 1, so that it can be typed into; the rows after it move one down until
// it is posted (it then takes its place in the view) or dropped. Model rows and view positions
// differ only while such a row is pending: viewPosOf() and rowOf() translate.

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
    // The text a cell editor starts with: the field's own text, without the column's display
    // format, so that it reads back as the same value ("1234.5", not "1,234.50").
    QString editText(int row, int column) const;
    // The GBK size of the column's field when it is a string field; 0 otherwise.
    int textSizeOf(int column) const;
    // True when the column edits a number field (whole or not).
    bool holdsNumbers(int column) const;
    // Why a text typed into the column's cell cannot be stored ("“abc”不是有效的数值。"); empty
    // when it can (a blank text clears the cell).
    QString refusalOf(int column, const QString& text) const;
    // The value of a field in a model row (the edit buffer for the pending or edited row).
    engine::Value cellValue(int row, int field) const;

    // The model row of the row being added, -1 when none is pending.
    int pendingRow() const { return pending_; }
    // The dataset's view position of a model row (-1 for the pending row), and the model row of
    // a view position.
    int viewPosOf(int row) const;
    int rowOf(int viewPos) const;
    // The model row of the dataset's current row (the pending row while adding); -1 when none.
    int currentRow() const;
    // Makes the row shown at `row` the dataset's current row. A pending row or edit elsewhere is
    // posted when it holds changes and dropped otherwise, as any move of the dataset does.
    // Throws EngineError when that post fails (the dataset stays where it was).
    void makeCurrent(int row);

Q_SIGNALS:
    // The dataset's cursor moved to this row (-1 when none).
    void currentRowChanged(int row);

private:
    void reset();
    void defaultColumns();
    // The pending row where the dataset's state puts it, -1 when it is not adding a row.
    int wantedPending() const;
    // Shows, moves or removes the pending row to follow the dataset's state.
    void followPending();
    QString cellText(int row, int column, bool formatted) const;
    engine::Dataset* ds() const { return source_ ? source_->dataSet() : nullptr; }

    DataSource* source_;
    std::vector<ModelColumn> columns_;
    bool autoColumns_ = true;
    int rows_ = 0;      // rows of the dataset's view
    int pending_ = -1;  // model row of the row being added, -1 when none
};

}  // namespace pelmora::ui
