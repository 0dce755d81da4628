#include "platform/sheets/pending_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelmora::sheets {

namespace {

std::string describe(const QString& path) { return " '" + path.toStdString() + "'"; }

}  // namespace

PendingFile::PendingFile(QString target) : target_(std::move(target)) {}

PendingFile::~PendingFile() {
    if (!temp_.isEmpty() && !committed_) QFile::remove(temp_);
}

Status PendingFile::create() {
    if (target_.isEmpty()) return Status::invalid("no file name given");
    const QFileInfo info(target_);
    if (info.fileName().isEmpty() || info.isDir())
        return Status::invalid("not a file name:" + describe(target_));
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return Status::notFound("folder does not exist:" + describe(folder.path()));
    QString lastError;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = u'.' + info.fileName() + u'.' +
                             QString::number(QRandomGenerator::global()->generate(), 16) +
                             QStringLiteral(".part");
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temp_ = file.fileName();
            return Status::ok();
        }
        lastError = file.errorString();
        if (!file.exists()) break;
    }
    return Status::ioError("cannot create a file in" + describe(folder.path()) + ": " +
                           lastError.toStdString());
}

Status PendingFile::commit() {
    if (temp_.isEmpty()) return Status::invalid("nothing written for" + describe(target_));
    if (QFile::exists(target_)) QFile::setPermissions(temp_, QFile::permissions(target_));
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        const int error = errno;
        QFile::remove(temp_);
        return Status::ioError("cannot write" + describe(target_) + ": " + std::strerror(error));
    }
    committed_ = true;
    return Status::ok();
}

}  // namespace pelmora::sheets
