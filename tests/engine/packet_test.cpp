/*
 * Tests the table packet codec: encodePacket writes a table's schema, index definitions,
 * auto-increment counter and rows as bytes, and decodePacket reads them back. sampleTable supplies
 * every field type with nulls, extremes and inexact doubles, and expectSameRows compares cells,
 * doubles by bit pattern. The tests cover a byte-exact layout, a header and rows decoded apart
 * with rows appended piece by piece, and float-typed cells moved out of the rows and rejoined.
 * They also cover the refusals: the encoder throws EngineError for values outside their type's
 * range, and damaged or truncated bytes decode to Corrupt without changing the output.
 */
#include "engine/packet.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pelmora::engine {
namespace {

using namespace std::string_literals;

const std::string kGbkBank = "\xB9\xA4\xC9\xCC\xD2\xF8\xD0\xD0";  // 工商银行
const std::string kGbkExpense = "\xD6\xA7\xB3\xF6";               // 支出

// One field of every type, in type-code order.
SchemaPtr everyTypeSchema() {
    // Field order fixes the indexes: sampleTable nulls field f in row f + 1, and field 0, a
    // String, serves as the field that cannot be stored apart.
    return std::make_shared<const Schema>(std::vector<FieldDef>{
        {"Name", FieldType::String, 50, true},
        {"Amount", FieldType::Integer, 0, false},
        {"Small", FieldType::SmallInt, 0, false},
        {"RecordID", FieldType::AutoInc, 0, true},
        {"Money", FieldType::Currency, 0, false},
        {"Rate", FieldType::Float, 0, false},
        {"RecordDate", FieldType::Date, 0, false},
        {"Stamp", FieldType::DateTime, 0, false},
        {"At", FieldType::Time, 0, false},
        {"Done", FieldType::Boolean, 0, false},
        {"Content", FieldType::Blob, 0, false},
        {"Remark", FieldType::Memo, 0, false},
    });
}

std::vector<Value> fullValues(int i) {
    // i changes every cell. Name ends in the digit of i, Small alternates its sign, and Remark
    // grows by 50 bytes per step. The s suffix keeps the Blob's leading NUL, where a plain literal
    // would end.
    return {kGbkBank + char('0' + i % 10),
            int64_t(-123456 * i),
            int64_t(i % 2 ? -7 : 7),
            int64_t(i + 1),
            0.1 + 0.2 * i,
            -1.5e300,
            encodeDate(2024, 2, 29),
            encodeDate(2023, 12, 31) + encodeTime(23, 59, 59, 999),
            encodeTime(8, 30, 0),
            i % 2 == 0,
            "\x00\xFF\x01"s,
            kGbkExpense + std::string(size_t(i) * 50, 'x')};
}

TableContent sampleTable() {
    TableContent t;
    t.schema = everyTypeSchema();
    t.indexes = {{"ByDate", "RecordDate;RecordID", "RecordDate"}, {"ByName", "Name", ""}};
    // Larger than 32 bits, though AutoInc cells must fit in 32 bits; the counter is a separate
    // 64-bit number.
    t.autoIncCounter = 4000000000LL;
    const Schema& s = *t.schema;
    t.rows.push_back(Row::make(s, fullValues(0), newRowId()));
    // Null in each field in turn.
    for (int f = 0; f < s.count(); ++f) {
        // Taking the values of i = f + 1 also makes each of these rows differ from row 0 outside
        // the nulled field.
        std::vector<Value> v = fullValues(f + 1);
        v[size_t(f)] = Value();
        t.rows.push_back(Row::make(s, v, newRowId()));
    }
    // Extremes, empty texts next to nulls, sums that are not exact in binary.
    t.rows.push_back(Row::make(s,
                               {""s, int64_t(INT32_MIN), int64_t(INT16_MIN), int64_t(INT32_MAX),
                                0.1 + 0.2, -0.0, 0.0, 1e-300, 0.999999999, false, ""s, Value()},
                               newRowId()));
    // Float holds -0.0 in the row above, which equals 0.0 only under ==. Here the Name is null
    // while the Remark is empty, the reverse of the row above.
    t.rows.push_back(
        Row::make(s,
                  {Value(), int64_t(INT32_MAX), int64_t(INT16_MAX), int64_t(0), -(0.1 + 0.7),
                   1.0 / 3.0, -693593.0, 2958465.99999, 0.5, true, Value(), ""s},
                  newRowId()));
    // A row of nothing but nulls.
    t.rows.push_back(Row::make(s, std::vector<Value>(size_t(s.count())), newRowId()));
    // Row 0, twelve rows with one null each and these three make 16 rows.
    return t;
}

// Cell by cell, doubles compared by their bits.
void expectSameRows(const Schema& s, const std::vector<RowPtr>& a, const std::vector<RowPtr>& b) {
    // The sizes are checked first; ASSERT leaves the function, so indexing b cannot run past its
    // end.
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        for (int f = 0; f < s.count(); ++f) {
            SCOPED_TRACE("row " + std::to_string(r) + ", field " + s.at(f).name);
            ASSERT_EQ(a[r]->isNull(f), b[r]->isNull(f));
            if (a[r]->isNull(f)) continue;
            const FieldType t = s.at(f).type;
            // == would count -0.0 and 0.0 as equal, so float-typed cells compare their bit
            // patterns.
            if (isFloatType(t))
                EXPECT_EQ(std::bit_cast<uint64_t>(a[r]->floatAt(f)),
                          std::bit_cast<uint64_t>(b[r]->floatAt(f)));
            else
                EXPECT_EQ(a[r]->valueAt(f, t), b[r]->valueAt(f, t));
        }
    }
}

