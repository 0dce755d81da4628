/*
 * Opens, reads and writes zip archives through libzip for backups and restores. openArchive checks
 * a whole archive (entry count, plain names) before handing out its handle. copyEntry streams one
 * entry into an open file, held to the entry's stated size and a caller's limit.
 * extractEntryToTemporary wraps copyEntry so that a failed copy leaves no file, and zipInto builds
 * a one-entry archive from a file.
 */
#include "storage/zip_entries.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>
#include <vector>

#include "platform/private_files.h"
#include "storage/file_faults.h"

namespace pelmora::storage::detail {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// IoError when libzip cannot be loaded.
Status zipLoaded() {
    QString why;
    return platform::Zip(&why) ? Status::ok() : Status::ioError(why.toStdString());
}

}  // namespace

std::string writeFailure(const QString& target, int error) {
    return "不能写入 " + utf8(target) + "（" + FileErrorReason(error) + "）";
}

bool isPlainFileName(const QString& name) {
    // Any name containing ".." is refused, even one like "a..b", and so is any ":" so no drive
    // prefix gets through; an empty name, which entryName gives for one libzip cannot return,
    // fails too.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           name != QStringLiteral(".") && !name.contains(QStringLiteral(".."));
}

int64_t entryCount(zip_t* z) { return libzip().getNumEntries(z, 0); }

QString entryName(zip_t* z, int64_t index) {
    const char* raw = libzip().getName(z, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
}

bool statedSize(zip_t* z, int64_t index, uint64_t& size) {
    zip_stat_t stat;
    // False both when the stat call fails and when the entry records no size; copyEntry treats
    // either as damage.
    if (libzip().statIndex(z, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    size = stat.size;
    return true;
}

Status openArchive(const QString& archive, ZipHandle& out) {
    if (!QFileInfo(archive).isFile()) return Status::notFound("备份文件不存在：" + utf8(archive));
    if (Status loaded = zipLoaded(); !loaded) return loaded;
    int code = 0;
    zip_t* z =
        libzip().open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) return Status::corrupt("不是有效的备份文件（" + platform::ZipReason(code) + "）");
    // From here the handle owns z: every early return discards the archive, and out receives it
    // only after every entry name has passed.
    ZipHandle handle(z);
    const zip_int64_t count = libzip().getNumEntries(z, 0);
    if (count < 0) return Status::corrupt("备份文件已损坏");
    if (count > kMaxArchiveEntries)
        return Status::invalid("备份文件中有 " + std::to_string(count) +
                               " 个文件，本程序的备份文件只含一个数据文件，已拒绝解压。");
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(z, i);
        if (!isPlainFileName(name))
            return Status::invalid("备份文件中含有带路径的文件名，已拒绝解压：" + utf8(name));
    }
    out = std::move(handle);
    return Status::ok();
}

Status copyEntry(zip_t* z, int64_t index, QFile& out, uint64_t limit) {
    uint64_t stated = 0;
    if (!statedSize(z, index, stated)) return Status::corrupt("备份文件已损坏（没有记录文件大小）");
    // Past this check stated is at most limit, so the loop's test against stated also keeps every
    // write within limit.
    if (stated > limit)
        return Status::invalid("备份文件中的数据文件太大（" + std::to_string(stated) +
                               " 字节），超过了能恢复的大小或磁盘的剩余空间，已拒绝解压。");
    zip_file_t* entry = libzip().fopenIndex(z, zip_uint64_t(index), 0);
    if (!entry)
        return Status::corrupt(std::string("不能读取备份文件中的文件（") + platform::ZipReason(z) +
                               "）");
    const std::string target = QFile::encodeName(out.fileName()).toStdString();
    Status result = Status::ok();
    // The count is checked after each read and before that chunk is written, so no more than the
    // stated size ever reaches the file.
    std::vector<char> buffer(1 << 20);
    uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = libzip().fread(entry, buffer.data(), buffer.size());
        if (n < 0) {
            result = Status::corrupt(std::string("备份文件已损坏（") +
                                     platform::ZipReason(entry) + "）");
            break;
        }
        if (n == 0) break;
        written += uint64_t(n);
        if (written > stated) {
            result = Status::invalid("备份文件中的数据文件比它记录的大小更大，已拒绝解压。");
            break;
        }
        if (const int error = InjectedFault(FileOperation::Write, target)) {
            result = Status::ioError(writeFailure(out.fileName(), error));
            break;
        }
        if (out.write(buffer.data(), n) != n) {
            result = Status::ioError(writeFailure(out.fileName(), errno));
            break;
        }
    }
    // The entry is closed on every way out of the loop; the checks below run only on success.
    libzip().fclose(entry);
    if (result && written != stated) result = Status::corrupt("备份文件已损坏（文件不完整）");
    if (result && !out.flush()) result = Status::ioError(writeFailure(out.fileName(), 0));
    // The file keeps the time it was stored with.
    zip_stat_t stat;
    if (result && libzip().statIndex(z, zip_uint64_t(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_MTIME))
        out.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime), QFileDevice::FileModificationTime);
    return result;
}

Status extractEntryToTemporary(zip_t* z, int64_t index, const QString& folder, const QString& stem,
                               uint64_t limit, QString& written) {
    written.clear();
    QTemporaryFile out(folder + stem + QStringLiteral("-XXXXXX"));
    // Auto-removal stays on until the copy succeeds, so every failure path deletes the
    // half-written file when out is destroyed.
    out.setAutoRemove(true);
    // With an injected fault the file is never opened; when open itself fails, error is 0.
    if (const int error = InjectedFault(FileOperation::Create, folder.toStdString()); error || !out.open())
        return Status::ioError(writeFailure(folder, error));
    platform::MakePrivateFile(out.fileName());
    Status s = copyEntry(z, index, out, limit);
    out.close();
    if (!s) return s;
    out.setAutoRemove(false);
    written = out.fileName();
    return Status::ok();
}

Status zipInto(const QString& source, const QString& archive, const QString& entryName) {
    if (!QFileInfo(source).isFile()) return Status::notFound("文件不存在：" + utf8(source));
    if (Status loaded = zipLoaded(); !loaded) return loaded;
    QFile::remove(archive);
    int code = 0;
    zip_t* z =
        libzip().open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return Status::ioError("不能创建备份文件（" + platform::ZipReason(code) + "）");
    ZipHandle handle(z);
    zip_source_t* src = libzip().sourceFile(z, QFile::encodeName(source).constData(), 0, -1);
    if (!src)
        return Status::ioError(std::string("不能读取数据文件（") + platform::ZipReason(z) + "）");
    const QByteArray name = entryName.toUtf8();
    // When adding fails the archive has not taken the source, so it is freed here; after success
    // the archive owns it.
    if (libzip().fileAdd(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        libzip().sourceFree(src);
        return Status::ioError(std::string("不能写入备份文件（") + platform::ZipReason(z) + "）");
    }
    // libzip writes the archive only on close; after a failed close the handle still discards z,
    // and the reason is read before the partial file is removed.
    if (libzip().close(z) != 0) {
        const std::string reason = platform::ZipReason(z);
        QFile::remove(archive);
        return Status::ioError("不能写入备份文件 " + utf8(archive) + "（" + reason + "）");
    }
    // A successful close has already freed z, so the handle must not discard it again.
    handle.release();
    platform::MakePrivateFile(archive);
    return Status::ok();
}

}  // namespace pelmora::storage::detail
