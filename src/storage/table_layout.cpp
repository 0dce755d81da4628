#include "storage/table_layout.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/packet.h"
#include "engine/zstream.h"

namespace pelmora::storage {

using engine::Chunk;
using engine::TableContent;
using engine::TableState;

namespace {

// Every save compresses at zlib's fastest level: a save that changes many rows (the running
// balances after a back-dated ledger entry) recompresses dozens of segments, which at the default
// level takes about three times as long for a file about 9 % smaller. Any level reads the same.
constexpr int kSaveLevelCode = 2;

// The reasons a stored table is damaged, in words for the user.
const char* const kMapDamaged = "段目录已损坏";
const char* const kHeaderChecksum = "表头的校验和不符";
const char* const kHeaderDamaged = "表头无法读取";
const char* const kCountsDamaged = "各数据段的行数与表头不符";
const char* const kSegmentChecksum = "数据段的校验和不符";
const char* const kSegmentUnreadable = "数据段无法解压或长度不符";
const char* const kRowsDamaged = "数据段中的行无法读取";
const char* const kSegmentsMissing = "缺少数据段";

// The raw bytes of a part: inflated to exactly rawLength when compressed, else as they stand.
Status partBytes(std::string_view stored, bool inflate, uint64_t rawLength, std::string& raw) {
    if (inflate) {
        if (!engine::zDecompressExactly(stored, rawLength, raw)) return Status::corrupt(kSegmentUnreadable);
        return Status::ok();
    }
    if (stored.size() != rawLength) return Status::corrupt(kSegmentUnreadable);
    raw.assign(stored);
    return Status::ok();
}

// A stored part's bytes as a map of version 3 records them.
bool checksumMatches(std::string_view stored, const SegmentMap& map, uint32_t recorded) {
    return !map.hasChecksums() || PartChecksum(stored) == recorded;
}

std::string encodePart(std::string raw, bool deflate) {
    return deflate ? engine::zCompress(raw, kSaveLevelCode) : raw;
}

// The header part decoded: definitions, indexes, counter and the row count.
Status decodeHeader(std::string_view stored, const SegmentMap& map, bool inflate, TableContent& out,
                    uint64_t& rowCount) {
    if (!checksumMatches(stored, map, map.headerChecksum)) return Status::corrupt(kHeaderChecksum);
    std::string raw;
    size_t used = 0;
    if (!partBytes(stored, inflate, map.headerRawLength, raw) ||
        !engine::decodePacketHeader(raw, out, rowCount, used) || used != raw.size())
        return Status::corrupt(kHeaderDamaged);
    return Status::ok();
}

// Whether a segment's rows, gone or not, can be counted in 32 bits (the positions of rows gone).
bool segmentRowsFit(const SegmentRef& ref) {
    return ref.goneCount <= UINT32_MAX && ref.rowCount <= UINT32_MAX - ref.goneCount;
}

// The counts of the map agree with each other and could be held by the recorded lengths; the
// field stored apart is one whose cells can be.
Status checkCounts(const SegmentMap& map, const engine::Schema& schema, uint64_t rowCount) {
    if (map.apartField >= schema.count() ||
        (map.apartField >= 0 && !engine::canStoreApart(schema.at(map.apartField).type)))
        return Status::corrupt(kMapDamaged);
    const uint64_t bitmapBytes = (uint64_t(schema.count()) + 7) / 8;
    uint64_t total = 0;
    for (const SegmentRef& ref : map.segments) {
        if ((ref.goneKey == 0) != (ref.goneCount == 0) || !segmentRowsFit(ref))
            return Status::corrupt(kCountsDamaged);
        // Every row of a segment, gone or not, takes at least its null bitmap.
        const uint64_t rows = ref.segmentRows();
        if (bitmapBytes == 0 ? rows != 0 : rows > ref.rawLength / bitmapBytes)
            return Status::corrupt(kCountsDamaged);
        if (ref.rowCount == 0) return Status::corrupt(kCountsDamaged);
        // The apart cells: a null bit a row, eight bytes for each that is not null.
        if (map.apartField >= 0) {
            const uint64_t bits = (rows + 7) / 8;
            if (ref.apartRawLength < bits || (ref.apartRawLength - bits) % 8 != 0 ||
                (ref.apartRawLength - bits) / 8 > rows)
                return Status::corrupt(kCountsDamaged);
        }
        total += ref.rowCount;
        if (total > rowCount) break;
    }
    if (total != rowCount) return Status::corrupt(kCountsDamaged);
    return Status::ok();
}

// The rows a gone part lists, after its checksum and its bits were checked against the entry:
// their positions, ascending.
Status readGonePart(std::string_view content, const SegmentRef& ref, std::vector<uint32_t>& gone) {
    gone.clear();
    if (ref.goneKey == 0) return Status::ok();
    if (PartChecksum(content) != ref.goneChecksum) return Status::corrupt(kSegmentChecksum);
    if (!segmentRowsFit(ref)) return Status::corrupt(kCountsDamaged);
    const uint64_t rows = ref.segmentRows();
    if (content.size() != (rows + 7) / 8 || ref.goneCount >= rows) return Status::corrupt(kRowsDamaged);
    gone.reserve(size_t(ref.goneCount));
    for (uint64_t p = 0; p < uint64_t(content.size()) * 8; ++p) {
        if (!(uint8_t(content[size_t(p >> 3)]) >> (p & 7) & 1)) continue;
        if (p >= rows || gone.size() == ref.goneCount) return Status::corrupt(kRowsDamaged);
        gone.push_back(uint32_t(p));
    }
    return gone.size() == ref.goneCount ? Status::ok() : Status::corrupt(kRowsDamaged);
}

// One segment: its checksum, its bytes and its rows, decoded into `rows` or, when null, only
// checked; with the apart part `apartContent` when the map stores a field apart, and the gone
// part `goneContent` when the entry has one: the rows it lists are read and checked as the others,
// then left out of `rows`, and `gone` receives their positions.
Status readSegment(std::string_view content, const SegmentRef& ref, const SegmentMap& map,
                   const engine::Schema& schema, bool inflate, std::vector<engine::RowPtr>* rows,
                   uint64_t firstRowId, std::string_view apartContent = {},
                   std::string_view goneContent = {}, std::vector<uint32_t>* gone = nullptr) {
    if (!checksumMatches(content, map, ref.checksum)) return Status::corrupt(kSegmentChecksum);
    std::vector<uint32_t> goneRows;
    if (Status s = readGonePart(goneContent, ref, goneRows); !s) return s;
    std::string raw, apartRaw;
    if (Status s = partBytes(content, inflate, ref.rawLength, raw); !s) return s;
    engine::ApartCells apart;
    if (map.apartField >= 0) {
        if (!checksumMatches(apartContent, map, ref.apartChecksum)) return Status::corrupt(kSegmentChecksum);
        if (Status s = partBytes(apartContent, inflate, ref.apartRawLength, apartRaw); !s) return s;
        apart = {map.apartField, apartRaw};
    }
    const engine::ApartCells* apartCells = map.apartField >= 0 ? &apart : nullptr;
    const uint64_t count = ref.segmentRows();
    // The rows gone are not built: their memory would stay with the rows built beside them.
    const Status s = rows ? engine::decodePacketRows(raw, schema, count, *rows, firstRowId, apartCells, &goneRows)
                          : engine::checkPacketRows(raw, schema, count, apartCells);
    if (!s) return Status::corrupt(kRowsDamaged);
    if (gone) *gone = std::move(goneRows);
    return Status::ok();
}

}  // namespace

namespace {

// Threads kept for the process's parallel work, so that a save encoding its segments a batch at a
// time does not start threads for every batch. A thread frees its compressor after each batch:
// between saves the threads hold their stacks and nothing else. One caller uses them at a time;
// a call made while they are busy (from another thread, or from inside a work item), or in a
// child process, which has none of them, starts threads of its own as before.
class WorkerPool {
public:
    // Made once and never destroyed: its threads wait until the process ends.
    static WorkerPool& instance() {
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    // False when the pool is busy or belongs to another process: the caller runs the work itself.
    bool run(size_t threads, size_t count, const std::function<void(size_t)>& work) {
        if (getpid() != owner_) return false;
        bool idle = false;
        if (!busy_.compare_exchange_strong(idle, true)) return false;
        struct Release {
            std::atomic<bool>& busy;
            ~Release() { busy = false; }
        } release{busy_};
        std::unique_lock lock(mutex_);
        while (threads_.size() + 1 < threads) threads_.emplace_back([this] { serve(); });
        work_ = &work;
        count_ = count;
        next_ = 0;
        openSlots_ = threads - 1;
        ++round_;
        lock.unlock();
        wake_.notify_all();
        std::exception_ptr error;
        try {
            take(work, count);
        } catch (...) {
            error = std::current_exception();
            next_ = count;
        }
        // Every item is taken: threads that wake only now stay out.
        lock.lock();
        openSlots_ = 0;
        finished_.wait(lock, [this] { return working_ == 0; });
        work_ = nullptr;
        if (error) std::rethrow_exception(error);
        return true;
    }

private:
    void take(const std::function<void(size_t)>& work, size_t count) {
        for (size_t k = next_++; k < count; k = next_++) work(k);
    }
    void serve() {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return round_ != seen; });
            seen = round_;
            if (openSlots_ == 0) continue;
            --openSlots_;
            ++working_;
            const std::function<void(size_t)>& work = *work_;
            const size_t count = count_;
            lock.unlock();
            take(work, count);
            engine::zReleaseThreadCompressor();
            lock.lock();
            if (--working_ == 0) finished_.notify_one();
        }
    }

    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    size_t openSlots_ = 0;  // threads that may still join the round
    size_t working_ = 0;    // threads in the round's work
    uint64_t round_ = 0;
    const pid_t owner_ = getpid();
};

}  // namespace

