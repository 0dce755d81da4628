#pragma once
// FindMDIChild: the search for an open module window among the main window's MDI children
// (TFm_Main::mdiArea()). Openers call it with `show` set before creating a window; writers call
// it with `show` clear to learn whether a window that shows their table is open.

#include <QMdiSubWindow>
#include <QMetaObject>
#include <QString>

class QMdiArea;

namespace pelmora::ui {

// The sub-window of the first match, searching the area's sub-windows from the newest to the
// oldest: its widget (or the sub-window itself) is of `windowClass` or a class derived from it,
// and, when `caption` is not empty, its caption equals `caption` exactly. With `show` set the
// match is shown and brought forward (ActivateModuleWindow). Null when nothing matches
// or `area` is null.
QMdiSubWindow* findMDIChildWindow(QMdiArea* area, const QMetaObject& windowClass,
                                  const QString& caption, bool show);

// Makes the sub-window its area's active one, in front, with the keyboard focus in it: on the
// control that had the focus there last (not for the `firstShowing` of a new window), else on the
// window's first control (FirstControl), else on the sub-window itself. Its Alt+letter keys work
// from then on without a click.
void ActivateModuleWindow(QMdiSubWindow* sub, bool firstShowing = false);

// The first control inside `window` that Tab gives the focus to, in the order Tab follows; the
// buttons of tool bars, which the mouse and Alt+letter reach, are passed over. Null when there is
// none.
QWidget* FirstControl(QWidget* window);

// True when findMDIChildWindow finds a window.
bool FindMDIChild(QMdiArea* area, const QMetaObject& windowClass, const QString& caption,
                  bool show);

// Moves a sub-window, and shrinks it down to its minimum size if need be, so that it lies inside
// its area's visible part: the area places a new window by its own rule, which takes no account
// of the window's size. Nothing happens to a sub-window outside an area.
void KeepInsideArea(QMdiSubWindow* sub);

// A module window that may refuse to close (its closeEvent ignores the event, say while input
// it cannot give up is pending) implements this to answer beforehand without closing. The main
// window asks every module window before its exit question and closes them only once the user
// has agreed to leave; a window without it always may close.
class CloseQuery {
public:
    virtual ~CloseQuery() = default;
    // True when the window may close now. Must not close it.
    virtual bool FormCloseQuery() = 0;
};

// True when every module window of the area may close (CloseQuery of the sub-window's widget or
// of the sub-window itself); asks nothing further and closes nothing. True for a null area.
bool ModuleWindowsMayClose(QMdiArea* area);

// Closes a module window: its sub-window when it lies in one (which closes and frees both),
// else the window itself.
void CloseModuleWindow(QWidget* window);

// The matching module window of class W (a QObject class with Q_OBJECT), or null.
template <class W>
W* FindMDIChild(QMdiArea* area, const QString& caption = {}, bool show = true) {
    QMdiSubWindow* sub = findMDIChildWindow(area, W::staticMetaObject, caption, show);
    if (!sub) return nullptr;
    if (W* w = qobject_cast<W*>(sub->widget())) return w;
    return qobject_cast<W*>(sub);
}

}  // namespace pelmora::ui
