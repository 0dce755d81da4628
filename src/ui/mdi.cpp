/*
 * Finds, activates, fits and closes the module windows of an MDI area. findMDIChildWindow matches
 * a class by meta-object inheritance on either the sub-window's widget or the sub-window itself.
 * When asked to show the match, it hands it to ActivateModuleWindow, which picks the focus target
 * through FirstControl. ModuleWindowsMayClose only polls CloseQuery and closes nothing.
 * KeepInsideArea clamps a sub-window's geometry to the area's viewport.
 */
#include "ui/mdi.h"

#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace pelmora::ui {
namespace {

// Null-tolerant, so a sub-window without a widget can still be tested on the sub-window itself.
bool inherits(const QObject* object, const QMetaObject& windowClass) {
    return object && object->metaObject()->inherits(&windowClass);
}

}  // namespace

QMdiSubWindow* findMDIChildWindow(QMdiArea* area, const QMetaObject& windowClass,
                                  const QString& caption, bool show) {
    if (!area) return nullptr;
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Walking the creation order backwards makes the newest of two same-class windows win.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow* sub = *it;
        QWidget* widget = sub->widget();
        if (!inherits(widget, windowClass) && !inherits(sub, windowClass)) continue;
        // The widget's title is compared when there is a widget; the sub-window's own title only
        // otherwise.
        const QString title = widget ? widget->windowTitle() : sub->windowTitle();
        if (!caption.isEmpty() && title != caption) continue;
        if (show) {
            if (widget) widget->show();
            sub->show();
            ActivateModuleWindow(sub);
        }
        return sub;
    }
    return nullptr;
}

void ActivateModuleWindow(QMdiSubWindow* sub, bool firstShowing) {
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return;
    area->setActiveSubWindow(sub);
    sub->raise();
    QWidget* window = sub->widget();
    // The remembered focus is reused only while it is still inside the window, shown and enabled;
    // a stale one falls back to FirstControl.
    QWidget* focus = window && !firstShowing ? window->focusWidget() : nullptr;
    if (!focus || !window->isAncestorOf(focus) || !focus->isVisible() || !focus->isEnabled())
        focus = FirstControl(window);
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    else
        sub->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* FirstControl(QWidget* window) {
    if (!window) return nullptr;
    // The walk starts after the window and stops when the chain wraps back to it or ends in null.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisible() || !w->isEnabled()) continue;
        // Widgets with a focus proxy are skipped, so only widgets that take Tab focus themselves
        // count.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        if (qobject_cast<QToolButton*>(w) && qobject_cast<QToolBar*>(w->parentWidget())) continue;
        return w;
    }
    return nullptr;
}

bool FindMDIChild(QMdiArea* area, const QMetaObject& windowClass, const QString& caption,
                  bool show) {
    return findMDIChildWindow(area, windowClass, caption, show) != nullptr;
}

void KeepInsideArea(QMdiSubWindow* sub) {
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return;
    const QRect room = area->viewport()->rect();
    QRect frame = sub->geometry();
    // The minimum size wins over the viewport: a 600×250 frame in a 400×300 room with a 500×200
    // minimum becomes 500×250.
    frame.setSize(frame.size().boundedTo(room.size()).expandedTo(sub->minimumSize()));
    // Right and bottom are fixed before left and top, so a frame wider than the room ends up with
    // its top-left corner visible.
    if (frame.right() > room.right()) frame.moveRight(room.right());
    if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
    if (frame.left() < room.left()) frame.moveLeft(room.left());
    if (frame.top() < room.top()) frame.moveTop(room.top());
    if (frame != sub->geometry()) sub->setGeometry(frame);
}

bool ModuleWindowsMayClose(QMdiArea* area) {
    if (!area) return true;
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // all_of stops at the first refusal, so later windows are not asked.
    return std::all_of(windows.begin(), windows.end(), [](QMdiSubWindow* sub) {
        auto* query = dynamic_cast<CloseQuery*>(sub->widget());
        if (!query) query = dynamic_cast<CloseQuery*>(sub);
        return !query || query->FormCloseQuery();
    });
}

void CloseModuleWindow(QWidget* window) {
    // The window must not be null; its parent is read without a check.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

}  // namespace pelmora::ui
