/*
 * Turns a table's definitions, counter and rows into one byte string and back. The header holds
 * the magic, a two-byte little-endian version, field and index definitions, the zigzagged
 * auto-increment counter and the row count; each row then holds a null bitmap followed by its
 * non-null cells in field order. Writers size a buffer for the worst case, write through Out with
 * no bounds checks, then trim it. Readers go through In, which checks bounds on every read, and
 * they reject counts the remaining bytes could not hold before allocating anything. One float
 * field's cells may be stored apart, as a bitmap plus doubles, and merged back into each row while
 * decoding.
 */
#include "engine/packet.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "base/status.h"

namespace pelmora::engine {

namespace {

// Flag bits of a field definition. DO NOT CHANGE: stored in data files.
constexpr uint8_t kFieldRequired = 0x01;
// readHeader rejects a field definition that has any flag bit outside this mask set.
constexpr uint8_t kKnownFieldFlags = kFieldRequired;

// The smallest encodings, used to reject counts that the remaining bytes could not hold before
// anything is allocated for them: a field definition is at least an empty name, a type code, a
// size and the flags; an index definition three empty texts.
constexpr size_t kMinFieldDefBytes = 4;
// Each empty text costs one byte, a zero-length varint. So a field definition takes name, type,
// size and flags, 4 bytes at least, and an index definition takes three texts, 3 bytes.
constexpr size_t kMinIndexDefBytes = 3;

// How a field's cells are encoded and which values are accepted.
enum class CellKind : uint8_t { Int32, Int16, Bool, Float, Bytes };

// Types not listed here become Bytes when isBytesType says so and Float otherwise, so
// canStoreApart accepts exactly the types that land in Float.
CellKind cellKind(FieldType t) {
    switch (t) {
        case FieldType::SmallInt:
            return CellKind::Int16;
        case FieldType::Integer:
        case FieldType::AutoInc:
            return CellKind::Int32;
        case FieldType::Boolean:
            return CellKind::Bool;
        default:
            return isBytesType(t) ? CellKind::Bytes : CellKind::Float;
    }
}

// Whether an integer cell holds a value its field type allows.
bool fitsKind(CellKind k, int64_t v) {
    // Float and Bytes have no integer range and fall through to true. A boolean cell decoded as 2
    // fails here and is reported as damage.
    switch (k) {
        case CellKind::Int32:
            return v >= INT32_MIN && v <= INT32_MAX;
        case CellKind::Int16:
            return v >= INT16_MIN && v <= INT16_MAX;
        case CellKind::Bool:
            return v == 0 || v == 1;
        default:
            return true;
    }
}

// Computed once per encode or decode, so the per-cell loops index a vector instead of mapping each
// field's type again.
std::vector<CellKind> cellKinds(const Schema& schema) {
    std::vector<CellKind> kinds(size_t(schema.count()));
    for (int f = 0; f < schema.count(); ++f) kinds[size_t(f)] = cellKind(schema.at(f).type);
    return kinds;
}

// Maps signed values to unsigned ones that stay small for small magnitudes, so varints stay short:
// 0→0, -1→1, 1→2, -2→3. unzigzag inverts it, e.g. 3 → 1 ^ -1 = -2.
uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

// Swapping is its own inverse, so the same call converts to and from the stored order. The loop
// moves byte i to byte 7 - i.
uint64_t toLittleEndian(uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xff) << (56 - 8 * i);
    return r;
}

// ---- writing ----

// Writes into memory that the caller has sized for the worst case.
struct Out {
    // Next byte to write. Nothing checks it against the end, so every caller adds kMaxVarintBytes
    // per varint and the full length of every text to its bound.
    char* p;

