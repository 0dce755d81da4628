/*
 * Reads and sets the skip-taskbar state of a window on X11 through the XCB connection Qt already
 * holds. A window's wish is always stored as a Qt property first, so on other platforms, and
 * before a native window exists, SkipsTaskbar answers from that stored wish. With a running window
 * manager and a visible window, the change is asked of the manager by a client message to the root
 * window; otherwise the window's own _NET_WM_STATE list is rewritten. atomsOf and
 * windowManagerRuns read the properties those choices need.
 */
#include "platform/window_hints.h"

#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/x11.h"

namespace pelmora::platform {
namespace {

// The name of the dynamic Qt property that holds the last wish.
const char kWishProperty[] = "pelmoraSkipTaskbar";

xcb_window_t rootOf(xcb_connection_t* conn) {
    return xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
}

// Asks for up to 1024 32-bit units, so up to 1024 atoms; no reply, or a property that is not a
// list of atoms, gives an empty list.
std::vector<xcb_atom_t> atomsOf(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (!reply) return atoms;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the number of atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// An EWMH window manager names its check window on the root window.
bool windowManagerRuns(xcb_connection_t* conn) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn,
        xcb_get_property(conn, 0, rootOf(conn), X11Atom(conn, "_NET_SUPPORTING_WM_CHECK"),
                         XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    // At least 4 bytes means the property holds one window id.
    const bool runs = reply && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return runs;
}

}  // namespace

void SetSkipTaskbar(QWindow* window, bool skip) {
    if (!window) return;
    // Stored before any early return, so the wish survives when there is no X11 connection or no
    // native window yet.
    window->setProperty(kWishProperty, skip);
    xcb_connection_t* conn = X11Connection();
    if (!conn || !window->handle()) return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = X11Atom(conn, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = X11Atom(conn, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
    // A managed window's state belongs to the manager; its changes must be asked for this way.
    if (window->isVisible() && windowManagerRuns(conn)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = skipTaskbar;
        message.data.data32[3] = 1;  // from an application
        // The substructure masks make the event reach the window manager that selected them on the
        // root window.
        xcb_send_event(conn, 0, rootOf(conn),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        std::vector<xcb_atom_t> atoms = atomsOf(conn, id, state);
        // Removing first and then appending keeps the atom in the list at most once, whether it
        // was there before or not.
        atoms.erase(std::remove(atoms.begin(), atoms.end(), skipTaskbar), atoms.end());
        if (skip) atoms.push_back(skipTaskbar);
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    }
    // Sends the request now instead of leaving it queued on the shared connection.
    xcb_flush(conn);
}

bool SkipsTaskbar(const QWindow* window) {
    if (!window) return false;
    xcb_connection_t* conn = X11Connection();
    if (!conn || !window->handle()) return window->property(kWishProperty).toBool();
    const std::vector<xcb_atom_t> atoms =
        atomsOf(conn, xcb_window_t(window->winId()), X11Atom(conn, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), X11Atom(conn, "_NET_WM_STATE_SKIP_TASKBAR")) !=
           atoms.end();
}

}  // namespace pelmora::platform
