/*
 * A horizontal header for one of the grid's views, frozen or main. It adds a band strip above the
 * sections, replaces Qt's section moving with column drags, and passes right clicks on to the
 * grid. The strip holds either one caption across the whole header, set by setBand, or, on the
 * main header of a grid with bands, one caption per run of adjacent sections in the same band;
 * sections under a band are painted below the strip. A left press on a customizable column is
 * recorded, and a move past the drag distance starts a column drag. A drop of a column from the
 * same grid shows a marker line while hovering and ends in dropOnHeader with the column it lands
 * before.
 */
#include "ui/grid/grid_header.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_drag.h"

namespace pelmora::ui {

GridHeader::GridHeader(TdxDBGrid* grid, bool frozen, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), grid_(grid), frozen_(frozen) {
    setObjectName(frozen ? QStringLiteral("FrozenHeader") : QStringLiteral("Header"));
    setSectionsClickable(true);
    setSectionsMovable(false);  // moves go through our own drag, which also reaches the panel
    setHighlightSections(false);
    setSortIndicatorShown(true);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    // Drops arrive at the viewport, in the coordinates the sections are measured in.
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
}

void GridHeader::setBand(bool visible, const QString& caption) {
    // Calls that change nothing skip the relayout.
    if (band_ == visible && bandCaption_ == caption) return;
    band_ = visible;
    bandCaption_ = caption;
    // The size hint's height depends on the band, so the layout has to be asked again.
    updateGeometry();
    viewport()->update();
}

// Per-column bands appear only on the main header; the frozen header can show only the single
// caption.
bool GridHeader::showsColumnBands() const { return !frozen_ && grid_->hasBands(); }

// The strip is one line of text plus 8 px tall, and 0 when no caption of either kind is shown.
int GridHeader::bandHeight() const { return band_ || showsColumnBands() ? fontMetrics().height() + 8 : 0; }

bool GridHeader::underBand(int logicalIndex) const {
    // Without column bands, every section sits under the strip exactly when the single caption is
    // shown.
    if (!showsColumnBands()) return band_;
    return grid_->bandOf(grid_->column(logicalIndex)) >= 0;
}

bool GridHeader::inBandStrip(const QPoint& pos) const {
    if (pos.y() >= bandHeight()) return false;
    const int logical = logicalIndexAt(pos.x());
    // Past the last section, logicalIndexAt gives -1, which counts as strip. Above a section with
    // no band, the press belongs to that section.
    return logical < 0 || underBand(logical);
}

QSize GridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.rheight() += bandHeight();
    return s;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // Sections under a band are drawn in the area below the strip, and the others use the full
    // height.
    const int top = underBand(logicalIndex) ? bandHeight() : 0;
    QHeaderView::paintSection(painter, rect.adjusted(0, top, 0, 0), logicalIndex);
}

void GridHeader::paintColumnBands(QPainter& p) {
    // Runs of visible sections side by side that belong to one band share one caption.
    int runBand = -1;
    int runLeft = 0;
    int runRight = 0;
    auto flush = [&] {
        if (runBand < 0) return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(runLeft, 0, runRight - runLeft, bandHeight());
        opt.text = grid_->bands()[size_t(runBand)].caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.section = 0;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        runBand = -1;
    };
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical)) continue;
        const int band = grid_->bandOf(grid_->column(logical));
        const int left = sectionViewportPosition(logical);
        const int right = left + sectionSize(logical);
        // A run ends where the band changes or the next section does not start where the previous
        // one ended. Sections in bands 0, 0, 1 give two captions.
        if (band != runBand || left != runRight) flush();
        // A section in no band breaks the run and leaves its part of the strip to the plain
        // section painting.
        if (band < 0) continue;
        if (runBand < 0) {
            runBand = band;
            runLeft = left;
        }
        runRight = right;
    }
    flush();
}

void GridHeader::paintEvent(QPaintEvent* e) {
    QHeaderView::paintEvent(e);
    QPainter p(viewport());
    if (showsColumnBands()) {
        paintColumnBands(p);
    } else if (band_) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        // The caption starts at the scrolled offset and spans every section. On the frozen header
        // it reaches at least the viewport's width.
        opt.rect = QRect(-offset(), 0, qMax(length(), frozen_ ? viewport()->width() : 0), bandHeight());
        opt.text = bandCaption_;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    // markX_ is the drop marker's x while a drag hovers, and -1 when there is none.
    if (markX_ >= 0) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawLine(markX_, 0, markX_, height());
    }
}

