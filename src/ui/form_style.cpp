/*
 * Shared look and placement of windows: the form font, centring helpers, the names the program
 * gives itself, and one application-wide event filter. CentredPosition is the single placement
 * rule. DialogRules applies it when each dialog is shown and fixes the dialog's size when its
 * flags ask for that, so dialogs need no placement code of their own.
 */
#include "ui/form_style.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>


namespace pelmora::ui {

QFont FormFont(int pointSize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    return font;
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Does nothing without a window or without a primary screen.
    if (!window || !screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QPoint CentredPosition(const QSize& size, const QWidget* owner) {
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QRect area;
    // A hidden or minimised owner has no usable geometry, so the owner's screen, else the primary
    // screen, is used instead.
    if (ownerWindow && ownerWindow->isVisible() && !ownerWindow->isMinimized()) {
        area = ownerWindow->geometry();
    } else {
        const QScreen* screen = ownerWindow && ownerWindow->screen()
                                    ? ownerWindow->screen()
                                    : QGuiApplication::primaryScreen();
        // With no screen at all the result is (0,0).
        if (!screen) return {};
        area = screen->availableGeometry();
    }
    // Example: for a 400×300 dialog over an owner at (100,100) sized 800×600, the centre is
    // (499,399), so the result is (299,249).
    return area.center() - QPoint(size.width() / 2, size.height() / 2);
}

namespace {

class DialogRules final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        // A dialog that was placed explicitly keeps its position.
        if (!dialog->testAttribute(Qt::WA_Moved)) {
            dialog->move(CentredPosition(dialog->size(), dialog->parentWidget()));
        }
        if (dialog->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
            dialog->setFixedSize(dialog->size());
        // Always returns false, so the dialog's own show handling still runs.
        return false;
    }
};

}  // namespace

void SetProgramNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Zelk"));
    QCoreApplication::setApplicationName(QStringLiteral("Finance"));
}

void InstallDialogRules() {
    static DialogRules* rules = nullptr;
    // The static pointer keeps the filter from being installed twice, and nothing is installed
    // before an application exists.
    if (rules || !qApp) return;
    rules = new DialogRules;
    // Parented to the application, so the filter is deleted together with it.
    rules->setParent(qApp);
    qApp->installEventFilter(rules);
}

}  // namespace pelmora::ui
