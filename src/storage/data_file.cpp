#include "storage/data_file.h"

#include <sqlite3.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/packet.h"
#include "engine/zstream.h"

namespace pelmora::storage {

using engine::BoundTable;
using engine::ChangeSet;
using engine::Chunk;
using engine::RowPtr;
using engine::Segment;
using engine::TableContent;
using engine::TableState;

namespace {

// Marks a database as a data file of this program ("PLMA"). DO NOT CHANGE: stored in data files.
constexpr int kApplicationId = 0x504C4D41;
// The container's layout version (PRAGMA user_version). DO NOT CHANGE: stored in data files.
constexpr int kContainerVersion = 1;
// Every save compresses at the default level.
constexpr int kSaveLevelCode = 3;

const char* kCreateSql =
    "CREATE TABLE CDS_PDAData ("
    " RecordID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " FileType TEXT NOT NULL UNIQUE,"
    " FileContent BLOB,"
    " FileVersion TEXT NOT NULL DEFAULT '',"
    " Remark TEXT NOT NULL DEFAULT '',"
    " FileTitle TEXT NOT NULL DEFAULT '',"
    " SegmentMap BLOB)";

std::string sqliteError(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// A prepared statement that finalizes itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr);
    }
    ~Stmt() { sqlite3_finalize(st_); }
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return st_; }
    void bindText(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const std::string& b) {
        sqlite3_bind_blob64(st_, i, b.data(), b.size(), SQLITE_STATIC);
    }
    int step() { return sqlite3_step(st_); }
    std::string columnBytes(int i) const {
        const void* p = sqlite3_column_blob(st_, i);
        int n = sqlite3_column_bytes(st_, i);
        return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    QString columnText(int i) const {
        const unsigned char* p = sqlite3_column_text(st_, i);
        return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, i))
                 : QString();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int rc_;
};

// ---- segment map: how a compressed image splits into the header segment and one segment per
// chunk of rows (docs/data-file.md, "The segment map").
void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

