#include "engine/in_place.h"

#include <algorithm>
#include <cstring>

#include "engine/dataset.h"

namespace pelmora::engine {

void InPlaceCells::change(const RowPtr& row, double value) {
    if (row->isNull(field_)) wasNull_.push_back(uint32_t(cells_.size()));
    cells_.push_back({row, row->floatBitsAt(field_)});
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    row->writeFloatInPlace(field_, bits, false);
}

std::vector<uint64_t> InPlaceCells::rowIds() const {
    std::vector<uint64_t> ids;
    ids.reserve(cells_.size());
    for (const Cell& c : cells_) ids.push_back(c.row->rowId());
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    return ids;
}

void InPlaceCells::announce() const {
    if (empty() || !table_) return;
    // A dataset may bind or unbind while it follows: walk a copy.
    const std::vector<Dataset*> datasets = table_->datasets();
    for (Dataset* d : datasets) d->rowsChangedInPlace(field_);
}

void InPlaceCells::undo() {
    if (empty()) return;
    std::vector<std::pair<uint64_t, double>> values;
    values.reserve(cells_.size());
    for (const Cell& c : cells_) values.emplace_back(c.row->rowId(), c.row->floatAt(field_));
    // Backwards, so that a row changed twice ends as it first was.
    size_t nullAt = wasNull_.size();
    for (size_t i = cells_.size(); i-- > 0;) {
        const bool null = nullAt > 0 && wasNull_[nullAt - 1] == i;
        if (null) --nullAt;
        cells_[i].row->writeFloatInPlace(field_, cells_[i].bits, null);
    }
    cells_.clear();
    wasNull_.clear();
    // Announced as if still changed: every dataset looks at its rows again.
    const std::vector<Dataset*> datasets = table_ ? table_->datasets() : std::vector<Dataset*>();
    for (Dataset* d : datasets) d->rowsChangedInPlace(field_);
    if (!datasetAlive_.expired()) dataset_->setFloatsOfRows(field_, values);
}

}  // namespace pelmora::engine
