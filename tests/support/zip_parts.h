#pragma once
// Writes a zip archive of named parts, for workbooks that no writer at hand produces: tests,
// benchmarks and the fuzz harnesses build .xlsx packages part by part with it.

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::test {

using ZipParts = std::vector<std::pair<std::string, QByteArray>>;

// Replaces any file at `path`. False when the archive cannot be written.
inline bool writeZipParts(const QString& path, const ZipParts& parts) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

}  // namespace pelmora::test
