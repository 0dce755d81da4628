// What work killed in an earlier run leaves of a data file: a journal SQLite never made hot, a
// copy that may or may not hold the file's tables still (docs/data-file.md, "Journal mode" and
// "The segment map").

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "storage/data_file.h"
#include "storage/file_faults.h"
#include "storage/sqlite_support.h"

namespace pelmora::storage {

using detail::Stmt;

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Every column of every container row, in one order. The maps hold the checksum of every
// segment, and a save gives its segments new keys, so equal rows mean equal tables.
constexpr const char* kContainerRows =
    "SELECT FileType, FileContent, FileVersion, Remark, FileTitle, SegmentMap FROM CDS_PDAData "
    "ORDER BY FileType";
constexpr int kColumns = 6;

int userVersion(sqlite3* db) {
    Stmt st(db, "PRAGMA user_version");
    return st.ok() && st.step() == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : -1;
}

}  // namespace

bool DataFile::sameTablesAs(const QString& path) const {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY,
                                   DataFileVfs());
    const std::unique_ptr<sqlite3, Closer> other(raw);
    if (rc != SQLITE_OK) return false;
    const int version = userVersion(db_);
    if (version != detail::kContainerVersion || userVersion(other.get()) != version) return false;
    Stmt mine(db_, kContainerRows), theirs(other.get(), kContainerRows);
    if (!mine.ok() || !theirs.ok()) return false;
    for (;;) {
        const int a = mine.step(), b = theirs.step();
        if (a != b) return false;
        if (a == SQLITE_DONE) return true;
        if (a != SQLITE_ROW) return false;
        for (int i = 0; i < kColumns; ++i)
            if (mine.columnIsNull(i) != theirs.columnIsNull(i) ||
                mine.columnBytes(i) != theirs.columnBytes(i))
                return false;
    }
}

void DataFile::discardIdleJournal() {
    const QString journal = path_ + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal) || openUnit_ || !sqlite3_get_autocommit(db_)) return;
    // Taking the lock plays back a journal that is hot; under it, no transaction of any process
    // is writing, so what is left beside the file belongs to none.
    if (sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    QFile::remove(journal);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace pelmora::storage
