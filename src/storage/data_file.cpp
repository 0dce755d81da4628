#include "storage/data_file.h"

#include <malloc.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

#include "engine/packet.h"
#include "engine/zstream.h"
#include "storage/catalogue.h"
#include "storage/file_faults.h"
#include "storage/sqlite_support.h"
#include "storage/table_layout.h"

namespace pelmora::storage {

using engine::BoundTable;
using engine::ChangeSet;
using engine::Chunk;
using engine::RowPtr;
using engine::TableContent;
using engine::TableState;
using detail::ioError;
using detail::kApartContainerVersion;
using detail::kContainerVersion;
using detail::kMapOnlyChecksumContainerVersion;
using detail::kRowChecksumContainerVersion;
using detail::kOldContainerVersion;
using detail::kRowTextColumns;
using detail::kUnchecksummedContainerVersion;
using detail::rowTextsAt;
using detail::sqliteReason;
using detail::Stmt;

namespace {

// A save encodes at least this many segments at a time (docs/data-file.md, "The stored table").
constexpr size_t kSegmentsPerBatch = 8;

// Marks a database as a data file of this program ("PLMA"). DO NOT CHANGE: stored in data files.
constexpr int kApplicationId = 0x504C4D41;

const char* kCreateContainerSql =
    "CREATE TABLE CDS_PDAData ("
    " RecordID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " FileType TEXT NOT NULL UNIQUE,"
    " FileContent BLOB,"
    " FileVersion TEXT NOT NULL DEFAULT '',"
    " Remark TEXT NOT NULL DEFAULT '',"
    " FileTitle TEXT NOT NULL DEFAULT '',"
    " SegmentMap BLOB)";
// See docs/data-file.md, "Journal mode".
const char* kPragmas =
    "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA secure_delete=FAST;"
    " PRAGMA cache_size=-512; PRAGMA cache_spill=64;";
const char* kCreateSegmentSql =
    "CREATE TABLE CDS_Segment (SegmentID INTEGER PRIMARY KEY, Content BLOB NOT NULL)";

}  // namespace

// ---------------------------------------------------------------- open and create

DataFile::DataFile(QString path, sqlite3* db) : path_(std::move(path)), db_(db) {}

DataFile::~DataFile() {
    for (auto& [name, c] : cache_) c.table->detached = true;
    sqlite3_close(db_);
}

Status DataFile::create(const QString& path) {
    if (QFileInfo::exists(path)) return Status::ok();
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             DataFileVfs());
    Status result = Status::ok();
    if (rc != SQLITE_OK) {
        result = ioError(db);
    } else {
        // auto_vacuum must be chosen before the first table (see "Free pages").
        const std::string sql = "PRAGMA auto_vacuum=INCREMENTAL;PRAGMA application_id=" +
                                std::to_string(kApplicationId) +
                                ";PRAGMA user_version=" + std::to_string(kContainerVersion) +
                                ";BEGIN;" + kCreateContainerSql + ";" + kCreateSegmentSql +
                                ";COMMIT;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            result = ioError(db);
    }
    sqlite3_close(db);
    if (!result) QFile::remove(path);
    return result;
}

Status DataFile::open(const QString& path, std::unique_ptr<DataFile>& out) {
    bool checked = false;
    return openFile(path, out, checked);
}

bool DataFile::holdsTables(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    sqlite3* db = nullptr;
    bool holds = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                        DataFileVfs()) == SQLITE_OK) {
        Stmt id(db, "PRAGMA application_id");
        Stmt row(db, "SELECT 1 FROM CDS_PDAData LIMIT 1");
        holds = id.ok() && id.step() == SQLITE_ROW &&
                sqlite3_column_int(id.get(), 0) == kApplicationId && row.ok() &&
                row.step() == SQLITE_ROW;
    }
    sqlite3_close(db);
    return holds;
}

Status DataFile::openChecked(const QString& path, std::unique_ptr<DataFile>& out) {
    std::unique_ptr<DataFile> file;
    bool checked = false;
    Status s = openFile(path, file, checked);
    if (s && !checked) s = file->verify();
    if (s) out = std::move(file);
    return s;
}