bool getVarint(std::string_view& in, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
        uint8_t b = uint8_t(in.front());
        in.remove_prefix(1);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

struct SegmentInfo {
    uint64_t deflatedLength, rawLength, rowCount;
    uint32_t adler;
};

// DO NOT CHANGE: stored in data files.
constexpr uint8_t kSegmentMapVersion = 1;

std::string encodeSegmentMap(const std::vector<SegmentInfo>& segs) {
    std::string out;
    out.push_back(char(kSegmentMapVersion));
    putVarint(out, segs.size());
    for (const SegmentInfo& s : segs) {
        putVarint(out, s.deflatedLength);
        putVarint(out, s.rawLength);
        putVarint(out, s.rowCount);
        for (int i = 0; i < 4; ++i) out.push_back(char(s.adler >> (8 * i)));
    }
    return out;
}

bool decodeSegmentMap(std::string_view in, std::vector<SegmentInfo>& segs) {
    if (in.empty() || uint8_t(in.front()) != kSegmentMapVersion) return false;
    in.remove_prefix(1);
    uint64_t n;
    if (!getVarint(in, n) || n == 0 || n > in.size()) return false;
    segs.resize(size_t(n));
    for (SegmentInfo& s : segs) {
        if (!getVarint(in, s.deflatedLength) || !getVarint(in, s.rawLength) ||
            !getVarint(in, s.rowCount) || in.size() < 4)
            return false;
        s.adler = 0;
        for (int i = 0; i < 4; ++i) s.adler |= uint32_t(uint8_t(in[size_t(i)])) << (8 * i);
        in.remove_prefix(4);
    }
    return in.empty();
}

// Runs work(0) ... work(count - 1) on up to as many threads as the machine has cores. Each call
// must touch only its own slot of shared data.
void parallelFor(size_t count, const std::function<void(size_t)>& work) {
    const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (threads <= 1) {
        for (size_t k = 0; k < count; ++k) work(k);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t k = next++; k < count; k = next++) work(k);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

// Reads a compressed image through its segment map, keeping each chunk's compressed segment so
// that later saves recompress only what changed. False when the map does not describe the image
// exactly; the caller then inflates the image as a whole.
bool readSegmented(const std::string& image, const std::string& map, TableState& out) {
    std::vector<SegmentInfo> infos;
    if (!decodeSegmentMap(map, infos)) return false;
    std::vector<Segment> segs(infos.size());
    size_t pos = 2;
    for (size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].deflatedLength > image.size() - std::min(image.size(), pos)) return false;
        segs[i].deflated = image.substr(pos, size_t(infos[i].deflatedLength));
        segs[i].adler = infos[i].adler;
        segs[i].rawLength = infos[i].rawLength;
        pos += size_t(infos[i].deflatedLength);
    }
    std::vector<const Segment*> ptrs;
    for (const Segment& s : segs) ptrs.push_back(&s);
    if (engine::assembleZlibStream(ptrs, kSaveLevelCode) != image) return false;

    auto inflateChecked = [&](size_t i, std::string& raw) {
        if (!engine::inflateSegment(segs[i].deflated, segs[i].rawLength, raw)) return false;
        return uint32_t(adler32(1, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size()))) ==
               segs[i].adler;
    };
    std::string raw;
    if (!inflateChecked(0, raw)) return false;
    TableContent header;
    uint64_t rowCount;
    size_t headerLength;
    if (!engine::decodePacketHeader(raw, header, rowCount, headerLength) || headerLength != raw.size())
        return false;
    uint64_t total = 0;
    for (size_t i = 1; i < infos.size(); ++i) total += infos[i].rowCount;
    if (total != rowCount) return false;

    // The chunks are independent: inflate and decode them on several threads, each row numbered
    // in advance so that ids still ascend in stored order.
    const size_t chunkCount = infos.size() - 1;
    std::vector<std::shared_ptr<Chunk>> chunks(chunkCount);
    std::vector<uint64_t> firstIds(chunkCount);
    for (size_t k = 0; k < chunkCount; ++k) firstIds[k] = engine::reserveRowIds(infos[k + 1].rowCount);
    std::vector<char> ok(chunkCount, 0);
    const engine::Schema& schema = *header.schema;
    auto work = [&](size_t k) {
        std::string chunkRaw;
        auto chunk = std::make_shared<Chunk>();
        if (!inflateChecked(k + 1, chunkRaw)) return;
        if (!engine::decodePacketRows(chunkRaw, schema, infos[k + 1].rowCount, chunk->rows,
                                      firstIds[k]))
            return;
        chunk->segment = std::move(segs[k + 1]);
        chunk->compressed = true;
        chunks[k] = std::move(chunk);
        ok[k] = 1;
    };
    parallelFor(chunkCount, work);
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;

    out.schema = header.schema;
    out.indexes = header.indexes;
    out.autoIncCounter = header.autoIncCounter;
    out.chunks.clear();
    for (auto& chunk : chunks)
        if (!chunk->rows.empty()) out.chunks.push_back(std::move(chunk));
    return true;
}

// The image of a table state, and its segment map when compressed. Chunks without a compressed
// segment get one (that only fills a cache; their rows do not change).
void buildImage(const TableState& st, bool deflate, std::string& image, std::string& map) {
    const std::string header =
        engine::encodePacketHeader(*st.schema, st.indexes, st.autoIncCounter, st.rowCount());
    if (!deflate) {
        image = header;
        for (const auto& c : st.chunks) engine::encodePacketRows(*st.schema, c->rows, image);
        map.clear();
        return;
    }
    Segment hs = engine::deflateSegment(header, kSaveLevelCode);
    std::vector<const Segment*> ptrs{&hs};
    std::vector<SegmentInfo> infos{{hs.deflated.size(), hs.rawLength, 0, hs.adler}};
    for (const auto& c : st.chunks) {
        if (!c->compressed) {
            std::string raw;
            engine::encodePacketRows(*st.schema, c->rows, raw);
            c->segment = engine::deflateSegment(raw, kSaveLevelCode);
            c->compressed = true;
        }
        ptrs.push_back(&c->segment);
        infos.push_back({c->segment.deflated.size(), c->segment.rawLength, c->rows.size(),
                         c->segment.adler});
    }
    image = engine::assembleZlibStream(ptrs, kSaveLevelCode);
    map = encodeSegmentMap(infos);
}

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
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Status result = Status::ok();
    if (rc != SQLITE_OK) {
        result = Status::ioError(sqliteError(db, "cannot create the data file"));
    } else {
        const std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                ";PRAGMA user_version=" + std::to_string(kContainerVersion) +
                                ";BEGIN;" + kCreateSql + ";COMMIT;";
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            result = Status::ioError(std::string("cannot create the data file: ") + (err ? err : ""));
            sqlite3_free(err);
        }
    }
    sqlite3_close(db);
    if (!result) QFile::remove(path);
    return result;
}

