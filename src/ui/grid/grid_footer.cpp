#include "ui/grid/grid_footer.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"

namespace pelmora::ui {

GridFooter::GridFooter(TdxDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("Footer"));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
    QFont f = font();
    f.setBold(true);
    return QSize(100, QFontMetrics(f).height() + 8);
}

QRect GridFooter::cellRect(GridColumn* column) const {
    if (!column || !column->inHeader()) return {};
    QTreeView* view = column->isFrozen() && grid_->frozenView() ? grid_->frozenView() : grid_->view();
    const QHeaderView* header = view->header();
    if (header->isSectionHidden(column->index())) return {};
    const QPoint origin = view->viewport()->mapTo(grid_, QPoint()) - mapTo(grid_, QPoint());
    const QRect cell(origin.x() + header->sectionViewportPosition(column->index()), 1,
                     header->sectionSize(column->index()), height() - 2);
    return cell.intersected(QRect(origin.x(), 0, view->viewport()->width(), height()));
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QFont f = font();
    f.setBold(grid_->footerBold());
    p.setFont(f);
    const QFontMetrics fm(f);
    for (GridColumn* col : grid_->headerColumns()) {
        const QRect cell = cellRect(col);
        if (cell.isEmpty()) continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(1, 0, -2, -1));
        const QString text = grid_->footerText(col);
        if (text.isEmpty()) continue;
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect inner = cell.adjusted(4, 0, -5, 0);
        p.drawText(inner, int(col->alignment() | Qt::AlignVCenter),
                   fm.elidedText(text, Qt::ElideRight, inner.width()));
    }
}

void GridFooter::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) grid_->otherRightClicked(e->globalPosition().toPoint());
}

}  // namespace pelmora::ui