Status DataFile::openFile(const QString& path, std::unique_ptr<DataFile>& out, bool& checked) {
    checked = false;
    const QFileInfo info(path);
    if (info.isDir()) return Status::invalid("这是一个文件夹，不是数据文件。");
    if (!info.exists()) return Status::ioError("数据文件不存在。");
    if (info.size() == 0) return Status::invalid("数据文件是空的（0 字节），里面没有任何数据。");
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, DataFileVfs()) != SQLITE_OK) {
        Status s = ioError(db);
        sqlite3_close(db);
        return s;
    }
    std::unique_ptr<DataFile> file(new DataFile(path, db));
    sqlite3_busy_timeout(db, 2000);
    int version = 0;
    {
        Stmt st(db, "PRAGMA application_id");
        const int rc = st.ok() ? st.step() : sqlite3_errcode(db);
        if (rc == SQLITE_CORRUPT) return Status::corrupt("数据文件的内部结构已损坏。");
        if (rc == SQLITE_NOTADB)
            return Status::invalid("文件的格式不对，不是本程序的数据文件（也许是别的文件改了名字）。");
        if (rc != SQLITE_ROW) return ioError(db);
        if (sqlite3_column_int(st.get(), 0) != kApplicationId)
            return Status::invalid("不是本程序的数据文件。");
    }
    {
        Stmt st(db, "PRAGMA user_version");
        if (!st.ok() || st.step() != SQLITE_ROW) return Status::corrupt("数据文件的内部结构已损坏。");
        version = sqlite3_column_int(st.get(), 0);
        if (version != kOldContainerVersion && version != kUnchecksummedContainerVersion &&
            version != kMapOnlyChecksumContainerVersion && version != kRowChecksumContainerVersion &&
            version != kApartContainerVersion && version != kContainerVersion)
            return Status::invalid("数据文件来自更新版本的程序。");
    }
    {
        Stmt st(db, "SELECT RecordID, FileType, FileContent, FileVersion, Remark, FileTitle, "
                    "SegmentMap FROM CDS_PDAData LIMIT 0");
        if (!st.ok()) return Status::corrupt("数据文件已损坏：没有表目录。");
    }
    Status s = file->exec(kPragmas);
    if (!s) return s;
    if (version == kOldContainerVersion) {
        s = file->convertOldLayout();
        if (!s) return s;
    } else {
        Stmt st(db, "SELECT SegmentID, Content FROM CDS_Segment LIMIT 0");
        if (!st.ok()) return Status::corrupt("数据文件已损坏：没有数据段表。");
    }
    if (version == kUnchecksummedContainerVersion || version == kMapOnlyChecksumContainerVersion ||
        version == kRowChecksumContainerVersion) {
        s = file->convertMaps();
        if (!s) return s;
        checked = true;
    }
    out = std::move(file);
    return Status::ok();
}

Status DataFile::raiseLayoutForMaps() {
    Stmt st(db_, "PRAGMA user_version");
    if (!st.ok() || st.step() != SQLITE_ROW) return ioError(db_);
    if (sqlite3_column_int(st.get(), 0) >= kContainerVersion) return Status::ok();
    return exec(("PRAGMA user_version=" + std::to_string(kContainerVersion)).c_str());
}

Status DataFile::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return ioError(db_);
    return Status::ok();
}

Status DataFile::execSql(const std::string& sql) { return exec(sql.c_str()); }

namespace {
// Segments written since the last transaction ended: a transaction that wrote many leaves the
// memory of their encoding (on the encoding threads) and of SQLite's changed pages free but held,
// which its end gives back to the system, as a load does after decoding many.
size_t gSegmentsWritten = 0;
void giveBackSaveMemory() {
    if (gSegmentsWritten > kSegmentsPerBatch) malloc_trim(0);
    gSegmentsWritten = 0;
}
}  // namespace

Status DataFile::begin() { return exec("BEGIN IMMEDIATE"); }
Status DataFile::commit() {
    Status s = exec("COMMIT");
    if (s) reclaimFreePages();
    giveBackSaveMemory();
    return s;
}
void DataFile::rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    giveBackSaveMemory();
}

