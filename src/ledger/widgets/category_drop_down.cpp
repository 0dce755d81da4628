/*
 * A category picker built from a read-only line edit, an arrow button and a popup frame holding a
 * category tree. The button or a key opens the popup through showPopup, which drops down on the
 * current choice. A click or Enter in the tree goes to chooseItem, which closes the popup, stores
 * the id and text through setChoice and emits chosen. id_ and the line edit's text are the only
 * state, and setChoice changes both together.
 */
#include "ledger/widgets/category_drop_down.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/widgets/category_tree_items.h"

namespace pelmora::ledger {

CategoryDropDown::CategoryDropDown(QWidget* parent)
    : QWidget(parent),
      text_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      popup_(new QFrame(this, Qt::Popup)),
      tree_(new QTreeWidget(popup_)) {
    text_->setReadOnly(true);
    text_->setObjectName(QStringLiteral("categoryText"));
    // Focus given to the text edit passes to this widget, so its keyPressEvent sees F4, Space and
    // Alt+Down.
    text_->setFocusProxy(this);
    setFocusPolicy(Qt::StrongFocus);
    button_->setArrowType(Qt::DownArrow);
    // Clicking the button leaves the focus where it is.
    button_->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(text_);
    row->addWidget(button_);
    popup_->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(tree_);
    tree_->header()->hide();
    tree_->setObjectName(QStringLiteral("TV_Category"));
    connect(button_, &QToolButton::clicked, this, &CategoryDropDown::showPopup);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { chooseItem(item); });
    // Both signals are connected: itemClicked covers the mouse and itemActivated covers Enter.
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { chooseItem(item); });
}

void CategoryDropDown::setNodes(const std::vector<CategoryNode>& topLevel) {
    FillCategoryTree(tree_, topLevel);
    // Only the tree is refilled; id_ and the text are untouched, so the current choice survives a
    // reload.
    tree_->expandAll();
}

QString CategoryDropDown::categoryText() const { return text_->text(); }

void CategoryDropDown::setChoice(int id, const QString& text) {
    id_ = id;
    text_->setText(text);
}

bool CategoryDropDown::choose(int id) {
    QTreeWidgetItem* item = FindCategoryItem(tree_, id);
    // An id of 0 or below is refused even when an item is found, so root items cannot be chosen
    // here.
    if (!item || id <= 0) return false;
    chooseItem(item);
    return true;
}

void CategoryDropDown::chooseItem(QTreeWidgetItem* item) {
    if (!item) return;
    hidePopup();
    setFocus();
    setChoice(CategoryIdOf(item), item->text(0));
    // hasChildren tells receivers whether a parent or a leaf was chosen.
    Q_EMIT chosen(id_, text_->text(), item->childCount() > 0);
}

void CategoryDropDown::showPopup() {
    QTreeWidgetItem* current = id_ > 0 ? FindCategoryItem(tree_, id_) : nullptr;
    if (!current && tree_->topLevelItemCount() > 0) current = tree_->topLevelItem(0);
    tree_->setCurrentItem(current);
    // The popup is at least 200 pixels wide and 260 tall; a widget 150 wide gets a 200-wide popup
    // placed just below it.
    popup_->resize(std::max(width(), 200), 260);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    tree_->setFocus();
}

void CategoryDropDown::hidePopup() { popup_->hide(); }

void CategoryDropDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showPopup();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pelmora::ledger