    void byte(uint8_t b) { *p++ = char(b); }
    // Seven bits per byte, lowest group first, high bit set on every byte but the last: 300 → 0xAC
    // 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            *p++ = char(uint8_t(v) | 0x80);
            v >>= 7;
        }
        *p++ = char(v);
    }
    void raw(const void* data, size_t n) {
        // memcpy must not get a null pointer even for zero bytes, and an empty string_view may
        // carry one.
        if (n) std::memcpy(p, data, n);
        p += n;
    }
    void text(std::string_view s) {
        varint(s.size());
        raw(s.data(), s.size());
    }
    void float64(double d) {
        const uint64_t le = toLittleEndian(std::bit_cast<uint64_t>(d));
        raw(&le, 8);
    }
};

// 64 bits in groups of 7 need 10 bytes.
constexpr size_t kMaxVarintBytes = 10;

// Worst-case bytes of a text: a full-length varint plus the characters.
size_t textBound(std::string_view s) { return kMaxVarintBytes + s.size(); }

// ---- reading ----

// Reads from [p, end). Every read checks the bounds first; a failed read leaves the position
// unspecified, and the caller gives up.
struct In {
    const uint8_t* p;
    const uint8_t* end;

    size_t left() const { return size_t(end - p); }

    // Single-byte values take the fast path; longer ones fall into the loop.
    bool varint(uint64_t& v) {
        if (p != end && *p < 0x80) {
            v = *p++;
            return true;
        }
        uint64_t r = 0;
        for (int i = 0; i < int(kMaxVarintBytes); ++i) {
            if (p == end) return false;
            const uint8_t b = *p++;
            // The tenth byte holds the 64th bit only.
            if (i == int(kMaxVarintBytes) - 1 && b > 1) return false;
            r |= uint64_t(b & 0x7f) << (7 * i);
            if (b < 0x80) {
                v = r;
                return true;
            }
        }
        return false;
    }
    bool byte(uint8_t& b) {
        if (p == end) return false;
        b = *p++;
        return true;
    }
    // data points into the packet itself and is valid only while the caller's bytes live.
    bool bytes(size_t n, const char*& data) {
        if (left() < n) return false;
        data = reinterpret_cast<const char*>(p);
        p += n;
        return true;
    }
    bool text(std::string& s) {
        uint64_t n;
        const char* data;
        // n is compared with left() before the cast, so a 64-bit length cannot wrap to a small
        // size_t on a 32-bit build and pass bytes().
        if (!varint(n) || n > left() || !bytes(size_t(n), data)) return false;
        s.assign(data, size_t(n));
        return true;
    }
    bool float64(double& d) {
        const char* data;
        if (!bytes(8, data)) return false;
        uint64_t le;
        std::memcpy(&le, data, 8);
        d = std::bit_cast<double>(toLittleEndian(le));
        return true;
    }
};

Status damaged(const char* what) { return Status::corrupt(std::string("table packet: ") + what); }

// Rows are counted from 1 in the message: position 0 is reported as "row 1".
Status damagedRow(uint64_t row, const char* what) {
    return Status::corrupt("table packet: row " + std::to_string(row + 1) + ": " + what);
}

