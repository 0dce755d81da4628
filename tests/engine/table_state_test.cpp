// Merging a dataset's changes into a stored table: deletes that empty whole chunks on the way
// still find the rows of the chunks after them, and the filter verdicts a chunk remembers pass
// to the chunk that replaces it only while they still hold.

#include "engine/table_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/filter.h"
#include "engine/row.h"
#include "engine/schema.h"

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
        MergeOutcome outcome;
        const TableState merged = mergeChanges(base, changes, outcome);

        std::vector<int64_t> left;
        for (const RowPtr& r : merged.allRows()) left.push_back(r->intAt(0));
        std::vector<int64_t> expected;
        for (int i = 0; i < rows; ++i)
            if (i < c.first || i >= c.first + c.count) expected.push_back(i);
        EXPECT_EQ(left, expected);
    }
}

TEST(TableStateTest, ChunksChangedOnlyInFieldsAFilterDoesNotReadKeepItsVerdicts) {
    const auto schema = std::make_shared<const Schema>(std::vector<FieldDef>{
        {"ID", FieldType::Integer}, {"A", FieldType::Integer}, {"B", FieldType::Float}});
    const int rows = int(kChunkRows) * 3;
    std::vector<RowPtr> stored;
    for (int i = 0; i < rows; ++i)
        stored.push_back(Row::make(*schema, {Value(i), Value(i % 3), Value(0.5)}, uint64_t(i + 1)));
    TableState base;
    base.schema = schema;
    base.chunks = TableState::chunksOf(stored);
    const std::string text = "A=1";
    std::unique_ptr<Filter> filter;
    ASSERT_TRUE(Filter::compile(text, *schema, filter));
    for (const auto& chunk : base.chunks) MatchingRows(*chunk, schema, text, *filter);

    const struct {
        const char* what;
        int field;          // the field every row of the first chunk changes
        bool deleteOne;     // and one row of it deleted
        bool keepsVerdict;  // whether the first chunk's replacement still knows the verdicts
    } cases[] = {
        {"a field the filter does not read", 2, false, true},
        {"the field the filter reads", 1, false, false},
        {"a field it does not read, with a row deleted", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSet changes;
        changes.schema = schema;
        std::vector<RowPtr> changed;
        for (size_t i = 0; i < kChunkRows; ++i) {
            const Row& was = *base.chunks[0]->rows[i];
            changed.push_back(
                c.field == 2
                    ? Row::withFloatAt(was, 2, 9.5)
                    : Row::make(*schema, {Value(int(i)), Value(1), Value(0.5)}, was.rowId()));
            FieldSet fields;
            fields.add(c.field);
            changes.modified.push_back({changed.back().get(), &was, fields});
        }
        if (c.deleteOne) changes.deleted.push_back(base.chunks[0]->rows[7]->rowId());
        MergeOutcome outcome;
        const TableState merged = mergeChanges(base, changes, outcome);

        ASSERT_NE(merged.chunks[0], base.chunks[0]);
        EXPECT_EQ(merged.chunks[0]->filterHits.empty(), !c.keepsVerdict);
        EXPECT_EQ(merged.chunks[1], base.chunks[1]);
        // Remembered or found anew, the verdicts are those of the rows as they now are.
        for (const auto& chunk : merged.chunks) {
            std::vector<uint32_t> expected;
            for (size_t i = 0; i < chunk->rows.size(); ++i)
                if (chunk->rows[i]->intAt(1) == 1) expected.push_back(uint32_t(i));
            EXPECT_EQ(MatchingRows(*chunk, schema, text, *filter), expected);
        }
    }
}

}  // namespace
}  // namespace pelmora::engine
