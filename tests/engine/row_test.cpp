// Rows keep each cell as wide as its field type needs (the ends of their texts as wide as their
// tail needs), and fall back to wide cells for a row whose integers or texts do not fit: either
// way every cell reads back as it was written, and rows of the two forms compare, merge and
// change into one another by their cells. Rows decoded together share memory and still live and
// die one by one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/packet.h"
#include "engine/row.h"
#include "engine/schema.h"

namespace pelmora::engine {
namespace {

// Every kind of cell, with a null text between two texts.
std::shared_ptr<const Schema> mixedSchema() {
    return std::make_shared<const Schema>(std::vector<FieldDef>{
        {"ID", FieldType::AutoInc, 0},     {"Day", FieldType::DateTime, 0},
        {"Kind", FieldType::String, 10},   {"Money", FieldType::Currency, 0},
        {"Remark", FieldType::String, 50}, {"Count", FieldType::Integer, 0},
        {"Note", FieldType::Memo, 0},      {"Flag", FieldType::SmallInt, 0},
        {"Done", FieldType::Boolean, 0},   {"Data", FieldType::Blob, 0}});
}

using Cells = std::vector<Value>;

// The row's cells read back as values of its fields' kinds.
Cells cellsOf(const Row& row, const Schema& schema) {
    Cells out;
    for (int f = 0; f < schema.count(); ++f) out.push_back(row.valueAt(f, schema.at(f).type));
    return out;
}

std::string longText(size_t n) { return std::string(n, 'x'); }

struct Case {
    const char* name;
    Cells cells;
    bool compact;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"all null", Cells(10), true},
        {"ordinary entry",
         {int64_t(7), 45000.5, "abc", -12.34, Value(), int64_t(-3), "memo", int64_t(1), true,
          std::string("\0\1", 2)},
         true},
        {"limits of each type",
         {int64_t(INT32_MIN), -0.0, "", 1e300, "r", int64_t(INT32_MAX), Value(), int64_t(INT16_MIN),
          false, Value()},
         true},
        {"tail past 255 bytes",
         {int64_t(2), Value(), "k", 5.0, Value(), Value(), longText(300), int64_t(-1), Value(),
          "after"},
         true},
        {"integer past its type", {int64_t(1) << 40, Value(), "k", Value(), "r", int64_t(5),
                                   Value(), int64_t(40000), Value(), Value()},
         false},
        {"tail past 64 KiB",
         {int64_t(1), 1.0, "k", Value(), Value(), int64_t(2), longText(70000), int64_t(3), true,
          "end"},
         false},
    };
    return all;
}

TEST(RowTest, CellsReadBackAsWritten) {
    const auto schema = mixedSchema();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const RowPtr row = Row::make(*schema, c.cells, newRowId());
        EXPECT_EQ(row->layout().compact, c.compact);
        EXPECT_TRUE(cellsOf(*row, *schema) == c.cells);
        for (int f = 0; f < schema->count(); ++f)
            if (c.cells[size_t(f)].isNull()) {
                EXPECT_TRUE(row->isNull(f));
                if (isBytesType(schema->at(f).type))
                    EXPECT_TRUE(row->bytesAt(f).empty());
                else
                    EXPECT_EQ(row->floatAt(f), 0.0);  // what readers of a null number get
            }
    }
}

TEST(RowTest, CompactRowTakesLessThanEightBytesAField) {
    const auto schema = mixedSchema();
    const RowPtr row = Row::make(*schema, cases()[1].cells, newRowId());
    EXPECT_LT(row->byteSize(), sizeof(Row) + 2 + 8 * size_t(schema->count()));
}

