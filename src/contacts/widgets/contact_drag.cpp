/*
 * Carries contact RecordIDs through drag and drop as comma-separated decimal text in a private
 * mime type, and starts such drags from the address book's grid. ContactDragSource filters mouse
 * events on the grid's viewport. A left press records its point, a release drops it, and a move
 * past the platform's drag distance starts the drag. The dragging callback reads true for as long
 * as the modal QDrag::exec runs, then false.
 */
#include "contacts/widgets/contact_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <QTreeView>

#include "ui/grid/db_grid.h"

namespace pelmora::contacts {

// For example, {12, 7} becomes "12,7"; the text holds only digits and commas, so Latin-1 stores it
// without loss.
QMimeData* ContactsMimeData(const std::vector<int>& recordIds) {
    QStringList ids;
    for (int id : recordIds) ids << QString::number(id);
    auto* data = new QMimeData;
    data->setData(kContactsMimeType, ids.join(QLatin1Char(',')).toLatin1());
    return data;
}

// Parts that are not integers, or are not above zero, are skipped, so "12,x,0,7" gives {12, 7}.
std::vector<int> ContactsFromMime(const QMimeData* data) {
    std::vector<int> ids;
    if (!data || !data->hasFormat(kContactsMimeType)) return ids;
    for (const QByteArray& part : data->data(kContactsMimeType).split(',')) {
        bool ok = false;
        const int id = part.toInt(&ok);
        if (ok && id > 0) ids.push_back(id);
    }
    return ids;
}

ContactDragSource::ContactDragSource(ui::TdxDBGrid* grid,
                                     std::function<std::vector<int>()> selected,
                                     std::function<void(bool)> dragging)
    : QObject(grid), grid_(grid), selected_(std::move(selected)), dragging_(std::move(dragging)) {
    // Item views get their mouse events on the viewport, so the filter goes there; the QObject
    // parent ties this object's lifetime to the grid.
    grid_->view()->viewport()->installEventFilter(this);
}

bool ContactDragSource::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_ = mouse->button() == Qt::LeftButton;
            pressedAt_ = mouse->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) break;
            // With a drag distance of 10, a press at (5,5) and a move to (9,10) give 4+5 = 9, so
            // no drag starts yet.
            if ((mouse->position().toPoint() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance())
                break;
            // Cleared first, so one press starts at most one drag.
            pressed_ = false;
            // A grouping row of the grid is no contact: its drag is the grid's own.
            if (grid_->currentRow() < 0) break;
            startDrag();
            // The move is consumed, so the grid does not also treat it as a selection drag.
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ContactDragSource::startDrag() {
    const std::vector<int> ids = selected_();
    if (ids.empty()) return;
    auto* drag = new QDrag(grid_->view());
    drag->setMimeData(ContactsMimeData(ids));
    // Set before exec, which blocks until the drop ends; it is reset afterwards whether the drop
    // was accepted or not.
    dragging_(true);
    drag->exec(Qt::MoveAction);
    dragging_(false);
}

}  // namespace pelmora::contacts
