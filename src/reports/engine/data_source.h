#pragma once
// The rows a report's detail band runs over: a client dataset of a window, or rows that a
// window hands over as values.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace pelmora::engine {
class Dataset;
}

namespace pelmora::reports {

// Random access to the rows, read only. Values are QVariant: texts as QString, numbers as
// double or qlonglong, dates as QDate or QDateTime, times as QTime, Booleans as bool; a null
// value or an unknown field is an invalid QVariant.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    // `row` counts from 0; outside 0 … rowCount() − 1 the value is invalid.
    virtual QVariant value(int row, const QString& field) const = 0;
};

// Rows given as values, one vector per row in the order of `fields`; a row shorter than the
// field list reads invalid values for the fields it lacks.
class RowsSource final : public DataSource {
public:
    RowsSource() = default;
    RowsSource(QStringList fields, std::vector<std::vector<QVariant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    void append(std::vector<QVariant> row) { rows_.push_back(std::move(row)); }

    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, const QString& field) const override;

private:
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
};

// The rows of a client dataset's current view (its filter and order), first to last. Values are
// read by view position, so the dataset's cursor never moves; calculated and lookup fields are
// computed for each row. A closed dataset has no rows. The dataset must outlive the source; it
// is read when the report is laid out and drawn, not copied.
class DatasetSource final : public DataSource {
public:
    explicit DatasetSource(engine::Dataset& dataset) : dataset_(&dataset) {}

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;

private:
    engine::Dataset* dataset_;
};

}  // namespace pelmora::reports
