#pragma once
// Shared by the libFuzzer entry points: the readers take file names, so each input is written to
// one scratch file of this process first. A violated rule aborts, which libFuzzer reports as a
// crash with its input.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/status.h"
#include "platform/sheets/sheet_reader.h"

namespace pelmora::fuzz {

// The scratch file, named with `suffix` (".xlsx"), holding `size` bytes of `data`.
inline QString inputFile(const char* suffix, const std::uint8_t* data, std::size_t size) {
    const QString path = QDir::temp().filePath(
        QStringLiteral("pelmora-fuzz-%1%2").arg(getpid()).arg(QString::fromLatin1(suffix)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort();
    return path;
}

inline void require(bool rule, const char* what) {
    if (rule) return;
    std::fprintf(stderr, "rule violated: %s\n", what);
    std::abort();
}

// What every read must leave: a sheet, or a failure with a message and nothing in the sheet.
inline void requireSoundOutcome(const Status& status, const sheets::SheetData& sheet) {
    require((sheet.lastRow() == 0) == (sheet.lastColumn() == 0), "used range has both edges");
    if (status.isOk()) return;
    require(!status.message().empty(), "a failure says why");
    require(sheet.lastRow() == 0, "a failed read leaves an empty sheet");
}

}  // namespace pelmora::fuzz
