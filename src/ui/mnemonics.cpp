#include "ui/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>

#include "ui/mdi.h"

namespace pelmora::ui {
namespace {

// The caption whose underlined letter the control answers to; empty for other controls.
QString captionOf(QWidget* control) {
    // A tool button shows its action's caption without the '&'.
    if (auto* tool = qobject_cast<QToolButton*>(control); tool && tool->defaultAction())
        return tool->defaultAction()->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->buddy() ? label->text() : QString();
    if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
    return {};
}

bool isMnemonicKey(const QKeyEvent* key) {
    if (key->modifiers() != Qt::AltModifier) return false;
    const int k = key->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
}

// Where the focus goes for the control: a label's buddy, a group box's first control, else the
// control itself.
QWidget* focusTargetOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) return label->buddy();
    if (qobject_cast<QGroupBox*>(control)) return FirstControl(control);
    return control;
}

void focusControl(QWidget* control) {
    if (QWidget* target = focusTargetOf(control)) {
        target->setFocus(Qt::ShortcutFocusReason);
        // Drawn with its focus frame, as after Tab.
        target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }
}

// A letter underlined once: a button is clicked (a check box or radio button also takes the
// focus), a checkable group box toggles; other controls take the focus.
void runControl(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            focusControl(button);
        button->click();
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(control); box && box->isCheckable())
        box->setChecked(!box->isChecked());
    focusControl(control);
}

// Several captions share the letter: the focus moves to the one after the control holding it,
// from the last back to the first.
void focusNextOf(const QList<QWidget*>& controls) {
    const QWidget* focus = QApplication::focusWidget();
    qsizetype next = 0;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QWidget* target = focusTargetOf(controls[i]);
        if (focus && (focus == controls[i] || focus == target)) next = (i + 1) % controls.size();
    }
    focusControl(controls[next]);
}

}  // namespace

QList<QWidget*> MnemonicControls(QWidget* window, const QKeySequence& mnemonic) {
    QList<QWidget*> found;
    if (!window || mnemonic.isEmpty()) return found;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisible() || !control->isEnabled()) continue;
        const QString caption = captionOf(control);
        if (!caption.isEmpty() && QKeySequence::mnemonic(caption) == mnemonic) found << control;
    }
    return found;
}

ModuleMnemonics::ModuleMnemonics(QMdiArea* area) : QObject(area), area_(area) {
    qApp->installEventFilter(this);
}

QWidget* ModuleMnemonics::focusedModuleWindow() const {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub->mdiArea() == area_ ? sub->widget() : nullptr;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

bool ModuleMnemonics::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Once, for the control with the focus, before the key travels on to its parents.
    if (!isMnemonicKey(key) || watched != QApplication::focusWidget()) return false;
    QWidget* window = focusedModuleWindow();
    if (!window) return false;
    const QList<QWidget*> controls =
        MnemonicControls(window, QKeySequence(Qt::AltModifier | Qt::Key(key->key())));
    if (controls.isEmpty()) return false;
    // Taking the override keeps the key from every shortcut (the main menu's first); the key
    // press then comes here.
    event->accept();
    if (type == QEvent::ShortcutOverride || key->isAutoRepeat()) return true;
    if (controls.size() == 1)
        runControl(controls.first());
    else
        focusNextOf(controls);
    return true;
}

}  // namespace pelmora::ui
