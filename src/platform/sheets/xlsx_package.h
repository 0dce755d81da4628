#pragma once
// Read access to the parts of an Office Open XML package (a zip archive), for the workbook
// reader and for tests that look at what the writer stored.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "base/status.h"

struct zip;
struct zip_file;

namespace pelmora::sheets {

class XlsxPackage {
public:
    XlsxPackage() = default;
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;
    ~XlsxPackage();

    // Opens the archive for reading. NotFound for a missing file, Corrupt for a file that is no
    // zip archive (a truncated one included), IoError when it cannot be read or libzip cannot be
    // loaded (platform/zip_library.h).
    Status open(const QString& path);
    // True when the open archive has a part of that name (letter case ignored, no leading '/').
    bool contains(const QString& name) const;
    // The whole content of a part. NotFound when there is no such part; Corrupt when its data
    // are damaged (bad compression, checksum mismatch); TooLarge, with the message naming the
    // limit, when it is larger than 256 MiB unpacked.
    Status read(const QString& name, QByteArray& out) const;

    // A part as a stream, read from the archive as it is consumed, for parts too large to hold
    // whole. Errors as read(); after the stream has ended, damaged() says whether its data were
    // damaged (bad compression, checksum mismatch, more or fewer bytes than the archive said).
    class PartStream;
    Status openStream(const QString& name, std::unique_ptr<PartStream>& out) const;

private:
    zip* archive_ = nullptr;
    QString path_;
};

class XlsxPackage::PartStream final : public QIODevice {
public:
    ~PartStream() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override { return ended_ && QIODevice::atEnd(); }
    qint64 bytesAvailable() const override {
        return QIODevice::bytesAvailable() + (ended_ ? 0 : 1);
    }
    bool damaged() const { return damaged_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    friend class XlsxPackage;
    zip_file* file_ = nullptr;
    quint64 size_ = 0;  // as the archive says
    quint64 done_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};

}  // namespace pelmora::sheets
