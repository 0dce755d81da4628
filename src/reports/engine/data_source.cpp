/*
 * Serves report data as QVariant by row and field name. RowsSource answers from rows it holds,
 * matched to its field list by position; DatasetSource reads an engine dataset and converts each
 * value according to its field's type. Byte values become text through GBK except in blob fields,
 * and float values in date, date-time or time fields are read as day numbers.
 */
#include "reports/engine/data_source.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

#include "base/gbk.h"
#include "engine/dataset.h"

namespace pelmora::reports {
namespace {

// The fraction after floor is never negative, so -0.25 gives 0.75 and 2.75 gives 64800000 ms,
// 18:00; the modulo turns a fraction that rounds up to a whole day into 00:00.
QTime timeOfDayNumber(double dayNumber) {
    const double fraction = dayNumber - std::floor(dayNumber);
    const auto msecs = qint64(std::llround(fraction * 86400000.0)) % 86400000;
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDate dateOfDayNumber(double dayNumber) {
    int y = 0, m = 0, d = 0;
    engine::decodeDate(std::floor(dayNumber), y, m, d);
    return QDate(y, m, d);
}

// Checks run null, bytes, bool, int, then float, so an integer stored in a date field comes back
// as a plain number; only floats are converted by field type.
QVariant toVariant(const engine::Value& v, engine::FieldType type) {
    using engine::FieldType;
    if (v.isNull()) return {};
    if (v.isBytes()) {
        if (type == FieldType::Blob) return QByteArray::fromStdString(v.bytes());
        return gbk::toUnicode(v.bytes());
    }
    if (v.isBool()) return v.boolValue();
    if (v.isInt()) return qlonglong(v.intValue());
    const double d = v.floatValue();
    switch (type) {
        case FieldType::Date:
            return dateOfDayNumber(d);
        case FieldType::DateTime:
            return QDateTime(dateOfDayNumber(d), timeOfDayNumber(d));
        case FieldType::Time:
            return timeOfDayNumber(d);
        default:
            return d;
    }
}

}  // namespace

// An out-of-range row, an unknown field or a row shorter than the field list all yield an invalid
// QVariant; the field is looked up by linear search on each call.
QVariant RowsSource::value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    const qsizetype column = fields_.indexOf(field);
    const auto& values = rows_[size_t(row)];
    if (column < 0 || size_t(column) >= values.size()) return {};
    return values[size_t(column)];
}

int DatasetSource::rowCount() const { return dataset_->recordCount(); }

// The row is checked against recordCount before reading; fieldIndex gives a negative index for an
// unknown name, which also yields an invalid QVariant.
QVariant DatasetSource::value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    const int index = dataset_->fieldIndex(field.toStdString());
    if (index < 0) return {};
    return toVariant(dataset_->valueAt(row, index), dataset_->fieldAt(index).type());
}

}  // namespace pelmora::reports
