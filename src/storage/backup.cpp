#include "storage/backup.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/settings.h"
#include "storage/table_access.h"

namespace pelmora::storage {

namespace {

const QString kDataFileBaseName = QStringLiteral("FinanceData");
const QString kRestoredNames[] = {QStringLiteral("FinanceData.FDB"),
                                  QStringLiteral("FinanceData.dat")};

std::string utf8(const QString& text) { return text.toStdString(); }

// Replaces `target` by `source` in one step (rename(2) replaces an existing file; QFile::rename
// refuses to).
bool replaceFile(const QString& source, const QString& target) {
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

std::string zipReason(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Opens an archive for reading; Corrupt when it is none.
Status openArchive(const QString& archive, ZipHandle& out) {
    if (!QFileInfo(archive).isFile()) return Status::notFound("备份文件不存在：" + utf8(archive));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) return Status::corrupt("不是有效的备份文件（" + zipReason(code) + "）");
    out.reset(z);
    return Status::ok();
}

// A name that stays inside the folder it is extracted to: no folder part, not "." or "..".
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           name != QStringLiteral(".") && !name.contains(QStringLiteral(".."));
}

// Writes entry `index` into `target` (replaced). Corrupt when the entry cannot be read whole or
// fails its checksum; IoError when the target cannot be written.
Status extractEntry(zip_t* z, zip_uint64_t index, const QString& target) {
    zip_file_t* entry = zip_fopen_index(z, index, 0);
    if (!entry)
        return Status::corrupt(std::string("不能读取备份文件中的文件（") + zip_strerror(z) + "）");
    // A link left at the target's name is replaced, never followed.
    QFile::remove(target);
    QFile out(target);
    Status result = Status::ok();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result = Status::ioError("不能写入 " + utf8(target));
    } else {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
            if (n < 0) {
                result = Status::corrupt(std::string("备份文件已损坏（") +
                                         zip_file_strerror(entry) + "）");
                break;
            }
            if (n == 0) break;
            if (out.write(buffer.data(), n) != n) {
                result = Status::ioError("不能写入 " + utf8(target) + "（磁盘可能已满）");
                break;
            }
        }
        if (result && !out.flush()) result = Status::ioError("不能写入 " + utf8(target));
        // The file keeps the time it was stored with.
        zip_stat_t stat;
        if (result && zip_stat_index(z, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME))
            out.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime),
                            QFileDevice::FileModificationTime);
        out.close();
    }
    zip_fclose(entry);
    if (!result) QFile::remove(target);
    return result;
}

// Writes the archive at exactly `archive` (replaced).
Status zipInto(const QString& source, const QString& archive, const QString& entryName) {
    if (!QFileInfo(source).isFile()) return Status::notFound("文件不存在：" + utf8(source));
    QFile::remove(archive);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return Status::ioError("不能创建备份文件（" + zipReason(code) + "）");
    ZipHandle handle(z);
    zip_source_t* src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
    if (!src) return Status::ioError(std::string("不能读取数据文件（") + zip_strerror(z) + "）");
    const QByteArray name = entryName.toUtf8();
    if (zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(src);
        return Status::ioError(std::string("不能写入备份文件（") + zip_strerror(z) + "）");
    }
    if (zip_close(z) != 0) {
        const std::string reason = zip_strerror(z);
        QFile::remove(archive);
        return Status::ioError("不能写入备份文件（" + reason + "）");
    }
    handle.release();
    return Status::ok();
}

Status checkDataFile(const QString& path) {
    std::unique_ptr<DataFile> file;
    Status s = DataFile::open(path, file);
    if (s) s = file->verify();
    return s;
}

QString reasonOf(const Status& s) { return QString::fromStdString(s.message()); }

bool isDue(const QString& lastText, const QDate& today) {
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
    return last.daysTo(today) > 6 || today.dayOfWeek() < last.dayOfWeek();
}

}  // namespace

// ---------------------------------------------------------------- zip archives

Status ZipFile(const QString& source, const QString& archive, const QString& entryName) {
    const QString part = archive + QStringLiteral(".part");
    Status s =
        zipInto(source, part, entryName.isEmpty() ? QFileInfo(source).fileName() : entryName);
    if (!s) return s;
    if (!replaceFile(part, archive)) {
        QFile::remove(part);
        return Status::ioError("不能写入 " + utf8(archive));
    }
    return Status::ok();
}

