/*
 * Computes sums, minimums, maximums, averages and counts of dataset fields over a run of view
 * rows, and turns a result into footer or group text. computeSummaries clamps its range and sets
 * up one accumulator for each (kind, field) pair that needs the rows. It then walks the rows once,
 * feeding every accumulator, and writes each result back into the slot of the pair it came from.
 * computeSummary runs that walk for a single pair. summaryText does not walk any rows; it only
 * formats a value it is given.
 */
#include "ui/grid/grid_summary.h"

#include <QDate>
#include <algorithm>

#include "platform/format.h"

namespace pelmora::ui {

using engine::FieldType;
using engine::Value;

namespace {

// Turns a value into a number for summing: integers and floats as they are, a boolean as 1 or 0,
// anything else (text, null) as nothing, so the walk skips it.
std::optional<double> numberOf(const Value& v) {
    if (v.isInt()) return double(v.intValue());
    if (v.isFloat()) return v.floatValue();
    if (v.isBool()) return v.boolValue() ? 1.0 : 0.0;
    return std::nullopt;
}

}  // namespace

std::optional<double> computeSummary(engine::Dataset& ds, SummaryKind kind, int field, int first,
                                     int count) {
    return computeSummaries(ds, {{kind, field}}, first, count).front();
}

std::vector<std::optional<double>> computeSummaries(engine::Dataset& ds,
                                                    const std::vector<std::pair<SummaryKind, int>>& items,
                                                    int first, int count) {
    // An inactive dataset counts as empty. The clamps keep the walk inside the view: with 10 rows,
    // first 8 and count 5 become first 8 and count 2, and a negative count becomes 0.
    const int rows = ds.active() ? ds.recordCount() : 0;
    first = std::clamp(first, 0, rows);
    count = std::clamp(count, 0, rows - first);
    struct Sum {
        SummaryKind kind = SummaryKind::None;
        int field = -1;
        FieldType type = FieldType::Float;
        bool stored = false;
        double sum = 0;
        int seen = 0;
        std::optional<double> low, high;
    };
    std::vector<Sum> sums;
    std::vector<std::optional<double>> out(items.size());
    std::vector<size_t> walked;  // the items the walk serves, by their index in sums
    for (size_t k = 0; k < items.size(); ++k) {
        const auto [kind, field] = items[k];
        if (kind == SummaryKind::None) continue;
        // Count needs no field and no walk: it is the clamped row count, even for a field index
        // out of range.
        if (kind == SummaryKind::Count) {
            out[k] = double(count);
            continue;
        }
        if (field < 0 || field >= ds.fieldCount()) continue;
        // A stored number field is read from the rows as they lie, without a Value for each.
        const FieldType type = ds.fieldAt(field).type();
        Sum& sum = sums.emplace_back();
        sum.kind = kind;
        sum.field = field;
        sum.type = type;
        // Only data fields that are not byte types are read straight from the row; a field at or
        // past dataFieldCount goes through valueAt and numberOf instead.
        sum.stored = field < ds.dataFieldCount() && !engine::isBytesType(type);
        walked.push_back(k);
    }
    if (sums.empty()) return out;
    for (int r = first; r < first + count; ++r) {
        const engine::Row& row = *ds.rowAt(r);
        for (Sum& s : sums) {
            std::optional<double> x;
            if (!s.stored) x = numberOf(ds.valueAt(r, s.field));
            else if (row.isNull(s.field)) continue;
            else if (engine::isFloatType(s.type)) x = row.floatAt(s.field);
            else if (s.type == FieldType::Boolean) x = row.boolAt(s.field) ? 1.0 : 0.0;
            else x = double(row.intAt(s.field));
            // Only cells that gave a number raise seen and move the low and high marks.
            if (!x) continue;
            s.sum += *x;
            ++s.seen;
            if (!s.low || *x < *s.low) s.low = *x;
            if (!s.high || *x > *s.high) s.high = *x;
        }
    }
    for (size_t i = 0; i < sums.size(); ++i) {
        const Sum& s = sums[i];
        // walked[i] is the position in items of the pair that sums[i] serves, because None, Count
        // and out-of-range pairs got no accumulator.
        std::optional<double>& value = out[walked[i]];
        switch (s.kind) {
            // Sum is set even when no cell was a number, giving 0. Min and Max stay empty in that
            // case, and Average is set only after at least one cell was seen, so it never divides
            // by zero.
            case SummaryKind::Sum: value = s.sum; break;
            case SummaryKind::Min: value = s.low; break;
            case SummaryKind::Max: value = s.high; break;
            case SummaryKind::Average:
                if (s.seen > 0) value = s.sum / s.seen;
                break;
            default: break;
        }
    }
    return out;
}

QString summaryText(const SummaryItem& item, std::optional<double> value,
                    const QString& columnFormat, FieldType fieldType) {
    // None gives its fixed text even when a value is passed in.
    if (item.kind == SummaryKind::None) return item.text;
    if (!value) return {};
    const bool isDate = fieldType == FieldType::Date || fieldType == FieldType::DateTime;
    if (isDate && (item.kind == SummaryKind::Min || item.kind == SummaryKind::Max)) {
        int y, m, d;
        // For the minimum or maximum of a date field, the value is decoded into year, month and
        // day. A format from the item, else from the column, goes to QDate; with neither, the
        // engine's own date text is used.
        engine::decodeDate(*value, y, m, d);
        const QString fmt = item.format.isEmpty() ? columnFormat : item.format;
        if (!fmt.isEmpty()) return QDate(y, m, d).toString(fmt);
        return QString::fromLatin1(engine::formatDateText(*value, false).c_str());
    }
    QString fmt = item.format;
    // Counts never take the column's format, which is meant for the field's values. A count with
    // no item format uses "0"; any other kind with no format falls back to FloatToStr.
    if (fmt.isEmpty() && item.kind != SummaryKind::Count) fmt = columnFormat;
    if (fmt.isEmpty()) fmt = item.kind == SummaryKind::Count ? QStringLiteral("0") : QString();
    return fmt.isEmpty() ? FloatToStr(*value) : FormatFloat(fmt, *value);
}

}  // namespace pelmora::ui
