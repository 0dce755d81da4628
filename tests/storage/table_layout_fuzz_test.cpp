// A small fuzzer of the stored-table decoder (header part, segment map, segments, and the table
// packet inside them): it replays the corpus in tests/fixtures/table-images and then a bounded,
// seeded number of mutations of it. Whatever the bytes, decoding ends in a result, never in an
// abort or an escaping exception; the process-wide row-id counter only moves forwards; and what
// decodes is written back and decoded again to the same cells.
//
// Corpus entries (*.stored): a byte saying whether the parts are compressed, the number of parts,
// then each part as a varint length and its bytes: the header part, the map, the segments.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "engine/packet.h"
#include "engine/zstream.h"
#include "storage/table_layout.h"

namespace pelmora::storage {
namespace {

using engine::FieldType;
using engine::RowPtr;
using engine::TableState;

struct Entry {
    std::string name;
    bool inflate = true;
    StoredTable stored;
};

std::string serialize(const Entry& e) {
    std::string out(1, char(e.inflate));
    PutVarint(out, 2 + e.stored.segments.size());
    auto part = [&](const std::string& p) {
        PutVarint(out, p.size());
        out += p;
    };
    part(e.stored.header);
    part(e.stored.map);
    for (const std::string& s : e.stored.segments) part(s);
    return out;
}

bool deserialize(std::string_view in, Entry& e) {
    uint64_t parts;
    if (in.empty()) return false;
    e.inflate = in.front() != 0;
    in.remove_prefix(1);
    if (!GetVarint(in, parts) || parts < 2) return false;
    std::vector<std::string> all;
    for (uint64_t i = 0; i < parts; ++i) {
        uint64_t n;
        if (!GetVarint(in, n) || n > in.size()) return false;
        all.emplace_back(in.substr(0, size_t(n)));
        in.remove_prefix(size_t(n));
    }
    e.stored.header = all[0];
    e.stored.map = all[1];
    e.stored.segments.assign(all.begin() + 2, all.end());
    return in.empty();
}

// The stored form of a state, its rows split into segments of `perSegment` rows.
StoredTable store(const TableState& st, bool deflate, size_t perSegment) {
    StoredTable out;
    SegmentMap map;
    map.headerRawLength = headerRawLength(st);
    out.header = encodeHeaderPart(st, deflate);
    map.headerChecksum = PartChecksum(out.header);
    const std::vector<RowPtr> rows = st.allRows();
    for (size_t i = 0; i < rows.size(); i += perSegment) {
        const std::vector<RowPtr> part(rows.begin() + long(i),
                                       rows.begin() + long(std::min(rows.size(), i + perSegment)));
        SegmentRef ref;
        ref.key = int64_t(map.segments.size() + 1);
        ref.rowCount = part.size();
        out.segments.push_back(encodeSegment(*st.schema, part, deflate, ref.rawLength));
        ref.checksum = PartChecksum(out.segments.back());
        map.segments.push_back(ref);
    }
    out.map = encodeSegmentMap(map, out.row);
    return out;
}

// The stored form of `rows` in segments of `perSegment` rows, compressed, with field `apart` kept
// apart and the rows that `gone` picks (by their index) listed beside their segments as gone.
// Every segment keeps at least one row.
StoredTable storeWithRowsGone(const engine::SchemaPtr& schema, const std::vector<RowPtr>& rows,
                              size_t perSegment, int apart, const std::function<bool(size_t)>& gone) {
    StoredTable out;
    SegmentMap map;
    map.apartField = apart;
    std::vector<RowPtr> live;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!gone(i)) live.push_back(rows[i]);
    TableState st;
    st.schema = schema;
    st.chunks = TableState::chunksOf(live);
    out.header = encodeHeaderPart(st, true);
    map.headerRawLength = headerRawLength(st);
    map.headerChecksum = PartChecksum(out.header);
    int64_t key = 1;
    for (size_t first = 0; first < rows.size(); first += perSegment) {
        const std::vector<RowPtr> segment(rows.begin() + long(first),
                                          rows.begin() + long(std::min(rows.size(), first + perSegment)));
        std::vector<RowPtr> kept;
        std::vector<uint32_t> positions;
        for (size_t p = 0; p < segment.size(); ++p) {
            if (gone(first + p)) positions.push_back(uint32_t(p));
            else kept.push_back(segment[p]);
        }
        SegmentRef ref;
        ref.key = key++;
        ref.rowCount = kept.size();
        out.segments.push_back(encodeSegment(*schema, segment, true, ref.rawLength, apart));
        ref.checksum = PartChecksum(out.segments.back());
        ref.apartKey = key++;
        out.apartParts.push_back(encodeApartPart(kept, apart, true, ref.apartRawLength, positions));
        ref.apartChecksum = PartChecksum(out.apartParts.back());
        out.goneParts.emplace_back();
        if (!positions.empty()) {
            ref.goneKey = key++;
            ref.goneCount = positions.size();
            out.goneParts.back() = encodeGonePart(segment.size(), positions);
            ref.goneChecksum = PartChecksum(out.goneParts.back());
        }
        map.segments.push_back(ref);
    }
    out.map = encodeSegmentMap(map, out.row);
    return out;
}

std::vector<Entry> loadCorpus() {
    std::vector<Entry> corpus;
    const QDir dir(PELMORA_FIXTURES_DIR "/table-images");
    for (const QString& name : dir.entryList({"*.stored"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        Entry e;
        e.name = name.toStdString();
        EXPECT_TRUE(deserialize(std::string_view(bytes.constData(), size_t(bytes.size())), e)) << e.name;
        corpus.push_back(std::move(e));
    }
    return corpus;
}

// Decodes one entry with every check of the harness; true when it decoded.
bool decodeChecked(const Entry& e) {
    const uint64_t before = engine::newRowId();
    TableState st;
    const Status s = decodeStoredTable(e.stored, e.inflate, st);
    if (!e.inflate) {
        // The plain parts joined are a whole packet: its decoder gets the same bytes.
        std::string packet = e.stored.header;
        for (const std::string& seg : e.stored.segments) packet += seg;
        engine::TableContent t;
        (void)engine::decodePacket(packet, t);
    }
    EXPECT_GT(engine::newRowId(), before) << "the row-id counter moved backwards";
    if (!s) return false;

    // What decoded is written back and decodes to the same cells.
    TableState again;
    EXPECT_TRUE(decodeStoredTable(store(st, e.inflate, 7), e.inflate, again));
    const std::vector<RowPtr> a = st.allRows(), b = again.allRows();
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_TRUE(a[i]->sameCells(*b[i]));
    return true;
}

// One to three random changes: of bytes, lengths or counts, of the order or number of segments,
// or of the raw bytes inside a compressed part (recompressed, so the damage reaches the packet
// decoder).
Entry mutate(const Entry& original, std::mt19937_64& rng) {
    Entry e = original;
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    const int changes = 1 + int(pick(3));
    for (int c = 0; c < changes; ++c) {
        std::vector<std::string*> parts{&e.stored.header, &e.stored.map};
        for (auto* list : {&e.stored.segments, &e.stored.apartParts, &e.stored.goneParts})
            for (std::string& s : *list) parts.push_back(&s);
        std::string& p = *parts[pick(parts.size())];
        switch (pick(9)) {
            case 0:
                if (!p.empty()) p[pick(p.size())] ^= char(1 << pick(8));
                break;
            case 1:
                if (!p.empty()) p[pick(p.size())] = char(rng());
                break;
            case 2:
                p.resize(pick(p.size() + 1));
                break;
            case 3:
                p.insert(pick(p.size() + 1), std::string(1 + pick(8), char(rng())));
                break;
            case 4:
                if (!e.stored.segments.empty())
                    e.stored.segments.erase(e.stored.segments.begin() + long(pick(e.stored.segments.size())));
                break;
            case 5:
                if (e.stored.segments.size() > 1)
                    std::swap(e.stored.segments[0], e.stored.segments[1 + pick(e.stored.segments.size() - 1)]);
                break;
            case 6:
                p.clear();
                break;
            case 7:  // a large varint somewhere: counts and lengths beyond anything stored
                if (!p.empty()) p.replace(pick(p.size()), 1, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x3F");
                break;
            default: {
                std::string raw;
                if (!e.inflate || !engine::zDecompress(p, raw) || raw.empty()) break;
                raw[pick(raw.size())] = char(rng());
                if (pick(2)) raw.resize(pick(raw.size()));
                p = engine::zCompress(raw, 3);
            }
        }
    }
    return e;
}

TEST(TableImageFuzz, DamagedStoredTablesNeverCrashNorMoveTheRowIdCounterBack) {
    std::vector<Entry> corpus = loadCorpus();
    ASSERT_GE(corpus.size(), 5u);
    {
        // A table that keeps a field apart and whose segments hold rows gone (every third row).
        const auto schema = std::make_shared<const engine::Schema>(std::vector<engine::FieldDef>{
            {"ID", FieldType::Integer}, {"Name", FieldType::String, 8}, {"Money", FieldType::Currency}});
        std::vector<RowPtr> rows;
        for (int i = 0; i < 40; ++i) {
            const engine::Value money = i % 5 ? engine::Value(i * 0.5) : engine::Value();
            rows.push_back(engine::Row::make(*schema, {engine::Value(int64_t(i)), engine::Value(std::to_string(i)), money},
                                             engine::newRowId()));
        }
        corpus.push_back({"rows gone (made here)", true,
                          storeWithRowsGone(schema, rows, 9, 2, [](size_t i) { return i % 3 == 1; })});
        ASSERT_TRUE(decodeChecked(corpus.back()));
    }
    int decoded = 0;
    for (const Entry& e : corpus) decoded += decodeChecked(e);
    EXPECT_GE(decoded, 4);  // the sound tables of the corpus and the one made here

    std::mt19937_64 rng(20261212);
    constexpr int kMutationsPerEntry = 300;
    int mutantsDecoded = 0;
    for (const Entry& e : corpus)
        for (int i = 0; i < kMutationsPerEntry; ++i) {
            SCOPED_TRACE(e.name + " mutation " + std::to_string(i));
            mutantsDecoded += decodeChecked(mutate(e, rng));
            if (HasFailure()) return;
        }
    // Changed cells that still make a valid table reach the round trip too.
    EXPECT_GT(mutantsDecoded, 20);
}

TEST(TableImageFuzz, ReservingMoreRowIdsThanExistLeavesTheCounterWhereItWas) {
    const uint64_t before = engine::newRowId();
    EXPECT_EQ(engine::reserveRowIds(std::numeric_limits<uint64_t>::max()), 0u);
    EXPECT_EQ(engine::reserveRowIds(std::numeric_limits<uint64_t>::max() - before), 0u);
    EXPECT_EQ(engine::newRowId(), before + 1);
    EXPECT_EQ(engine::reserveRowIds(10), before + 2);
    EXPECT_EQ(engine::newRowId(), before + 12);
}

// A segment that holds rows deleted since it was written: they are read and checked as the
// others and left out of the table; a list of them that does not fit its entry or its segment
// makes the table damaged.
TEST(TableImageFuzz, RowsListedGoneAreLeftOutAndAListThatDoesNotFitIsDamage) {
    const auto schema = std::make_shared<const engine::Schema>(
        std::vector<engine::FieldDef>{{"ID", FieldType::Integer}, {"Money", FieldType::Currency}});
    std::vector<RowPtr> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(engine::Row::make(*schema, {engine::Value(int64_t(i)), engine::Value(i * 1.5)}, uint64_t(i + 1)));
    TableState st;
    st.schema = schema;
    st.chunks = TableState::chunksOf(rows);
    // The segment of ten rows as written, with rows 2 and 9 gone since.
    const std::vector<uint32_t> gone = {2, 9};
    TableState live = st;
    live.chunks = TableState::chunksOf({rows[0], rows[1], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8]});
    auto stored = [&](std::string gonePart, uint64_t goneCount) {
        StoredTable out;
        SegmentMap map;
        map.apartField = 1;
        out.header = encodeHeaderPart(live, true);
        map.headerRawLength = headerRawLength(live);
        map.headerChecksum = PartChecksum(out.header);
        SegmentRef ref;
        ref.key = 1;
        ref.rowCount = 8;
        out.segments.push_back(encodeSegment(*schema, rows, true, ref.rawLength, 1));
        ref.checksum = PartChecksum(out.segments[0]);
        ref.apartKey = 2;
        out.apartParts.push_back(encodeApartPart(live.chunks[0]->rows, 1, true, ref.apartRawLength, gone));
        ref.apartChecksum = PartChecksum(out.apartParts[0]);
        ref.goneKey = 3;
        ref.goneCount = goneCount;
        ref.goneChecksum = PartChecksum(gonePart);
        out.goneParts.push_back(std::move(gonePart));
        map.segments.push_back(ref);
        out.map = encodeSegmentMap(map, out.row);
        return out;
    };
    const std::string sound = encodeGonePart(10, gone);
    ASSERT_EQ(sound, std::string("\x04\x02", 2));

    TableState read;
    ASSERT_TRUE(decodeStoredTable(stored(sound, 2), true, read));
    ASSERT_EQ(read.chunks.size(), 1u);
    EXPECT_EQ(read.chunks[0]->gone, gone);
    EXPECT_EQ(read.chunks[0]->goneKey, 3);
    const std::vector<RowPtr> got = read.allRows();
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i]->sameCells(*live.chunks[0]->rows[i])) << i;
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const RowPtr& a, const RowPtr& b) { return a->rowId() < b->rowId(); }));

    const struct {
        const char* what;
        std::string part;
        uint64_t count;
    } damaged[] = {
        {"a row more gone than the entry counts", std::string("\x05\x02", 2), 2},
        {"a row fewer", std::string("\x04\x00", 2), 2},
        {"a bit past the segment's rows", std::string("\x04\x10", 2), 2},
        {"a byte short", std::string("\x04", 1), 1},
        {"a byte too many", std::string("\x04\x02\x00", 3), 2},
        {"a list its entry counts as empty", sound, 0},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        TableState out;
        EXPECT_EQ(decodeStoredTable(stored(d.part, d.count), true, out).code(), Status::Code::Corrupt);
    }
    // A part whose bytes changed after its checksum was taken.
    StoredTable changed = stored(sound, 2);
    changed.goneParts[0] = std::string("\x06\x02", 2);
    TableState out;
    EXPECT_EQ(decodeStoredTable(changed, true, out).code(), Status::Code::Corrupt);
    // The full check finds it by the checksum.
    SegmentMap map;
    ASSERT_TRUE(decodeSegmentMap(changed.map, changed.row, map));
    EXPECT_EQ(checkGonePart(changed.goneParts[0], map.segments[0]).code(), Status::Code::Corrupt);
    EXPECT_TRUE(checkGonePart(sound, map.segments[0]));
}

