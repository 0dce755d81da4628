#pragma once
// Summaries over a run of rows of a dataset's view, and their texts, for the grid's footer and
// its group rows.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "engine/dataset.h"
#include "ui/grid/grid_column.h"

namespace pelmora::ui {

// The summary of a field over the view rows [first, first + count). Sum counts null cells as 0;
// Count is the number of rows; Min, Max and Average skip null cells and give nothing when every
// cell is null. Text cells count as 0 (Sum) or are skipped. Nothing for SummaryKind::None or a
// field out of range.
std::optional<double> computeSummary(engine::Dataset& ds, SummaryKind kind, int field, int first,
                                     int count);
// The summaries of several (kind, field) pairs over the same rows, each as computeSummary gives
// it, read in one walk over the rows.
std::vector<std::optional<double>> computeSummaries(engine::Dataset& ds,
                                                    const std::vector<std::pair<SummaryKind, int>>& items,
                                                    int first, int count);

// The text of a summary value: FormatFloat of `item.format`, else of `columnFormat` for
// everything but counts, else "0" for counts and the plain number text for the others. Minimum
// and maximum of a date field are shown as dates. No value gives an empty text; SummaryKind::None
// gives item.text.
QString summaryText(const SummaryItem& item, std::optional<double> value,
                    const QString& columnFormat, engine::FieldType fieldType);

}  // namespace pelmora::ui
