#include "ui/dataset_model.h"

#include <cmath>

#include "base/gbk.h"
#include "platform/format.h"

namespace pelmora::ui {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

namespace {

bool isNumeric(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Currency || t == FieldType::Float;
}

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
        beginInsertRows({}, pos, pos);
        ++rows_;
        endInsertRows();
    });
    connect(source_, &DataSource::rowRemoved, this, [this](int pos) {
        if (pos < 0 || pos >= rows_) return reset();
        beginRemoveRows({}, pos, pos);
        --rows_;
        endRemoveRows();
    });
    connect(source_, &DataSource::rowChanged, this, [this](int pos) {
        if (pos >= 0 && pos < rows_ && !columns_.empty())
            Q_EMIT dataChanged(index(pos, 0), index(pos, int(columns_.size()) - 1));
    });
    connect(source_, &DataSource::fieldChanged, this, [this](int) {
        Dataset* d = ds();
        int pos = d ? d->recNo() - 1 : -1;
        if (pos >= 0 && pos < rows_ && !columns_.empty())
            Q_EMIT dataChanged(index(pos, 0), index(pos, int(columns_.size()) - 1));
    });
    connect(source_, &DataSource::recordChanged, this, [this] {
        Dataset* d = ds();
        Q_EMIT currentRowChanged(d && d->active() ? d->recNo() - 1 : -1);
    });
    reset();
}

void DatasetModel::defaultColumns() {
    columns_.clear();
    Dataset* d = ds();
    if (!d || !d->schema()) return;
    for (int f = 0; f < d->fieldCount(); ++f) {
        ModelColumn c;
        c.field = f;
        c.caption = QString::fromStdString(d->fieldAt(f).name());
        if (isNumeric(d->fieldAt(f).type())) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns_.push_back(c);
    }
}

void DatasetModel::reset() {
    beginResetModel();
    Dataset* d = ds();
    rows_ = d ? d->recordCount() : 0;
    if (autoColumns_) defaultColumns();
    endResetModel();
}

void DatasetModel::setColumns(std::vector<ModelColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    autoColumns_ = false;
    Dataset* d = ds();
    rows_ = d ? d->recordCount() : 0;
    endResetModel();
}

void DatasetModel::setColumnsByName(const QStringList& fields, const QStringList& captions) {
    std::vector<ModelColumn> cols;
    Dataset* d = ds();
    for (int i = 0; i < fields.size(); ++i) {
        ModelColumn c;
        c.field = d ? d->fieldIndex(fields[i].toStdString()) : -1;
        c.caption = i < captions.size() ? captions[i] : fields[i];
        if (d && c.field >= 0 && isNumeric(d->fieldAt(c.field).type()))
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        cols.push_back(c);
    }
    setColumns(std::move(cols));
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QString DatasetModel::displayText(int row, int column) const {
    Dataset* d = ds();
    if (!d || column < 0 || column >= int(columns_.size()) || row < 0 || row >= rows_) return {};
    const ModelColumn& c = columns_[size_t(column)];
    if (c.field < 0 || c.field >= d->fieldCount()) return {};
    engine::Field f = d->fieldAt(c.field);
    const bool editingThisRow = (d->state() == Dataset::State::Edit) && d->recNo() - 1 == row;
    const Value v = editingThisRow ? f.value() : d->valueAt(row, c.field);
    if (v.isNull()) return {};
    const FieldType t = f.type();
    if (!c.displayFormat.isEmpty() && (v.isFloat() || v.isInt())) {
        const double x = v.isFloat() ? v.floatValue() : double(v.intValue());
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
            return QString::fromLatin1(engine::formatDateText(x, x != std::floor(x)).c_str());
        }
        case FieldType::Time:
            return QString::fromLatin1(engine::formatTimeText(v.floatValue()).c_str());
        case FieldType::Currency:
        case FieldType::Float: return FloatToStr(v.floatValue());
        default: return QString::number(v.intValue());
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= int(columns_.size())) return {};
    const ModelColumn& c = columns_[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole: return displayText(index.row(), index.column());
        case Qt::EditRole: {
            Dataset* d = ds();
            if (!d || c.field < 0) return {};
            return displayText(index.row(), index.column());
        }
        case Qt::TextAlignmentRole: return int(c.alignment);
        case RawValueRole: {
            Dataset* d = ds();
            if (!d || c.field < 0 || c.field >= d->fieldCount()) return {};
            return toVariant(d->valueAt(index.row(), c.field), d->fieldAt(c.field).type());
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
    if (d && c.field >= 0 && c.field < d->dataFieldCount()) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Dataset* d = ds();
    if (role != Qt::EditRole || !d || !index.isValid()) return false;
    const ModelColumn& c = columns_[size_t(index.column())];
    if (c.field < 0 || c.field >= d->dataFieldCount()) return false;
    try {
        if (d->recNo() - 1 != index.row()) d->setRecNo(index.row() + 1);
        if (!source_->beginEdit()) return false;
        d->fieldAt(c.field).setAsString(value.toString());
    } catch (const EngineError&) {
        return false;
    }
    return true;
}

}  // namespace pelmora::ui
