#include "ui/grid/grid_editing.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "base/status.h"
#include "platform/seams.h"
#include "ui/controls/field_link.h"
#include "ui/controls/input_notes.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_view.h"

namespace pelmora::ui {

using engine::Dataset;

namespace {

// The editor remembers the model column it edits.
const char kColumnProperty[] = "pelmoraGridColumn";

bool endsEditing(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

}  // namespace

GridCellDelegate::GridCellDelegate(TdxDBGrid* grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        auto* validator =
            new StoredTextValidator(grid_->datasetModel()->textSizeOf(index.column()), line);
        validator->setForNumbers(grid_->datasetModel()->holdsNumbers(index.column()));
        line->setValidator(validator);
        line->setProperty(kColumnProperty, index.column());
    }
    return editor;
}

QString GridCellDelegate::refusalOf(QWidget* editor) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // A text left as the editor showed it is the cell's own, whatever its form.
    if (!line || !line->isModified()) return {};
    return grid_->datasetModel()->refusalOf(line->property(kColumnProperty).toInt(), line->text());
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return QStyledItemDelegate::setModelData(editor, model, index);
    // An editor left as it opened changes nothing: a row being added stays untouched.
    if (line->text() == index.data(Qt::EditRole).toString()) return;
    if (model->setData(index, line->text(), Qt::EditRole)) return;
    // Left by a click elsewhere: the editor is closing, so the user is told afterwards.
    QString why = refusalOf(editor);
    if (why.isEmpty()) why = QStringLiteral("“%1”无法存入此处。").arg(line->text());
    TellAfterEdit(nullptr, why);
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress &&
        endsEditing(static_cast<QKeyEvent*>(event))) {
        const QString why = refusalOf(editor);
        if (!why.isEmpty()) {
            // The key is taken here; the editor stays open with its text while the user reads.
            TellAfterEdit(editor, why);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- the grid's side

void TdxDBGrid::watchEditors(GridView* view) {
    connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // After the view's own handling, which may have opened the next cell's editor on
                // the same row: that editor stays open while the row is posted.
                if (hint != QAbstractItemDelegate::RevertModelCache) postEditedRow();
            });
}

void TdxDBGrid::editCurrentCell(GridColumn* column) {
    if (!column || column->grid() != this || !editable_) return;
    syncCursor();
    GridView* v = column->isFrozen() && frozenView_ ? frozenView_ : view_;
    const QModelIndex cell = model_->indexOfViewRow(datasetModel_->currentRow(), column->index());
    if (!cell.isValid() || !(model_->flags(cell) & Qt::ItemIsEditable)) return;
    v->setFocus();
    v->selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->edit(cell);
}

void TdxDBGrid::commitEditor() {
    for (GridView* v : {view_, frozenView_}) {
        if (!v) continue;
        QWidget* editor = v->indexWidget(v->currentIndex());
        if (!editor) continue;
        QAbstractItemDelegate* delegate = v->itemDelegateForIndex(v->currentIndex());
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

GridColumn* TdxDBGrid::editedColumn() const {
    for (GridView* v : {view_, frozenView_})
        if (v && v->indexWidget(v->currentIndex())) return column(v->currentIndex().column());
    return nullptr;
}

void TdxDBGrid::postEditedRow() {
    Dataset* ds = dataSet();
    if (!ds || !ds->active() || !ds->modified()) return;
    if (ds->state() != Dataset::State::Edit && ds->state() != Dataset::State::Insert) return;
    try {
        ds->post();
    } catch (const EngineError& e) {
        platform::prompter().information(QStringLiteral("这一行无法保存：") +
                                         QString::fromStdString(e.what()));
    }
}

}  // namespace pelmora::ui