// An entry whose row count and gone count add up past 2^64, with every checksum right: the counts
// are damage, and the gone part's check says so rather than reserve what the entry claims.
TEST(TableImageFuzz, GoneCountsThatWrapAreDamageNotAnException) {
    const auto schema = std::make_shared<const engine::Schema>(
        std::vector<engine::FieldDef>{{"ID", FieldType::Integer}});
    const uint64_t half = uint64_t(1) << 63;
    const std::string rawHeader = engine::encodePacketHeader(*schema, {}, 0, half);
    const std::string header = engine::zCompress(rawHeader, 2);
    SegmentMap map;
    map.headerRawLength = rawHeader.size();
    map.headerChecksum = PartChecksum(header);
    SegmentRef ref;
    ref.key = 1;
    ref.rowCount = half;
    ref.rawLength = UINT64_MAX;
    const std::string segment = "x";
    ref.checksum = PartChecksum(segment);
    ref.goneKey = 2;
    ref.goneCount = half + 5;  // rowCount + goneCount == 5 (mod 2^64)
    const std::string gonePart("\x1f", 1);
    ref.goneChecksum = PartChecksum(gonePart);
    map.segments.push_back(ref);
    StoredTable stored;
    stored.header = header;
    stored.map = encodeSegmentMap(map, stored.row);
    stored.segments = {segment};
    stored.goneParts = {gonePart};
    SegmentMap decoded;
    ASSERT_TRUE(decodeSegmentMap(stored.map, stored.row, decoded));
    // The full check's steps, in its order: the header part with the map's counts, then each part.
    CheckedHeader checked;
    EXPECT_FALSE(checkHeaderPart(stored.header, decoded, checked)) << "counts that wrap accepted";
    EXPECT_NO_THROW({
        const Status s = checkGonePart(gonePart, decoded.segments[0]);
        EXPECT_FALSE(s);
    });
    TableState out;
    EXPECT_EQ(decodeStoredTable(stored, true, out).code(), Status::Code::Corrupt);
}

