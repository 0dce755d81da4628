#pragma once
// Reading and writing the entries of zip archives for the backups and the restore, and the file
// steps they share. Internal to the storage layer; the public procedures are in backup.h.

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/status.h"
#include "platform/zip_library.h"

namespace pelmora::storage::detail {

// libzip, loaded by the first archive opened or written (platform/zip_library.h); code that holds
// a zip handle calls it through libzip().
inline const platform::ZipLibrary& libzip() { return *platform::Zip(nullptr); }

struct ZipCloser {
    void operator()(zip_t* z) const { libzip().discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// The most entries an archive may hold to be read at all: a backup holds one.
inline constexpr int64_t kMaxArchiveEntries = 64;

// Opens an archive for reading: IoError when libzip cannot be loaded, NotFound when there is no
// such file, Corrupt when it is no zip
// archive, InvalidArgument when it holds more than kMaxArchiveEntries entries or an entry whose
// name is not a plain file name (a folder part, "..", "." or empty), so nothing read from it
// can land outside the folder it is extracted to.
Status openArchive(const QString& archive, ZipHandle& out);
// How many entries the archive holds.
int64_t entryCount(zip_t* z);
// The name of entry `index` as stored.
QString entryName(zip_t* z, int64_t index);
// The size an entry states for itself; false when it states none.
bool statedSize(zip_t* z, int64_t index, uint64_t& size);

// Writes entry `index` into the open file `out`, at most `limit` bytes: an entry that inflates to
// more than its stated size or the limit is refused (InvalidArgument) as soon as it passes it,
// before more is written. Corrupt when the entry cannot be read whole or fails its checksum;
// IoError when the file cannot be written. The file keeps the entry's time.
Status copyEntry(zip_t* z, int64_t index, QFile& out, uint64_t limit);
// copyEntry into a new file of a unique name in `folder`, its name beginning with `stem`
// (mode 0600); `written` receives its path. Nothing is left behind on failure.
Status extractEntryToTemporary(zip_t* z, int64_t index, const QString& folder, const QString& stem,
                               uint64_t limit, QString& written);

// Writes the archive at exactly `archive` (replaced) holding `source` as `entryName`; IoError,
// nothing written, when libzip cannot be loaded.
Status zipInto(const QString& source, const QString& archive, const QString& entryName);

// A name that stays inside the folder it is extracted to: no folder part, not "." or "..".
bool isPlainFileName(const QString& name);

// Replaces `target` by `source` in one step (rename(2) replaces an existing file; QFile::rename
// refuses to). False when it could not.
bool replaceFile(const QString& source, const QString& target);
// "不能写入 " + the file + the operating system's reason (FileErrorReason).
std::string writeFailure(const QString& target, int error);
// Removes a scratch data file with its journal.
void removeDataFile(const QString& path);

}  // namespace pelmora::storage::detail
