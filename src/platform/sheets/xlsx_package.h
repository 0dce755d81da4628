#pragma once
// Read access to the parts of an Office Open XML package (a zip archive), for the workbook
// reader and for tests that look at what the writer stored.

#include <QByteArray>
#include <QString>

#include "base/status.h"

struct zip;

namespace pelmora::sheets {

class XlsxPackage {
public:
    XlsxPackage() = default;
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;
    ~XlsxPackage();

    // Opens the archive for reading. NotFound for a missing file, Corrupt for a file that is no
    // zip archive (a truncated one included), IoError when it cannot be read.
    Status open(const QString& path);
    // True when the open archive has a part of that name (letter case ignored, no leading '/').
    bool contains(const QString& name) const;
    // The whole content of a part. NotFound when there is no such part; Corrupt when its data
    // are damaged (bad compression, checksum mismatch) or it is larger than 256 MiB unpacked.
    Status read(const QString& name, QByteArray& out) const;

private:
    zip* archive_ = nullptr;
    QString path_;
};

}  // namespace pelmora::sheets