Status ExtractArchive(const QString& archive, const QString& folder, QStringList& names) {
    names.clear();
    ZipHandle z;
    Status s = openArchive(archive, z);
    if (!s) return s;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return Status::corrupt("备份文件已损坏");
    QStringList entryNames;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isPlainFileName(name))
            return Status::invalid("备份文件中含有带路径的文件名，已拒绝解压：" + utf8(name));
        entryNames << name;
    }
    const QString dir = FolderWithSlash(folder);
    // Every entry is written beside its target first, so a damaged entry replaces nothing.
    QStringList parts;
    for (zip_int64_t i = 0; i < count && s; ++i) {
        const QString part = dir + entryNames[int(i)] + QStringLiteral(".part");
        s = extractEntry(z.get(), zip_uint64_t(i), part);
        if (s) parts << part;
    }
    for (int i = 0; i < parts.size() && s; ++i) {
        if (!replaceFile(parts[i], dir + entryNames[i]))
            s = Status::ioError("不能写入 " + utf8(dir + entryNames[i]));
        else
            names << entryNames[i];
    }
    for (const QString& part : parts) QFile::remove(part);
    return s;
}

int UnzipFile(const QString& archive, const QString& folder, QStringList* names) {
    QStringList written;
    const Status s = ExtractArchive(archive, folder, written);
    if (names) *names = written;
    if (!s) {
        platform::prompter().warning(QStringLiteral("解压错误\n") + reasonOf(s));
        return -1;
    }
    return int(written.size());
}

Status CheckBackupArchive(const QString& archive) {
    ZipHandle z;
    Status s = openArchive(archive, z);
    if (!s) return s;
    if (zip_get_num_entries(z.get(), 0) != 1) return Status::corrupt("备份文件应只含一个数据文件");
    const QString scratch = archive + QStringLiteral(".check");
    s = extractEntry(z.get(), 0, scratch);
    if (s) s = checkDataFile(scratch);
    QFile::remove(scratch);
    if (!s && s.code() != Status::Code::IoError)
        return Status::corrupt("备份文件中的数据文件检查未通过：" + s.message());
    return s;
}

// ---------------------------------------------------------------- names

QString NumberedFileName(const QString& folder, const QString& stem, const QString& extension) {
    QString name = folder + stem + extension;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = folder + stem + QString::number(n) + extension;
    return name;
}

