#include "ui/form_parts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace pelmora::ui {

namespace {

class EnterFilter final : public QObject {
public:
    explicit EnterFilter(QWidget* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || qobject_cast<QAbstractButton*>(widget) || widget->window() != form_)
            return false;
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

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace pelmora::ui
