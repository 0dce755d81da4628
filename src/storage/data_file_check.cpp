// The full check of a data file, and the conversion of files written before the segment maps
// held checksums, before their own checksum covered their container row or before they could
// store a field apart (docs/data-file.md, "Checking a file").

#include <QFile>
#include <algorithm>
#include <exception>
#include <set>
#include <thread>
#include <unordered_map>

#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/file_faults.h"
#include "storage/sqlite_support.h"

namespace pelmora::storage {

using detail::ioError;
using detail::kRowTextColumns;
using detail::rowTextsAt;
using detail::Stmt;

struct DataFile::CheckedTable {
    std::string name;
    QString title;
    RowTexts row;
    std::string header;
    SegmentMap map;
    CheckedHeader checked;
};

namespace {

// Readers of the segments: one per core at most, each given at least a few dozen segments.
const size_t kMaxReaders = std::max(1u, std::thread::hardware_concurrency());
constexpr size_t kSegmentsPerReader = 32;

Status damagedTable(const std::string& name, const QString& title, const std::string& why) {
    const std::string who = title.isEmpty() ? "表 " + name : "表“" + title.toStdString() + "”（" + name + "）";
    return Status::corrupt(who + "已损坏：" + why + "。");
}

// SQLite's own check: the pages, the b-trees and every index against its table (a damaged index
// makes lookups by name miss a table that is there). Its report names pages and b-trees in
// English, of no use to the user: only the damage is told.
Status damagedStructure() { return Status::corrupt("数据文件的内部结构已损坏。"); }

// A table name as shown in a message: a damaged one may be long or hold any bytes.
std::string shownName(const std::string& name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size())).left(50).toStdString();
}

// The container row's name: not empty, one of the catalogue's, on no other row.
Status checkName(const std::string& name, std::set<std::string>& seen) {
    if (name.empty()) return Status::corrupt("数据文件已损坏：表目录中有一行没有表名。");
    if (!isKnownTable(name))
        return Status::corrupt("数据文件已损坏：表目录中有一张本程序没有的表“" + shownName(name) +
                               "”。");
    if (!seen.insert(name).second)
        return Status::corrupt("数据文件已损坏：表目录中有两行都是表“" + shownName(name) + "”。");
    return Status::ok();
}

}  // namespace

Status DataFile::verify() const { return checkFile(nullptr); }

