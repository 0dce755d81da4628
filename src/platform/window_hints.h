#pragma once
// What the program tells the window manager about its windows beyond Qt's own hints: whether the
// task bar lists a window (the program leaves it while it sits minimised behind its tray icon).

class QWindow;

namespace pelmora::platform {

// Sets or clears the window's skip-taskbar state. On X11 that is _NET_WM_STATE_SKIP_TASKBAR: asked
// of the window manager when one manages the window, written on the window itself when none does
// (Qt keeps it when it maps the window). Elsewhere the wish is only remembered. A null window or
// one without a native window yet is left alone.
void SetSkipTaskbar(QWindow* window, bool skip);

// The window's skip-taskbar state: on X11 as the window's _NET_WM_STATE says, elsewhere as last
// set.
bool SkipsTaskbar(const QWindow* window);

}  // namespace pelmora::platform
