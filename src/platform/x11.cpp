/*
 * Gives the rest of the program Qt's own XCB connection and a way to intern atoms on it, without
 * opening a second connection.
 */
#include "platform/x11.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace pelmora::platform {

xcb_connection_t* X11Connection() {
    // Null when there is no GUI application or Qt runs on another platform plugin.
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* conn, const char* name) {
    // With only_if_exists at 0 the server creates the atom if no client has yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace pelmora::platform
