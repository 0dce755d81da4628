// The full check of a data file, and the conversion of files written before the segment maps
// held checksums (docs/data-file.md, "Checking a file").

#include <unordered_map>

#include "storage/data_file.h"
#include "storage/sqlite_support.h"

namespace pelmora::storage {

using detail::ioError;
using detail::Stmt;

struct DataFile::CheckedTable {
    std::string name;
    QString title;
    std::string header;
    SegmentMap map;
    CheckedHeader checked;
};

namespace {

// The segments read before the batch is checked: enough to keep every core busy, few enough to
// bound the memory of a check to a few tens of megabytes whatever the file's size.
constexpr size_t kBatchBytes = 32u << 20;
constexpr size_t kBatchSegments = 512;

Status damagedTable(const std::string& name, const QString& title, const std::string& why) {
    const std::string who = title.isEmpty() ? "表 " + name : "表“" + title.toStdString() + "”（" + name + "）";
    return Status::corrupt(who + "已损坏：" + why + "。");
}

Status damagedStructure(sqlite3* db) {
    Stmt st(db, "PRAGMA quick_check(1)");
    std::string what = st.ok() && st.step() == SQLITE_ROW ? st.columnBytes(0) : std::string();
    return Status::corrupt("数据文件的内部结构已损坏" + (what.empty() ? std::string() : "（" + what + "）") +
                           "。");
}

}  // namespace

Status DataFile::verify() const { return checkFile(nullptr); }

Status DataFile::checkFile(std::vector<CheckedTable>* out) const {
    {
        Stmt st(db_, "PRAGMA quick_check(1)");
        if (!st.ok()) return damagedStructure(db_);
        const int rc = st.step();
        if (rc != SQLITE_ROW) return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? damagedStructure(db_) : ioError(db_);
        if (st.columnBytes(0) != "ok") return damagedStructure(db_);
    }

    // Every table's map and header part; where each segment belongs.
    std::vector<CheckedTable> tables;
    struct Owner {
        size_t table;
        size_t entry;
        bool seen = false;
    };
    std::unordered_map<int64_t, Owner> owners;
    {
        Stmt rows(db_, "SELECT FileType, FileTitle, FileContent, SegmentMap FROM CDS_PDAData ORDER BY RecordID");
        if (!rows.ok()) return damagedStructure(db_);
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            CheckedTable t;
            t.name = rows.columnBytes(0);
            t.title = rows.columnText(1);
            t.header = rows.columnBytes(2);
            if (t.name.empty()) return Status::corrupt("数据文件已损坏：表目录中有一行没有表名。");
            if (!decodeSegmentMap(rows.columnBytes(3), t.map)) return damagedTable(t.name, t.title, "段目录无法读取");
            if (Status s = checkHeaderPart(t.header, t.map, t.checked); !s)
                return damagedTable(t.name, t.title, s.message());
            for (size_t e = 0; e < t.map.segments.size(); ++e)
                if (!owners.emplace(t.map.segments[e].key, Owner{tables.size(), e}).second)
                    return damagedTable(t.name, t.title, "一个数据段被两处引用");
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) return rc == SQLITE_CORRUPT ? damagedStructure(db_) : ioError(db_);
    }

    // The segments in stored order, a batch at a time, each batch checked on all cores.
    struct Item {
        const Owner* owner;
        std::string content;
    };
    std::vector<Item> batch;
    size_t batchBytes = 0;
    auto checkBatch = [&]() -> Status {
        std::vector<Status> results(batch.size());
        std::vector<uint32_t> checksums(batch.size());
        parallelFor(batch.size(), [&](size_t i) {
            const CheckedTable& t = tables[batch[i].owner->table];
            const SegmentRef& ref = t.map.segments[batch[i].owner->entry];
            results[i] = checkSegment(batch[i].content, ref, t.map, t.checked);
            if (out && !t.map.hasChecksums()) checksums[i] = PartChecksum(batch[i].content);
        });
        for (size_t i = 0; i < batch.size(); ++i) {
            CheckedTable& t = tables[batch[i].owner->table];
            if (!results[i]) return damagedTable(t.name, t.title, results[i].message());
            if (out && !t.map.hasChecksums()) t.map.segments[batch[i].owner->entry].checksum = checksums[i];
        }
        batch.clear();
        batchBytes = 0;
        return Status::ok();
    };
    {
        Stmt seg(db_, "SELECT SegmentID, Content FROM CDS_Segment");
        if (!seg.ok()) return damagedStructure(db_);
        int rc;
        while ((rc = seg.step()) == SQLITE_ROW) {
            // A segment that no map names is never read: it holds nothing of any table.
            const auto it = owners.find(sqlite3_column_int64(seg.get(), 0));
            if (it == owners.end()) continue;
            it->second.seen = true;
            batch.push_back({&it->second, seg.columnBytes(1)});
            batchBytes += batch.back().content.size();
            if (batchBytes >= kBatchBytes || batch.size() >= kBatchSegments)
                if (Status s = checkBatch(); !s) return s;
        }
        if (rc != SQLITE_DONE) return rc == SQLITE_CORRUPT ? damagedStructure(db_) : ioError(db_);
        if (Status s = checkBatch(); !s) return s;
    }
    for (const auto& [key, owner] : owners)
        if (!owner.seen) {
            const CheckedTable& t = tables[owner.table];
            return damagedTable(t.name, t.title, "缺少数据段");
        }
    if (out) *out = std::move(tables);
    return Status::ok();
}

Status DataFile::addChecksums() {
    std::vector<CheckedTable> tables;
    if (Status s = checkFile(&tables); !s) return s;
    Status s = begin();
    if (!s) return s;
    Stmt st(db_, "UPDATE CDS_PDAData SET SegmentMap=? WHERE FileType=?");
    for (CheckedTable& t : tables) {
        t.map.version = kSegmentMapVersion;
        t.map.headerChecksum = PartChecksum(t.header);
        const std::string map = encodeSegmentMap(t.map);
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