// Fills t only after every field of the header has been read and checked. rowCount is set on
// success, and also on some failures, where callers ignore it.
Status readHeader(In& in, TableContent& t, uint64_t& rowCount) {
    const char* magic;
    if (!in.bytes(4, magic) || std::memcmp(magic, kPacketMagic, 4) != 0)
        return damaged("not a table packet");
    const char* version;
    if (!in.bytes(2, version)) return damaged("truncated header");
    // The two bytes are little-endian: 0x01 0x00 gives version 1.
    const unsigned v = unsigned(uint8_t(version[0])) | unsigned(uint8_t(version[1])) << 8;
    if (v != kPacketVersion) return damaged("unknown format version");

    uint64_t fieldCount;
    if (!in.varint(fieldCount)) return damaged("truncated header or overlong number");
    // With 20 bytes left, at most 5 field definitions can follow. A count of a billion is rejected
    // here before a billion FieldDefs are allocated.
    if (fieldCount > in.left() / kMinFieldDefBytes) return damaged("field count past the end");
    std::vector<FieldDef> fields(static_cast<size_t>(fieldCount));
    for (FieldDef& fd : fields) {
        uint8_t type, flags;
        uint64_t size;
        if (!in.text(fd.name) || !in.byte(type) || !in.varint(size) || !in.byte(flags))
            return damaged("truncated field definition");
        if (!isValidFieldType(type)) return damaged("unknown field type code");
        // The size is kept as an int, so anything above INT_MAX is damage rather than a silent
        // wrap.
        if (size > uint64_t(INT_MAX)) return damaged("field size out of range");
        if ((flags & ~kKnownFieldFlags) != 0) return damaged("unknown field flags");
        fd.type = FieldType(type);
        fd.size = int(size);
        fd.required = (flags & kFieldRequired) != 0;
    }

    uint64_t indexCount;
    if (!in.varint(indexCount)) return damaged("truncated header or overlong number");
    // Same guard as for fields: 3 bytes per index definition at least.
    if (indexCount > in.left() / kMinIndexDefBytes) return damaged("index count past the end");
    std::vector<IndexDef> indexes(static_cast<size_t>(indexCount));
    for (IndexDef& ix : indexes)
        if (!in.text(ix.name) || !in.text(ix.fields) || !in.text(ix.descFields))
            return damaged("truncated index definition");

    uint64_t counter;
    if (!in.varint(counter) || !in.varint(rowCount))
        return damaged("truncated header or overlong number");

    // Schema's constructor throws EngineError for definitions it refuses; that becomes a corrupt
    // status instead of escaping the decoder.
    try {
        t.schema = std::make_shared<const Schema>(std::move(fields));
    } catch (const EngineError& e) {
        return damaged(e.what());
    }
    t.indexes = std::move(indexes);
    // The counter is zigzagged on write, so a negative counter reads back unchanged.
    t.autoIncCounter = unzigzag(counter);
    t.rows.clear();
    return Status::ok();
}

// One decoded cell, pointing into the packet for bytes cells.
union Cell {
    int64_t i;
    double d;
    struct {
        const char* data;
        uint32_t len;
    } b;
};

// The cells of a field stored apart, read in row order after their bytes were checked whole.
struct ApartReader {
    // Set only once open succeeds; the other members are meaningful only then too.
    int field = -1;
    const uint8_t* bitmap = nullptr;
    const char* cells = nullptr;

    // Checks the whole apart buffer before any row is read, so next() can read without bounds
    // checks. Example: rowCount 10 gives 2 bitmap bytes. With rows 2 and 9 null, 16 - 2 = 14 clear
    // bits are counted, the 6 unused bits are subtracted to give 8, and the bytes must total 2 +
    // 64.
    Status open(const ApartCells& apart, const Schema& schema, uint64_t rowCount) {
        if (apart.field < 0 || apart.field >= schema.count() || !canStoreApart(schema.at(apart.field).type))
            return damaged("no number field to store apart");
        const uint64_t bitmapBytes = (rowCount + 7) / 8;
        if (apart.bytes.size() < bitmapBytes) return damaged("apart cells cut short");
        bitmap = reinterpret_cast<const uint8_t*>(apart.bytes.data());
        // For rowCount 10 the mask is 0xFF << 2 = 0xFC, the six bits past the last row.
        if (rowCount % 8 != 0 && (bitmap[bitmapBytes - 1] & uint8_t(0xFF << (rowCount % 8))) != 0)
            return damaged("unused null bits of apart cells set");
        uint64_t cellCount = 0;
        for (uint64_t i = 0; i < bitmapBytes; ++i) cellCount += 8 - std::popcount(bitmap[i]);
        cellCount -= bitmapBytes * 8 - rowCount;  // the unused bits are clear, so counted as cells
        if (apart.bytes.size() - bitmapBytes != cellCount * 8)
            return damaged("apart cells of another length than their rows need");
        field = apart.field;
        cells = apart.bytes.data() + bitmapBytes;
        return Status::ok();
    }
    // Bit r % 8 of byte r / 8; a set bit means the cell is null.
    bool isNull(uint64_t r) const { return (bitmap[r >> 3] >> (r & 7) & 1) != 0; }
    // Relies on open having matched the cell count to the bytes, and on being called once per
    // non-null row, in row order.
    double next() {
        uint64_t le;
        std::memcpy(&le, cells, 8);
        cells += 8;
        return std::bit_cast<double>(toLittleEndian(le));
    }
};