QString DatedStem(const QDate& date) {
    return QStringLiteral("Quorvex") + date.toString(QStringLiteral("yyyyMMdd"));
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

// ---------------------------------------------------------------- backups

Status BackupOpenDataFile(const QString& archive) {
    DataFile* file = containerDataSet();
    if (!file) return Status::notFound("没有打开的数据文件");
    const QString snapshot = archive + QStringLiteral(".copy");
    const QString part = archive + QStringLiteral(".part");
    Status s = file->snapshotTo(snapshot);
    if (s) s = zipInto(snapshot, part, QFileInfo(file->path()).fileName());
    QFile::remove(snapshot);
    if (s) s = CheckBackupArchive(part);
    if (s && !replaceFile(part, archive)) s = Status::ioError("不能写入 " + utf8(archive));
    QFile::remove(part);
    return s;
}

QString ManualBackup(const QString& folder) {
    const QString archive = FolderWithSlash(folder) +
                            QFileInfo(appState().DataFileName).completeBaseName() +
                            QStringLiteral(".FBK");
    const Status s = BackupOpenDataFile(archive);
    if (!s) {
        platform::prompter().error(QStringLiteral("数据备份失败！\n") + reasonOf(s));
        return {};
    }
    platform::prompter().information(kBackupDone + archive);
    return archive;
}

QString AutoBackup(const QDate& date) {
    const QString folder = AutoBackupFolder();
    // A relative folder (one written on another system, "D:/备份/") would land below whatever
    // the working folder is: it names no folder here.
    const bool usable = !folder.isEmpty() && QDir::isAbsolutePath(folder);
    if (usable) QDir().mkpath(folder);
    if (!usable || !QFileInfo(folder).isDir()) {
        platform::prompter().information(kAutoBackupFolderWrong);
        return {};
    }
    const QString archive = NumberedFileName(folder, DatedStem(date), QStringLiteral(".BBK"));
    const Status s = BackupOpenDataFile(archive);
    if (!s) {
        platform::prompter().error(QStringLiteral("数据自动备份失败！\n") + reasonOf(s));
        return {};
    }
    return archive;
}

void CheckPeriodicBackup() {
    using platform::ReadRegSetting;
    using platform::WriteRegSetting;
    const QDate today = platform::clock().today();
    const QString version = GetAppVersion();
    const QString previous = ReadRegSetting(QStringLiteral("PriVersion"));
    // A backup that failed (and said why) is not remembered, so the next start tries again; one
    // attempt per start is enough.
    if (!previous.isEmpty() && previous != version) {
        if (AutoBackup(today).isEmpty()) return;
        WriteRegSetting(QStringLiteral("PriVersion"), version);
        WriteRegSetting(QStringLiteral("LastBackDate"), DateToStr(today));
    }
    if (isDue(ReadRegSetting(QStringLiteral("LastBackDate")), today) &&
        !AutoBackup(today).isEmpty())
        WriteRegSetting(QStringLiteral("LastBackDate"), DateToStr(today));
}

// ---------------------------------------------------------------- restore

QString DamagedFileName(const QString& dataFileName) {
    const QFileInfo info(dataFileName);
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-损坏-") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = name + suffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = name + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

namespace {

// The restored file among the extracted ones; empty when the archive held neither name.
QString restoredFileOf(const QStringList& extracted) {
    for (const QString& wanted : kRestoredNames)
        for (const QString& name : extracted)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) return name;
    return {};
}

void reportRestoreFailure(const QString& why) {
    platform::prompter().error(why.isEmpty() ? kRestoreFailed
                                             : kRestoreFailed + QLatin1Char('\n') + why);
}

bool reopen(const QString& path) {
    std::unique_ptr<DataFile> file;
    if (!DataFile::open(path, file)) return false;
    setContainerDataSet(std::move(file));
    return true;
}

// Checks `restored`, keeps what it replaces and puts a copy of it in place of the data file
// (RestoreDataFile, steps 2 to 4).
bool placeRestoredFile(const QString& restored) {
    AppState& state = appState();
    if (const Status s = checkDataFile(restored); !s) {
        reportRestoreFailure(QStringLiteral("备份文件中的数据文件已损坏或不是本程序的数据文件：") +
                             reasonOf(s));
        return false;
    }
    const QString target = state.DataFileName;
    DataFile* open = containerDataSet();
    const bool wasOpen = open != nullptr;
    // The file being replaced is kept: the open one as a copy, a damaged one renamed aside.
    QString kept;
    if (wasOpen) {
        kept = state.DataPath + kDataFileBaseName + DateToStr(platform::clock().today()) +
               QStringLiteral(".Bak");
        if (const Status s = open->snapshotTo(kept); !s) {
            reportRestoreFailure(QStringLiteral("不能保存现有数据文件的副本：") + reasonOf(s));
            return false;
        }
    } else if (QFileInfo::exists(target)) {
        kept = DamagedFileName(target);
        if (!QFile::rename(target, kept)) {
            reportRestoreFailure(QStringLiteral("不能把损坏的数据文件改名保存。"));
            return false;
        }
    }

    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(restored, part)) {
        QFile::remove(part);
        if (!wasOpen && !kept.isEmpty()) QFile::rename(kept, target);
        reportRestoreFailure(QStringLiteral("不能写入数据文件 ") + target);
        return false;
    }
    if (wasOpen) releaseContainerDataSet();
    // A journal left by the replaced file must not be applied to the restored one.
    QFile::remove(target + QStringLiteral("-journal"));
    const bool placed = replaceFile(part, target);
    QFile::remove(part);
    if (placed && (!wasOpen || reopen(target))) return true;

    // Put back what was there: the replaced file is still in place when the rename failed.
    if (wasOpen) {
        if (placed && QFile::copy(kept, part)) replaceFile(part, target);
        QFile::remove(part);
        reopen(target);
    } else if (!kept.isEmpty()) {
        QFile::remove(target);
        QFile::rename(kept, target);
    }
    reportRestoreFailure(QStringLiteral("不能写入数据文件 ") + target);
    return false;
}

}  // namespace

bool RestoreDataFile(const QString& archive) {
    const QString temp = appState().DataPath + QStringLiteral("Temp/");
    QDir().mkpath(temp);
    QStringList extracted;
    if (UnzipFile(archive, temp, &extracted) < 0) {
        reportRestoreFailure({});
        return false;
    }
    const QString name = restoredFileOf(extracted);
    if (name.isEmpty()) {
        reportRestoreFailure(
            QStringLiteral("备份文件中没有数据文件（FinanceData.FDB或FinanceData.dat）。"));
        return false;
    }
    return placeRestoredFile(temp + name);
}

bool RestoreStartupCopy(const QString& copy) { return placeRestoredFile(copy); }

// ---------------------------------------------------------------- another data file

bool SwitchDataFile(const QString& fileName) {
    std::unique_ptr<DataFile> file;
    Status s = DataFile::open(fileName, file);
    if (s) s = file->verify();
    if (!s) {
        platform::prompter().ask(platform::MessageKind::Confirmation, kCannotOpenDataFile,
                                 platform::Buttons::Ok);
        return false;
    }
    setContainerDataSet(std::move(file));
    appState().DataFileName = fileName;
    return true;
}

}  // namespace pelmora::storage
