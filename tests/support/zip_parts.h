#pragma once
// Zip archives of named parts, for workbooks that no writer at hand produces: tests, benchmarks
// and the fuzz harnesses take .xlsx packages apart and build them part by part with these.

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

// Every part of an archive in stored order; false when it cannot be read.
inline bool readZipParts(const QString& path, ZipParts& parts) {
    parts.clear();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return false;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        ok = zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
             (file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) != nullptr;
        if (!ok) break;
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        ok = zip_fread(file, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_fclose(file);
        parts.emplace_back(stat.name, bytes);
    }
    zip_discard(archive);
    return ok;
}

}  // namespace pelmora::test