TEST(PacketTest, RoundTripKeepsDefinitionsCounterAndEveryCell) {
    const TableContent t = sampleTable();
    const std::string bytes = encodePacket(t);

    TableContent back;
    ASSERT_TRUE(decodePacket(bytes, back));
    ASSERT_TRUE(back.schema);
    EXPECT_EQ(*back.schema, *t.schema);
    EXPECT_EQ(back.indexes, t.indexes);
    EXPECT_EQ(back.autoIncCounter, t.autoIncCounter);
    expectSameRows(*t.schema, t.rows, back.rows);
    // Encoding the decoded content gives the same bytes, so a round trip neither drops nor
    // reorders anything.
    EXPECT_EQ(encodePacket(back), bytes);
}

// Each float-typed field stored apart: the rows leave it out, the apart cells bring it back bit
// for bit, nulls included; cells that do not fit their rows, or rows that still hold the cell,
// are damage.
TEST(PacketTest, CellsStoredApartComeBackIntoTheirRows) {
    const TableContent t = sampleTable();
    const Schema& s = *t.schema;
    // A row count that leaves bits of the last bitmap byte unused.
    const std::vector<RowPtr> given(t.rows.begin(), t.rows.begin() + 13);
    for (int f = 0; f < s.count(); ++f) {
        if (!canStoreApart(s.at(f).type)) continue;
        SCOPED_TRACE(s.at(f).name);
        std::string rows, cells;
        // The extra argument leaves field f out of the row bytes, and encodeApartCells writes that
        // field alone for the same rows.
        encodePacketRows(s, given, rows, f);
        encodeApartCells(given, f, cells);
        const ApartCells apart{f, cells};
        std::vector<RowPtr> back;
        ASSERT_TRUE(decodePacketRows(rows, s, given.size(), back, 0, &apart));
        expectSameRows(s, given, back);
        // checkPacketRows validates the same input without building rows and must agree with the
        // decoder.
        EXPECT_TRUE(checkPacketRows(rows, s, given.size(), &apart));

        std::string withCell;
        encodePacketRows(s, given, withCell);
        std::string unusedBitSet = cells;
        // Sets a bit that the 13 rows leave unused.
        unusedBitSet[1] = char(unusedBitSet[1] | 0x80);
        struct Damaged {
            const char* what;
            std::string rows;
            int field;
            std::string cells;
        };
        // Each apart cell takes 8 bytes, so cutting or adding 8 bytes means one cell missing or
        // one too many.
        const std::vector<Damaged> damaged = {
            {"the rows hold the cell too", withCell, f, cells},
            {"a cell missing", rows, f, cells.substr(0, cells.size() - 8)},
            {"a cell too many", rows, f, cells + std::string(8, '\0')},
            {"a null bit past the rows", rows, f, unusedBitSet},
            {"no bitmap", rows, f, ""},
            {"a field that cannot be stored apart", rows, 0, cells},
        };
        for (const Damaged& d : damaged) {
            SCOPED_TRACE(d.what);
            const ApartCells parts{d.field, d.cells};
            std::vector<RowPtr> out;
            // Every damaged case must give Corrupt and add no rows.
            EXPECT_EQ(decodePacketRows(d.rows, s, given.size(), out, 0, &parts).code(), Status::Code::Corrupt);
            EXPECT_TRUE(out.empty());
            EXPECT_FALSE(checkPacketRows(d.rows, s, given.size(), &parts));
        }
    }
}

