/*
 * Makes, checks and restores zip archives of the data file and switches the program to another
 * data file. Archives are always built under a ".part" name beside the target and only renamed
 * into place by CommitFile once written and, for backups, read back and checked. Extraction writes
 * each entry to a scratch file first and renames all of them only when all succeeded. AutoBackup
 * and CheckPeriodicBackup decide folder, name and timing, and report failures as notices instead
 * of showing them.
 */
#include "storage/backup.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/file_commit.h"
#include "storage/leftovers.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "storage/zip_entries.h"

namespace pelmora::storage {

using detail::entryCount;
using detail::entryName;
using detail::extractEntryToTemporary;
using detail::openArchive;
using detail::ZipHandle;
using detail::zipInto;

using detail::removeDataFile;
using detail::replaceFile;

// std::rename replaces an existing target in one step on POSIX systems; only a zero return counts
// as success.
bool detail::replaceFile(const QString& source, const QString& target) {
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

void detail::removeDataFile(const QString& path) {
    // The empty suffix removes the file itself, the "-journal" suffix its SQLite journal beside
    // it.
    for (const char* suffix : {"", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

Status CheckDataFile(const QString& path) {
    std::unique_ptr<DataFile> file;
    return DataFile::openChecked(path, file);
}

namespace {

// The names of the backup archives: the automatic ones "Quorvex" + yyyymmdd (numbered when
// taken) + ".BBK", the manual ones the data file's name + ".FBK".
const QString kDatedPrefix = QStringLiteral("Quorvex");
const QString kAutoBackupExtension = QStringLiteral(".BBK");
const QString kManualBackupExtension = QStringLiteral(".FBK");

std::string utf8(const QString& text) { return text.toStdString(); }

QString reasonOf(const Status& s) { return QString::fromStdString(s.message()); }

FileOutcome failed(platform::MessageKind kind, const QString& text) {
    return FileOutcome{{Notice{kind, text}}, QString()};
}

bool isDue(const QString& lastText, const QDate& today) {
    // An empty, unreadable or future last date makes a backup due.
    if (lastText.trimmed().isEmpty()) return true;
    QDate last;
    try {
        last = TextToDate(lastText);
    } catch (const ConvertError&) {
        return true;
    }
    // A last date after today cannot be a backup this program made; waiting for it would stop
    // the automatic backups until then.
    if (last > today) return true;
    // Due after more than six days, or when today's weekday (Monday 1 to Sunday 7) is lower than
    // the last one's, meaning a new week began: last on Wednesday (3), today the following Monday
    // (1) is due after five days; last on Monday, today Sunday six days later is not.
    return last.daysTo(today) > 6 || today.dayOfWeek() < last.dayOfWeek();
}

}  // namespace

// ---------------------------------------------------------------- zip archives

Status ZipFile(const QString& source, const QString& archive, const QString& entryName) {
    const QString part = archive + QStringLiteral(".part");
    Status s =
        zipInto(source, part, entryName.isEmpty() ? QFileInfo(source).fileName() : entryName);
    // The part file is removed in every case: after a failed commit it is an incomplete copy.
    if (s) s = CommitFile(part, archive);
    QFile::remove(part);
    return s;
}

Status ExtractArchive(const QString& archive, const QString& folder, QStringList& names) {
    names.clear();
    ZipHandle z;
    Status s = openArchive(archive, z);
    if (!s) return s;
    const int64_t count = entryCount(z.get());
    const QString dir = FolderWithSlash(folder);
    const uint64_t limit = ExtractionLimit(dir);
    // Every entry is written under a name of its own first, so a damaged entry replaces nothing
    // and no entry's name can be taken for another's scratch file.
    QStringList parts;
    // The loop stops at the first failed entry; parts then holds only the complete ones, in entry
    // order, so index i below still names entry i.
    for (int64_t i = 0; i < count && s; ++i) {
        QString part;
        s = extractEntryToTemporary(z.get(), i, dir, QStringLiteral(".extract"), limit, part);
        if (s) parts << part;
    }
    // Renames happen only once every entry has extracted; a failed rename stops the rest, and
    // names lists only what was written.
    for (int i = 0; i < parts.size() && s; ++i) {
        const QString name = entryName(z.get(), i);
        if (!replaceFile(parts[i], dir + name)) s = Status::ioError("不能写入 " + utf8(dir + name));
        else names << name;
    }
    for (const QString& part : parts) QFile::remove(part);
    return s;
}

FileOutcome UnzipFile(const QString& archive, const QString& folder, QStringList* names) {
    QStringList written;
    const Status s = ExtractArchive(archive, folder, written);
    if (names) *names = written;
    if (!s)
        return failed(platform::MessageKind::Warning, QStringLiteral("解压错误\n") + reasonOf(s));
    return {};
}

Status CheckBackupArchive(const QString& archive) {
    ZipHandle z;
    Status s = openArchive(archive, z);
    if (!s) return s;
    if (entryCount(z.get()) != 1) return Status::corrupt("备份文件应只含一个数据文件");
    const QFileInfo info(archive);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    QString scratch;
    s = extractEntryToTemporary(z.get(), 0, folder, info.fileName() + QStringLiteral(".check"),
                                ExtractionLimit(folder), scratch);
    if (s) s = CheckDataFile(scratch);
    if (!scratch.isEmpty()) removeDataFile(scratch);
    // Input and output errors keep their own code and message; every other failure of the
    // read-back becomes Corrupt with the check's reason appended.
    if (!s && s.code() != Status::Code::IoError)
        return Status::corrupt("备份文件中的数据文件检查未通过：" + s.message());
    return s;
}

uint64_t ExtractionLimit(const QString& folder) {
    const QStorageInfo disk(folder);
    // An invalid disk or an unknown free space gives a limit of 0; otherwise the smaller of twice
    // kLargestDataFile and the free bytes.
    const uint64_t free = disk.isValid() && disk.bytesAvailable() >= 0 ? uint64_t(disk.bytesAvailable()) : 0;
    return std::min(2 * kLargestDataFile, free);
}

// ---------------------------------------------------------------- names

QString NumberedFileName(const QString& folder, const QString& stem, const QString& extension) {
    QString name = folder + stem + extension;
    // With stem "S" and extension ".BBK": "S.BBK" when free, otherwise "S1.BBK", then "S2.BBK",
    // until a name is unused.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = folder + stem + QString::number(n) + extension;
    return name;
}

QString DatedStem(const QDate& date) {
    return kDatedPrefix + date.toString(QStringLiteral("yyyyMMdd"));
}

QString FolderWithSlash(const QString& folder) {
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

QString AutoBackupFolder() {
    const QString configured = ReadPublicSetting(QStringLiteral("AutoBackPath")).trimmed();
    return FolderWithSlash(configured.isEmpty() ? appState().DataPath : configured);
}

QString NewestBackupArchive() {
    QFileInfo newest;
    // QDir::Time sorts newest first, so found.first() is each folder's newest; the later folder
    // wins only when strictly newer, so the same folder listed twice changes nothing.
    for (const QString& folder : {AutoBackupFolder(), appState().DataPath}) {
        const QFileInfoList found =
            QDir(folder).entryInfoList({kDatedPrefix + QLatin1Char('*') + kAutoBackupExtension,
                                        QLatin1Char('*') + kManualBackupExtension},
                                       QDir::Files, QDir::Time);
        if (!found.isEmpty() &&
            (newest.filePath().isEmpty() || found.first().lastModified() > newest.lastModified()))
            newest = found.first();
    }
    return newest.filePath();
}

// ---------------------------------------------------------------- backups

Status BackupOpenDataFile(const QString& archive) {
    DataFile* file = containerDataSet();
    if (!file) return Status::notFound("没有打开的数据文件");
    // Its scratch files are found by the next start should this process be killed on the way.
    const detail::UnfinishedWork note(detail::Work::Backup, archive);
    const QString snapshot = archive + QStringLiteral(".copy");
    const QString part = archive + QStringLiteral(".part");
    // The snapshot is removed right after zipping, whether or not zipping worked; the archive is
    // checked before it can replace an existing one.
    Status s = file->snapshotTo(snapshot);
    if (s) s = zipInto(snapshot, part, QFileInfo(file->path()).fileName());
    QFile::remove(snapshot);
    if (s) s = CheckBackupArchive(part);
    if (s) s = CommitFile(part, archive);
    detail::removeBackupScratch(archive);
    return s;
}

FileOutcome ManualBackup(const QString& folder) {
    const QString archive = FolderWithSlash(folder) +
                            QFileInfo(appState().DataFileName).completeBaseName() +
                            kManualBackupExtension;
    const Status s = BackupOpenDataFile(archive);
    if (!s)
        return failed(platform::MessageKind::Error,
                      QStringLiteral("数据备份失败！\n") + reasonOf(s));
    return FileOutcome{{}, archive};
}

FileOutcome AutoBackup(const QDate& date) {
    const QString folder = AutoBackupFolder();
    // A relative folder (one written on another system, "D:/备份/") would land below whatever
    // the working folder is: it names no folder here.
    const bool usable = !folder.isEmpty() && QDir::isAbsolutePath(folder);
    if (usable) QDir().mkpath(folder);
    if (!usable || !QFileInfo(folder).isDir())
        return failed(platform::MessageKind::Information, kAutoBackupFolderWrong);
    const QString archive = NumberedFileName(folder, DatedStem(date), kAutoBackupExtension);
    const Status s = BackupOpenDataFile(archive);
    if (!s)
        return failed(platform::MessageKind::Error,
                      QStringLiteral("数据自动备份失败！\n") + reasonOf(s));
    return FileOutcome{{}, archive};
}

FileOutcome CheckPeriodicBackup() {
    using platform::ReadRegSetting;
    using platform::WriteRegSetting;
    const QDate today = platform::clock().today();
    const QString version = GetAppVersion();
    const QString previous = ReadRegSetting(QStringLiteral("PriVersion"));
    // A backup that failed (its notices say why) is not remembered, so the next start tries
    // again; one attempt per start is enough.
    if (!previous.isEmpty() && previous != version) {
        FileOutcome made = AutoBackup(today);
        // A failed version backup returns at once, leaving both registry values unchanged, so no
        // weekly backup is tried in the same run.
        if (!made.ok()) return made;
        WriteRegSetting(QStringLiteral("PriVersion"), version);
        WriteRegSetting(QStringLiteral("LastBackDate"), DateToStr(today));
    }
    if (!isDue(ReadRegSetting(QStringLiteral("LastBackDate")), today)) return {};
    FileOutcome made = AutoBackup(today);
    if (made.ok()) WriteRegSetting(QStringLiteral("LastBackDate"), DateToStr(today));
    return made;
}

// ---------------------------------------------------------------- another data file

FileOutcome SwitchDataFile(const QString& fileName) {
    std::unique_ptr<DataFile> file;
    // On failure the data file in use and DataFileName stay as they were.
    if (!DataFile::openChecked(fileName, file))
        return failed(platform::MessageKind::Confirmation, kCannotOpenDataFile);
    setContainerDataSet(std::move(file));
    appState().DataFileName = fileName;
    return {};
}

}  // namespace pelmora::storage
