// The data file's free pages: how many there are, giving them back after a save that freed many,
// and the one-time rebuild of files that keep them (docs/data-file.md, "Free pages").

#include <sqlite3.h>

#include "storage/data_file.h"
#include "storage/sqlite_support.h"

namespace pelmora::storage {

using detail::Stmt;

namespace {

// SQLite's auto_vacuum value of a file that gives free pages back on request.
constexpr int kAutoVacuumIncremental = 2;
// Free pages are given back once they are more than 1/kFreeShare of the file and at least
// kMinFreePages. Below that the next saves reuse them: a save that recomputes a tenth of a
// ledger frees about as many pages as it writes, and moving the rest of the file into them after
// every such save would cost more than the save itself.
constexpr int64_t kFreeShare = 4;
constexpr int64_t kMinFreePages = 8;

int64_t pragmaValue(sqlite3* db, const char* sql) {
    Stmt st(db, sql);
    return st.ok() && st.step() == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : -1;
}

}  // namespace

DataFile::SpaceUse DataFile::spaceUse() const {
    SpaceUse use;
    use.pages = pragmaValue(db_, "PRAGMA page_count");
    use.freePages = pragmaValue(db_, "PRAGMA freelist_count");
    use.pageSize = pragmaValue(db_, "PRAGMA page_size");
    return use;
}

bool DataFile::incrementalVacuum() const {
    return pragmaValue(db_, "PRAGMA auto_vacuum") == kAutoVacuumIncremental;
}

void DataFile::reclaimFreePages() {
    if (!sqlite3_get_autocommit(db_)) return;
    const SpaceUse use = spaceUse();
    if (use.freePages < kMinFreePages || use.freePages * kFreeShare < use.pages) return;
    if (!incrementalVacuum()) return;
    // Its own transaction: a failure rolls back to the state just committed.
    sqlite3_exec(db_, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
}

Status DataFile::compact() {
    if (openUnit_ || !sqlite3_get_autocommit(db_))
        return Status::busy("数据正在保存，请稍后再整理数据文件。");
    if (incrementalVacuum()) {
        if (spaceUse().freePages > 0) return exec("PRAGMA incremental_vacuum");
        return Status::ok();
    }
    // The setting takes effect through the rebuild; a failed rebuild leaves the file as it was.
    Status s = exec("PRAGMA auto_vacuum=INCREMENTAL");
    if (s) s = exec("VACUUM");
    return s;
}

}  // namespace pelmora::storage