TEST(PacketTest, DecodedRowsGetFreshAscendingIds) {
    const TableContent t = sampleTable();
    TableContent back;
    ASSERT_TRUE(decodePacket(encodePacket(t), back));
    // Decoded rows get ids above the last id the sample's rows received, growing from row to row.
    uint64_t last = t.rows.back()->rowId();
    for (const RowPtr& r : back.rows) {
        EXPECT_GT(r->rowId(), last);
        last = r->rowId();
    }
}

TEST(PacketTest, CounterAndEmptyTablesRoundTrip) {
    // -1 and the two extremes check that the counter's encoding spans the whole signed 64-bit
    // range.
    const std::vector<int64_t> counters = {0, 1, -1, INT64_MIN, INT64_MAX};
    for (const int64_t counter : counters) {
        TableContent t;
        t.schema = everyTypeSchema();
        t.autoIncCounter = counter;
        TableContent back;
        ASSERT_TRUE(decodePacket(encodePacket(t), back)) << counter;
        EXPECT_EQ(back.autoIncCounter, counter);
        EXPECT_TRUE(back.rows.empty());
        EXPECT_TRUE(back.indexes.empty());
    }
    // A table with no fields and no rows is valid; with a row it is corrupt, as the damaged cases
    // show.
    TableContent noFields;
    noFields.schema = std::make_shared<const Schema>(std::vector<FieldDef>{});
    TableContent back;
    ASSERT_TRUE(decodePacket(encodePacket(noFields), back));
    EXPECT_EQ(back.schema->count(), 0);
}

// A three-field table spelt out byte by byte as docs/data-file.md describes the layout.
const std::string kSmallPacket =
    "PLMT\x01\x00"s                      // magic, version 1
    "\x03"                               // three fields
    "\x02ID\x04\x00\x01"                 // "ID": AutoInc, size 0, required
    "\x04Name\x01\x0A\x00"s              // "Name": String, size 10
    "\x05Money\x05\x00\x00"s             // "Money": Currency
    "\x01"                               // one index
    "\x02ix\x07Name;ID\x02ID"            // name, fields, descending fields
    "\x04"                               // counter 2 (zigzag)
    "\x02"                               // two rows
    "\x00\x02"                           // row 1: no nulls, ID 1
    "\x02\x61\x62"                       // Name "ab"
    "\x00\x00\x00\x00\x00\x00\xF8\x3F"s  // Money 1.5
    "\x06\x04";                          // row 2: Name and Money null, ID 2

// The content that kSmallPacket spells out; the two must change together.
TableContent smallTable() {
    TableContent t;
    t.schema = std::make_shared<const Schema>(std::vector<FieldDef>{
        {"ID", FieldType::AutoInc, 0, true},
        {"Name", FieldType::String, 10, false},
        {"Money", FieldType::Currency, 0, false},
    });
    t.indexes = {{"ix", "Name;ID", "ID"}};
    t.autoIncCounter = 2;
    t.rows.push_back(Row::make(*t.schema, {int64_t(1), "ab", 1.5}, newRowId()));
    t.rows.push_back(Row::make(*t.schema, {int64_t(2), Value(), Value()}, newRowId()));
    return t;
}

TEST(PacketTest, LayoutIsTheDocumentedOne) {
    const TableContent t = smallTable();
    // The encoder must reproduce kSmallPacket byte for byte, and the decoder must read it back as
    // the same table.
    EXPECT_EQ(encodePacket(t), kSmallPacket);
    TableContent back;
    ASSERT_TRUE(decodePacket(kSmallPacket, back));
    EXPECT_EQ(*back.schema, *t.schema);
    EXPECT_EQ(back.indexes, t.indexes);
    EXPECT_EQ(back.autoIncCounter, 2);
    expectSameRows(*t.schema, t.rows, back.rows);
}

