#pragma once
// Controls made with their component name as objectName, so that tests and later code find them
// by that name.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QToolBar>
#include <QToolButton>

namespace pelmora::ui {

// Gives `widget` the object name `name` and returns it.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A push button owned by `parent`, named `name`, that never becomes a dialog's default button by
// taking the focus (Enter stays with the form's own rule).
inline QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// A small picker button beside an edit ("…"): clicked with the mouse only, it never takes the
// focus, so Enter and Tab pass from the edit beside it to the form's next field.
inline QPushButton* NamedPickButton(QWidget* parent, const char* name, const QString& hint) {
    QPushButton* b = NamedButton(parent, name, QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
    return b;
}

// An action owned by `parent`, named `name`.
inline QAction* NamedAction(QObject* parent, const char* name, const QString& caption) {
    return Named(new QAction(caption, parent), name);
}

// A menu entry named `name` showing `text`, added to `menu`.
inline QAction* AddNamedMenuItem(QMenu* menu, const char* name, const QString& text) {
    return Named(menu->addAction(text), name);
}

// The same, calling `slot` (a member function of `receiver` or a callable) when it is chosen.
template <class Receiver, class Slot>
QAction* AddNamedMenuItem(QMenu* menu, const char* name, const QString& text,
                          const Receiver* receiver, Slot slot) {
    QAction* a = AddNamedMenuItem(menu, name, text);
    QObject::connect(a, &QAction::triggered, receiver, slot);
    return a;
}

// A flat tool button owned by `parent`, named `name`, showing `hint` as its text and its tip.
inline QToolButton* NamedToolButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = Named(new QToolButton(parent), name);
    b->setToolTip(hint);
    b->setText(hint);
    b->setAutoRaise(true);
    return b;
}

// A tool button named `name` showing `text`, added to `bar`.
inline QToolButton* AddNamedToolButton(QToolBar* bar, const char* name, const QString& text) {
    auto* b = Named(new QToolButton(bar), name);
    b->setText(text);
    bar->addWidget(b);
    return b;
}

// A tool button the form has but keeps off the bar, named `name` and showing `text`, added to
// `bar` hidden: code and tests find it by its name, and it takes no room. A tool bar shows and
// hides its widgets as their actions say, so the action added for it is what is hidden.
inline QToolButton* AddHiddenToolButton(QToolBar* bar, const char* name, const QString& text) {
    auto* b = Named(new QToolButton(bar), name);
    b->setText(text);
    bar->addWidget(b)->setVisible(false);
    return b;
}

// The same, calling `slot` (a member function of `receiver` or a callable) when it is clicked.
template <class Receiver, class Slot>
QToolButton* AddNamedToolButton(QToolBar* bar, const char* name, const QString& text,
                                const Receiver* receiver, Slot slot) {
    QToolButton* b = AddNamedToolButton(bar, name, text);
    QObject::connect(b, &QToolButton::clicked, receiver, slot);
    return b;
}

}  // namespace pelmora::ui