// Cells read ahead of building their rows: rows are read in runs of about this many cells.
constexpr size_t kRunCells = 16384;

// Reads exactly rowCount rows, which must take all of in, appending them to *out; with out null
// the rows are only checked, nothing is allocated for them. The cells of a run of rows are read
// first, then the run's rows are built into one block of just their size (RowArena). The rows at
// the ascending positions `skip` are read and checked but not built.
Status readRows(In& in, const Schema& schema, uint64_t rowCount, std::vector<RowPtr>* out,
                uint64_t firstRowId = 0, const ApartCells* apart = nullptr,
                const std::vector<uint32_t>* skip = nullptr) {
    const uint32_t n = uint32_t(schema.count());
    // Every row takes at least its bitmap. With 10 fields that is 2 bytes, so 100 bytes left allow
    // at most 50 rows, which caps the reservations below.
    const size_t bitmapBytes = (n + 7) / 8;
    // Every row takes at least its null bitmap; a table without fields has no rows.
    if (n == 0 ? rowCount != 0 : rowCount > in.left() / bitmapBytes)
        return damaged("row count larger than the packet could hold");
    // The apart buffer is checked before any row, so damage there fails without reading rows.
    ApartReader apartCells;
    if (apart) {
        if (Status s = apartCells.open(*apart, schema, rowCount); !s) return s;
    }

    const std::vector<CellKind> kinds = cellKinds(schema);
    // Bits of the last bitmap byte beyond the last field must be clear.
    const uint8_t padding = n % 8 == 0 ? 0 : uint8_t(0xFF << (n % 8));
    // Rows per run are about kRunCells / fields, at least 1 and at most rowCount. With 10 fields
    // that is 1638 rows; with 20000 fields it would be 0, so it becomes 1. The cell buffer thus
    // stays near 16384 cells.
    const size_t runRows = size_t(std::max<uint64_t>(
        1, std::min<uint64_t>(rowCount, kRunCells / std::max<uint32_t>(n, 1))));
    std::vector<Cell> cells(runRows * n);
    std::vector<const uint8_t*> bitmaps(runRows);
    std::vector<uint32_t> tails(runRows);
    // Each run's rows are built into one block, reserved to their summed footprint.
    RowArena arena;
    // Rows already in out are kept; fail cuts out back to this size.
    const size_t before = out ? out->size() : 0;
    const size_t skipped = skip ? skip->size() : 0;
    // Every skipped position must be a row of the packet, so more skips than rows is damage.
    if (skipped > rowCount) return damaged("more rows left out than the packet holds");
    if (out) out->reserve(before + size_t(rowCount) - skipped);
    // Whether row r is one of `skip`; asked for ascending rows, once each.
    auto nextSkip = skip ? skip->begin() : std::vector<uint32_t>::const_iterator();
    auto isSkipped = [&](uint64_t r) {
        if (!skip || nextSkip == skip->end() || *nextSkip != r) return false;
        ++nextSkip;
        return true;
    };
    // Per row of the run: whether it becomes a row, decided in the first pass.
    std::vector<char> built(runRows);

    auto fail = [&](uint64_t row, const char* what) {
        if (out) out->resize(before);
        return damagedRow(row, what);
    };

    // Two passes per run. The first reads and checks every cell, so a damaged row fails before any
    // row of its run is built; the second builds rows from the decoded cells.
    for (uint64_t first = 0; first < rowCount; first += runRows) {
        const size_t count = size_t(std::min<uint64_t>(runRows, rowCount - first));
        size_t footprint = 0;
        for (size_t k = 0; k < count; ++k) {
            const uint64_t r = first + k;
            const char* bitmapData;
            if (!in.bytes(bitmapBytes, bitmapData)) return fail(r, "truncated");
            const auto* bitmap = reinterpret_cast<const uint8_t*>(bitmapData);
            if (padding != 0 && (bitmap[bitmapBytes - 1] & padding) != 0)
                return fail(r, "unused null bits set");
            // The row's own cell of the apart field must be null (bit set); its value comes only
            // from the apart buffer.
            if (apart && !(bitmap[apartCells.field >> 3] >> (apartCells.field & 7) & 1))
                return fail(r, "a cell stored apart is in the row too");

            Cell* row = cells.data() + k * n;
            uint64_t tailBytes = 0;
            for (uint32_t f = 0; f < n; ++f) {
                // A set null bit means the cell has no bytes in the packet.
                if (bitmap[f >> 3] >> (f & 7) & 1) continue;
                Cell& c = row[f];
                switch (kinds[f]) {
                    case CellKind::Int32:
                    case CellKind::Int16:
                    case CellKind::Bool: {
                        uint64_t u;
                        if (!in.varint(u)) return fail(r, "truncated or overlong integer");
                        c.i = unzigzag(u);
                        if (!fitsKind(kinds[f], c.i))
                            return fail(r, "integer out of the field type's range");
                        break;
                    }
                    case CellKind::Float:
                        if (!in.float64(c.d)) return fail(r, "truncated number");
                        break;
                    case CellKind::Bytes: {
                        uint64_t len;
                        // len is checked against left() first, so the cast is exact and the
                        // bytes() call below cannot fail.
                        if (!in.varint(len) || len > in.left()) return fail(r, "text past the end");
                        tailBytes += len;
                        // A row's bytes length is kept as a uint32_t in tails, so a total over
                        // UINT32_MAX is rejected.
                        if (tailBytes > UINT32_MAX) return fail(r, "row too long");
                        in.bytes(size_t(len), c.b.data);
                        c.b.len = uint32_t(len);
                        break;
                    }
                }
            }
            bitmaps[k] = bitmap;
            tails[k] = uint32_t(tailBytes);
            // Called exactly once per row, in ascending order, as isSkipped requires.
            built[k] = !isSkipped(r);
            if (out && built[k]) footprint += RowArena::footprint(schema.rowLayout(tails[k], false), tails[k]);
        }

        // When only checking, nothing is built. The apart cells were already checked whole in
        // open.
        if (!out) continue;
        arena.reserve(footprint);
        for (size_t k = 0; k < count; ++k) {
            const uint64_t r = first + k;
            if (!built[k]) {
                // A skipped row still consumes its apart cell, so the rows after it get theirs.
                if (apart && !apartCells.isNull(r)) apartCells.next();
                continue;
            }
            const uint8_t* bitmap = bitmaps[k];
            const Cell* row = cells.data() + k * n;
            // firstRowId + r counts skipped rows too, so they still take their ids. With
            // firstRowId 0, each row asks newRowId for a fresh one.
            RowWriter w(schema.rowLayout(tails[k], false), tails[k],
                        firstRowId ? firstRowId + r : newRowId(), &arena);
            for (uint32_t f = 0; f < n; ++f) {
                if (bitmap[f >> 3] >> (f & 7) & 1) continue;
                const Cell& c = row[f];
                switch (kinds[f]) {
                    case CellKind::Float:
                        w.setFloat(int(f), c.d);
                        break;
                    case CellKind::Bytes:
                        w.setBytes(int(f), c.b.data, c.b.len);
                        break;
                    default:
                        w.setInt(int(f), c.i);
                        break;
                }
            }
            // The apart value is set after the row's own cells; the row's own cell of that field
            // was null.
            if (apart && !apartCells.isNull(r)) w.setFloat(apartCells.field, apartCells.next());
            out->push_back(w.finish());
        }
    }
    // Leftover bytes mean the row count and the bytes disagree, and the rows appended so far are
    // dropped.
    if (in.left() != 0) {
        if (out) out->resize(before);
        return damaged("bytes after the last row");
    }
    return Status::ok();
}

}  // namespace

