/*
 * Opens an xlsx zip archive through libzip and hands out its parts either whole (read) or as a
 * PartStream that pulls bytes as a QIODevice reader asks for them. Both paths start in openPart,
 * which locates the entry, requires a known size of at most 256 MiB and opens it. Each path
 * demands exactly the declared byte count and a read past the end that returns nothing, where
 * libzip checks the checksum. PartStream reports one extra byte available until it has ended, so
 * readers keep calling readData.
 */
#include "platform/sheets/xlsx_package.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "platform/sheets/sheet_messages.h"
#include "platform/zip_library.h"

namespace pelmora::sheets {

namespace {

// Parts above this size are refused before any byte is inflated.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

std::string describe(const QString& path) { return " '" + path.toStdString() + "'"; }

// libzip; only called once an archive is open, so it is loaded (platform/zip_library.h).
const platform::ZipLibrary& libzip() { return *platform::Zip(nullptr); }

// Lets unique_ptr close an opened part on every early return.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { libzip().fclose(file); }
};

// Finds a part, checks its size and opens it.
Status openPart(zip* archive, const QString& path, const QString& name, zip_uint64_t& size,
                std::unique_ptr<zip_file_t, ZipFileCloser>& file) {
    // A package whose open() failed, or was never called, has no archive.
    if (!archive) return Status::invalid("no workbook open");
    const zip_int64_t index =
        libzip().nameLocate(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return Status::notFound("workbook" + describe(path) + " has no part " + name.toStdString());
    zip_stat_t stat;
    libzip().statInit(&stat);
    // The size must be known, since both readers count bytes against it.
    if (libzip().statIndex(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return Status::corrupt("part " + name.toStdString() + " of" + describe(path) +
                               " is damaged");
    if (stat.size > kMaxPartSize)
        return Status::tooLarge(messages::sheetPartTooLarge(path, qint64(stat.size), qint64(kMaxPartSize)));
    file.reset(libzip().fopenIndex(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        return Status::corrupt("part " + name.toStdString() + " of" + describe(path) +
                               " cannot be opened: " + platform::ZipReason(archive));
    size = stat.size;
    return Status::ok();
}

}  // namespace

XlsxPackage::~XlsxPackage() {
    if (archive_) libzip().discard(archive_);
}

// A second open discards the archive held before; path_ is set even when opening fails, so later
// messages name the file last asked for.
Status XlsxPackage::open(const QString& path) {
    if (archive_) {
        libzip().discard(archive_);
        archive_ = nullptr;
    }
    path_ = path;
    if (!QFileInfo::exists(path)) return Status::notFound(messages::fileNotFound(path));
    QString unavailable;
    if (!platform::Zip(&unavailable)) return Status::ioError(unavailable.toStdString());
    int code = 0;
    archive_ = libzip().open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive_) return Status::ok();
    // libzip's error code picks the status: a missing file is NotFound, trouble reading is
    // IoError, and anything else, such as a file that is no zip archive, is Corrupt.
    switch (code) {
        case ZIP_ER_NOENT:
            return Status::notFound(messages::fileNotFound(path));
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_MEMORY:
            return Status::ioError(messages::cannotRead(path));
        default:
            return Status::corrupt(messages::damagedWorkbook(path));
    }
}

bool XlsxPackage::contains(const QString& name) const {
    return archive_ && libzip().nameLocate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

Status XlsxPackage::read(const QString& name, QByteArray& out) const {
    out.clear();
    zip_uint64_t size = 0;
    std::unique_ptr<zip_file_t, ZipFileCloser> file;
    if (Status opened = openPart(archive_, path_, name, size, file); !opened) return opened;
    // The part grows as its bytes come: the size its entry declares is not taken on trust.
    char chunk[64 * 1024];
    zip_uint64_t done = 0;
    // A read error or an early end (got <= 0) leaves done short of size and ends the loop.
    while (done < size) {
        const zip_uint64_t want = std::min<zip_uint64_t>(sizeof chunk, size - done);
        const zip_int64_t got = libzip().fread(file.get(), chunk, want);
        if (got <= 0) break;
        out.append(chunk, static_cast<qsizetype>(got));
        done += static_cast<zip_uint64_t>(got);
    }
    // Reading once more past the end makes libzip check the part's checksum.
    char extra = 0;
    const zip_int64_t tail = done == size ? libzip().fread(file.get(), &extra, 1) : -1;
    // For a part that declares 10 bytes but holds 12, ten are read and the extra read returns 1,
    // so the part counts as damaged and `out` is emptied.
    if (done != size || tail != 0) {
        out.clear();
        return Status::corrupt("part " + name.toStdString() + " of" + describe(path_) +
                               " is damaged: " + platform::ZipReason(file.get()));
    }
    return Status::ok();
}

Status XlsxPackage::openStream(const QString& name, std::unique_ptr<PartStream>& out) const {
    out.reset();
    zip_uint64_t size = 0;
    std::unique_ptr<zip_file_t, ZipFileCloser> file;
    if (Status opened = openPart(archive_, path_, name, size, file); !opened) return opened;
    out.reset(new PartStream);
    // The open part now belongs to the stream, whose destructor closes it.
    out->file_ = file.release();
    out->size_ = size;
    // Opening the device is what lets QIODevice call readData.
    out->open(QIODevice::ReadOnly);
    return Status::ok();
}

XlsxPackage::PartStream::~PartStream() {
    if (file_) libzip().fclose(file_);
}

qint64 XlsxPackage::PartStream::readData(char* data, qint64 maxSize) {
    if (ended_ || maxSize <= 0) return 0;
    const zip_int64_t got = libzip().fread(file_, data, static_cast<zip_uint64_t>(maxSize));
    if (got > 0) {
        done_ += static_cast<zip_uint64_t>(got);
        // Bytes that carry the count past the declared size are dropped and end the stream as
        // damaged.
        if (done_ <= size_) return got;
    }
    // The end: reading past it made libzip check the part's checksum; a read error, a wrong
    // length or a failed check is damage.
    ended_ = true;
    damaged_ = got < 0 || done_ != size_;
    return 0;
}

}  // namespace pelmora::sheets
