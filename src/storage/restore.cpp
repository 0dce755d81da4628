// The restore of the data file from a backup archive or from the start-up copy.
//
// Whatever happens, the data file's name holds either the file that was there or the whole
// restored file, never anything between: the restored file is written and checked beside the
// data file under a name of its own, what it replaces is kept (a copy of the open file, a hard
// link to a damaged one), and one rename puts it in place. The restored file reaches the disk
// before it takes the name, and what is kept before the data file is replaced. A process killed
// at any moment leaves one of the two for the next start-up, which also removes the scratch
// files it left (leftovers.h).

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <functional>
#include <vector>

#include "platform/dates.h"
#include "platform/private_files.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "storage/file_commit.h"
#include "storage/file_faults.h"
#include "storage/leftovers.h"
#include "storage/table_access.h"
#include "storage/zip_entries.h"

namespace pelmora::storage {

using detail::removeDataFile;
using detail::replaceFile;

namespace {

const QString kDataFileBaseName = QStringLiteral("FinanceData");
const QString kRestoredNames[] = {QStringLiteral("FinanceData.FDB"),
                                  QStringLiteral("FinanceData.dat")};

std::function<void(const char*)>& stepHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

void reached(const char* step) {
    if (stepHook()) stepHook()(step);
}

QString reasonOf(const Status& s) { return QString::fromStdString(s.message()); }

Notice restoreFailure(const QString& why) {
    return Notice{platform::MessageKind::Error,
                  why.isEmpty() ? kRestoreFailed : kRestoreFailed + QLatin1Char('\n') + why};
}

FileOutcome restoreFailed(const QString& why) {
    return FileOutcome{{restoreFailure(why)}, QString()};
}

bool reopen(const QString& path) {
    std::unique_ptr<DataFile> file;
    if (!DataFile::open(path, file)) return false;
    setContainerDataSet(std::move(file));
    return true;
}

// Removes everything in the folder, which stays.
void emptyFolder(const QString& folder) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
        else QFile::remove(entry.absoluteFilePath());
    }
}

// The restore's scratch folder, emptied on every way out of the restore.
class ScratchFolder {
public:
    explicit ScratchFolder(QString path) : path_(std::move(path)) {
        platform::MakePrivateFolder(path_);
        emptyFolder(path_);
    }
    ~ScratchFolder() { emptyFolder(path_); }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The archive's data file ("FinanceData.FDB", else "FinanceData.dat") extracted alone into
// `folder` under a unique name. `extractionFailed` tells a failure of the archive itself from an
// archive that holds no data file.
Status extractDataFile(const QString& archive, const QString& folder, QString& extracted,
                       bool& extractionFailed) {
    extractionFailed = true;
    detail::ZipHandle z;
    Status s = detail::openArchive(archive, z);
    if (!s) return s;
    const int64_t count = detail::entryCount(z.get());
    int64_t index = -1;
    for (const QString& wanted : kRestoredNames)
        for (int64_t i = 0; i < count && index < 0; ++i)
            if (detail::entryName(z.get(), i).compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) {
        extractionFailed = false;
        return Status::notFound("备份文件中没有数据文件（FinanceData.FDB或FinanceData.dat）。");
    }
    return detail::extractEntryToTemporary(z.get(), index, folder, kDataFileBaseName,
                                           ExtractionLimit(folder), extracted);
}

// Copies the file's bytes into `out`, asking the file layer's seam before each write.
Status copyBytes(const QString& source, QFile& out) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return Status::ioError("不能读取 " + source.toStdString());
    const std::string target = QFile::encodeName(out.fileName()).toStdString();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0) return Status::ioError("不能读取 " + source.toStdString());
        if (n == 0) break;
        const int fault = InjectedFault(FileOperation::Write, target);
        if (fault || out.write(buffer.data(), n) != n)
            return Status::ioError(detail::writeFailure(out.fileName(), fault ? fault : errno));
    }
    if (!out.flush()) return Status::ioError(detail::writeFailure(out.fileName(), errno));
    return Status::ok();
}

// The restored file beside the data file under a name of its own: moved there when it is a
// scratch file of the restore, copied otherwise (the source then stays exactly as it was).
Status freshCopy(const QString& source, bool moveSource, const QString& target, QString& fresh) {
    QTemporaryFile out(target + QStringLiteral(".restore-XXXXXX"));
    const int fault = InjectedFault(FileOperation::Create, target.toStdString());
    if (fault || !out.open())
        return Status::ioError(detail::writeFailure(QFileInfo(target).path(), fault ? fault : errno));
    platform::MakePrivateFile(out.fileName());
    Status s = Status::ok();
    if (!moveSource || !replaceFile(source, out.fileName())) s = copyBytes(source, out);
    out.close();
    if (!s) return s;
    out.setAutoRemove(false);
    fresh = out.fileName();
    return Status::ok();
}