std::string encodePacketHeader(const Schema& schema, const std::vector<IndexDef>& indexes,
                               int64_t autoIncCounter, uint64_t rowCount) {
    // A row count without fields could not be read back: readRows accepts only 0 rows when there
    // are no fields.
    if (schema.count() == 0 && rowCount != 0) throw EngineError("rows in a table without fields");
    // Magic 4 + version 2 + four varints (field count, index count, counter, row count). Each
    // field adds its name, its type and flag bytes and its size varint.
    size_t bound = 4 + 2 + 4 * kMaxVarintBytes;
    for (const FieldDef& fd : schema.fields()) bound += textBound(fd.name) + 2 + kMaxVarintBytes;
    for (const IndexDef& ix : indexes)
        bound += textBound(ix.name) + textBound(ix.fields) + textBound(ix.descFields);

    std::string s(bound, '\0');
    Out o{s.data()};
    o.raw(kPacketMagic, 4);
    o.byte(uint8_t(kPacketVersion & 0xff));
    o.byte(uint8_t(kPacketVersion >> 8));
    o.varint(uint64_t(schema.count()));
    for (const FieldDef& fd : schema.fields()) {
        // Thrown mid-write, but s is local, so nothing partial escapes.
        if (fd.size < 0) throw EngineError("negative size of field " + fd.name);
        o.text(fd.name);
        o.byte(uint8_t(fd.type));
        o.varint(uint64_t(fd.size));
        o.byte(fd.required ? kFieldRequired : 0);
    }
    o.varint(indexes.size());
    for (const IndexDef& ix : indexes) {
        o.text(ix.name);
        o.text(ix.fields);
        o.text(ix.descFields);
    }
    o.varint(zigzag(autoIncCounter));
    o.varint(rowCount);
    // Trims the worst-case buffer to the bytes actually written.
    s.resize(size_t(o.p - s.data()));
    return s;
}

