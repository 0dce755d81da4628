#include "ui/grid/grid_summary.h"

#include <QDate>
#include <algorithm>

#include "platform/format.h"

namespace pelmora::ui {

using engine::FieldType;
using engine::Value;

namespace {

std::optional<double> numberOf(const Value& v) {
    if (v.isInt()) return double(v.intValue());
    if (v.isFloat()) return v.floatValue();
    if (v.isBool()) return v.boolValue() ? 1.0 : 0.0;
    return std::nullopt;
}

}  // namespace

std::optional<double> computeSummary(engine::Dataset& ds, SummaryKind kind, int field, int first,
                                     int count) {
    if (kind == SummaryKind::None) return std::nullopt;
    const int rows = ds.active() ? ds.recordCount() : 0;
    first = std::clamp(first, 0, rows);
    count = std::clamp(count, 0, rows - first);
    if (kind == SummaryKind::Count) return double(count);
    if (field < 0 || field >= ds.fieldCount()) return std::nullopt;
    double sum = 0;
    int seen = 0;
    std::optional<double> low, high;
    // A stored number field is read from the rows as they lie, without a Value for each.
    const FieldType type = ds.fieldAt(field).type();
    const bool stored = field < ds.dataFieldCount() && !engine::isBytesType(type);
    auto cell = [&](int r) -> std::optional<double> {
        if (!stored) return numberOf(ds.valueAt(r, field));
        const engine::Row& row = *ds.rowAt(r);
        if (row.isNull(field)) return std::nullopt;
        if (engine::isFloatType(type)) return row.floatAt(field);
        if (type == FieldType::Boolean) return row.boolAt(field) ? 1.0 : 0.0;
        return double(row.intAt(field));
    };
    for (int r = first; r < first + count; ++r) {
        const std::optional<double> x = cell(r);
        if (!x) continue;
        sum += *x;
        ++seen;
        if (!low || *x < *low) low = *x;
        if (!high || *x > *high) high = *x;
    }
    switch (kind) {
        case SummaryKind::Sum: return sum;
        case SummaryKind::Min: return low;
        case SummaryKind::Max: return high;
        case SummaryKind::Average:
            if (seen == 0) return std::nullopt;
            return sum / seen;
        default: return std::nullopt;
    }
}

QString summaryText(const SummaryItem& item, std::optional<double> value,
                    const QString& columnFormat, FieldType fieldType) {
    if (item.kind == SummaryKind::None) return item.text;
    if (!value) return {};
    const bool isDate = fieldType == FieldType::Date || fieldType == FieldType::DateTime;
    if (isDate && (item.kind == SummaryKind::Min || item.kind == SummaryKind::Max)) {
        int y, m, d;
        engine::decodeDate(*value, y, m, d);
        const QString fmt = item.format.isEmpty() ? columnFormat : item.format;
        if (!fmt.isEmpty()) return QDate(y, m, d).toString(fmt);
        return QString::fromLatin1(engine::formatDateText(*value, false).c_str());
    }
    QString fmt = item.format;
    if (fmt.isEmpty() && item.kind != SummaryKind::Count) fmt = columnFormat;
    if (fmt.isEmpty()) fmt = item.kind == SummaryKind::Count ? QStringLiteral("0") : QString();
    return fmt.isEmpty() ? FloatToStr(*value) : FormatFloat(fmt, *value);
}

}  // namespace pelmora::ui
