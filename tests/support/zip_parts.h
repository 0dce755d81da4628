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

// A new archive at `path` (replacing any file there) holding `parts`, not closed yet; null when
// it cannot be written.
inline zip_t* openZipWithParts(const QString& path, const ZipParts& parts) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return nullptr;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return nullptr;
        }
    }
    return archive;
}

// Replaces any file at `path`. False when the archive cannot be written.
inline bool writeZipParts(const QString& path, const ZipParts& parts) {
    zip_t* archive = openZipWithParts(path, parts);
    if (!archive) return false;
    return zip_close(archive) == 0;
}

// A part of `size` bytes made as it is packed, never held whole: `head`, then blanks, then
// `tail` (a sheet padded to any size with the blanks XML allows between its elements).
struct PaddedPart {
    std::string name;
    QByteArray head;
    QByteArray tail;
    quint64 size = 0;
};

// Replaces any file at `path` with the archive of `parts` and `padded`, packed at the fastest
// level. False when the archive cannot be written.
inline bool writeZipParts(const QString& path, const ZipParts& parts, const PaddedPart& padded) {
    struct Reader {
        const PaddedPart* part;
        quint64 at = 0;
        static zip_int64_t call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
            auto* r = static_cast<Reader*>(state);
            const PaddedPart& p = *r->part;
            switch (cmd) {
                case ZIP_SOURCE_OPEN:
                    r->at = 0;
                    return 0;
                case ZIP_SOURCE_READ: {
                    auto* out = static_cast<char*>(data);
                    const quint64 blanksEnd = p.size - quint64(p.tail.size());
                    zip_uint64_t n = 0;
                    for (; n < length && r->at < p.size; ++n, ++r->at) {
                        if (r->at < quint64(p.head.size())) out[n] = p.head[qsizetype(r->at)];
                        else if (r->at < blanksEnd) out[n] = ' ';
                        else out[n] = p.tail[qsizetype(r->at - blanksEnd)];
                    }
                    return zip_int64_t(n);
                }
                case ZIP_SOURCE_CLOSE:
                    return 0;
                case ZIP_SOURCE_STAT: {
                    auto* st = static_cast<zip_stat_t*>(data);
                    zip_stat_init(st);
                    st->size = p.size;
                    st->valid |= ZIP_STAT_SIZE;
                    return sizeof(zip_stat_t);
                }
                case ZIP_SOURCE_ERROR: {
                    zip_error_t none;
                    zip_error_init(&none);
                    const zip_int64_t n = zip_error_to_data(&none, data, length);
                    zip_error_fini(&none);
                    return n;
                }
                case ZIP_SOURCE_SUPPORTS:
                    return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                          ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
                default:
                    return 0;
            }
        }
    } reader{&padded};
    zip_t* archive = openZipWithParts(path, parts);
    if (!archive) return false;
    zip_source_t* source = zip_source_function(archive, &Reader::call, &reader);
    const zip_int64_t index =
        source ? zip_file_add(archive, padded.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0) {
        if (source && index < 0) zip_source_free(source);
        zip_discard(archive);
        return false;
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