TEST(PacketTest, HeaderAndRowsDecodeSeparately) {
    const TableContent t = sampleTable();
    const std::string header =
        encodePacketHeader(*t.schema, t.indexes, t.autoIncCounter, t.rows.size());
    std::string rows;
    encodePacketRows(*t.schema, t.rows, rows);
    ASSERT_EQ(header + rows, encodePacket(t));

    TableContent head;
    head.rows = t.rows;  // replaced by the decoded header's empty row list
    uint64_t rowCount = 0;
    size_t headerLength = 0;
    // headerLength tells where the row bytes begin inside the given buffer.
    ASSERT_TRUE(decodePacketHeader(header + rows, head, rowCount, headerLength));
    EXPECT_EQ(headerLength, header.size());
    EXPECT_EQ(rowCount, t.rows.size());
    EXPECT_EQ(*head.schema, *t.schema);
    EXPECT_EQ(head.indexes, t.indexes);
    EXPECT_EQ(head.autoIncCounter, t.autoIncCounter);
    EXPECT_TRUE(head.rows.empty());

    // Rows decode in pieces, each appended after the earlier ones.
    std::string firstTwo;
    encodePacketRows(*t.schema, {t.rows[0], t.rows[1]}, firstTwo);
    std::vector<RowPtr> decoded;
    ASSERT_TRUE(decodePacketRows(firstTwo, *head.schema, 2, decoded));
    // The second call gets the remaining bytes and the remaining count and appends, so decoded
    // ends holding all rows in order.
    ASSERT_TRUE(
        decodePacketRows(rows.substr(firstTwo.size()), *head.schema, rowCount - 2, decoded));
    expectSameRows(*t.schema, t.rows, decoded);

    // A failed piece leaves the rows decoded before it alone.
    EXPECT_FALSE(decodePacketRows(rows, *head.schema, rowCount - 1, decoded));
    EXPECT_FALSE(decodePacketRows(firstTwo, *head.schema, 3, decoded));
    EXPECT_EQ(decoded.size(), t.rows.size());
}

TEST(PacketTest, EncoderRefusesRowsNoReaderWouldAccept) {
    const TableContent t = smallTable();
    const auto other = std::make_shared<const Schema>(std::vector<FieldDef>{
        {"N", FieldType::Integer, 0, false}, {"S", FieldType::SmallInt, 0, false}});
    // 1 << 31 is one past INT32_MAX for an Integer, and 40000 is above INT16_MAX for a SmallInt.
    // Each row holds one bad cell next to a null.
    const std::vector<std::vector<Value>> bad = {{int64_t(1) << 31, Value()},
                                                 {Value(), int64_t(40000)}};
    for (const auto& values : bad) {
        std::string out = "kept";
        EXPECT_THROW(encodePacketRows(*other, {Row::make(*other, values, newRowId())}, out),
                     EngineError);
        // The throw leaves out unchanged, so no half-written bytes remain.
        EXPECT_EQ(out, "kept");
    }
    std::string out;
    // smallTable's rows were made for another schema; encoding them under this one throws as well.
    EXPECT_THROW(encodePacketRows(*other, t.rows, out), EngineError);
}

// Seven bits at a time, low bits first, with the high bit set on every byte but the last: 300
// gives 0xAC, then 0x02. char() keeps only the low eight bits of v | 0x80.
std::string varint(uint64_t v) {
    std::string s;
    while (v >= 0x80) {
        s.push_back(char(v | 0x80));
        v >>= 7;
    }
    s.push_back(char(v));
    return s;
}

// kSmallPacket with the bytes at [pos, pos + len) replaced.
std::string smallPacketWith(size_t pos, size_t len, const std::string& by) {
    std::string s = kSmallPacket;
    return s.replace(pos, len, by);
}

size_t smallPacketOffset(const std::string& what) {
    const size_t pos = kSmallPacket.find(what);
    // A missing pattern fails the test here; replacing at npos afterwards would throw
    // std::out_of_range.
    EXPECT_NE(pos, std::string::npos) << what;
    return pos;
}

// A one-row table of a Boolean and a SmallInt field, cells patched in.
std::string flagsPacket(const std::string& boolCell, const std::string& smallCell) {
    TableContent t;
    t.schema = std::make_shared<const Schema>(std::vector<FieldDef>{
        {"B", FieldType::Boolean, 0, false}, {"S", FieldType::SmallInt, 0, false}});
    t.rows.push_back(Row::make(*t.schema, {true, int64_t(5)}, newRowId()));
    std::string s = encodePacket(t);
    // Integers in these cells appear as twice their value: true as 0x02 and 5 as 0x0A, just as
    // kSmallPacket writes ID 1 as 0x02 and the counter 2 as 0x04.
    EXPECT_EQ(s.substr(s.size() - 2), "\x02\x0A");
    return s.substr(0, s.size() - 2) + boolCell + smallCell;
}

