#pragma once
// The keyboard's state for a status-bar pane: the lock keys and the editor's insert mode.

#include <QString>

namespace pelmora::platform {

struct KeyboardLocks {
    bool known = false;  // false where the lights cannot be read (offscreen, Wayland)
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The lock keys' lights as the X server reports them.
KeyboardLocks ReadKeyboardLocks();

// The pane's text: "CAPS", "NUM" and "SCRL" for each lock key that is on, then "INS" in insert
// mode or "OVR" in overwrite mode, two blanks apart.
QString KeyboardStateText(const KeyboardLocks& locks, bool overwrite);

}  // namespace pelmora::platform
