// The data file's free pages: how many there are, giving them back after a save that freed many,
// and the one-time rebuild of files that keep them (docs/data-file.md, "Free pages").

#include <sqlite3.h>

#include <algorithm>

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

namespace {
// Pages that a segment of `bytes` takes: beyond a few bytes in its b-tree cell, its content
// fills a chain of overflow pages of pageSize − 4 bytes each.
int64_t pagesOf(int64_t bytes, int64_t pageSize) { return (bytes + pageSize - 5) / (pageSize - 4); }

bool reclaims(const DataFile::SpaceUse& use) {
    return use.freePages >= kMinFreePages && use.freePages * kFreeShare >= use.pages;
}
}  // namespace

bool DataFile::reuseFreedPages(const std::vector<int64_t>& freshSizes, double times,
                               const std::vector<int64_t>& dropped) {
    if (dropped.empty()) return false;
    const SpaceUse use = spaceUse();
    if (use.pageSize <= 4 || use.pages < 0 || use.freePages < 0) return true;
    int64_t freshPages = 0, freedPages = 0;
    for (int64_t size : freshSizes) freshPages += pagesOf(size, use.pageSize);
    freshPages = int64_t(double(freshPages) * times + 0.5);
    {
        Stmt size(db_, "SELECT length(Content) FROM CDS_Segment WHERE SegmentID=?");
        for (int64_t key : dropped) {
            size.reset();
            size.bindInt(1, key);
            if (size.step() == SQLITE_ROW)
                freedPages += pagesOf(sqlite3_column_int64(size.get(), 0), use.pageSize);
        }
    }
    // Inserted first, the fresh segments fill free pages and then grow the file; the old ones'
    // pages are free afterwards.
    const int64_t fromFree = std::min(use.freePages, freshPages);
    SpaceUse after = use;
    after.pages = use.pages + freshPages - fromFree;
    after.freePages = use.freePages - fromFree + freedPages;
    return reclaims(after);
}

void DataFile::reclaimFreePages() {
    if (!sqlite3_get_autocommit(db_)) return;
    const SpaceUse use = spaceUse();
    if (!reclaims(use)) return;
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
