/*
 * Manages the life of a temporary file that stands in for a target until it is complete. create()
 * picks a fresh hidden name in the target's folder and creates it empty, the caller writes to
 * tempPath(), and commit() renames it over the target; the destructor removes the temporary file
 * unless commit() succeeded.
 */
#include "platform/sheets/pending_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace pelmora::sheets {

namespace {

std::string describe(const QString& path) { return "“" + path.toStdString() + "”"; }

}  // namespace

PendingFile::PendingFile(QString target) : target_(std::move(target)) {}

PendingFile::~PendingFile() {
    if (!temp_.isEmpty() && !committed_) QFile::remove(temp_);
}

Status PendingFile::create() {
    if (target_.isEmpty()) return Status::invalid("没有给出文件名");
    const QFileInfo info(target_);
    // A path ending in a separator has an empty fileName and is refused as not a file name.
    if (info.fileName().isEmpty() || info.isDir())
        return Status::invalid(describe(target_) + "不是文件名");
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return Status::notFound("文件夹" + describe(folder.path()) + "不存在");
    // NewOnly makes open fail when the random name already exists, so a collision tries another of
    // up to 16 names; when open fails and no file of that name exists, the failure is not a
    // collision and retrying stops.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = u'.' + info.fileName() + u'.' +
                             QString::number(QRandomGenerator::global()->generate(), 16) +
                             QStringLiteral(".part");
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temp_ = file.fileName();
            return Status::ok();
        }
        if (!file.exists()) break;
    }
    return Status::ioError("无法在文件夹" + describe(folder.path()) + "中创建文件");
}

Status PendingFile::commit() {
    if (temp_.isEmpty()) return Status::invalid(describe(target_) + "没有写入任何内容");
    // The target's permissions are copied to the temporary file before the rename, since the
    // rename brings the temporary file's own permissions along.
    if (QFile::exists(target_)) QFile::setPermissions(temp_, QFile::permissions(target_));
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        // A failed rename removes the temporary file; committed_ stays false, and the destructor's
        // second removal attempt finds nothing.
        QFile::remove(temp_);
        return Status::ioError("无法写入文件" + describe(target_));
    }
    committed_ = true;
    return Status::ok();
}

}  // namespace pelmora::sheets
