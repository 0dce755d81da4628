/*
 * Presents a dataset's rows as a Qt table model without copying them. Each cell is read on demand
 * through cellValue, and cellText turns engine values into display or editor text. DataSource
 * signals drive the row bookkeeping: rows_ mirrors the dataset's record count, and pending_ marks
 * an extra model row shown while the dataset is inserting. Model rows and view positions are
 * therefore translated through viewPosOf and rowOf. Edits flow back through setData, which moves
 * the dataset to the row, puts it into edit mode and writes the field as text.
 */
#include "ui/dataset_model.h"

#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "platform/dates.h"
#include "platform/format.h"
#include "ui/controls/number_text.h"

namespace pelmora::ui {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

namespace {

bool isNumeric(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Currency || t == FieldType::Float;
}

// Maps a Value by its stored kind. Null gives an invalid QVariant. Bytes become a QByteArray for
// blob fields and GBK-decoded text otherwise. The remaining kinds become bool, qlonglong or
// double.
QVariant toVariant(const Value& v, FieldType t) {
    if (v.isNull()) return {};
    if (v.isBytes()) {
        if (t == FieldType::Blob) return QByteArray(v.bytes().data(), qsizetype(v.bytes().size()));
        return gbk::toUnicode(v.bytes());
    }
    if (v.isBool()) return v.boolValue();
    if (v.isInt()) return qlonglong(v.intValue());
    return v.floatValue();
}

}  // namespace

DatasetModel::DatasetModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    connect(source_, &DataSource::dataSetChanged, this, &DatasetModel::reset);
    connect(source_, &DataSource::rowInserted, this, [this](int pos) {
        // A position outside the known rows means the counts are out of step, so the whole model
        // is rebuilt.
        if (pos < 0 || pos > rows_) return reset();
        if (pending_ >= 0) {
            // If the dataset still wants a pending row after this insertion, the incremental steps
            // below cannot describe the change, so the model resets.
            if (wantedPending() >= 0) return reset();
            if (pos == pending_) {
                // The pending row was posted where it was shown: the same row, now in the view
                // (an editor open on it stays open).
                pending_ = -1;
                // The row count stays the same (the pending row goes out, the view row comes in),
                // so nothing is inserted or removed; only the row's cells are refreshed.
                ++rows_;
                if (!columns_.empty())
                    Q_EMIT dataChanged(index(pos, 0), index(pos, int(columns_.size()) - 1));
                return;
            }
            // The pending row was posted: it leaves its place and the posted row takes its own.
            beginRemoveRows({}, pending_, pending_);
            pending_ = -1;
            endRemoveRows();
        }
        beginInsertRows({}, pos, pos);
        ++rows_;
        endInsertRows();
    });
    connect(source_, &DataSource::rowRemoved, this, [this](int pos) {
        // A removal while a row is pending would shift model rows around it, so the model is reset
        // instead.
        if (pos < 0 || pos >= rows_ || pending_ >= 0) return reset();
        beginRemoveRows({}, pos, pos);
        --rows_;
        endRemoveRows();
    });
    connect(source_, &DataSource::rowChanged, this, [this](int pos) {
        // The view position is translated to a model row, because a pending row above it moves it
        // down by one.
        const int row = rowOf(pos);
        if (pos >= 0 && pos < rows_ && !columns_.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    connect(source_, &DataSource::fieldChanged, this, [this](int) {
        // A field write changes the edit buffer of the current row, which is the pending row while
        // inserting.
        const int row = currentRow();
        if (row >= 0 && row < rowCount() && !columns_.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    connect(source_, &DataSource::stateChanged, this, &DatasetModel::followPending);
    connect(source_, &DataSource::recordChanged, this, [this] {
        Dataset* d = ds();
        Q_EMIT currentRowChanged(d && d->active() ? currentRow() : -1);
    });
    reset();
}

int DatasetModel::wantedPending() const {
    Dataset* d = ds();
    if (!d || d->state() != Dataset::State::Insert) return -1;
    // recNo() is 1-based. The clamp keeps the pending row within 0..rows_, where rows_ itself
    // means after the last row; for example, recNo 1 on an empty view gives row 0.
    return std::clamp(d->recNo() - 1, 0, rows_);
}

void DatasetModel::followPending() {
    const int wanted = wantedPending();
    // Nothing needs to change when the pending row is already where the state puts it, including
    // when there is none (-1 equals -1).
    if (wanted == pending_) return;
    // Moving the pending row is a removal followed by an insertion. pending_ changes between each
    // begin and end call, so rowCount() agrees with what each end call announces.
    if (pending_ >= 0) {
        beginRemoveRows({}, pending_, pending_);
        pending_ = -1;
        endRemoveRows();
    }
    if (wanted >= 0) {
        beginInsertRows({}, wanted, wanted);
        pending_ = wanted;
        endInsertRows();
    }
}

int DatasetModel::viewPosOf(int row) const {
    // Rows above the pending row keep their positions, the pending row has no view position, and
    // rows below it sit one lower in the model; with pending_ 2, model row 3 is view position 2.
    if (pending_ < 0 || row < pending_) return row;
    return row == pending_ ? -1 : row - 1;
}

int DatasetModel::rowOf(int viewPos) const {
    // The inverse of viewPosOf: with pending_ 2, view position 2 is model row 3, while position 1
    // stays row 1.
    return pending_ >= 0 && viewPos >= pending_ ? viewPos + 1 : viewPos;
}

int DatasetModel::currentRow() const {
    if (pending_ >= 0) return pending_;
    Dataset* d = ds();
    if (!d || !d->active() || d->isEmpty()) return -1;
    return d->recNo() - 1;
}

void DatasetModel::makeCurrent(int row) {
    Dataset* d = ds();
    // Out-of-range rows and the row that is already current are ignored, so selecting the current
    // row again neither posts nor drops an edit.
    if (!d || !d->active() || row < 0 || row >= rowCount() || row == currentRow()) return;
    const int pos = viewPosOf(row);
    if (pending_ >= 0) {
        // Posting the pending row puts one more row into the view, before or after the target.
        const engine::Row* target = d->rowAt(pos);
        d->postOrDrop();
        // After the post, the target is looked for at its old position and one position later. If
        // it is at neither, the dataset stays where the post left it.
        for (int p : {pos, pos + 1})
            if (d->rowAt(p) == target) return d->setRecNo(p + 1);
        return;
    }
    // setRecNo is 1-based, so view position 0 is record 1.
    d->setRecNo(pos + 1);
}

void DatasetModel::defaultColumns() {
    columns_.clear();
    Dataset* d = ds();
    if (!d || !d->schema()) return;
    for (int f = 0; f < d->fieldCount(); ++f) {
        ModelColumn c;
        c.field = f;
        c.caption = QString::fromStdString(d->fieldAt(f).name());
        // Numeric fields are right-aligned; every other field keeps the default left alignment.
        if (isNumeric(d->fieldAt(f).type())) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns_.push_back(c);
    }
}

void DatasetModel::reset() {
    beginResetModel();
    Dataset* d = ds();
    // rows_ and pending_ change between the begin and end of the reset, so views read the new
    // counts only once they are consistent.
    rows_ = d ? d->recordCount() : 0;
    pending_ = wantedPending();
    if (autoColumns_) defaultColumns();
    endResetModel();
}

void DatasetModel::setColumns(std::vector<ModelColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    // Explicit columns turn off automatic columns, so later resets keep them.
    autoColumns_ = false;
    Dataset* d = ds();
    rows_ = d ? d->recordCount() : 0;
    pending_ = wantedPending();
    endResetModel();
}

void DatasetModel::setColumnsByName(const QStringList& fields, const QStringList& captions) {
    std::vector<ModelColumn> cols;
    Dataset* d = ds();
    for (int i = 0; i < fields.size(); ++i) {
        ModelColumn c;
        // A name the dataset does not know gives field -1. That column shows empty cells and is
        // not editable, and its caption falls back to the field name.
        c.field = d ? d->fieldIndex(fields[i].toStdString()) : -1;
        c.caption = i < captions.size() ? captions[i] : fields[i];
        if (d && c.field >= 0 && isNumeric(d->fieldAt(c.field).type()))
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        cols.push_back(c);
    }
    setColumns(std::move(cols));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A pending row adds one model row to the dataset's count.
    return parent.isValid() ? 0 : rows_ + (pending_ >= 0 ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

Value DatasetModel::cellValue(int row, int field) const {
    Dataset* d = ds();
    if (!d || !d->active() || field < 0 || field >= d->fieldCount() || row < 0 || row >= rowCount())
        return {};
    const int pos = viewPosOf(row);
    // The pending row (pos -1) and the current row while in Edit state are read from the edit
    // buffer, so values typed but not yet posted show. Every other row is read from the dataset's
    // view.
    const bool buffered = pos < 0 || (d->state() == Dataset::State::Edit && d->recNo() - 1 == pos);
    return buffered ? d->fieldAt(field).value() : d->valueAt(pos, field);
}

QString DatasetModel::displayText(int row, int column) const { return cellText(row, column, true); }

QString DatasetModel::editText(int row, int column) const { return cellText(row, column, false); }

QString DatasetModel::cellText(int row, int column, bool formatted) const {
    Dataset* d = ds();
    if (!d || column < 0 || column >= int(columns_.size())) return {};
    const ModelColumn& c = columns_[size_t(column)];
    if (c.field < 0 || c.field >= d->fieldCount()) return {};
    const Value v = cellValue(row, c.field);
    if (v.isNull()) return {};
    const FieldType t = d->fieldAt(c.field).type();
    // The column's display format applies only to numeric values and only for display text.
    // editText passes false so that the editor text reads back as the same value.
    if (formatted && !c.displayFormat.isEmpty() && (v.isFloat() || v.isInt())) {
        const double x = v.isFloat() ? v.floatValue() : double(v.intValue());
        // With a display format, date values are decoded into a QDate and the format is used as a
        // QDate pattern; other numbers go through FormatFloat.
        if (t == FieldType::Date || t == FieldType::DateTime) {
            int y, m, dd;
            engine::decodeDate(x, y, m, dd);
            return QDate(y, m, dd).toString(c.displayFormat);
        }
        return FormatFloat(c.displayFormat, x);
    }
    switch (t) {
        case FieldType::String:
        case FieldType::Memo: return gbk::toUnicode(v.bytes());
        case FieldType::Blob: return QStringLiteral("(BLOB)");
        case FieldType::Boolean: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
            return QString::fromLatin1(engine::formatDateText(v.floatValue(), false).c_str());
        case FieldType::DateTime: {
            const double x = v.floatValue();
            // The second argument is true only when the value has a fractional part, for example
            // 45000.5 but not 45000.
            return QString::fromLatin1(engine::formatDateText(x, x != std::floor(x)).c_str());
        }
        case FieldType::Time:
            return QString::fromLatin1(engine::formatTimeText(v.floatValue()).c_str());
        case FieldType::Currency:
        case FieldType::Float: return FloatToStr(v.floatValue());
        // Integer kinds, and any type not listed above, print as whole numbers.
        default: return QString::number(v.intValue());
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(columns_.size()))
        return {};
    const ModelColumn& c = columns_[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return displayText(index.row(), index.column());
        case Qt::EditRole:
            return editText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return int(c.alignment);
        case RawValueRole: {
            Dataset* d = ds();
            if (!d || c.field < 0 || c.field >= d->fieldCount()) return {};
            // Gives the cell's stored value as a number, bool, bytes or text rather than formatted
            // text.
            return toVariant(cellValue(index.row(), c.field), d->fieldAt(c.field).type());
        }
        case FieldRole: return c.field;
        default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) return columns_[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Dataset* d = ds();
    const ModelColumn& c = columns_[size_t(index.column())];
    // Only fields below dataFieldCount() are editable; columns on fields at or past it are
    // read-only.
    if (d && c.field >= 0 && c.field < d->dataFieldCount()) f |= Qt::ItemIsEditable;
    return f;
}

namespace {

bool isNumberType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Currency || t == FieldType::Float;
}

// What a cell of the type stores of a typed text: numbers by the rule of typed numbers
// (full-width digits and minus signs as their ASCII forms), anything else as typed.
QString typedText(const QString& text, FieldType t) {
    // Only number fields are converted to ASCII, so text fields keep full-width characters as
    // typed.
    return isNumberType(t) ? AsciiNumberText(text) : text;
}

}  // namespace

int DatasetModel::textSizeOf(int column) const {
    Dataset* d = ds();
    if (!d || !d->schema() || column < 0 || column >= int(columns_.size())) return 0;
    const int f = columns_[size_t(column)].field;
    if (f < 0 || f >= d->fieldCount() || d->fieldAt(f).type() != FieldType::String) return 0;
    return d->fieldAt(f).size();
}

bool DatasetModel::holdsNumbers(int column) const {
    Dataset* d = ds();
    if (!d || !d->schema() || column < 0 || column >= int(columns_.size())) return false;
    const int f = columns_[size_t(column)].field;
    return f >= 0 && f < d->fieldCount() && isNumberType(d->fieldAt(f).type());
}

QString DatasetModel::refusalOf(int column, const QString& text) const {
    Dataset* d = ds();
    // A blank text is never refused, since it clears the cell.
    if (!d || !d->schema() || column < 0 || column >= int(columns_.size()) ||
        text.trimmed().isEmpty())
        return {};
    const int f = columns_[size_t(column)].field;
    if (f < 0 || f >= d->fieldCount()) return {};
    const FieldType t = d->fieldAt(f).type();
    // Text, memo and blob fields take any text.
    if (t == FieldType::String || t == FieldType::Memo || t == FieldType::Blob) return {};
    // Number fields are checked against the typed-number rule first, so forms such as "1e5" are
    // refused before any conversion.
    if (isNumberType(t) && !NumberOfText(text)) return NotANumberMessage(text);
    try {
        (void)Dataset::coerce(Value(gbk::fromUnicode(typedText(text, t))), t, 0);
        return {};
    } catch (const EngineError&) {
        const bool date = t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
        // Date, DateTime and Time fields get the date message, and any other failing type gets the
        // number message.
        return date ? InvalidDateMessage(text) : NotANumberMessage(text);
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Dataset* d = ds();
    if (role != Qt::EditRole || !d || !index.isValid()) return false;
    const ModelColumn& c = columns_[size_t(index.column())];
    if (c.field < 0 || c.field >= d->dataFieldCount()) return false;
    try {
        // makeCurrent may post or drop a pending row and so shift rows. The row is therefore
        // checked to be current afterwards, before anything is written.
        makeCurrent(index.row());
        if (currentRow() != index.row() || !source_->beginEdit()) return false;
        const FieldType t = d->fieldAt(c.field).type();
        const QString text = value.toString();
        // A blank text passes so that the field can be cleared; any other text that is not a
        // number is refused before setAsString sees it.
        if (isNumberType(t) && !text.trimmed().isEmpty() && !NumberOfText(text)) return false;
        d->fieldAt(c.field).setAsString(typedText(text, t));
    } catch (const EngineError&) {
        return false;
    }
    return true;
}

}  // namespace pelmora::ui
