/*
 * Reads and writes the program's options in the ini file named by appState().SysParamIniFile. It
 * also carries the small helpers that sit beside the options: hot-key modifier bits, the rewrite
 * of the updater's ini file, and a file's size for display. Nothing is cached, so the per-user
 * section follows the current user number and the hot key follows HotKeyText on every call.
 */
#include "storage/settings.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <string>

#include "base/gbk.h"
#include "platform/hotkey.h"
#include "platform/ini_file.h"
#include "storage/app_state.h"

namespace pelmora::storage {
namespace {

using platform::IniFile;
using platform::ReadIniString;
using platform::WriteIniString;

const QString kPublic = QStringLiteral("Public");
const QString kUpdateSection = QStringLiteral("update");

// Built anew on each call: user 3 reads and writes "User:3", and after a switch of user every
// later call goes to the new user's section.
QString userSection() {
    return QStringLiteral("User:") + QString::number(appState().CurrentUserNum);
}

QStringList updateIniLines() {
    return {
        QStringLiteral("[vorn]"),
        QStringLiteral(";子系统编号"),
        QStringLiteral("SubSys=Finance"),
        QStringLiteral(";判断是否要进行升级(0需要,1不需要，永不升级)"),
        QStringLiteral("no_update=0"),
        QStringLiteral(";升级完启动程序"),
        QStringLiteral("exe=Quorvex.exe"),
        QStringLiteral("[update]"),
        QStringLiteral("升级服务器1=") + kUpdateServerAddress,
    };
}

}  // namespace

QString ReadUserSetting(const QString& key) {
    return ReadIniString(appState().SysParamIniFile, userSection(), key);
}

QString ReadUserSettingDef(const QString& key, const QString& def) {
    return ReadIniString(appState().SysParamIniFile, userSection(), key, def);
}

void WriteUserSetting(const QString& key, const QString& value) {
    WriteIniString(appState().SysParamIniFile, userSection(), key, value);
}

QString ReadPublicSetting(const QString& key) {
    return ReadIniString(appState().SysParamIniFile, kPublic, key);
}

void WritePublicSetting(const QString& key, const QString& value) {
    WriteIniString(appState().SysParamIniFile, kPublic, key, value);
}

int HotKeyModifiers(const QString& hotKeyText) {
    const platform::HotKeyCombo combo = platform::parseHotKeyText(hotKeyText);
    // Alt, Ctrl and Shift give bits 1, 2 and 4, so "CTRL+ALT+F" gives 2 + 1 = 3.
    return (combo.alt ? 1 : 0) + (combo.control ? 2 : 0) + (combo.shift ? 4 : 0);
}

int HotKeyModifiers() { return HotKeyModifiers(appState().HotKeyText); }

QString UpdateIniFileName() { return appState().AppPath + QStringLiteral("vorn.ini"); }

void WriteUpdateIni(const QString& iniFileName) {
    if (!QFileInfo::exists(iniFileName)) return;
    const IniFile ini(iniFileName);
    bool obsolete = false;
    // Each entry is joined back into "key=value" and lower-cased, so the marker is found in either
    // the key or the value, whatever its case.
    for (const QString& key : ini.keys(kUpdateSection)) {
        const QString line = key + QLatin1Char('=') + ini.readString(kUpdateSection, key);
        if (line.toLower().contains(kObsoleteUpdateServerMarker)) {
            obsolete = true;
            break;
        }
    }
    if (!obsolete) return;

    std::string bytes;
    // Every line is encoded to GBK and ended with CRLF before anything is written.
    for (const QString& line : updateIniLines()) bytes += gbk::fromUnicode(line) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or write leaves the old file in place.
    QSaveFile file(iniFileName);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.commit();
}

void WriteUpdateIni() { WriteUpdateIni(UpdateIniFileName()); }

QString FileSizeText(const QString& fileName, bool bytes) {
    const QFileInfo info(QFileInfo(fileName).absoluteFilePath());
    if (fileName.isEmpty() || !info.isFile()) return QStringLiteral("0");
    const qint64 size = info.size();
    if (bytes) return QString::number(size);
    QString text;
    // The thresholds are checked largest first: 3145728 bytes gives "3.00M", 512 gives "512B", and
    // 1536 falls to the last branch and gives "1.50K".
    if (size >= 1048576) {
        text = QString::asprintf("%8.2f", static_cast<double>(size) / 1048576.0) + QLatin1Char('M');
    } else if (size < 1024) {
        text = QString::asprintf("%8lld", static_cast<long long>(size)) + QLatin1Char('B');
    } else {
        text = QString::asprintf("%8.2f", static_cast<double>(size) / 1024.0) + QLatin1Char('K');
    }
    // The width of 8 in each format pads short numbers with spaces, and trimming removes them.
    return text.trimmed();
}

}  // namespace pelmora::storage
