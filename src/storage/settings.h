#pragma once
// The program's options in SysCfg/SysParam.ini (SysParamIniFile): the section "Public" holds
// what all users share, the section "User:" + the logged-in user's number what each user keeps
// for himself. Every call opens the file by name, so a missing file, section or key reads as
// empty and a write that cannot be made is dropped without a word, as the program's settings
// always are. Also the other helpers that come with the settings: the hot key's modifier bits,
// the updater's ini file and the size text of a file.

#include <QString>

namespace pelmora::storage {

// ---- SysParam.ini
// Section "User:" + CurrentUserNum.
QString ReadUserSetting(const QString& key);
// `def` only when the key is missing; an empty value is returned as it is.
QString ReadUserSettingDef(const QString& key, const QString& def);
void WriteUserSetting(const QString& key, const QString& value);
// Section "Public".
QString ReadPublicSetting(const QString& key);
void WritePublicSetting(const QString& key, const QString& value);

// ---- hot key
// Modifier bits of a hot-key text such as "CTRL+ALT+F": 2 when it contains "CTRL", 1 for
// "ALT", 4 for "SHIFT", summed (the words are matched in upper case only, as the options dialog
// writes them). The key itself is the text's last character.
int HotKeyModifiers(const QString& hotKeyText);
// The same for HotKeyText.
int HotKeyModifiers();

// ---- the updater's ini file
// "vorn.ini" in the program folder (AppPath).
QString UpdateIniFileName();
// What an "update" entry of an out-of-date file still names: part of the address of the update
// server that is no longer in service. Lower case.
inline const QString kObsoleteUpdateServerMarker = QStringLiteral("update.zelk-soft.example");
// The update server's download folder written on the last line of a rewritten file.
inline const QString kUpdateServerAddress =
    QStringLiteral("http://update.pelmora.example/download/");
// When any "key=value" line of the file's section "update" contains the obsolete server's
// marker (compared in lower case), replaces the whole file with the nine lines that name the
// current server, in GBK with CRLF line breaks. Any other file, and a missing one, is left as
// it is. A failed write is ignored; the updater then keeps its old file.
void WriteUpdateIni(const QString& iniFileName);
// The same for UpdateIniFileName().
void WriteUpdateIni();

// ---- file size
// The size of a file for display: "0" when there is no such file (the name is taken relative to
// the working folder when it is not absolute); otherwise, with `bytes` set, the byte count in
// decimal, else the size in mega- or kilobytes with two decimals ("3.00M", "1.50K") or, below
// 1024 bytes, in bytes ("512B").
QString FileSizeText(const QString& fileName, bool bytes);

}  // namespace pelmora::storage
