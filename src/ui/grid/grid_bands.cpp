// The grid's bands: captions over groups of columns, drawn by the headers (grid_header.cpp).

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"

namespace pelmora::ui {

// Stores the band definitions after dropping null columns and columns of other grids, then
// refreshes the header geometry, layout and painting of each view that exists. bandOf finds a
// column's band by scanning in order; it returns the first match, or -1 when the column is in no
// band.
void TdxDBGrid::setBands(std::vector<GridBand> bands) {
    for (GridBand& b : bands)
        std::erase_if(b.columns, [this](GridColumn* c) { return !c || c->grid() != this; });
    bands_ = std::move(bands);
    for (GridView* v : {view_, frozenView_}) {
        if (!v) continue;
        v->gridHeader()->updateGeometry();
        v->relayout();
        v->header()->viewport()->update();
    }
}

int TdxDBGrid::bandOf(const GridColumn* column) const {
    for (size_t b = 0; b < bands_.size(); ++b)
        for (const GridColumn* c : bands_[b].columns)
            if (c == column) return int(b);
    return -1;
}

void TdxDBGrid::setCellEditableHook(CellEditableHook hook) { model_->setCellEditableHook(std::move(hook)); }

}  // namespace pelmora::ui