Status DataFile::open(const QString& path, std::unique_ptr<DataFile>& out) {
    if (!QFileInfo(path).isFile()) return Status::ioError("the data file does not exist");
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Status s = Status::ioError(sqliteError(db, "cannot open the data file"));
        sqlite3_close(db);
        return s;
    }
    std::unique_ptr<DataFile> file(new DataFile(path, db));
    sqlite3_busy_timeout(db, 2000);
    {
        Stmt st(db, "PRAGMA application_id");
        if (!st.ok() || st.step() != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != kApplicationId)
            return Status::corrupt("not a data file of this program");
    }
    {
        Stmt st(db, "SELECT RecordID, FileType, FileContent, FileVersion, Remark, FileTitle, "
                    "SegmentMap FROM CDS_PDAData LIMIT 0");
        if (!st.ok()) return Status::corrupt("the data file has no container table");
    }
    // A rollback journal keeps the data file a single, self-contained file between saves.
    Status s = file->exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    if (!s) return s;
    out = std::move(file);
    return Status::ok();
}

Status DataFile::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Status s = Status::ioError(std::string(err ? err : sqlite3_errmsg(db_)));
        sqlite3_free(err);
        return s;
    }
    return Status::ok();
}

Status DataFile::execSql(const std::string& sql) { return exec(sql.c_str()); }

