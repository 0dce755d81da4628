#pragma once
// The program's registry key (HKEY_CURRENT_USER\SOFTWARE\Zelk\Finance): string values and one
// binary value kept in the native settings store of the platform under the organisation "Zelk"
// and the application "Finance" (the registry on Windows, an ini file in the user's
// configuration folder elsewhere). The key is created by the first write; reading never creates
// it. Also the start-up entry that starts the program when the user logs in to the desktop.

#include <QByteArray>
#include <QString>

namespace pelmora::platform {

// The value stored under `name`; `def` when there is none (an empty value is a value).
QString ReadRegSetting(const QString& name, const QString& def = {});
// Stores the value under `name`, replacing what was there; written through at once. False when
// the store could not be written (the value is then lost at exit).
bool WriteRegSetting(const QString& name, const QString& value);

// Stores `bytes` as the binary value `name` and writes it through. False when the store could
// not be written.
bool WriteRegBinary(const QString& name, const QByteArray& bytes);
// Reads up to `count` bytes of the binary value `name` into `buffer`. False, with `buffer`
// cleared, when the value is missing or holds text rather than bytes.
bool ReadRegBinary(const QString& name, QByteArray& buffer, int count);

// The exit question flag "ExitTip": one byte, 1 = ask "您确信要退出当前系统吗？" at exit.
void SetExitTip(bool on);
// True when the first byte of ExitTip is not 0. A missing, empty or textual ExitTip reads as on
// and is stored as the byte 1.
bool ExitTipEnabled();

// ---- the start-up entry
// The entry is a desktop file of the freedesktop autostart folder named after the program
// (Name "个人理财系统") that starts the program's full path. The folder is
// $XDG_CONFIG_HOME/autostart, or the user's configuration folder + "/autostart" when that
// variable is unset or not an absolute path.
QString AutoStartEntryPath();
// True when the entry exists, can be read, names a program to start and is not marked hidden.
bool IsAutoStartOn();
// On writes the entry starting `programPath` (the running program's full path when empty),
// creating the folder when missing; off removes the entry. False only when the folder or the
// entry could not be written or removed.
bool SetAutoStart(bool on, const QString& programPath = {});

}  // namespace pelmora::platform
