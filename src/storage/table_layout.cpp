#include "storage/table_layout.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/packet.h"
#include "engine/zstream.h"

namespace pelmora::storage {

using engine::Chunk;
using engine::TableContent;
using engine::TableState;

namespace {

// DO NOT CHANGE: stored in data files (docs/data-file.md, "The segment map").
constexpr uint8_t kSegmentMapVersion = 2;
// Every save compresses at zlib's fastest level: a save that changes many rows (the running
// balances after a back-dated ledger entry) recompresses dozens of segments, which at the default
// level takes about three times as long for a file about 9 % smaller. Any level reads the same.
constexpr int kSaveLevelCode = 2;

// The raw bytes of a part: inflated to exactly rawLength when compressed, else as they stand.
Status partBytes(std::string_view stored, bool inflate, uint64_t rawLength, std::string& raw) {
    if (inflate) return engine::zDecompressExactly(stored, rawLength, raw);
    if (stored.size() != rawLength) return Status::corrupt("segment has another length");
    raw.assign(stored);
    return Status::ok();
}

std::string encodePart(std::string raw, bool deflate) {
    return deflate ? engine::zCompress(raw, kSaveLevelCode) : raw;
}

// The header part decoded: definitions, indexes, counter and the row count.
Status decodeHeader(std::string_view stored, bool inflate, uint64_t rawLength, TableContent& out,
                    uint64_t& rowCount) {
    std::string raw;
    if (Status s = partBytes(stored, inflate, rawLength, raw); !s) return s;
    size_t used = 0;
    if (Status s = engine::decodePacketHeader(raw, out, rowCount, used); !s) return s;
    if (used != raw.size()) return Status::corrupt("bytes after the table header");
    return Status::ok();
}

// The counts of the map agree with each other and could be held by the recorded lengths.
Status checkCounts(const SegmentMap& map, const engine::Schema& schema, uint64_t rowCount) {
    const uint64_t bitmapBytes = (uint64_t(schema.count()) + 7) / 8;
    uint64_t total = 0;
    for (const SegmentRef& ref : map.segments) {
        if (bitmapBytes == 0 ? ref.rowCount != 0 : ref.rowCount > ref.rawLength / bitmapBytes)
            return Status::corrupt("segment row count beyond its length");
        if (ref.rowCount == 0) return Status::corrupt("empty segment");
        total += ref.rowCount;
        if (total > rowCount) break;
    }
    if (total != rowCount) return Status::corrupt("segment row counts do not add up");
    return Status::ok();
}

}  // namespace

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

std::string encodeSegmentMap(const SegmentMap& map) {
    std::string out;
    out.push_back(char(kSegmentMapVersion));
    PutVarint(out, map.headerRawLength);
    PutVarint(out, map.segments.size());
    for (const SegmentRef& ref : map.segments) {
        PutVarint(out, uint64_t(ref.key));
        PutVarint(out, ref.rowCount);
        PutVarint(out, ref.rawLength);
    }
    return out;
}

bool decodeSegmentMap(std::string_view in, SegmentMap& out) {
    if (in.empty() || uint8_t(in.front()) != kSegmentMapVersion) return false;
    in.remove_prefix(1);
    uint64_t n;
    if (!GetVarint(in, out.headerRawLength) || !GetVarint(in, n) || n > in.size() / 3) return false;
    out.segments.assign(size_t(n), SegmentRef());
    for (SegmentRef& ref : out.segments) {
        uint64_t key;
        if (!GetVarint(in, key) || key == 0 || key > uint64_t(INT64_MAX)) return false;
        ref.key = int64_t(key);
        if (!GetVarint(in, ref.rowCount) || !GetVarint(in, ref.rawLength)) return false;
    }
    return in.empty();
}

Status checkHeaderPart(std::string_view header, const SegmentMap& map, uint64_t& rowCount) {
    const bool compressed = !header.empty() && uint8_t(header.front()) == 0x78;
    TableContent t;
    if (Status s = decodeHeader(header, compressed, map.headerRawLength, t, rowCount); !s) return s;
    return checkCounts(map, *t.schema, rowCount);
}

Status decodeStoredTable(const StoredTable& stored, bool inflate, TableState& out) {
    SegmentMap map;
    if (!decodeSegmentMap(stored.map, map)) return Status::corrupt("damaged segment map");
    if (map.segments.size() != stored.segments.size())
        return Status::corrupt("segments missing from the data file");
    TableContent header;
    uint64_t rowCount = 0;
    if (Status s = decodeHeader(stored.header, inflate, map.headerRawLength, header, rowCount); !s)
        return s;
    if (Status s = checkCounts(map, *header.schema, rowCount); !s) return s;

    // Row ids are handed out in stored order, one block for the whole table, so that they ascend.
    const size_t n = map.segments.size();
    const uint64_t firstId = rowCount ? engine::reserveRowIds(rowCount) : 1;
    if (firstId == 0) return Status::corrupt("too many rows");
    std::vector<uint64_t> firstIds(n);
    for (size_t k = 0, next = 0; k < n; next += map.segments[k].rowCount, ++k)
        firstIds[k] = firstId + next;

    std::vector<std::shared_ptr<Chunk>> chunks(n);
    std::vector<Status> results(n);
    const engine::Schema& schema = *header.schema;
    parallelFor(n, [&](size_t k) {
        try {
            std::string raw;
            const SegmentRef& ref = map.segments[k];
            results[k] = partBytes(stored.segments[k], inflate, ref.rawLength, raw);
            if (!results[k]) return;
            auto chunk = std::make_shared<Chunk>();
            results[k] = engine::decodePacketRows(raw, schema, ref.rowCount, chunk->rows, firstIds[k]);
            if (!results[k]) return;
            chunk->storedKey = ref.key;
            chunks[k] = std::move(chunk);
        } catch (const std::exception& e) {
            results[k] = Status::corrupt(e.what());
        }
    });
    for (const Status& s : results)
        if (!s) return s;

    out.schema = header.schema;
    out.indexes = std::move(header.indexes);
    out.autoIncCounter = header.autoIncCounter;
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
                          bool deflate, uint64_t& rawLength) {
    std::string raw;
    engine::encodePacketRows(schema, rows, raw);
    rawLength = raw.size();
    return encodePart(std::move(raw), deflate);
}

}  // namespace pelmora::storage