TEST(PacketTest, DamagedPacketsAreCorrupt) {
    // +3 skips the name's length byte and its two letters to reach ID's type code; +1 is its size
    // and +2 its flags.
    const size_t fieldTypeOffset = smallPacketOffset("\x02ID") + 3;
    const size_t nameCellOffset = smallPacketOffset(
        "\x02"
        "ab");
    // Before the Name cell come the row count, row 1's empty null bitmap and its ID, so -3 is the
    // count and -1 the ID cell.
    const size_t rowCountOffset = nameCellOffset - 3;
    // Row 2's bitmap 0x06 sets bits 1 and 2, Name and Money. The case below writes 0x0E, which
    // adds bit 3, a fourth field the schema lacks.
    const size_t lastBitmapOffset = kSmallPacket.size() - 2;
    // Worked cases: nine bytes of 0x80 fill 63 bits, so 0x02 after them puts a 1 at bit 64. A Name
    // length of 13 has only 12 bytes after it. "id" is expected to count as a duplicate of "ID".
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bad magic", smallPacketWith(0, 1, "X")},
        {"version 2", smallPacketWith(4, 2, "\x02\x00"s)},
        {"version 0", smallPacketWith(4, 2, "\x00\x00"s)},
        {"type code 0", smallPacketWith(fieldTypeOffset, 1, "\x00"s)},
        {"type code 13", smallPacketWith(fieldTypeOffset, 1, "\x0D")},
        {"unknown field flag", smallPacketWith(fieldTypeOffset + 2, 1, "\x03")},
        {"field size beyond int", smallPacketWith(fieldTypeOffset + 1, 1, varint(1ULL << 31))},
        {"duplicate field name", smallPacketWith(smallPacketOffset("\x04Name"), 5, "\x02id")},
        {"field count past the end", smallPacketWith(6, 1, varint(1ULL << 40))},
        {"varint longer than ten bytes", smallPacketWith(6, 1, std::string(10, '\x83') + "\x00"s)},
        {"varint beyond 64 bits", smallPacketWith(6, 1, std::string(9, '\x80') + "\x02")},
        {"index text past the end", smallPacketWith(smallPacketOffset("\x02ix"), 1, "\x7F")},
        {"row count past the end", smallPacketWith(rowCountOffset, 1, varint(1ULL << 40))},
        {"one row more than present", smallPacketWith(rowCountOffset, 1, "\x03")},
        {"one row fewer than present", smallPacketWith(rowCountOffset, 1, "\x01")},
        {"huge text length", smallPacketWith(nameCellOffset, 1, varint(1ULL << 62))},
        {"text one byte past the end", smallPacketWith(nameCellOffset, 1, "\x0D")},
        {"AutoInc beyond 32 bits", smallPacketWith(nameCellOffset - 1, 1, varint(1ULL << 32))},
        {"null bit beyond the last field", smallPacketWith(lastBitmapOffset, 1, "\x0E")},
        {"trailing byte", kSmallPacket + "\x00"s},
        {"rows in a table without fields", "PLMT\x01\x00\x00\x00\x00\x01"s},
        {"Boolean other than 0 and 1", flagsPacket("\x04", "\x0A")},
        {"SmallInt beyond 16 bits", flagsPacket("\x02", varint(2 * 40000))},
    };
    for (const auto& c : cases) {
        // Starting from smallTable's two rows makes an unchanged output visible.
        TableContent out = smallTable();
        const Status s = decodePacket(c.bytes, out);
        EXPECT_EQ(s.code(), Status::Code::Corrupt) << c.name;
        // A failed decode leaves the content alone.
        EXPECT_EQ(out.rows.size(), 2u) << c.name;
    }
    // The patches themselves are sound: the unpatched cells decode.
    TableContent ok;
    // false and the SmallInt 32767 are accepted, so the refusals above come from the patched
    // values, not from the patching.
    EXPECT_TRUE(decodePacket(flagsPacket("\x00"s, varint(2 * 32767)), ok));
}

TEST(PacketTest, EveryTruncationIsCorrupt) {
    for (const std::string& packet : {kSmallPacket, encodePacket(sampleTable())}) {
        for (size_t n = 0; n < packet.size(); ++n) {
            // A copy of exactly n bytes, so that any read past it is caught.
            const std::unique_ptr<char[]> copy(new char[n]);
            std::memcpy(copy.get(), packet.data(), n);
            TableContent out;
            // Every proper prefix, the empty one included, must be refused.
            EXPECT_EQ(decodePacket(std::string_view(copy.get(), n), out).code(),
                      Status::Code::Corrupt)
                << "length " << n;
        }
    }
}

}  // namespace
}  // namespace pelmora::engine