// Rewrites every table of a file in the old layout (whole images in the container rows) in
// segments, in one transaction. Whether an old image is compressed shows in its first byte.
Status DataFile::convertOldLayout() {
    Status s = begin();
    if (!s) return s;
    auto fail = [this](Status st) {
        rollback();
        return st;
    };
    if (!(s = exec(kCreateSegmentSql))) return fail(s);
    std::vector<std::string> names;
    {
        Stmt st(db_, "SELECT FileType FROM CDS_PDAData ORDER BY RecordID");
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) names.push_back(st.columnBytes(0));
        if (rc != SQLITE_DONE) return fail(Status::corrupt("数据文件已损坏。"));
    }
    for (const std::string& name : names) {
        std::string image;
        {
            Stmt st(db_, "SELECT FileContent FROM CDS_PDAData WHERE FileType=?");
            st.bindText(1, name);
            if (st.step() != SQLITE_ROW) return fail(Status::corrupt("数据文件已损坏。"));
            image = st.columnBytes(0);
        }
        const bool compressed = !image.empty() && uint8_t(image.front()) == 0x78;
        std::string raw;
        if (compressed) {
            if (!engine::zDecompress(image, raw)) return fail(Status::corrupt("表 " + name + " 的数据无法解压"));
        } else {
            raw = std::move(image);
        }
        TableContent t;
        if (Status d = engine::decodePacket(raw, t); !d) return fail(Status::corrupt("表 " + name + " 的数据无法读取"));
        TableState st;
        st.schema = t.schema;
        st.indexes = std::move(t.indexes);
        st.autoIncCounter = t.autoIncCounter;
        st.chunks = TableState::chunksOf(t.rows);
        if (!(s = writeTable(name, st, compressed))) return fail(s);
    }
    if (!(s = exec(("PRAGMA user_version=" + std::to_string(kContainerVersion)).c_str())))
        return fail(s);
    if (!(s = commit())) return fail(s);
    return Status::ok();
}

// ---------------------------------------------------------------- container rows

