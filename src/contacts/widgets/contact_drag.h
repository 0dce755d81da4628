#pragma once
// Dragging contacts from the address book's list onto a group of its tree. The drag carries the
// RecordIDs of the selected contacts; it starts only from a contact's row, never from a grouping
// row of the grid.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QMimeData;

namespace pelmora::ui {
class TdxDBGrid;
}

namespace pelmora::contacts {

inline const QString kContactsMimeType = QStringLiteral("application/x-pelmora-contacts");

// New mime data carrying the contacts (owned by the caller, or by the drag it is given to).
QMimeData* ContactsMimeData(const std::vector<int>& recordIds);
// The contacts the data carries; empty when it carries none.
std::vector<int> ContactsFromMime(const QMimeData* data);

// Watches the grid's rows for a drag with the left button pressed on a contact's row. When one
// starts, `selected` gives the RecordIDs to carry, and `dragging` is told true while the drag
// runs (it is modal) and false after it.
class ContactDragSource : public QObject {
    Q_OBJECT
public:
    ContactDragSource(ui::TdxDBGrid* grid, std::function<std::vector<int>()> selected,
                      std::function<void(bool)> dragging);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();

    ui::TdxDBGrid* grid_;
    std::function<std::vector<int>()> selected_;
    std::function<void(bool)> dragging_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace pelmora::contacts
