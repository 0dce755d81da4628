#pragma once
// The clipboard as the password vault uses it: passwords are copied marked as secrets, so that
// clipboard managers do not keep them, and the vault empties the clipboard and the X11 selection
// when it closes.

#include <QString>

namespace pelmora::tools {

// The MIME type and value by which KDE's clipboard manager (and others that follow it) skip
// an entry.
inline constexpr char kPasswordManagerHintType[] = "x-kde-passwordManagerHint";
inline constexpr char kPasswordManagerHintSecret[] = "secret";

// Puts a non-empty text on the clipboard with the secret mark; an empty text leaves the
// clipboard as it is. True when copied.
bool CopySecretText(const QString& text);

// Empties the clipboard and, where the system has one, the selection.
void ClearClipboards();

}  // namespace pelmora::tools
