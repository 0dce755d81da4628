#pragma once
// One float field of many stored rows changed where the rows lie, without a copy of each row:
// the running balance of a large ledger, recomputed after an entry dated before most of it.
//
// Rows are shared between a table's stored state and every dataset bound to it, and are
// otherwise never changed once built. Dataset::setFloatsInPlace changes a row in place only when
// the saving dataset holds it exactly as the table stores it and no bound dataset keeps it as the
// row it loaded or is editing (those must keep seeing the row as it was), so that the change
// looks to everyone as if the table had stored a new row and every dataset had learned it. The
// storage layer does so only inside a save: it stores the changed rows with the dataset's other
// changes, and when the save fails or its unit of work rolls back it undoes them here.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/row.h"

namespace pelmora::engine {

class BoundTable;
class Dataset;

class InPlaceCells {
public:
    InPlaceCells() = default;
    InPlaceCells(InPlaceCells&&) noexcept = default;
    InPlaceCells& operator=(InPlaceCells&&) noexcept = default;
    InPlaceCells(const InPlaceCells&) = delete;
    InPlaceCells& operator=(const InPlaceCells&) = delete;

    bool empty() const { return cells_.empty(); }
    int field() const { return field_; }
    // The ids of the rows changed, ascending.
    std::vector<uint64_t> rowIds() const;
    // Tells every dataset bound to the table that rows it may hold changed (its calculated
    // fields and, when its filter or order reads the field, its view follow).
    void announce() const;
    // Puts every cell back as it was and tells the datasets; the dataset that made the changes,
    // when it still exists, then holds the new values as changes of its own, not saved. Nothing
    // is left to undo afterwards.
    void undo();

private:
    friend class Dataset;
    // Changes the cell of `row` and remembers how it was.
    void change(const RowPtr& row, double value);

    struct Cell {
        RowPtr row;
        uint64_t bits;  // the cell as it was
    };
    std::shared_ptr<BoundTable> table_;
    int field_ = -1;
    std::vector<Cell> cells_;
    std::vector<uint32_t> wasNull_;  // indexes into cells_ of the cells that were null
    std::weak_ptr<void> datasetAlive_;
    Dataset* dataset_ = nullptr;
};

}  // namespace pelmora::engine