void parallelFor(size_t count, const std::function<void(size_t)>& work) {
    const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (threads <= 1) {
        for (size_t k = 0; k < count; ++k) work(k);
        return;
    }
    if (WorkerPool::instance().run(threads, count, work)) return;
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t k = next++; k < count; k = next++) work(k);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

uint32_t PartChecksum(std::string_view stored) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!stored.empty()) {
        const size_t n = std::min<size_t>(stored.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(stored.data()), uInt(n));
        stored.remove_prefix(n);
    }
    return uint32_t(crc);
}

namespace {
void putFixed32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
bool getFixed32(std::string_view& in, uint32_t& v) {
    if (in.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[size_t(i)])) << (8 * i);
    in.remove_prefix(4);
    return true;
}
}  // namespace

void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

bool GetVarint(std::string_view& in, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
        const uint8_t b = uint8_t(in.front());
        in.remove_prefix(1);
        if (shift == 63 && b > 1) return false;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

namespace {

// The map's own checksum: of its bytes before it and, from version 4, of the row's texts, each a
// varint length and its bytes.
uint32_t mapChecksum(std::string_view mapBytes, uint8_t version, const RowTexts& row) {
    if (version < kSegmentMapVersionCoveringRow) return PartChecksum(mapBytes);
    std::string covered(mapBytes);
    for (const std::string* text : {&row.fileType, &row.fileVersion, &row.fileTitle, &row.remark}) {
        PutVarint(covered, text->size());
        covered += *text;
    }
    return PartChecksum(covered);
}

}  // namespace

std::string encodeSegmentMap(const SegmentMap& map, const RowTexts& row) {
    std::string out;
    out.push_back(char(kSegmentMapVersion));
    const bool apart = map.apartField >= 0;
    PutVarint(out, apart ? uint64_t(map.apartField) + 1 : 0);
    PutVarint(out, map.headerRawLength);
    putFixed32(out, map.headerChecksum);
    PutVarint(out, map.segments.size());
    for (const SegmentRef& ref : map.segments) {
        PutVarint(out, uint64_t(ref.key));
        PutVarint(out, ref.rowCount);
        PutVarint(out, ref.rawLength);
        putFixed32(out, ref.checksum);
        if (apart) {
            PutVarint(out, uint64_t(ref.apartKey));
            PutVarint(out, ref.apartRawLength);
            putFixed32(out, ref.apartChecksum);
        }
        PutVarint(out, uint64_t(ref.goneKey));
        if (ref.goneKey == 0) continue;
        PutVarint(out, ref.goneCount);
        putFixed32(out, ref.goneChecksum);
    }
    putFixed32(out, mapChecksum(out, kSegmentMapVersion, row));
    return out;
}

bool decodeSegmentMap(std::string_view in, const RowTexts& row, SegmentMap& out) {
    if (in.empty()) return false;
    const uint8_t version = uint8_t(in.front());
    if (version < kSegmentMapVersionWithoutChecksums || version > kSegmentMapVersion) return false;
    const bool checksums = version != kSegmentMapVersionWithoutChecksums;
    if (checksums) {
        std::string_view trailer = in.size() >= 4 ? in.substr(in.size() - 4) : std::string_view();
        uint32_t recorded;
        if (!getFixed32(trailer, recorded)) return false;
        in.remove_suffix(4);
        if (mapChecksum(in, version, row) != recorded) return false;
    }
    in.remove_prefix(1);
    SegmentMap map;
    map.version = version;
    uint64_t n;
    if (version >= kSegmentMapVersionWithApart) {
        uint64_t apart;
        if (!GetVarint(in, apart) || apart > uint64_t(INT32_MAX)) return false;
        map.apartField = int(apart) - 1;
    }
    const bool apart = map.apartField >= 0;
    if (!GetVarint(in, map.headerRawLength)) return false;
    if (checksums && !getFixed32(in, map.headerChecksum)) return false;
    // Every entry takes at least three bytes, seven with its checksum, six more with an apart part
    // and, from version 6, one more for its gone part.
    const bool goneParts = version >= kSegmentMapVersion;
    const uint64_t entryBytes = checksums ? (apart ? 13 : 7) + (goneParts ? 1 : 0) : 3;
    if (!GetVarint(in, n) || n > in.size() / entryBytes) return false;
    map.segments.assign(size_t(n), SegmentRef());
    auto getKey = [&in](int64_t& key) {
        uint64_t v;
        if (!GetVarint(in, v) || v == 0 || v > uint64_t(INT64_MAX)) return false;
        key = int64_t(v);
        return true;
    };
    for (SegmentRef& ref : map.segments) {
        if (!getKey(ref.key)) return false;
        if (!GetVarint(in, ref.rowCount) || !GetVarint(in, ref.rawLength)) return false;
        if (checksums && !getFixed32(in, ref.checksum)) return false;
        if (apart && (!getKey(ref.apartKey) || !GetVarint(in, ref.apartRawLength) ||
                      !getFixed32(in, ref.apartChecksum)))
            return false;
        if (!goneParts) continue;
        uint64_t goneKey;
        if (!GetVarint(in, goneKey) || goneKey > uint64_t(INT64_MAX)) return false;
        ref.goneKey = int64_t(goneKey);
        if (ref.goneKey != 0 && (!GetVarint(in, ref.goneCount) || ref.goneCount == 0 ||
                                 !getFixed32(in, ref.goneChecksum)))
            return false;
    }
    if (!in.empty()) return false;
    out = std::move(map);
    return true;
}

Status checkApartPart(std::string_view content, const SegmentRef& ref) {
    return PartChecksum(content) == ref.apartChecksum ? Status::ok() : Status::corrupt(kSegmentChecksum);
}

Status checkGonePart(std::string_view content, const SegmentRef& ref) {
    std::vector<uint32_t> gone;
    return readGonePart(content, ref, gone);
}

Status checkHeaderPart(std::string_view header, const SegmentMap& map, CheckedHeader& out) {
    const bool compressed = !header.empty() && uint8_t(header.front()) == 0x78;
    TableContent t;
    uint64_t rowCount = 0;
    if (Status s = decodeHeader(header, map, compressed, t, rowCount); !s) return s;
    if (Status s = checkCounts(map, *t.schema, rowCount); !s) return s;
    out.compressed = compressed;
    out.schema = t.schema;
    out.rowCount = rowCount;
    return Status::ok();
}

Status checkSegment(std::string_view content, const SegmentRef& ref, const SegmentMap& map,
                    const CheckedHeader& header) {
    // A checksum that matches shows the bytes are those the writer wrote, and the writer wrote
    // only what a reader accepts: only segments of maps without checksums are read row by row.
    if (map.hasChecksums())
        return PartChecksum(content) == ref.checksum ? Status::ok() : Status::corrupt(kSegmentChecksum);
    try {
        return readSegment(content, ref, map, *header.schema, header.compressed, nullptr, 0);
    } catch (const std::exception&) {
        return Status::corrupt(kRowsDamaged);
    }
}

Status decodeStoredTable(const StoredTable& stored, bool inflate, TableState& out) {
    SegmentMap map;
    if (!decodeSegmentMap(stored.map, stored.row, map)) return Status::corrupt(kMapDamaged);
    if (map.segments.size() != stored.segments.size() ||
        (map.apartField >= 0 && stored.apartParts.size() != map.segments.size()) ||
        (!stored.goneParts.empty() && stored.goneParts.size() != map.segments.size()))
        return Status::corrupt(kSegmentsMissing);
    TableContent header;
    uint64_t rowCount = 0;
    if (Status s = decodeHeader(stored.header, map, inflate, header, rowCount); !s) return s;
    if (Status s = checkCounts(map, *header.schema, rowCount); !s) return s;

    // Row ids are handed out in stored order, one block for the whole table, so that they ascend;
    // the rows a segment holds that are gone take ids too.
    const size_t n = map.segments.size();
    uint64_t segmentRows = 0;
    for (const SegmentRef& ref : map.segments) {
        if (ref.segmentRows() > UINT64_MAX - segmentRows) return Status::corrupt(kCountsDamaged);
        segmentRows += ref.segmentRows();
    }
    const uint64_t firstId = segmentRows ? engine::reserveRowIds(segmentRows) : 1;
    if (firstId == 0) return Status::corrupt(kCountsDamaged);
    std::vector<uint64_t> firstIds(n);
    for (size_t k = 0, next = 0; k < n; next += map.segments[k].segmentRows(), ++k)
        firstIds[k] = firstId + next;

    std::vector<std::shared_ptr<Chunk>> chunks(n);
    std::vector<Status> results(n);
    const engine::Schema& schema = *header.schema;
    parallelFor(n, [&](size_t k) {
        try {
            const SegmentRef& ref = map.segments[k];
            auto chunk = std::make_shared<Chunk>();
            results[k] = readSegment(stored.segments[k], ref, map, schema, inflate, &chunk->rows,
                                     firstIds[k],
                                     map.apartField >= 0 ? std::string_view(stored.apartParts[k])
                                                         : std::string_view(),
                                     k < stored.goneParts.size() ? std::string_view(stored.goneParts[k])
                                                                 : std::string_view(),
                                     &chunk->gone);
            if (!results[k]) return;
            chunk->storedKey = ref.key;
            chunk->apartKey = ref.apartKey;
            chunk->goneKey = ref.goneKey;
            chunks[k] = std::move(chunk);
        } catch (const std::exception&) {
            results[k] = Status::corrupt(kRowsDamaged);
        }
    });
    for (const Status& s : results)
        if (!s) return s;
    // The decoding threads' memory that their rows do not hold (inflated segments) goes back:
    // no other thread would use it again. Only a table of several segments is decoded by
    // threads; after the ledger of 100,000 entries this takes under a millisecond and keeps the
    // peak of showing all its rows about 3 MiB lower.
    if (n > 1) malloc_trim(0);

    out.schema = header.schema;
    out.indexes = std::move(header.indexes);
    out.autoIncCounter = header.autoIncCounter;
    out.apartField = map.apartField;
    out.chunks = std::move(chunks);
    return Status::ok();
}

std::string encodeHeaderPart(const TableState& st, bool deflate) {
    return encodePart(
        engine::encodePacketHeader(*st.schema, st.indexes, st.autoIncCounter, st.rowCount()),
        deflate);
}

uint64_t headerRawLength(const TableState& st) {
    return engine::encodePacketHeader(*st.schema, st.indexes, st.autoIncCounter, st.rowCount())
        .size();
}

std::string encodeSegment(const engine::Schema& schema, const std::vector<engine::RowPtr>& rows,
                          bool deflate, uint64_t& rawLength, int apartField) {
    std::string raw;
    engine::encodePacketRows(schema, rows, raw, apartField);
    rawLength = raw.size();
    return encodePart(std::move(raw), deflate);
}

std::string encodeApartPart(const std::vector<engine::RowPtr>& rows, int field, bool deflate,
                            uint64_t& rawLength, const std::vector<uint32_t>& gone) {
    std::string raw;
    engine::encodeApartCells(rows, field, raw, gone);
    rawLength = raw.size();
    return encodePart(std::move(raw), deflate);
}

std::string encodeGonePart(size_t segmentRows, const std::vector<uint32_t>& gone) {
    std::string out((segmentRows + 7) / 8, '\0');
    for (uint32_t p : gone) out[p >> 3] = char(uint8_t(out[p >> 3]) | 1u << (p & 7));
    return out;
}

}  // namespace pelmora::storage
