#pragma once
// In-place editing of the grid's cells. The cell editor of a text column keeps to its field's
// size in GBK bytes and to the characters the data file holds (StoredTextValidator); a text that
// is no number by the rule of typed numbers (number_text.h), or does not convert to a number or
// date column's value, is refused with a message when the user presses Enter or Tab, and the
// editor stays open with what he typed. Every message comes after the key that caused it, the
// editor kept open under the box (TellAfterEdit). A value committed from an editor is posted at
// once (the window's own handling of posted rows stores it), so the footer and every window that
// follows the dataset see it.

#include <QStyledItemDelegate>

namespace pelmora::ui {

class TdxDBGrid;

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridCellDelegate(TdxDBGrid* grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Why the editor's text cannot be stored in its column; empty when it can.
    QString refusalOf(QWidget* editor) const;

    TdxDBGrid* grid_;
};

}  // namespace pelmora::ui
