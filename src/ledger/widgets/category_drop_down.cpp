#include "ledger/widgets/category_drop_down.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/widgets/category_tree_items.h"

namespace pelmora::ledger {

CategoryDropDown::CategoryDropDown(QWidget* parent)
    : QLineEdit(parent), popup_(new QFrame(this, Qt::Popup)), tree_(new QTreeWidget(popup_)) {
    setReadOnly(true);
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &CategoryDropDown::showPopup);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(tree_);
    tree_->setObjectName(QStringLiteral("TV_Category"));
    tree_->setHeaderHidden(true);
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { pick(item); });
}

void CategoryDropDown::setCategories(const std::vector<CategoryNode>& topLevel) {
    FillCategoryTree(tree_, topLevel);
}

bool CategoryDropDown::isPopupVisible() const { return popup_->isVisible(); }

void CategoryDropDown::showPopup() {
    if (!isEnabled()) return;
    // The chosen category is current when the tree drops down.
    tree_->setCurrentItem(nullptr);
    const QList<QTreeWidgetItem*> same = tree_->findItems(text(), Qt::MatchExactly | Qt::MatchRecursive);
    if (!same.isEmpty()) tree_->setCurrentItem(same.front());
    else if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
    popup_->resize(qMax(width(), 220), 260);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    tree_->setFocus();
}

void CategoryDropDown::hidePopup() { popup_->hide(); }

void CategoryDropDown::pick(QTreeWidgetItem* item) {
    hidePopup();
    setFocus();
    if (!item) return;
    setText(item->text(0));
    Q_EMIT picked(CategoryIdOf(item), item->text(0), item->childCount() > 0);
}

void CategoryDropDown::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space || altDown) {
        showPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CategoryDropDown::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (!isPopupVisible()) showPopup();
}

bool CategoryDropDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(tree_->currentItem());
            return true;
        }
        if (key == Qt::Key_Escape) {
            hidePopup();
            setFocus();
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace pelmora::ledger
