#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include "platform/private_files.h"

namespace pelmora::platform {
namespace {

const QString kExitTip = QStringLiteral("ExitTip");
const QString kAutoStartName = QStringLiteral("个人理财系统");
const QString kAutoStartFile = QStringLiteral("pelmora-finance.desktop");

// The settings file and its folder are their user's alone, also those an earlier version made
// readable by others: tightened when a process first uses that file.
void tightenOnFirstUse(const QString& file) {
    static QMutex mutex;
    static QString tightened;
    const QMutexLocker lock(&mutex);
    if (file == tightened) return;
    tightened = file;
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir()) MakePrivateFolder(folder);
    if (QFileInfo::exists(file)) MakePrivateFile(file);
}

// The program's key, its file tightened on first use.
struct ProgramKey {
    QSettings settings{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zelk"),
                       QStringLiteral("Finance")};
    ProgramKey() { tightenOnFirstUse(settings.fileName()); }
};

bool writeValue(const QString& name, const QVariant& value) {
    ProgramKey key;
    // A folder made here is private from the start, so the file is never readable by others,
    // whatever mode it is written with; it gets its own at once.
    MakePrivateFolder(QFileInfo(key.settings.fileName()).absolutePath());
    key.settings.setValue(name, value);
    key.settings.sync();
    MakePrivateFile(key.settings.fileName());
    return key.settings.status() == QSettings::NoError;
}

// One argument of an Exec line: quoted, with the characters that are special inside quotes
// escaped, then escaped once more as a desktop-file string ("\" doubled), and "%" doubled
// because it introduces field codes.
QString execArgument(const QString& arg) {
    QString quoted;
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

}  // namespace

QString ReadRegSetting(const QString& name, const QString& def) {
    const ProgramKey key;
    const QVariant value = key.settings.value(name);
    return value.isValid() ? value.toString() : def;
}

bool WriteRegSetting(const QString& name, const QString& value) { return writeValue(name, value); }

bool WriteRegBinary(const QString& name, const QByteArray& bytes) {
    return writeValue(name, bytes);
}

bool ReadRegBinary(const QString& name, QByteArray& buffer, int count) {
    buffer.clear();
    const ProgramKey key;
    const QVariant value = key.settings.value(name);
    if (value.typeId() != QMetaType::QByteArray) return false;
    buffer = value.toByteArray().left(qMax(count, 0));
    return true;
}

void SetExitTip(bool on) { WriteRegBinary(kExitTip, QByteArray(1, on ? '\x01' : '\x00')); }

bool ExitTipEnabled() {
    QByteArray flag;
    if (!ReadRegBinary(kExitTip, flag, 1) || flag.isEmpty()) {
        SetExitTip(true);
        return true;
    }
    return flag.at(0) != 0;
}

QString AutoStartEntryPath() {
    QString configHome = QDir::fromNativeSeparators(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configHome + QStringLiteral("/autostart/") + kAutoStartFile;
}

bool IsAutoStartOn() {
    QFile entry(AutoStartEntryPath());
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool inEntryGroup = false;
    bool hasExec = false;
    bool hidden = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntryGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("Exec")) hasExec = !value.isEmpty();
        if (key == QStringLiteral("Hidden")) hidden = value == QStringLiteral("true");
    }
    return hasExec && !hidden;
}

bool SetAutoStart(bool on, const QString& programPath) {
    const QString path = AutoStartEntryPath();
    if (!on) return !QFileInfo::exists(path) || QFile::remove(path);

    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    const QString program =
        programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=") +
                         kAutoStartName + QStringLiteral("\nExec=") + execArgument(program) +
                         QStringLiteral("\nTerminal=false\n");
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly)) return false;
    entry.write(text.toUtf8());
    return entry.commit();
}

}  // namespace pelmora::platform
