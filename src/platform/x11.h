#pragma once
// The X11 display of the running application, for the few things Qt does not offer itself.

#include <xcb/xcb.h>

namespace pelmora::platform {

// The application's X11 connection; null on any other platform (Wayland, offscreen).
xcb_connection_t* X11Connection();

// The atom of `name`, interned on `conn`; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t X11Atom(xcb_connection_t* conn, const char* name);

}  // namespace pelmora::platform