bool canStoreApart(FieldType t) { return cellKind(t) == CellKind::Float; }

// Walks packet positions p and rows r together; a gone position gets a null bit and consumes no
// row. Example: rows A, B with gone {1} gives count 3, where p0 is A, p1 is null and p2 is B, so
// the bitmap byte is 0x02.
void encodeApartCells(const std::vector<RowPtr>& rows, int field, std::string& out,
                      const std::vector<uint32_t>& gone) {
    const size_t count = rows.size() + gone.size();
    // Only the last entry is checked, which covers all of them when gone is ascending.
    if (!gone.empty() && gone.back() >= count) throw EngineError("a gone row past the packet's rows");
    const size_t bitmapBytes = (count + 7) / 8;
    const size_t start = out.size();
    // Sized as if every row's cell were non-null; trimmed at the end to what was written.
    out.resize(start + bitmapBytes + rows.size() * 8);
    auto* bitmap = reinterpret_cast<uint8_t*>(out.data() + start);
    std::memset(bitmap, 0, bitmapBytes);
    Out o{out.data() + start + bitmapBytes};
    auto nextGone = gone.begin();
    for (size_t p = 0, r = 0; p < count; ++p) {
        const bool isGone = nextGone != gone.end() && *nextGone == p;
        if (isGone) ++nextGone;
        if (isGone || rows[r]->isNull(field)) bitmap[p >> 3] = uint8_t(bitmap[p >> 3] | 1u << (p & 7));
        else o.float64(rows[r]->floatAt(field));
        if (!isGone) ++r;
    }
    out.resize(size_t(o.p - out.data()));
}

