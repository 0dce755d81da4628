#pragma once
// A category chosen from a drop-down tree: a read-only text showing the chosen category's name
// and, behind its button (or F4, Alt+Down, Space), the tree of categories, dropping down on the
// chosen category (else the first). In the tree the arrow keys move, Enter or a click chooses and
// gives the focus back, Escape closes it without a choice. Parents can be chosen as well
// as leaves. The chosen id and text are what was last chosen or set, whether or not the tree
// holds that category (a plan keeps the name of a category deleted since).

#include <QString>
#include <QWidget>
#include <vector>

#include "ledger/category_tree.h"

class QFrame;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ledger {

class CategoryDropDown final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryDropDown(QWidget* parent = nullptr);

    // The tree's top-level nodes (with everything below them); the choice is kept.
    void setNodes(const std::vector<CategoryNode>& topLevel);
    QTreeWidget* tree() const { return tree_; }

    int categoryId() const { return id_; }
    QString categoryText() const;
    void setChoice(int id, const QString& text);

    // Chooses the tree's item of that category, as a click in the tree does; false when the
    // tree has none.
    bool choose(int id);
    void showPopup();
    void hidePopup();

Q_SIGNALS:
    // The user chose a category in the tree.
    void chosen(int id, const QString& text, bool hasChildren);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseItem(QTreeWidgetItem* item);

    QLineEdit* text_;
    QToolButton* button_;
    QFrame* popup_;
    QTreeWidget* tree_;
    int id_ = 0;
};

}  // namespace pelmora::ledger
