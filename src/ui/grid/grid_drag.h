#pragma once
// Dragging a grid column between the header, the group panel and the column chooser. A drag
// carries the grid and the column, so a drop on another grid is refused.

#include <QString>

class QMimeData;
class QWidget;

namespace pelmora::ui {

class GridColumn;
class TdxDBGrid;

enum class DragOrigin { Header, GroupPanel, Chooser };

inline const QString kColumnMimeType = QStringLiteral("application/x-pelmora-grid-column");

// New mime data for the column (owned by the caller, or by the drag it is given to).
QMimeData* columnMimeData(const GridColumn* column, DragOrigin origin);
// The column the data carries when it comes from this grid; nullptr otherwise.
GridColumn* columnFromMime(const TdxDBGrid* grid, const QMimeData* mime, DragOrigin* origin = nullptr);
// Runs the drag (modal until the drop) with a picture of the column's caption.
void startColumnDrag(QWidget* source, GridColumn* column, DragOrigin origin);

}  // namespace pelmora::ui
