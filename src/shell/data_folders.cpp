#include "shell/data_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "platform/ini_file.h"

namespace pelmora::shell {
namespace {

// Each folder with the names of which at least one must be in it for the folder to be taken
// as this program's (a folder "Data" beside the program may well be someone else's).
const std::vector<std::pair<QString, QStringList>> kFolders = {
    {QStringLiteral("Data"),
     {QStringLiteral("FinanceData.FDB"), QStringLiteral("FinanceData.dat"),
      QStringLiteral("FinanceData.Bak")}},
    {QStringLiteral("SysCfg"), {QStringLiteral("SysParam.ini"), QStringLiteral("*Cfg.Ini")}},
    {QStringLiteral("History"), {QStringLiteral("*.HBK")}},
};
// In the data folder: the program folders whose folders were moved, one a line, so that each is
// moved once even when its old folders could not be removed (a read-only program folder).
const QString kMovedFrom = QStringLiteral(".moved-from");

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QString cleanFolder(const QString& path) {
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

bool isEmptyFolder(const QString& path) { return QDir(path).isEmpty(kEverything); }

// Copies a folder with everything below it; false at the first file that did not arrive whole.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, kEverything);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            if (!copyTree(info.filePath(), target)) return false;
        } else if (!QFile::copy(info.filePath(), target) ||
                   QFileInfo(target).size() != info.size()) {
            return false;
        }
    }
    return true;
}

struct Step {
    QString from;
    QString to;
    bool renamed = false;  // else copied: the old folder is removed at the end
};

// A renamed folder is gone from the program's folder at once; a copied one (another disk)
// arrives under a temporary name first, so a half copy never looks like data.
bool moveFolder(const QString& from, const QString& to, std::vector<Step>& done) {
    if (QDir().rename(from, to)) {
        done.push_back({from, to, true});
        return true;
    }
    const QString part = to + QStringLiteral(".part");
    QDir(part).removeRecursively();
    if (copyTree(from, part) && QDir().rename(part, to)) {
        done.push_back({from, to, false});
        return true;
    }
    QDir(part).removeRecursively();
    return false;
}

void undo(const std::vector<Step>& done) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->renamed) {
            QDir().rename(it->to, it->from);
        } else {
            QDir(it->to).removeRecursively();
        }
    }
}

// `name` in the data folder, or the first of name.old, name.old2 ... that is free when a
// folder of that name already holds files there.
QString destinationOf(const QString& dataFolder, const QString& name, bool& renamed) {
    const QString plain = dataFolder + QLatin1Char('/') + name;
    renamed = false;
    if (!QFileInfo::exists(plain)) return plain;
    if (QFileInfo(plain).isDir() && isEmptyFolder(plain) && QDir().rmdir(plain)) return plain;
    renamed = true;
    for (int n = 1;; ++n) {
        const QString candidate =
            plain + QStringLiteral(".old") + (n == 1 ? QString() : QString::number(n));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QStringList movedFrom(const QString& dataFolder) {
    QFile file(dataFolder + QLatin1Char('/') + kMovedFrom);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void rememberMovedFrom(const QString& dataFolder, const QString& appFolder) {
    QFile file(dataFolder + QLatin1Char('/') + kMovedFrom);
    if (file.open(QIODevice::Append)) file.write((appFolder + QLatin1Char('\n')).toUtf8());
}

// The automatic backup folder chosen inside the old Data folder follows it.
void followAutoBackPath(const QString& iniFile, const QString& oldData, const QString& newData) {
    const QString value = platform::ReadIniString(iniFile, QStringLiteral("Public"),
                                                  QStringLiteral("AutoBackPath"));
    const QString path = QDir::fromNativeSeparators(value);
    if (path != oldData && !path.startsWith(oldData + QLatin1Char('/'))) return;
    platform::WriteIniString(iniFile, QStringLiteral("Public"), QStringLiteral("AutoBackPath"),
                             newData + path.mid(oldData.size()));
}

}  // namespace

OldFoldersMove MoveOldDataFolders(const QString& appPath, const QString& dataPath) {
    const QString appFolder = cleanFolder(appPath);
    const QString dataFolder = cleanFolder(dataPath);
    if (appFolder == dataFolder || movedFrom(dataFolder).contains(appFolder)) return {};
    QStringList present;
    for (const auto& [name, marks] : kFolders) {
        const QDir folder(appFolder + QLatin1Char('/') + name);
        if (folder.exists() && !folder.entryList(marks, QDir::Files | QDir::Hidden).isEmpty())
            present << name;
    }
    if (present.isEmpty()) return {};

    std::vector<Step> done;
    QStringList renamedTo;
    QString sysCfgTo, dataTo;
    bool failed = !QDir().mkpath(dataFolder);
    for (const QString& name : present) {
        if (failed) break;
        bool renamed = false;
        const QString to = destinationOf(dataFolder, name, renamed);
        failed = !moveFolder(appFolder + QLatin1Char('/') + name, to, done);
        if (renamed) renamedTo << QDir::toNativeSeparators(to);
        if (name == QLatin1String("SysCfg")) sysCfgTo = to;
        if (name == QLatin1String("Data")) dataTo = to;
    }
    if (failed) {
        undo(done);
        return {OldFoldersMove::Outcome::KeptInPlace,
                QStringLiteral("程序目录中的数据和设置无法移到用户数据目录：\n%1\n"
                               "它们原样保留，本次仍使用程序目录中的数据：\n%2")
                    .arg(QDir::toNativeSeparators(dataFolder),
                         QDir::toNativeSeparators(appFolder))};
    }
    for (const Step& step : done)
        if (!step.renamed) QDir(step.from).removeRecursively();
    rememberMovedFrom(dataFolder, appFolder);
    if (!sysCfgTo.isEmpty() && !dataTo.isEmpty())
        followAutoBackPath(sysCfgTo + QStringLiteral("/SysParam.ini"),
                           appFolder + QStringLiteral("/Data"), dataTo);

    QString message = QStringLiteral("数据和设置已从程序目录移到用户数据目录：\n%1")
                          .arg(QDir::toNativeSeparators(dataFolder));
    if (!renamedTo.isEmpty())
        message += QStringLiteral("\n用户数据目录中已有同名目录，原程序目录中的目录另存为：\n") +
                   renamedTo.join(QLatin1Char('\n'));
    return {OldFoldersMove::Outcome::Moved, message};
}

}  // namespace pelmora::shell