// For each row, grows out to that row's worst case, writes it, and moves pos to the row's true
// end; the last resize trims the slack.
void encodePacketRows(const Schema& schema, const std::vector<RowPtr>& rows, std::string& out,
                      int apartField) {
    const int n = schema.count();
    const size_t bitmapBytes = size_t(n + 7) / 8;
    const std::vector<CellKind> kinds = cellKinds(schema);
    const size_t before = out.size();
    size_t pos = before;
    for (const RowPtr& rp : rows) {
        const Row& row = *rp;
        // out is cut back to its size on entry before throwing, so the caller sees it unchanged.
        if (row.fieldCount() != n) {
            out.resize(before);
            throw EngineError("row does not match the table's fields");
        }
        // Worst case: the bitmap, a full varint or double per cell and the bytes cells' data.
        size_t bound = bitmapBytes + size_t(n) * kMaxVarintBytes;
        for (int f = 0; f < n; ++f)
            if (kinds[size_t(f)] == CellKind::Bytes && !row.isNull(f))
                bound += row.bytesAt(f).size();
        out.resize(pos + bound);
        // Taken after the resize, which may move the buffer.
        char* start = out.data() + pos;
        Out o{start};

        for (size_t i = 0; i < bitmapBytes; ++i) {
            uint8_t bits = 0;
            for (int f = int(i) * 8; f < n && f < int(i) * 8 + 8; ++f)
                if (f == apartField || row.isNull(f)) bits = uint8_t(bits | 1u << (f & 7));
            o.byte(bits);
        }

        for (int f = 0; f < n; ++f) {
            if (f == apartField || row.isNull(f)) continue;
            switch (kinds[size_t(f)]) {
                case CellKind::Bool:
                    // One byte suffices because zigzag(1) = 2 and zigzag(0) = 0 are single-byte
                    // varints. Any nonzero value is written as true.
                    o.byte(row.intAt(f) != 0 ? 2 : 0);  // zigzag of 1 and 0
                    break;
                case CellKind::Int32:
                case CellKind::Int16: {
                    const int64_t v = row.intAt(f);
                    // Checked here so the writer never produces a cell readRows would reject.
                    if (!fitsKind(kinds[size_t(f)], v)) {
                        out.resize(before);
                        throw EngineError("value out of range in field " + schema.at(f).name);
                    }
                    o.varint(zigzag(v));
                    break;
                }
                case CellKind::Float:
                    o.float64(row.floatAt(f));
                    break;
                case CellKind::Bytes:
                    o.text(row.bytesAt(f));
                    break;
            }
        }
        pos = size_t(o.p - out.data());
    }
    out.resize(pos);
}

std::string encodePacket(const TableContent& t) {
    std::string out = encodePacketHeader(*t.schema, t.indexes, t.autoIncCounter, t.rows.size());
    encodePacketRows(*t.schema, t.rows, out);
    return out;
}

// Decodes into a local TableContent and moves it into out only on success. headerLength is the
// count of bytes consumed.
Status decodePacketHeader(std::string_view bytes, TableContent& out, uint64_t& rowCount,
                          size_t& headerLength) {
    In in{reinterpret_cast<const uint8_t*>(bytes.data()),
          reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
    TableContent t;
    uint64_t count = 0;
    if (Status s = readHeader(in, t, count); !s) return s;
    out = std::move(t);
    rowCount = count;
    headerLength = bytes.size() - in.left();
    return Status::ok();
}

Status decodePacketRows(std::string_view bytes, const Schema& schema, uint64_t rowCount,
                        std::vector<RowPtr>& out, uint64_t firstRowId, const ApartCells* apart,
                        const std::vector<uint32_t>* skip) {
    In in{reinterpret_cast<const uint8_t*>(bytes.data()),
          reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
    return readRows(in, schema, rowCount, &out, firstRowId, apart, skip);
}

Status checkPacketRows(std::string_view bytes, const Schema& schema, uint64_t rowCount,
                       const ApartCells* apart) {
    In in{reinterpret_cast<const uint8_t*>(bytes.data()),
          reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
    return readRows(in, schema, rowCount, nullptr, 0, apart);
}

// Header and rows together. out is replaced only when both succeed, and readRows demands that the
// rows use up every remaining byte.
Status decodePacket(std::string_view bytes, TableContent& out) {
    In in{reinterpret_cast<const uint8_t*>(bytes.data()),
          reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
    TableContent t;
    uint64_t rowCount = 0;
    if (Status s = readHeader(in, t, rowCount); !s) return s;
    if (Status s = readRows(in, *t.schema, rowCount, &t.rows); !s) return s;
    out = std::move(t);
    return Status::ok();
}

}  // namespace pelmora::engine
