/*
 * Paints the grouping columns as a row of header-styled buttons joined by lines, and lets the user
 * rearrange grouping with the mouse. Button positions are recomputed from the grid's current
 * grouping columns on every call, so painting, hit tests and drop positions follow the grid's
 * state as it stands. A left press remembers the button: moving far enough turns it into a column
 * drag, while releasing on the same button flips that level's sort order. While a column drag
 * hovers, markX_ holds the insertion mark that paintEvent draws, and a drop hands the column and
 * its level to the grid.
 */
#include "ui/grid/group_panel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionHeader>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_drag.h"

namespace pelmora::ui {

GroupPanel::GroupPanel(TdxDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("GroupPanel"));
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(false);
}

QString GroupPanel::hintText() { return QStringLiteral("拖动字段到此处按照字段分组"); }

// Adds 8 px of padding around the text line; sizeHint adds 14 more, 7 above and 7 below a button.
int GroupPanel::buttonHeight() const { return fontMetrics().height() + 8; }

QSize GroupPanel::sizeHint() const { return QSize(200, buttonHeight() + 14); }

QRect GroupPanel::buttonRect(int level) const {
    const std::vector<GridColumn*> cols = grid_->groupColumns();
    if (level < 0 || level >= int(cols.size())) return {};
    // Buttons start 8 px from the left and sit 12 px apart. Each is at least 60 px wide, or its
    // caption plus 32 px to leave room for the arrow. For example, captions 40 and 100 px wide
    // give button 0 at x 8 with width 72, and button 1 at x 92 with width 132.
    int x = 8;
    // The loop ends because level was checked against the column count above.
    for (int i = 0;; ++i) {
        const int w = qMax(60, fontMetrics().horizontalAdvance(cols[size_t(i)]->caption()) + 32);
        if (i == level) return QRect(x, 7, w, buttonHeight());
        x += w + 12;
    }
}

GridColumn* GroupPanel::columnAt(const QPoint& pos) const {
    const std::vector<GridColumn*> cols = grid_->groupColumns();
    for (int i = 0; i < int(cols.size()); ++i)
        if (buttonRect(i).contains(pos)) return cols[size_t(i)];
    return nullptr;
}

void GroupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor back = grid_->groupPanelColor();
    if (!back.isValid()) back = palette().color(QPalette::Mid);
    p.fillRect(rect(), back);
    const std::vector<GridColumn*> cols = grid_->groupColumns();
    // The hint text appears only while no column is grouped.
    if (cols.empty()) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, hintText());
    }
    for (int i = 0; i < int(cols.size()); ++i) {
        const QRect r = buttonRect(i);
        if (i > 0) {
            const QRect prev = buttonRect(i - 1);
            p.setPen(palette().color(QPalette::Dark));
            // A connector line runs from the previous button's right edge to this one's left edge,
            // at mid height.
            p.drawLine(prev.right(), r.center().y(), r.left(), r.center().y());
        }
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
        // When the grid's header colour is set, it replaces the button colour, so the buttons
        // match the header sections.
        if (grid_->headerColor().isValid()) opt.palette.setColor(QPalette::Button, grid_->headerColor());
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, cols[size_t(i)]->caption());
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(r.right() - 15, r.top(), 12, r.height());
        // A descending sort shows an up arrow; any other order shows a down arrow.
        style()->drawPrimitive(cols[size_t(i)]->sortOrder() == SortOrder::Descending ? QStyle::PE_IndicatorArrowUp
                                                                                     : QStyle::PE_IndicatorArrowDown,
                               &arrow, &p, this);
    }
    // markX_ is set only while a drag hovers (dragMoveEvent) and is cleared to -1 on leave and on
    // drop.
    if (markX_ >= 0) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawLine(markX_, 4, markX_, height() - 4);
    }
}

void GroupPanel::mousePressEvent(QMouseEvent* e) {
    // Only a left press on a button arms a drag or a toggle; any other press clears it.
    pressed_ = e->button() == Qt::LeftButton ? columnAt(e->position().toPoint()) : nullptr;
    pressPos_ = e->position().toPoint();
}

void GroupPanel::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // pressed_ is cleared before the drag starts, so the release that ends the drag does not also
    // toggle the sort order.
    GridColumn* col = pressed_;
    pressed_ = nullptr;
    startColumnDrag(this, col, DragOrigin::GroupPanel);
}

void GroupPanel::mouseReleaseEvent(QMouseEvent* e) {
    GridColumn* col = columnAt(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        // Elsewhere in the panel a right click opens nothing.
        if (col) grid_->columnRightClicked(col, e->globalPosition().toPoint());
        return;
    }
    // A left release toggles only on the button that was pressed, so pressing one button and
    // releasing on another does nothing.
    if (e->button() == Qt::LeftButton && col && col == pressed_) grid_->toggleGroupSortOrder(col);
    pressed_ = nullptr;
}

bool GroupPanel::accepts(const QMimeData* mime) const {
    GridColumn* col = columnFromMime(grid_, mime);
    // A column that is already grouped is accepted so its level can be moved; any other column
    // only when the grid allows grouping by it.
    return col && (col->isGrouped() || grid_->canGroupBy(col));
}

int GroupPanel::dropLevel(int x, int* markX) const {
    const int n = int(grid_->groupColumns().size());
    for (int i = 0; i < n; ++i) {
        const QRect r = buttonRect(i);
        // The drop goes before the first button whose centre lies right of x, with the mark 6 px
        // left of that button. Past every centre, it goes after the last button, or at x 8 when
        // there are none. For example, with buttons at 8–80 and 92–224, x 100 gives level 1 with
        // the mark at 86.
        if (x < r.center().x()) {
            if (markX) *markX = r.left() - 6;
            return i;
        }
    }
    if (markX) *markX = n ? buttonRect(n - 1).right() + 6 : 8;
    return n;
}

void GroupPanel::dragEnterEvent(QDragEnterEvent* e) {
    if (accepts(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void GroupPanel::dragMoveEvent(QDragMoveEvent* e) {
    if (!accepts(e->mimeData())) return e->ignore();
    // Only the mark position is needed here; the level is worked out again at drop.
    dropLevel(int(e->position().x()), &markX_);
    update();
    e->acceptProposedAction();
}

void GroupPanel::dragLeaveEvent(QDragLeaveEvent*) {
    markX_ = -1;
    update();
}

void GroupPanel::dropEvent(QDropEvent* e) {
    // The mark is cleared before any check, so it never stays after a drop, whether the drop is
    // taken or refused.
    markX_ = -1;
    update();
    if (!accepts(e->mimeData())) return e->ignore();
    GridColumn* col = columnFromMime(grid_, e->mimeData());
    e->acceptProposedAction();
    grid_->dropOnGroupPanel(col, dropLevel(int(e->position().x()), nullptr));
}

}  // namespace pelmora::ui
