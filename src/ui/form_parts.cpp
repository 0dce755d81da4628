/*
 * Keyboard and layout helpers for forms. EnterMovesFocus installs one EnterFilter, owned by the
 * form, on the focusable non-button children that exist at the time of the call, so controls added
 * later are not covered. TabFollowsLayout walks a layout depth-first and chains Tab through the
 * controls in the order they are found. ButtonRow returns a new layout with no parent, which the
 * caller must add to a form.
 */
#include "ui/form_parts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QWidget>
#include <vector>

namespace pelmora::ui {

namespace {

class EnterFilter final : public QObject {
public:
    explicit EnterFilter(QWidget* form) : QObject(form), form_(form) {}

protected:
    // Sees the key presses of every widget it is installed on. It turns Return or Enter into a Tab
    // press and returns true so that the Enter itself is swallowed; every other event passes
    // through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A button keeps Enter as a click. A widget whose window is no longer the form (a popup,
        // or a control moved into another window) is left alone.
        if (!widget || qobject_cast<QAbstractButton*>(widget) || widget->window() != form_)
            return false;
        // A synthetic Tab sent to the same widget lets Qt's own focus chain choose the next
        // control, so TabFollowsLayout's order applies here too.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }

private:
    QWidget* form_;
};

}  // namespace

void EnterMovesFocus(QWidget* form) {
    auto* filter = new EnterFilter(form);
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractButton*>(child))
            child->installEventFilter(filter);
    }
}

namespace {

void collectFocusable(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            // A widget that takes Tab focus is a stop, and its children are not walked. Only a
            // widget without Tab focus that has a layout, such as a group box, is searched
            // further.
            if (w->focusPolicy() & Qt::TabFocus)
                out.push_back(w);
            else if (w->layout())  // a group box or panel: its controls in their places
                collectFocusable(w->layout(), out);
        } else if (QLayout* inner = item->layout()) {
            collectFocusable(inner, out);
        }
    }
}

}  // namespace

void TabFollowsLayout(QLayout* layout) {
    std::vector<QWidget*> chain;
    collectFocusable(layout, chain);
    // Links each neighbouring pair: for stops A, B, C this sets A→B, then B→C. With fewer than two
    // stops nothing is set.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes before the buttons and takes the free space, which pushes them to the
    // right edge.
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace pelmora::ui