// Keeps a data file that is not open (a damaged one) under `kept` while it still holds its name:
// a hard link where the file system has them, a copy otherwise. A folder in the data file's place
// is moved aside.
bool keepAside(const QString& target, const QString& kept) {
    if (QFileInfo(target).isDir()) return QDir().rename(target, kept);
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    return QFile::copy(target, kept) && platform::MakePrivateFile(kept);
}

// Checks `source`, keeps what it replaces and puts it in place of the data file (RestoreDataFile,
// steps 2 to 4).
FileOutcome placeRestoredFile(const QString& source, bool moveSource) {
    AppState& state = appState();
    const QString target = state.DataFileName;
    // Its scratch files are found by the next start should this process be killed on the way.
    const detail::UnfinishedWork note(detail::Work::Restore, target);
    QString fresh;
    if (const Status s = freshCopy(source, moveSource, target, fresh); !s) {
        return restoreFailed(reasonOf(s));
    }
    if (const Status s = CheckDataFile(fresh); !s) {
        removeDataFile(fresh);
        return restoreFailed(QStringLiteral("备份文件中的数据文件已损坏或不是本程序的数据文件：") +
                             reasonOf(s));
    }
    // On the disk before it can take the data file's name.
    if (const Status s = SyncFile(fresh); !s) {
        removeDataFile(fresh);
        return restoreFailed(reasonOf(s));
    }
    reached("checked");

    DataFile* open = containerDataSet();
    const bool wasOpen = open != nullptr;
    const bool folderInPlace = QFileInfo(target).isDir();
    // The file being replaced is kept: the open one as a copy, a damaged one beside it.
    QString kept;
    if (wasOpen) {
        kept = state.DataPath + kDataFileBaseName + DateToStr(platform::clock().today()) +
               QStringLiteral(".Bak");
        if (const Status s = open->snapshotTo(kept); !s) {
            removeDataFile(fresh);
            return restoreFailed(QStringLiteral("不能保存现有数据文件的副本：") + reasonOf(s));
        }
    } else if (QFileInfo::exists(target)) {
        kept = DamagedFileName(target);
        if (!keepAside(target, kept)) {
            removeDataFile(fresh);
            return restoreFailed(QStringLiteral("不能把损坏的数据文件改名保存。"));
        }
    }
    // What is kept is on the disk before the data file it keeps is replaced.
    if (!kept.isEmpty()) SyncFolder(QFileInfo(kept).absolutePath());
    reached("kept");

    if (wasOpen) releaseContainerDataSet();
    reached("released");
    // A journal left by the replaced file must not be applied to the restored one.
    QFile::remove(target + QStringLiteral("-journal"));
    if (!replaceFile(fresh, target)) {
        removeDataFile(fresh);
        if (folderInPlace) QDir().rename(kept, target);
        if (wasOpen) reopen(target);
        return restoreFailed(QStringLiteral("不能写入数据文件 ") + target);
    }
    // The restored file is in place; should its name not reach the disk, a power cut brings
    // back the replaced file, which is kept either way.
    SyncFolder(QFileInfo(target).absolutePath());
    reached("placed");
    if (!wasOpen || reopen(target)) return {};

    // The restored file passed its check a moment ago; should it not open now, the copy of the
    // replaced one goes back in its place.
    QString back;
    if (freshCopy(kept, false, target, back) && replaceFile(back, target)) reopen(target);
    else if (!back.isEmpty()) removeDataFile(back);
    return restoreFailed(QStringLiteral("不能打开恢复的数据文件 ") + target);
}

}  // namespace

void SetRestoreStepHook(std::function<void(const char* step)> hook) { stepHook() = std::move(hook); }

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

FileOutcome RestoreDataFile(const QString& archive) {
    const ScratchFolder temp(appState().DataPath + QStringLiteral("Temp/"));
    QString extracted;
    bool extractionFailed = false;
    if (const Status s = extractDataFile(archive, temp.path(), extracted, extractionFailed); !s) {
        FileOutcome outcome;
        if (extractionFailed)
            outcome.notices.push_back(
                Notice{platform::MessageKind::Warning, QStringLiteral("解压错误\n") + reasonOf(s)});
        outcome.notices.push_back(restoreFailure(extractionFailed ? QString() : reasonOf(s)));
        return outcome;
    }
    reached("extracted");
    return placeRestoredFile(extracted, true);
}

FileOutcome RestoreStartupCopy(const QString& copy) { return placeRestoredFile(copy, false); }

}  // namespace pelmora::storage
