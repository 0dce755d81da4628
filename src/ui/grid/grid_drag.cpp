/*
 * Packs a grid column into drag data and unpacks it on the drop side. The data is text with three
 * fields separated by ';': the grid's address, the column's index and the drag origin.
 * columnFromMime compares the first field with the receiving grid's address, which is how a drop
 * from another grid is refused. startColumnDrag builds the data with columnMimeData, paints a
 * header-style picture of the caption and then runs the drag.
 */
#include "ui/grid/grid_drag.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QWidget>

#include "ui/grid/db_grid.h"

namespace pelmora::ui {

QMimeData* columnMimeData(const GridColumn* column, DragOrigin origin) {
    auto* mime = new QMimeData;
    const QString text = QStringLiteral("%1;%2;%3")
                             .arg(quintptr(column->grid()))
                             .arg(column->index())
                             .arg(int(origin));
    mime->setData(kColumnMimeType, text.toLatin1());
    return mime;
}

GridColumn* columnFromMime(const TdxDBGrid* grid, const QMimeData* mime, DragOrigin* origin) {
    if (!mime || !mime->hasFormat(kColumnMimeType)) return nullptr;
    const QStringList parts = QString::fromLatin1(mime->data(kColumnMimeType)).split(QLatin1Char(';'));
    // Data that does not split into exactly three fields yields nullptr, as does a first field
    // naming another grid. A first field that is not a number reads as 0.
    if (parts.size() != 3 || parts[0].toULongLong() != quintptr(grid)) return nullptr;
    if (origin) *origin = DragOrigin(parts[2].toInt());
    return grid->column(parts[1].toInt());
}

void startColumnDrag(QWidget* source, GridColumn* column, DragOrigin origin) {
    auto* drag = new QDrag(source);
    drag->setMimeData(columnMimeData(column, origin));
    const QFontMetrics fm = source->fontMetrics();
    // The picture takes the column's width, or the caption's width plus 16 px if that is wider.
    // For example, a 60 px column whose caption is 70 px gives an 86 px picture, 8 px taller than
    // one line.
    const QSize size(qMax(column->width(), fm.horizontalAdvance(column->caption()) + 16), fm.height() + 8);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        QStyleOptionHeader opt;
        opt.initFrom(source);
        opt.rect = QRect(QPoint(0, 0), size);
        opt.text = column->caption();
        opt.textAlignment = Qt::AlignCenter;
        source->style()->drawControl(QStyle::CE_Header, &opt, &p, source);
    }
    drag->setPixmap(picture);
    // The picture is held at its centre under the cursor.
    drag->setHotSpot(QPoint(size.width() / 2, size.height() / 2));
    drag->exec(Qt::MoveAction);
}

}  // namespace pelmora::ui