bool DataFile::hasTable(const std::string& fileType) const {
    Stmt st(db_, "SELECT 1 FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    return st.step() == SQLITE_ROW;
}

std::vector<ContainerRow> DataFile::containerRows() const {
    std::vector<ContainerRow> out;
    Stmt st(db_, "SELECT RecordID, FileType, FileVersion, Remark, FileTitle FROM CDS_PDAData "
                 "ORDER BY RecordID");
    while (st.step() == SQLITE_ROW) {
        ContainerRow r;
        r.recordId = sqlite3_column_int64(st.get(), 0);
        r.fileType = st.columnBytes(1);
        r.fileVersion = st.columnText(2);
        r.remark = st.columnText(3);
        r.fileTitle = st.columnText(4);
        out.push_back(std::move(r));
    }
    return out;
}

QString DataFile::titleOf(const std::string& fileType) const {
    Stmt st(db_, "SELECT FileTitle FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    return st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

Status DataFile::createTable(Dataset& ds, const std::string& fileType, const QString& title,
                             const QString& version) {
    if (hasTable(fileType)) return Status::ok();
    ds.close();
    ds.createDataSet();
    UnitOfWork unit(*this);
    if (unitFailed_) return unitFailure_;
    {
        Stmt st(db_, "INSERT INTO CDS_PDAData (FileType, FileVersion, FileTitle) VALUES (?,?,?)");
        st.bindText(1, fileType);
        st.bindText(2, version.toStdString());
        st.bindText(3, title.toStdString());
        if (st.step() != SQLITE_DONE) {
            unitFailed(ioError(db_));
            return unitFailure_;
        }
    }
    Status s = save(ds, fileType, true);
    if (!s) return s;
    return unit.commit();
}

Status DataFile::setFileVersion(const std::string& fileType, const QString& version) {
    if (openUnit_ && unitFailed_) return unitFailure_;
    // The map covers the row's texts: it is written again, in the same statement, for the new
    // version.
    std::string mapBytes;
    RowTexts row;
    {
        Stmt st(db_,
                "SELECT SegmentMap, " + kRowTextColumns + " FROM CDS_PDAData WHERE FileType=?");
        st.bindText(1, fileType);
        const int rc = st.step();
        if (rc == SQLITE_DONE) return Status::ok();
        if (rc != SQLITE_ROW) return ioError(db_);
        mapBytes = st.columnBytes(0);
        row = rowTextsAt(st, 1);
    }
    SegmentMap map;
    if (!decodeSegmentMap(mapBytes, row, map))
        return Status::corrupt(fileType + ": damaged segment map");
    if (Status s = raiseLayoutForMaps(); !s) return s;
    row.fileVersion = version.toStdString();
    Stmt st(db_, "UPDATE CDS_PDAData SET FileVersion=?, SegmentMap=? WHERE FileType=?");
    const std::string newMap = encodeSegmentMap(map, row);
    st.bindText(1, row.fileVersion);
    st.bindBlob(2, newMap);
    st.bindText(3, fileType);
    if (st.step() != SQLITE_DONE) return ioError(db_);
    return Status::ok();
}

Status DataFile::deleteTable(const std::string& fileType) {
    if (openUnit_ && unitFailed_) return unitFailure_;
    const bool ownTransaction = openUnit_ == nullptr;
    Status s = ownTransaction ? begin() : Status::ok();
    if (s) {
        SegmentMap map;
        storedMap(fileType, map);
        Stmt del(db_, "DELETE FROM CDS_Segment WHERE SegmentID=?");
        for (const SegmentRef& ref : map.segments)
            for (int64_t key : {ref.key, ref.apartKey, ref.goneKey}) {
                if (key == 0) continue;
                del.reset();
                del.bindInt(1, key);
                if (del.step() != SQLITE_DONE) s = ioError(db_);
            }
        Stmt st(db_, "DELETE FROM CDS_PDAData WHERE FileType=?");
        st.bindText(1, fileType);
        if (s && st.step() != SQLITE_DONE) s = ioError(db_);
    }
    if (s && ownTransaction) s = commit();
    if (!s) {
        if (ownTransaction) rollback();
        else unitFailed(s);
        return s;
    }
    auto it = cache_.find(fileType);
    if (it != cache_.end()) {
        it->second.table->detached = true;
        cache_.erase(it);
    }
    return Status::ok();
}

Status DataFile::readStored(const std::string& fileType, StoredTable& out) const {
    // Pages SQLite itself finds damaged make the table as unreadable as a damaged image.
    auto readFailed = [this] {
        const int code = sqlite3_errcode(db_);
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Status::corrupt(sqliteReason(db_))
                                                                : ioError(db_);
    };
    Stmt st(db_, "SELECT FileContent, SegmentMap, " + kRowTextColumns +
                     " FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    int rc = st.step();
    if (rc == SQLITE_DONE) return Status::notFound("no table " + fileType);
    if (rc != SQLITE_ROW) return readFailed();
    out.header = st.columnBytes(0);
    out.map = st.columnBytes(1);
    out.row = rowTextsAt(st, 2);
    out.segments.clear();
    out.apartParts.clear();
    out.goneParts.clear();
    SegmentMap map;
    if (!decodeSegmentMap(out.map, out.row, map)) return Status::corrupt("段目录已损坏");
    Stmt seg(db_, "SELECT Content FROM CDS_Segment WHERE SegmentID=?");
    auto readPart = [&](int64_t key, std::vector<std::string>& parts) {
        seg.reset();
        seg.bindInt(1, key);
        const int step = seg.step();
        if (step == SQLITE_DONE) return Status::corrupt("缺少数据段");
        if (step != SQLITE_ROW) return readFailed();
        parts.push_back(seg.columnBytes(0));
        return Status::ok();
    };
    out.segments.reserve(map.segments.size());
    const bool anyGone = std::any_of(map.segments.begin(), map.segments.end(),
                                     [](const SegmentRef& ref) { return ref.goneKey != 0; });
    for (const SegmentRef& ref : map.segments) {
        if (Status s = readPart(ref.key, out.segments); !s) return s;
        if (map.apartField >= 0)
            if (Status s = readPart(ref.apartKey, out.apartParts); !s) return s;
        if (!anyGone) continue;
        if (ref.goneKey == 0) out.goneParts.emplace_back();
        else if (Status s = readPart(ref.goneKey, out.goneParts); !s) return s;
    }
    return Status::ok();
}

void DataFile::storedMap(const std::string& fileType, SegmentMap& map,
                         std::optional<RowTexts>* row) const {
    Stmt st(db_, "SELECT SegmentMap, " + kRowTextColumns + " FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    if (row) row->reset();
    if (st.step() != SQLITE_ROW) {
        map = SegmentMap();
        return;
    }
    RowTexts texts = rowTextsAt(st, 1);
    if (!decodeSegmentMap(st.columnBytes(0), texts, map)) map = SegmentMap();
    if (row) *row = std::move(texts);
}

Status DataFile::copyTo(const QString& target) const {
    const QString temp = target + ".part";
    QFile::remove(temp);
    if (!QFile::copy(path_, temp)) return Status::ioError("不能复制数据文件。");
    // rename(2) replaces the target in one step: there is no moment without a copy.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
        0) {
        QFile::remove(temp);
        return Status::ioError("不能写入 " + target.toStdString() + "。");
    }
    return Status::ok();
}

Status DataFile::snapshotTo(const QString& target) const {
    if (openUnit_ || !sqlite3_get_autocommit(db_))
        return Status::busy("数据正在保存，请稍后再备份。");
    const QString temp = target + ".part";
    QFile::remove(temp);
    sqlite3* copy = nullptr;
    const QByteArray p = temp.toUtf8();
    Status result = Status::ok();
    if (sqlite3_open_v2(p.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        DataFileVfs()) != SQLITE_OK) {
        result = ioError(copy);
    } else if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main")) {
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) result = ioError(copy);
    } else {
        result = ioError(copy);
    }
    if (sqlite3_close(copy) != SQLITE_OK && result) result = Status::ioError("不能写入备份文件。");
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (result && std::rename(QFile::encodeName(temp).constData(),
                              QFile::encodeName(target).constData()) != 0)
        result = Status::ioError("不能写入 " + target.toStdString() + "。");
    if (!result) QFile::remove(temp);
    return result;
}

// ---------------------------------------------------------------- load and save

Status DataFile::readTable(const std::string& fileType, bool inflate, TableState& out) const {
    try {
        StoredTable stored;
        Status s = readStored(fileType, stored);
        if (!s) return s;
        return decodeStoredTable(stored, inflate, out);
    } catch (const std::exception& e) {
        // The engine's own words are for its developers; the user learns what is damaged.
        return Status::corrupt("数据无法读取");
    }
}

Status DataFile::load(Dataset& ds, const std::string& fileType, bool inflate, std::string filter,
                      bool matchingOnly) {
    if (!hasTable(fileType)) return Status::notFound("no table " + fileType);
    auto it = cache_.find(fileType);
    if (it == cache_.end() || it->second.compressed != inflate) {
        TableState st;
        Status s = readTable(fileType, inflate, st);
        if (!s) {
            ds.close();
            return s;
        }
        auto table = std::make_shared<BoundTable>(fileType, std::move(st));
        if (it != cache_.end()) {
            table->noteAutoInc(it->second.table->handedOut());
            it->second.table->detached = true;
        }
        cache_[fileType] = Cached{table, inflate};
        it = cache_.find(fileType);
    }
    Status s = ds.attach(it->second.table, std::move(filter), matchingOnly);
    if (!s) ds.close();
    return s;
}

namespace {

// True when writing `next` would store exactly what `stored` holds already.
bool sameStoredState(const TableState& stored, const TableState& next) {
    if (!stored.schema || !next.schema) return false;
    if (stored.schema != next.schema && !(*stored.schema == *next.schema)) return false;
    return stored.indexes == next.indexes && stored.autoIncCounter == next.autoIncCounter &&
           stored.chunks == next.chunks;
}

}  // namespace

namespace {

// The field whose cells the table's segments store apart, -1 for none: the catalogue's choice,
// when the table holds it as a number field.
int apartFieldOf(const std::string& fileType, const engine::Schema& schema) {
    const std::string_view name = fieldKeptApart(fileType);
    if (name.empty()) return -1;
    const int f = schema.indexOf(name);
    return f >= 0 && engine::canStoreApart(schema.at(f).type) ? f : -1;
}

// A chunk to write: its rows (and with them every part of it), or only its cells of the field
// stored apart, or the list of its stored rows that are gone, or both.
struct DirtyChunk {
    size_t chunk;
    bool rows;
    bool apart;
    bool gone;
};

}  // namespace

Status DataFile::writeTable(const std::string& fileType, TableState& st, bool deflate) {
    SegmentMap old;
    // The new map's checksum covers the row's texts too.
    std::optional<RowTexts> row;
    storedMap(fileType, old, &row);
    if (!row) return ioError(db_);
    if (Status s = raiseLayoutForMaps(); !s) return s;
    const int apart = apartFieldOf(fileType, *st.schema);
    // A part is kept only with its checksum, and rows only where the same field is stored apart:
    // a map without checksums, or one that stores another field apart, has its segments written
    // anew.
    std::map<int64_t, SegmentRef> storedRef;
    if (old.hasChecksums() && old.apartField == apart)
        for (const SegmentRef& ref : old.segments) storedRef[ref.key] = ref;
    auto rowsKept = [&](const engine::Chunk& c) { return c.storedKey && storedRef.count(c.storedKey); };
    auto apartKept = [&](const engine::Chunk& c) {
        return apart < 0 || (rowsKept(c) && c.apartKey && storedRef[c.storedKey].apartKey == c.apartKey);
    };
    auto goneKept = [&](const engine::Chunk& c) {
        return rowsKept(c) && storedRef[c.storedKey].goneKey == c.goneKey &&
               (c.goneKey != 0) == !c.gone.empty();
    };

    // Chunks not stored (or stored under a key the file does not list) are written anew, each
    // carrying its new keys afterwards: a chunk that another state holds too is copied first, since
    // published states are never changed; one that only st holds (a merge just made it) is not.
    // A chunk whose rows are stored but whose cells of the field stored apart changed (a running
    // balance recomputed) has only those cells written.
    // A chunk whose stored rows hold but some of which are gone has only the list of those
    // written.
    std::vector<DirtyChunk> dirty;
    for (size_t k = 0; k < st.chunks.size(); ++k) {
        auto& c = st.chunks[k];
        const bool keepRows = rowsKept(*c);
        const bool keepApart = keepRows && apartKept(*c), keepGone = keepRows && goneKept(*c);
        if (keepApart && keepGone) continue;
        if (c.use_count() > 1) c = std::make_shared<engine::Chunk>(*c);
        if (!keepRows) c->forgetStored();
        dirty.push_back({k, !keepRows, apart >= 0 && !keepApart, !keepRows || !keepGone});
    }
    std::set<int64_t> kept;
    for (const auto& c : st.chunks) {
        if (!rowsKept(*c)) continue;
        kept.insert(c->storedKey);
        if (apart >= 0 && apartKept(*c)) kept.insert(c->apartKey);
        if (c->goneKey && goneKept(*c)) kept.insert(c->goneKey);
    }
    std::vector<int64_t> dropped;
    for (const SegmentRef& ref : old.segments) {
        if (!kept.count(ref.key)) dropped.push_back(ref.key);
        if (old.apartField >= 0 && !kept.count(ref.apartKey)) dropped.push_back(ref.apartKey);
        if (ref.goneKey && !kept.count(ref.goneKey)) dropped.push_back(ref.goneKey);
    }

    // Fresh segments take the keys an insert after the old ones gets (above every key in the
    // file), whichever goes first (docs/data-file.md, "Free pages").
    int64_t nextKey = 1;
    {
        Stmt top(db_, "SELECT max(SegmentID) FROM CDS_Segment");
        if (!top.ok() || top.step() != SQLITE_ROW) return ioError(db_);
        nextKey = sqlite3_column_int64(top.get(), 0) + 1;
    }
    auto dropOld = [&] {
        Stmt del(db_, "DELETE FROM CDS_Segment WHERE SegmentID=?");
        for (int64_t key : dropped) {
            del.reset();
            del.bindInt(1, key);
            if (del.step() != SQLITE_DONE) return false;
        }
        return true;
    };

    // The fresh parts are encoded on all cores a batch of chunks at a time, and each batch is
    // stored before the next is encoded: a save that rewrites every segment of a large table holds
    // a few of them at once, not all.
    const size_t batch = std::max<size_t>(kSegmentsPerBatch, std::thread::hardware_concurrency());
    // chunk → what was written of it, and its entry with the keys of the parts written
    std::map<size_t, std::pair<DirtyChunk, SegmentRef>> written;
    bool dropFirst = false;
    Stmt ins(db_, "INSERT INTO CDS_Segment (SegmentID, Content) VALUES (?, ?)");
    auto insert = [&](const std::string& content, int64_t& key) {
        key = nextKey++;
        ins.reset();
        ins.bindInt(1, key);
        ins.bindBlob(2, content);
        return ins.step() == SQLITE_DONE;
    };
    for (size_t first = 0; first < dirty.size(); first += batch) {
        const size_t n = std::min(batch, dirty.size() - first);
        std::vector<std::string> contents(n), apartContents(n), goneContents(n);
        std::vector<SegmentRef> refs(n);
        std::vector<std::exception_ptr> errors(n);
        const auto encode = [&](size_t i) {
            try {
                const DirtyChunk& d = dirty[first + i];
                const engine::Chunk& c = *st.chunks[d.chunk];
                SegmentRef& ref = refs[i];
                if (d.rows) {
                    contents[i] = encodeSegment(*st.schema, c.rows, deflate, ref.rawLength, apart);
                    ref.checksum = PartChecksum(contents[i]);
                }
                if (d.apart) {
                    apartContents[i] = encodeApartPart(c.rows, apart, deflate, ref.apartRawLength, c.gone);
                    ref.apartChecksum = PartChecksum(apartContents[i]);
                }
                if (d.gone && !c.gone.empty()) {
                    goneContents[i] = encodeGonePart(c.rows.size() + c.gone.size(), c.gone);
                    ref.goneCount = c.gone.size();
                    ref.goneChecksum = PartChecksum(goneContents[i]);
                }
            } catch (...) {
                errors[i] = std::current_exception();
            }
        };
        // Cells kept apart are a few KB a chunk: this thread encodes a batch of only those,
        // rather than the encoding threads, each of which would make a compressor of about 180 KB
        // for it (a recomputed running balance writes nothing else).
        if (std::any_of(dirty.begin() + long(first), dirty.begin() + long(first + n),
                        [](const DirtyChunk& d) { return d.rows; }))
            parallelFor(n, encode);
        else
            for (size_t i = 0; i < n; ++i) encode(i);
        for (const auto& e : errors)
            if (e) std::rethrow_exception(e);
        if (first == 0) {
            // Whether the old segments go first is decided on the first batch: the others are
            // taken to be as large as its parts.
            std::vector<int64_t> sizes;
            for (size_t i = 0; i < n; ++i)
                sizes.push_back(int64_t(contents[i].size() + apartContents[i].size() + goneContents[i].size()));
            dropFirst = reuseFreedPages(sizes, double(dirty.size()) / double(n), dropped);
            if (dropFirst && !dropOld()) return ioError(db_);
        }
        for (size_t i = 0; i < n; ++i) {
            SegmentRef& ref = refs[i];
            const DirtyChunk& d = dirty[first + i];
            if (d.rows && !insert(contents[i], ref.key)) return ioError(db_);
            if (d.apart && !insert(apartContents[i], ref.apartKey)) return ioError(db_);
            if (!goneContents[i].empty() && !insert(goneContents[i], ref.goneKey)) return ioError(db_);
            gSegmentsWritten += (d.rows ? 1 : 0) + (d.apart ? 1 : 0);
            written[d.chunk] = {d, ref};
        }
    }
    if (!dropFirst && !dropOld()) return ioError(db_);

    SegmentMap map;
    map.apartField = apart;
    const std::string header = encodeHeaderPart(st, deflate);
    map.headerRawLength = headerRawLength(st);
    map.headerChecksum = PartChecksum(header);
    for (size_t k = 0; k < st.chunks.size(); ++k) {
        const auto& c = st.chunks[k];
        // Parts not written are those stored under the chunk's keys.
        SegmentRef ref = c->storedKey ? storedRef[c->storedKey] : SegmentRef();
        if (auto w = written.find(k); w != written.end()) {
            const auto& [d, part] = w->second;
            if (d.rows) {
                ref.key = part.key;
                ref.rawLength = part.rawLength;
                ref.checksum = part.checksum;
            }
            if (d.apart) {
                ref.apartKey = part.apartKey;
                ref.apartRawLength = part.apartRawLength;
                ref.apartChecksum = part.apartChecksum;
            }
            if (d.gone) {
                ref.goneKey = part.goneKey;
                ref.goneCount = part.goneCount;
                ref.goneChecksum = part.goneChecksum;
            }
            c->storedKey = ref.key;
            c->apartKey = ref.apartKey;
            c->goneKey = ref.goneKey;
        }
        ref.rowCount = c->rows.size();
        map.segments.push_back(ref);
    }
    Stmt up(db_, "UPDATE CDS_PDAData SET FileContent=?, SegmentMap=? WHERE FileType=?");
    const std::string mapBytes = encodeSegmentMap(map, *row);
    up.bindBlob(1, header);
    up.bindBlob(2, mapBytes);
    up.bindText(3, fileType);
    if (!up.ok() || up.step() != SQLITE_DONE) return ioError(db_);
    st.apartField = apart;
    return Status::ok();
}

Status DataFile::save(Dataset& ds, const std::string& fileType, bool deflate) {
    return saveChanges(ds, fileType, deflate, nullptr);
}

Status DataFile::saveWithFloats(Dataset& ds, const std::string& fileType, bool deflate, int field,
                                std::vector<std::pair<int, double>> values) {
    FloatCells cells{field, std::move(values)};
    return saveChanges(ds, fileType, deflate, &cells);
}

Status DataFile::saveChanges(Dataset& ds, const std::string& fileType, bool deflate, FloatCells* floats) {
    if (!ds.active()) return Status::invalid("the dataset is closed");
    ds.postOrDrop();
    // Nothing is saved: the float cells become the dataset's own changes, as any others it holds.
    auto unsaved = [&](Status s) {
        if (floats) ds.setFloatsAt(floats->field, floats->values);
        return s;
    };
    if (!hasTable(fileType)) return unsaved(Status::notFound("no table " + fileType));
    // Once a unit has failed (its transaction may not even have begun), nothing more is written.
    if (openUnit_ && unitFailed_) return unsaved(unitFailure_);

    std::shared_ptr<BoundTable> table;
    auto it = cache_.find(fileType);
    const bool wasCached = it != cache_.end();
    if (wasCached) {
        table = it->second.table;
    } else {
        // The stored counter must survive even a replacing save, so read what is there.
        TableState st;
        if (!readTable(fileType, deflate, st) && !readTable(fileType, !deflate, st)) st = TableState();
        table = std::make_shared<BoundTable>(fileType, std::move(st));
    }
    const bool bound = ds.binding() == table;
    const bool sameFlag = wasCached && it->second.compressed == deflate;
    // Rows stored as the dataset holds them take the float cells in place; from here until the
    // save is stored, a failure puts them back.
    engine::InPlaceCells inPlace;
    if (floats) {
        if (bound && sameFlag) inPlace = ds.setFloatsInPlace(floats->field, floats->values);
        else ds.setFloatsAt(floats->field, floats->values);
        // The values are in the rows now (or in the dataset's changes): a recomputation of a large
        // ledger does not hold them through the merge and the write.
        std::vector<std::pair<int, double>>().swap(floats->values);
    }
    engine::MergeOutcome outcome;
    TableState next;
    try {
        ChangeSet cs = ds.changeSet(!bound);
        if (!inPlace.empty()) {
            cs.changedInPlace = inPlace.rowIds();
            cs.inPlaceField = inPlace.field();
        }
        next = engine::mergeChanges(table->state(), cs, outcome);
    } catch (...) {
        // Nothing is stored: the cells changed in place go back.
        inPlace.undo();
        throw;
    }
    next.autoIncCounter = std::max(next.autoIncCounter, table->handedOut());
    // Stored the other way, every chunk is written anew.
    if (!sameFlag)
        for (auto& c : next.chunks) {
            auto fresh = std::make_shared<engine::Chunk>();
            fresh->rows = c->rows;
            c = std::move(fresh);
        }

    // A save that changes nothing writes nothing.
    if (!sameFlag || !sameStoredState(table->state(), next)) {
        const bool ownTransaction = openUnit_ == nullptr;
        Status s = Status::ok();
        try {
            s = ownTransaction ? begin() : Status::ok();
            if (s) s = writeTable(fileType, next, deflate);
        } catch (...) {
            if (ownTransaction) rollback();
            inPlace.undo();
            throw;
        }
        if (s && ownTransaction) s = commit();
        if (!s) {
            if (ownTransaction) rollback();
            else unitFailed(s);
            inPlace.undo();
            return s;
        }
    }
    Staged staged;
    if (openUnit_) {
        staged.table = table;
        staged.before = table->state();
        staged.wasCached = wasCached;
        staged.wasCompressed = wasCached && it->second.compressed;
        staged.datasetAlive = ds.lifeToken();
        staged.dataset = &ds;
        staged.binding = ds.binding();
        staged.fileType = fileType;
    }
    table->setState(std::move(next));
    cache_[fileType] = Cached{table, deflate};
    inPlace.announce();
    engine::ChangeLogSnapshot log = ds.changesSaved(table, outcome);
    if (openUnit_) {
        staged.log = std::move(log);
        staged.renamed = std::move(outcome.renamed);
        staged.inPlace = std::move(inPlace);
        staged_.push_back(std::move(staged));
    }
    return Status::ok();
}

void DataFile::unitFailed(const Status& s) {
    if (!unitFailed_) unitFailure_ = s;
    unitFailed_ = true;
}

// ---------------------------------------------------------------- unit of work

UnitOfWork::UnitOfWork(DataFile& file) : file_(&file) {
    if (file.openUnit_) return;
    outer_ = true;
    file.openUnit_ = this;
    file.staged_.clear();
    file.unitFailed_ = false;
    file.unitFailureShown_ = false;
    if (Status s = file.begin(); !s) file.unitFailed(s);
}

Status UnitOfWork::commit() {
    if (!outer_ || done_) return file_->unitFailed_ ? file_->unitFailure_ : Status::ok();
    done_ = true;
    file_->openUnit_ = nullptr;
    Status s = file_->unitFailed_ ? file_->unitFailure_ : file_->commit();
    if (!s) {
        file_->rollback();
        file_->undoStaged();
        return s;
    }
    file_->staged_.clear();
    return Status::ok();
}

UnitOfWork::~UnitOfWork() {
    if (!outer_ || done_) return;
    file_->openUnit_ = nullptr;
    file_->rollback();
    file_->undoStaged();
}

void DataFile::undoStaged() {
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
        // The cells changed in place hold what the state before the save held only once undone.
        it->inPlace.undo();
        it->table->setState(std::move(it->before));
        if (it->wasCached) cache_[it->fileType] = Cached{it->table, it->wasCompressed};
        else cache_.erase(it->fileType);
        if (!it->datasetAlive.expired())
            it->dataset->restoreChangeLog(it->log, it->binding, it->renamed);
    }
    staged_.clear();
    unitFailed_ = false;
}

}  // namespace pelmora::storage