TEST(RowTest, RowsOfBothFormsCompareByTheirCells) {
    const auto schema = mixedSchema();
    Cells cells = cases()[1].cells;
    const RowPtr compact = Row::make(*schema, cells, newRowId());
    // The same cells, but a long memo makes the row wide; then the memo is set back.
    Cells longMemo = cells;
    longMemo[6] = longText(70000);
    const RowPtr wideLong = Row::make(*schema, longMemo, compact->rowId());
    ASSERT_FALSE(wideLong->layout().compact);
    const RowPtr wide = Row::withBytesAt(*wideLong, *schema, 6, "memo");
    ASSERT_FALSE(wide->layout().compact);
    EXPECT_TRUE(wide->sameCells(*compact));
    EXPECT_TRUE(compact->sameCells(*wide));
    EXPECT_TRUE(Row::changedFields(*compact, *wide).empty());

    const FieldSet changed = Row::changedFields(*compact, *wideLong);
    for (int f = 0; f < schema->count(); ++f) EXPECT_EQ(changed.has(f), f == 6) << f;
}

TEST(RowTest, OverlayAndSingleCellChangesKeepTheOtherCells) {
    const auto schema = mixedSchema();
    const Cells base = cases()[1].cells;
    const RowPtr row = Row::make(*schema, base, newRowId());
    Cells other = cases()[3].cells;  // wide: an integer past its type
    const RowPtr from = Row::make(*schema, other, newRowId());

    FieldSet fields;
    fields.add(0);  // the wide integer
    fields.add(4);  // a text where the base has none
    fields.add(6);  // null over the base's memo
    const RowPtr merged = Row::overlay(*row, *from, fields, *schema);
    Cells expected = base;
    expected[0] = other[0];
    expected[4] = other[4];
    expected[6] = other[6];
    EXPECT_EQ(merged->rowId(), row->rowId());
    EXPECT_TRUE(cellsOf(*merged, *schema) == expected);

    // A text grown past what the compact form addresses, then a float changed.
    const RowPtr grown = Row::withBytesAt(*row, *schema, 2, longText(70000));
    expected = base;
    expected[2] = longText(70000);
    EXPECT_FALSE(grown->layout().compact);
    EXPECT_TRUE(cellsOf(*grown, *schema) == expected);
    const RowPtr moved = Row::withFloatAt(*grown, 3, 99.5);
    expected[3] = 99.5;
    EXPECT_TRUE(cellsOf(*moved, *schema) == expected);
    // Emptying a text makes it null; the texts after it keep their bytes.
    const RowPtr emptied = Row::withBytesAt(*row, *schema, 2, "");
    expected = base;
    expected[2] = Value();
    EXPECT_TRUE(cellsOf(*emptied, *schema) == expected);
    EXPECT_EQ(emptied->bytesAt(6), "memo");
}

TEST(RowTest, RowsDecodedTogetherLiveAndDieOneByOne) {
    const auto schema = mixedSchema();
    // Every case a packet can hold: all but the integer past its type.
    std::vector<Cells> stored;
    for (const Case& c : cases())
        if (std::string(c.name) != "integer past its type") stored.push_back(c.cells);
    std::vector<RowPtr> written;
    for (int i = 0; i < 2000; ++i) {
        Cells cells = stored[size_t(i) % stored.size()];
        cells[0] = int64_t(i);
        written.push_back(Row::make(*schema, cells, newRowId()));
    }
    std::string packet;
    encodePacketRows(*schema, written, packet);
    std::vector<RowPtr> read;
    ASSERT_TRUE(decodePacketRows(packet, *schema, written.size(), read, 0));
    ASSERT_EQ(read.size(), written.size());

    // Keep every third row and copies of some others; the rest go.
    std::vector<std::pair<size_t, RowPtr>> kept;
    for (size_t i = 0; i < read.size(); ++i) {
        if (i % 3 == 0) kept.emplace_back(i, read[i]);
        else if (i % 7 == 0) kept.emplace_back(i, Row::withId(*read[i], newRowId()));
    }
    read.clear();
    for (const auto& [i, row] : kept) EXPECT_TRUE(row->sameCells(*written[i])) << i;
    // A changed copy of a kept row outlives the row it came from.
    RowPtr changed = Row::withFloatAt(*kept.front().second, 3, 1.5);
    kept.clear();
    EXPECT_EQ(changed->floatAt(3), 1.5);
    EXPECT_EQ(changed->intAt(0), 0);
}

}  // namespace
}  // namespace pelmora::engine