Status DataFile::checkFile(std::vector<CheckedTable>* out) const {
    {
        Stmt st(db_, "PRAGMA integrity_check(1)");
        if (!st.ok()) return damagedStructure();
        const int rc = st.step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? damagedStructure() : ioError(db_);
        if (st.columnBytes(0) != "ok") return damagedStructure();
    }

    // Every table's map and header part; where each segment belongs.
    std::vector<CheckedTable> tables;
    // Which part of a map's entry a segment is.
    enum class Part { Rows, Apart, Gone };
    struct Owner {
        size_t table;
        size_t entry;
        Part part = Part::Rows;
        bool seen = false;
    };
    std::unordered_map<int64_t, Owner> owners;
    std::set<std::string> names;
    {
        Stmt rows(db_, "SELECT FileTitle, FileContent, SegmentMap, " + kRowTextColumns +
                           " FROM CDS_PDAData ORDER BY RecordID");
        if (!rows.ok()) return damagedStructure();
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            CheckedTable t;
            t.title = rows.columnText(0);
            t.header = rows.columnBytes(1);
            t.row = rowTextsAt(rows, 3);
            t.name = t.row.fileType;
            if (Status s = checkName(t.name, names); !s) return s;
            if (!decodeSegmentMap(rows.columnBytes(2), t.row, t.map))
                return damagedTable(t.name, t.title,
                                    "段目录无法读取，或与表目录中这一行的表名、版本、标题不符");
            if (Status s = checkHeaderPart(t.header, t.map, t.checked); !s)
                return damagedTable(t.name, t.title, s.message());
            for (size_t e = 0; e < t.map.segments.size(); ++e) {
                const SegmentRef& ref = t.map.segments[e];
                if (!owners.emplace(ref.key, Owner{tables.size(), e}).second ||
                    (t.map.apartField >= 0 &&
                     !owners.emplace(ref.apartKey, Owner{tables.size(), e, Part::Apart}).second) ||
                    (ref.goneKey != 0 &&
                     !owners.emplace(ref.goneKey, Owner{tables.size(), e, Part::Gone}).second))
                    return damagedTable(t.name, t.title, "一个数据段被两处引用");
            }
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) return rc == SQLITE_CORRUPT ? damagedStructure() : ioError(db_);
    }

    // The segments in stored order, split into ranges of keys that threads read at once, each
    // through a connection of its own (SQLite lets readers share the file); inside a transaction
    // of this connection, only it sees what is to be checked, and it reads them all.
    int64_t lowest = 0, highest = -1;
    {
        Stmt range(db_, "SELECT min(SegmentID), max(SegmentID) FROM CDS_Segment");
        if (!range.ok() || range.step() != SQLITE_ROW) return damagedStructure();
        if (sqlite3_column_type(range.get(), 0) != SQLITE_NULL) {
            lowest = sqlite3_column_int64(range.get(), 0);
            highest = sqlite3_column_int64(range.get(), 1);
        }
    }
    // Reads and checks the segments of keys from `from` up to `to` (not included) through `db`.
    auto scan = [&](sqlite3* db, int64_t from, int64_t to) -> Status {
        Stmt seg(db, "SELECT SegmentID, Content FROM CDS_Segment WHERE SegmentID >= ? AND SegmentID < ?");
        if (!seg.ok()) return damagedStructure();
        seg.bindInt(1, from);
        seg.bindInt(2, to);
        int rc;
        while ((rc = seg.step()) == SQLITE_ROW) {
            // A segment that no map names is never read: it holds nothing of any table.
            const auto it = owners.find(sqlite3_column_int64(seg.get(), 0));
            if (it == owners.end()) continue;
            Owner& owner = it->second;
            owner.seen = true;
            CheckedTable& t = tables[owner.table];
            SegmentRef& ref = t.map.segments[owner.entry];
            // The bytes where SQLite holds them, not copied: checked before the next step.
            const void* p = sqlite3_column_blob(seg.get(), 1);
            const std::string_view bytes(static_cast<const char*>(p), size_t(sqlite3_column_bytes(seg.get(), 1)));
            Status s = Status::ok();
            try {
                s = owner.part == Part::Apart  ? checkApartPart(bytes, ref)
                    : owner.part == Part::Gone ? checkGonePart(bytes, ref)
                                               : checkSegment(bytes, ref, t.map, t.checked);
            } catch (const std::exception&) {
                s = Status::corrupt("数据段无法读取");
            }
            if (!s) return damagedTable(t.name, t.title, s.message());
            if (out && !t.map.hasChecksums()) ref.checksum = PartChecksum(bytes);
        }
        return rc == SQLITE_DONE      ? Status::ok()
               : rc == SQLITE_CORRUPT ? damagedStructure()
                                      : ioError(db);
    };
    const bool ownConnections = sqlite3_get_autocommit(db_) != 0;
    const size_t threads =
        !ownConnections || highest < lowest ? 1 : std::min<size_t>(kMaxReaders, 1 + owners.size() / kSegmentsPerReader);
    std::vector<Status> results(threads);
    const uint64_t span = highest < lowest ? 0 : uint64_t(highest - lowest) + 1;
    parallelFor(threads, [&](size_t k) {
        const int64_t from = lowest + int64_t(span * k / threads);
        const int64_t to = lowest + int64_t(span * (k + 1) / threads);
        sqlite3* db = db_;
        if (ownConnections &&
            sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY,
                            DataFileVfs()) != SQLITE_OK) {
            results[k] = ioError(db);
            sqlite3_close(db);
            return;
        }
        results[k] = scan(db, from, to);
        if (ownConnections) sqlite3_close(db);
    });
    for (const Status& s : results)
        if (!s) return s;
    for (const auto& [key, owner] : owners)
        if (!owner.seen) {
            const CheckedTable& t = tables[owner.table];
            return damagedTable(t.name, t.title, "缺少数据段");
        }
    if (out) *out = std::move(tables);
    return Status::ok();
}

Status DataFile::convertMaps() {
    std::vector<CheckedTable> tables;
    if (Status s = checkFile(&tables); !s) return s;
    Status s = begin();
    if (!s) return s;
    Stmt st(db_, "UPDATE CDS_PDAData SET SegmentMap=? WHERE FileType=?");
    for (CheckedTable& t : tables) {
        t.map.version = kSegmentMapVersion;
        t.map.headerChecksum = PartChecksum(t.header);
        const std::string map = encodeSegmentMap(t.map, t.row);
        st.reset();
        st.bindBlob(1, map);
        st.bindText(2, t.name);
        if (st.step() != SQLITE_DONE) {
            s = ioError(db_);
            break;
        }
    }
    if (s) s = exec(("PRAGMA user_version=" + std::to_string(detail::kContainerVersion)).c_str());
    if (s) s = commit();
    if (!s) rollback();
    return s;
}

}  // namespace pelmora::storage