Status DataFile::begin() { return exec("BEGIN IMMEDIATE"); }
Status DataFile::commit() { return exec("COMMIT"); }
void DataFile::rollback() {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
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

Status DataFile::createTable(Dataset& ds, const std::string& fileType, const QString& title,
                             const QString& version) {
    if (hasTable(fileType)) return Status::ok();
    ds.close();
    ds.createDataSet();
    UnitOfWork unit(*this);
    {
        Stmt st(db_, "INSERT INTO CDS_PDAData (FileType, FileVersion, FileTitle) VALUES (?,?,?)");
        st.bindText(1, fileType);
        st.bindText(2, version.toStdString());
        st.bindText(3, title.toStdString());
        if (st.step() != SQLITE_DONE) {
            unitFailed_ = true;
            return Status::ioError(sqliteError(db_, "cannot add the table"));
        }
    }
    Status s = save(ds, fileType, true);
    if (!s) return s;
    return unit.commit();
}

Status DataFile::setFileVersion(const std::string& fileType, const QString& version) {
    Stmt st(db_, "UPDATE CDS_PDAData SET FileVersion=? WHERE FileType=?");
    st.bindText(1, version.toStdString());
    st.bindText(2, fileType);
    if (st.step() != SQLITE_DONE) return Status::ioError(sqliteError(db_, "cannot write the data file"));
    return Status::ok();
}

Status DataFile::deleteTable(const std::string& fileType) {
    Stmt st(db_, "DELETE FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    if (st.step() != SQLITE_DONE) return Status::ioError(sqliteError(db_, "cannot write the data file"));
    auto it = cache_.find(fileType);
    if (it != cache_.end()) {
        it->second.table->detached = true;
        cache_.erase(it);
    }
    return Status::ok();
}

Status DataFile::readImage(const std::string& fileType, std::string& image,
                           std::string& segmentMap) const {
    Stmt st(db_, "SELECT FileContent, SegmentMap FROM CDS_PDAData WHERE FileType=?");
    st.bindText(1, fileType);
    int rc = st.step();
    if (rc == SQLITE_DONE) return Status::notFound("no table " + fileType);
    if (rc != SQLITE_ROW) return Status::ioError(sqliteError(db_, "cannot read the data file"));
    image = st.columnBytes(0);
    segmentMap = st.columnBytes(1);
    return Status::ok();
}

Status DataFile::copyTo(const QString& target) const {
    const QString temp = target + ".part";
    QFile::remove(temp);
    if (!QFile::copy(path_, temp)) return Status::ioError("cannot copy the data file");
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return Status::ioError("cannot replace " + target.toStdString());
    }
    return Status::ok();
}

// ---------------------------------------------------------------- load and save

Status DataFile::readTable(const std::string& fileType, bool inflate, TableState& out) const {
    std::string image, map;
    Status s = readImage(fileType, image, map);
    if (!s) return s;
    if (inflate && readSegmented(image, map, out)) return Status::ok();
    std::string raw;
    if (inflate) {
        s = engine::zDecompress(image, raw);
        if (!s) return s;
    } else {
        raw = std::move(image);
    }
    TableContent t;
    s = engine::decodePacket(raw, t);
    if (!s) return s;
    out.schema = t.schema;
    out.indexes = std::move(t.indexes);
    out.autoIncCounter = t.autoIncCounter;
    out.chunks = TableState::chunksOf(t.rows);
    return Status::ok();
}

Status DataFile::load(Dataset& ds, const std::string& fileType, bool inflate, std::string filter) {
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
    Status s = ds.attach(it->second.table, std::move(filter));
    if (!s) ds.close();
    return s;
}

Status DataFile::save(Dataset& ds, const std::string& fileType, bool deflate) {
    if (!ds.active()) return Status::invalid("the dataset is closed");
    ds.postOrDrop();
    if (!hasTable(fileType)) return Status::notFound("no table " + fileType);

    std::shared_ptr<BoundTable> table;
    auto it = cache_.find(fileType);
    if (it != cache_.end()) {
        table = it->second.table;
    } else {
        // The stored counter must survive even a replacing save, so read what is there.
        TableState st;
        if (!readTable(fileType, deflate, st) && !readTable(fileType, !deflate, st)) st = TableState();
        table = std::make_shared<BoundTable>(fileType, std::move(st));
    }
    const bool bound = ds.binding() == table;
    ChangeSet cs = ds.changeSet(!bound);
    std::vector<std::pair<uint64_t, RowPtr>> renamed;
    TableState next = engine::mergeChanges(table->state(), cs, renamed);
    next.autoIncCounter = std::max(next.autoIncCounter, table->handedOut());

    std::string image, map;
    buildImage(next, deflate, image, map);

    const bool ownTransaction = openUnit_ == nullptr;
    Status s = ownTransaction ? begin() : Status::ok();
    if (s) {
        Stmt st(db_, "UPDATE CDS_PDAData SET FileContent=?, SegmentMap=? WHERE FileType=?");
        st.bindBlob(1, image);
        if (deflate) st.bindBlob(2, map);
        else sqlite3_bind_null(st.get(), 2);
        st.bindText(3, fileType);
        if (!st.ok() || st.step() != SQLITE_DONE)
            s = Status::ioError(sqliteError(db_, "cannot write the data file"));
    }
    if (s && ownTransaction) s = commit();
    if (!s) {
        if (ownTransaction) rollback();
        else unitFailed_ = true;
        return s;
    }
    if (!ownTransaction) {
        Staged staged;
        staged.table = table;
        staged.before = table->state();
        staged.wasCached = it != cache_.end();
        staged.wasCompressed = staged.wasCached && it->second.compressed;
        staged.datasetAlive = ds.lifeToken();
        staged.dataset = &ds;
        staged.binding = ds.binding();
        staged.log = ds.snapshotChangeLog();
        staged.renamed = renamed;
        staged.fileType = fileType;
        staged_.push_back(std::move(staged));
    }
    table->setState(std::move(next));
    cache_[fileType] = Cached{table, deflate};
    ds.changesSaved(table, renamed);
    return Status::ok();
}

// ---------------------------------------------------------------- unit of work

UnitOfWork::UnitOfWork(DataFile& file) : file_(&file) {
    if (file.openUnit_) return;
    outer_ = true;
    file.openUnit_ = this;
    file.staged_.clear();
    file.unitFailed_ = !file.begin();
}

Status UnitOfWork::commit() {
    if (!outer_ || done_) return file_->unitFailed_ ? Status::ioError("a save failed") : Status::ok();
    done_ = true;
    file_->openUnit_ = nullptr;
    Status s = file_->unitFailed_ ? Status::ioError("a save in this unit failed") : file_->commit();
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
