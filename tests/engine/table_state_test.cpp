// Merging a dataset's changes into a stored table: deletes that empty whole chunks on the way
// still find the rows of the chunks after them.

#include <gtest/gtest.h>

#include <vector>

#include "engine/row.h"
#include "engine/schema.h"
#include "engine/table_state.h"

namespace pelmora::engine {
namespace {

TEST(TableStateTest, DeletesThatEmptyLeadingChunksReachTheRowsOfLaterChunks) {
    const auto schema = std::make_shared<const Schema>(std::vector<FieldDef>{{"ID", FieldType::Integer}});
    const int rows = int(kChunkRows) * 6;
    std::vector<RowPtr> stored;
    for (int i = 0; i < rows; ++i) stored.push_back(Row::make(*schema, {Value(i)}, uint64_t(i + 1)));
    TableState base;
    base.schema = schema;
    base.chunks = TableState::chunksOf(stored);

    const struct {
        const char* what;
        int first, count;
    } cases[] = {
        {"the first half, in ascending order", 0, rows / 2},
        {"all but the last row", 0, rows - 1},
        {"the middle chunks and a part of the next", int(kChunkRows), int(kChunkRows) * 3 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSet changes;
        changes.schema = schema;
        for (int i = c.first; i < c.first + c.count; ++i) changes.deleted.push_back(uint64_t(i + 1));
        std::vector<std::pair<uint64_t, RowPtr>> renamed;
        const TableState merged = mergeChanges(base, changes, renamed);

        std::vector<int64_t> left;
        for (const RowPtr& r : merged.allRows()) left.push_back(r->intAt(0));
        std::vector<int64_t> expected;
        for (int i = 0; i < rows; ++i)
            if (i < c.first || i >= c.first + c.count) expected.push_back(i);
        EXPECT_EQ(left, expected);
    }
}

}  // namespace
}  // namespace pelmora::engine
