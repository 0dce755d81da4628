#pragma once
// A drop-down category tree: a read-only text showing the chosen category and a tree that drops
// down below it (F4, Alt+Down, Space or a click on the arrow). In the tree the arrow keys move,
// Enter or a click picks the node and closes it, Escape closes it without a pick. Any node may
// be picked, parents included.

#include <QLineEdit>
#include <vector>

#include "ledger/category_tree.h"

class QFrame;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ledger {

class CategoryDropDown final : public QLineEdit {
    Q_OBJECT
public:
    explicit CategoryDropDown(QWidget* parent = nullptr);

    // The nodes offered at the top level (the roots of the tree), with everything below them.
    void setCategories(const std::vector<CategoryNode>& topLevel);
    QTreeWidget* tree() const { return tree_; }
    bool isPopupVisible() const;

    void showPopup();
    void hidePopup();

Q_SIGNALS:
    // A node was picked: its category id, its text and whether it has children.
    void picked(int id, const QString& text, bool hasChildren);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(QTreeWidgetItem* item);

    QFrame* popup_;
    QTreeWidget* tree_;
};

}  // namespace pelmora::ledger
