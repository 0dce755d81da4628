#pragma once
// The program's registry key (HKEY_CURRENT_USER\SOFTWARE\Zelk\Finance): string values kept in
// the native settings store of the platform under the organisation "Zelk" and the application
// "Finance" (the registry on Windows, an ini file in the user's configuration folder elsewhere).

#include <QString>

namespace pelmora::platform {

// The value stored under `name`; `def` when there is none.
QString ReadRegSetting(const QString& name, const QString& def = {});
// Stores the value under `name`, replacing what was there; written through at once.
void WriteRegSetting(const QString& name, const QString& value);

}  // namespace pelmora::platform