// Writes the corpus: run with --gtest_also_run_disabled_tests and PELMORA_CORPUS_OUT set to the
// folder. Its sound tables hold every field type, nulls, Chinese texts and blobs; the damaged
// ones are what once broke the decoder.
TEST(TableImageFuzz, DISABLED_WriteCorpus) {
    const QString out = qEnvironmentVariable("PELMORA_CORPUS_OUT");
    ASSERT_FALSE(out.isEmpty());
    TableState st;
    st.schema = std::make_shared<engine::Schema>(std::vector<engine::FieldDef>{
        {"RecordID", FieldType::AutoInc, 0, true},
        {"Name", FieldType::String, 20},
        {"Count", FieldType::Integer, 0},
        {"Small", FieldType::SmallInt, 0},
        {"Money", FieldType::Currency, 0},
        {"Rate", FieldType::Float, 0},
        {"Day", FieldType::Date, 0},
        {"At", FieldType::DateTime, 0},
        {"Time", FieldType::Time, 0},
        {"Done", FieldType::Boolean, 0},
        {"Data", FieldType::Blob, 0},
        {"Memo", FieldType::Memo, 0}});
    st.indexes = {{"ix", "Name;RecordID", "RecordID"}};
    std::vector<RowPtr> rows;
    for (int i = 0; i < 30; ++i) {
        using engine::Value;
        std::vector<Value> v = {Value(int64_t(i + 1)),
                                Value(std::string("\xca\xd5\xd6\xa7") + std::to_string(i)),
                                Value(int64_t(i * 1000 - 7)),
                                Value(int64_t(-i)),
                                Value(i * 1.25),
                                Value(-0.0),
                                Value(45000.0 + i),
                                Value(45000.5 + i),
                                Value(0.25),
                                Value(i % 2 == 0),
                                Value(std::string(size_t(i), char(i))),
                                Value(std::string(size_t(i * 3), 'm'))};
        if (i % 4 == 0) v[size_t(1 + i % 11)] = Value();
        rows.push_back(engine::Row::make(*st.schema, v, engine::newRowId()));
    }
    st.chunks = TableState::chunksOf(rows);
    st.autoIncCounter = 30;

    auto write = [&](const std::string& name, const Entry& e) {
        QFile f(out + "/" + QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = serialize(e);
        f.write(bytes.data(), qint64(bytes.size()));
    };
    Entry compressed{"", true, store(st, true, 8)};
    write("compressed.stored", compressed);
    write("plain.stored", Entry{"", false, store(st, false, 8)});
    TableState empty;
    empty.schema = st.schema;
    write("empty.stored", Entry{"", true, store(empty, true, 8)});
    TableState noFields;
    noFields.schema = std::make_shared<engine::Schema>(std::vector<engine::FieldDef>{});
    write("no-fields.stored", Entry{"", true, store(noFields, true, 8)});

    // An empty header part with a map of segments once aborted the program.
    Entry emptyHeader = compressed;
    emptyHeader.stored.header.clear();
    write("empty-header.stored", emptyHeader);
    // A header claiming an enormous row count, its map agreeing, once moved the row-id counter
    // backwards.
    Entry huge = compressed;
    SegmentMap map;
    ASSERT_TRUE(decodeSegmentMap(huge.stored.map, huge.stored.row, map));
    const uint64_t enormous = std::numeric_limits<uint64_t>::max() - 5;
    map.segments[0].rowCount = enormous - (30 - map.segments[0].rowCount);
    const std::string raw = engine::encodePacketHeader(*st.schema, st.indexes, 30, enormous);
    map.headerRawLength = raw.size();
    huge.stored.header = engine::zCompress(raw, 3);
    map.headerChecksum = PartChecksum(huge.stored.header);
    huge.stored.map = encodeSegmentMap(map, huge.stored.row);
    write("huge-row-count.stored", huge);
}

}  // namespace
}  // namespace pelmora::storage
