/*
 * Reads the lock keys' lights from the X server and turns them, with the editor's insert mode,
 * into the status pane's text. Without an X connection or a reply the lights stay unknown and only
 * the mode is shown.
 */
#include "platform/keyboard_state.h"

#include <QStringList>
#include <cstdlib>
#include <xcb/xcb.h>

#include "platform/x11.h"

namespace pelmora::platform {

KeyboardLocks ReadKeyboardLocks() {
    KeyboardLocks locks;
    xcb_connection_t* conn = X11Connection();
    if (!conn) return locks;
    xcb_get_keyboard_control_reply_t* reply =
        xcb_get_keyboard_control_reply(conn, xcb_get_keyboard_control(conn), nullptr);
    if (!reply) return locks;
    // The X servers number the lights Caps Lock 1, Num Lock 2, Scroll Lock 3.
    locks.known = true;
    // Each light is one bit of the mask, so any mix of the three can be on at once.
    locks.capsLock = reply->led_mask & 1u;
    locks.numLock = reply->led_mask & 2u;
    locks.scrollLock = reply->led_mask & 4u;
    std::free(reply);
    return locks;
}

QString KeyboardStateText(const KeyboardLocks& locks, bool overwrite) {
    QStringList parts;
    if (locks.known) {
        if (locks.capsLock) parts << QStringLiteral("CAPS");
        if (locks.numLock) parts << QStringLiteral("NUM");
        if (locks.scrollLock) parts << QStringLiteral("SCRL");
    }
    // The mode is added even when the lights are unknown, so the text is never empty.
    parts << (overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
    return parts.join(QStringLiteral("  "));
}

}  // namespace pelmora::platform