// An x within the style's grip margin of any visible section's right edge counts as a resize grip,
// so a press there resizes the section instead of starting a drag.
bool GridHeader::nearSectionEdge(int x) const {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical)) continue;
        const int edge = sectionViewportPosition(logical) + sectionSize(logical);
        if (qAbs(x - edge) <= margin) return true;
    }
    return false;
}

void GridHeader::mousePressEvent(QMouseEvent* e) {
    pressed_ = -1;
    // Presses in the band strip never reach QHeaderView, so they neither sort nor resize.
    if (inBandStrip(e->position().toPoint())) return;  // the band strip only takes right clicks
    const int x = int(e->position().x());
    if (e->button() == Qt::LeftButton && !nearSectionEdge(x)) {
        const int logical = logicalIndexAt(x);
        GridColumn* col = grid_->column(logical);
        if (col && col->isCustomizable()) {
            pressed_ = logical;
            pressPos_ = e->position().toPoint();
        }
    }
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_ >= 0 && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        GridColumn* col = grid_->column(pressed_);
        pressed_ = -1;
        if (col) startColumnDrag(this, col, DragOrigin::Header);
        // The drag took the release: end the header's own press away from every section, so
        // no click (and no sort) follows.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-100000, 1), QPointF(-100000, 1),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The press is ended through the base handler, so this header's own release logic does not
        // run for it.
        QHeaderView::mouseReleaseEvent(&release);
        return;
    }
    QHeaderView::mouseMoveEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e) {
    pressed_ = -1;
    if (e->button() == Qt::RightButton) {
        const QPoint global = e->globalPosition().toPoint();
        // In the band strip the click counts as on no section, and it goes to otherRightClicked
        // whenever column() gives no column.
        const int logical = inBandStrip(e->position().toPoint()) ? -1 : logicalIndexAt(int(e->position().x()));
        if (GridColumn* col = grid_->column(logical)) grid_->columnRightClicked(col, global);
        else grid_->otherRightClicked(global);
        return;
    }
    // Left releases in the strip are dropped, matching the press that was swallowed there.
    if (inBandStrip(e->position().toPoint())) return;
    QHeaderView::mouseReleaseEvent(e);
}

// Returns the first visible section whose middle lies right of x, with the marker at that
// section's left edge. Past every middle it returns nullptr, with the marker at the last section's
// right edge. With sections at 0–80 and 80–200, x 30 gives the first section, while x 150 gives
// nullptr with the marker at 199. The marker is never below 1, so the 2 px line stays visible.
GridColumn* GridHeader::dropTarget(int x, int* markX) const {
    int right = -offset();
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical)) continue;
        const int left = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        if (x < left + w / 2) {
            if (markX) *markX = qMax(left, 1);
            return grid_->column(logical);
        }
        right = left + w;
    }
    if (markX) *markX = qMax(right - 1, 1);
    return nullptr;
}

void GridHeader::dragEnterEvent(QDragEnterEvent* e) {
    GridColumn* col = columnFromMime(grid_, e->mimeData());
    // Entry is accepted only for a customizable column from this grid.
    if (col && col->isCustomizable()) e->acceptProposedAction();
    else e->ignore();
}

void GridHeader::dragMoveEvent(QDragMoveEvent* e) {
    if (!columnFromMime(grid_, e->mimeData())) return e->ignore();
    // The target and marker are worked out again on every move.
    dropTarget(int(e->position().x()), &markX_);
    viewport()->update();
    e->acceptProposedAction();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent*) {
    // Leaving clears the marker so no stale line stays drawn.
    markX_ = -1;
    viewport()->update();
}

void GridHeader::dropEvent(QDropEvent* e) {
    markX_ = -1;
    viewport()->update();
    GridColumn* col = columnFromMime(grid_, e->mimeData());
    // The drop checks the column again before asking the grid to move it.
    if (!col || !col->isCustomizable()) return e->ignore();
    GridColumn* before = dropTarget(int(e->position().x()), nullptr);
    e->acceptProposedAction();
    grid_->dropOnHeader(col, frozen_, before);
}

}  // namespace pelmora::ui
