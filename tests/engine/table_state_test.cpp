// Merging a dataset's changes into a stored table: deletes that empty whole chunks on the way
// still find the rows of the chunks after them, a delete lists the stored rows it takes until
// too few are left, and the filter verdicts a chunk remembers pass to the chunk that replaces it
// only while they still hold.

#include "engine/table_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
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

// Three chunks of rows (ID, A = ID % 3, B = 0.5) with ids 1, 2, ...
TableState threeChunks() {
    const auto schema = std::make_shared<const Schema>(std::vector<FieldDef>{
        {"ID", FieldType::Integer}, {"A", FieldType::Integer}, {"B", FieldType::Float}});
    std::vector<RowPtr> stored;
    for (int i = 0; i < int(kChunkRows) * 3; ++i)
        stored.push_back(Row::make(*schema, {Value(i), Value(i % 3), Value(0.5)}, uint64_t(i + 1)));
    TableState st;
    st.schema = schema;
    st.chunks = TableState::chunksOf(stored);
    return st;
}

TEST(TableStateTest, ChunksChangedOnlyInFieldsAFilterDoesNotReadKeepItsVerdicts) {
    const TableState base = threeChunks();
    const SchemaPtr& schema = base.schema;
    const std::string text = "A=1";
    std::unique_ptr<Filter> filter;
    ASSERT_TRUE(Filter::compile(text, *schema, filter));
    for (const auto& chunk : base.chunks) MatchingRows(*chunk, schema, text, *filter);

    const struct {
        const char* what;
        int field;                    // the field every row of the first chunk changes, -1 none
        std::vector<size_t> deleted;  // and these rows of it deleted
        bool keepsVerdict;  // whether the first chunk's replacement still knows the verdicts
    } cases[] = {
        {"a field the filter does not read", 2, {}, true},
        {"the field the filter reads", 1, {}, false},
        {"a field it does not read, with a row deleted", 2, {7}, true},
        {"rows deleted alone, hits and others, the first and the last among them", -1,
         {0, 1, 2, 4, 5, 300, kChunkRows - 2, kChunkRows - 1}, true},
        {"the field the filter reads, with rows deleted", 1, {3, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSet changes;
        changes.schema = schema;
        std::vector<RowPtr> changed;
        for (size_t i = 0; c.field >= 0 && i < kChunkRows; ++i) {
            const Row& was = *base.chunks[0]->rows[i];
            changed.push_back(
                c.field == 2
                    ? Row::withFloatAt(was, 2, 9.5)
                    : Row::make(*schema, {Value(int(i)), Value(1), Value(0.5)}, was.rowId()));
            FieldSet fields;
            fields.add(c.field);
            changes.modified.push_back({changed.back().get(), &was, fields});
        }
        for (size_t i : c.deleted) changes.deleted.push_back(base.chunks[0]->rows[i]->rowId());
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

// A chunk whose rows the data file stores: deletes list the positions of the rows taken among
// the stored segment's rows, merged with those already gone, until fewer than one row in
// kGoneRewrite would be left; then the chunk is to be stored anew. Other chunks stay as they were.
TEST(TableStateTest, DeletesListTheStoredRowsTakenUntilTooFewAreLeft) {
    const auto schema = std::make_shared<const Schema>(std::vector<FieldDef>{{"ID", FieldType::Integer}});
    // A stored segment of 16 rows, of which positions 0, 3 and 15 are gone already: the chunk
    // holds the rows of positions 1, 2, 4 ... 14.
    TableState base;
    base.schema = schema;
    auto chunk = std::make_shared<Chunk>();
    for (int p = 0; p < 16; ++p)
        if (p != 0 && p != 3 && p != 15) chunk->rows.push_back(Row::make(*schema, {Value(p)}, uint64_t(p + 1)));
    chunk->storedKey = 5;
    chunk->apartKey = 6;
    chunk->gone = {0, 3, 15};
    chunk->goneKey = 7;
    base.chunks = {chunk, TableState::chunksOf({Row::make(*schema, {Value(99)}, 100)}).front()};
    base.chunks[1]->storedKey = 8;

    // Deletes the rows of these stored positions from `from`.
    auto deleting = [&](const TableState& from, std::vector<int> positions) {
        ChangeSet changes;
        changes.schema = schema;
        for (int p : positions) changes.deleted.push_back(uint64_t(p + 1));
        MergeOutcome outcome;
        return mergeChanges(from, changes, outcome);
    };
    const TableState once = deleting(base, {1, 6, 14});
    const Chunk& listed = *once.chunks[0];
    EXPECT_EQ(listed.storedKey, 5);
    EXPECT_EQ(listed.apartKey, 6);  // the cells of the rows gone stay where they are
    EXPECT_EQ(listed.gone, (std::vector<uint32_t>{0, 1, 3, 6, 14, 15}));
    EXPECT_EQ(listed.goneKey, 0);
    EXPECT_EQ(listed.rows.size(), 10u);
    EXPECT_EQ(once.chunks[1], base.chunks[1]);
    EXPECT_EQ(base.chunks[0]->gone, (std::vector<uint32_t>{0, 3, 15}));  // the base is not changed

    // Four rows of sixteen left: still listed. Three: stored anew.
    const TableState four = deleting(once, {2, 4, 5, 7, 8, 9});
    EXPECT_EQ(four.chunks[0]->storedKey, 5);
    EXPECT_EQ(four.chunks[0]->gone.size(), 12u);
    const TableState three = deleting(four, {10});
    const Chunk& anew = *three.chunks[0];
    EXPECT_EQ(anew.storedKey, 0);
    EXPECT_EQ(anew.apartKey, 0);
    EXPECT_TRUE(anew.gone.empty());
    std::vector<int64_t> left;
    for (const RowPtr& r : anew.rows) left.push_back(r->intAt(0));
    EXPECT_EQ(left, (std::vector<int64_t>{11, 12, 13}));
}

// Random replacements (in the field a filter reads, or in the field kept apart, in either order)
// and deletes over stored chunks that already list rows gone, merged again and again: the
// verdicts the chunks remember are those of their rows, and a chunk that keeps its stored rows
// lists exactly the stored rows it no longer holds.
TEST(TableStateTest, RandomMergesKeepTheVerdictsAndTheRowsGoneInStepWithTheRows) {
    TableState state = threeChunks();
    const SchemaPtr schema = state.schema;
    state.apartField = 2;
    // What each stored key holds: the ids of its segment's rows, in order.
    std::map<int64_t, std::vector<uint64_t>> segments;
    int64_t nextKey = 1;
    auto store = [&](TableState& st) {  // as a save would: fresh keys for chunks not stored
        for (auto& c : st.chunks) {
            if (c->storedKey) continue;
            auto copy = std::make_shared<Chunk>(*c);
            copy->storedKey = nextKey++;
            std::vector<uint64_t> ids;
            for (const RowPtr& r : copy->rows) ids.push_back(r->rowId());
            segments[copy->storedKey] = ids;
            c = copy;
        }
    };
    store(state);
    const std::string text = "A=1";
    std::unique_ptr<Filter> filter;
    ASSERT_TRUE(Filter::compile(text, *schema, filter));
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (const auto& chunk : state.chunks) MatchingRows(*chunk, schema, text, *filter);
        ChangeSet changes;
        changes.schema = schema;
        std::vector<RowPtr> keep;
        const std::vector<RowPtr> now = state.allRows();
        const int kind = int(rng() % 4);
        std::vector<size_t> picked;
        for (size_t i = 0; i < now.size(); ++i)
            if (rng() % 40 == 0) picked.push_back(i);
        if (rng() % 2) std::reverse(picked.begin(), picked.end());
        for (size_t i : picked) {
            const Row& was = *now[i];
            FieldSet fields;
            if (kind == 0) {
                keep.push_back(Row::withFloatAt(was, 2, double(rng() % 100)));
                fields.add(2);
            } else if (kind == 1) {
                keep.push_back(Row::make(*schema, {Value(was.intAt(0)), Value(int(rng() % 3)), Value(0.5)}, was.rowId()));
                fields.add(1);
            } else {
                continue;
            }
            changes.modified.push_back({keep.back().get(), &was, fields});
        }
        for (size_t i = 0; i < now.size(); ++i)
            if (rng() % (kind == 3 ? 3 : 12) == 0) changes.deleted.push_back(now[i]->rowId());
        MergeOutcome outcome;
        TableState merged = mergeChanges(state, changes, outcome);
        for (const auto& chunk : merged.chunks) {
            std::vector<uint32_t> expected;
            for (size_t i = 0; i < chunk->rows.size(); ++i)
                if (chunk->rows[i]->intAt(1) == 1) expected.push_back(uint32_t(i));
            EXPECT_EQ(MatchingRows(*chunk, schema, text, *filter), expected);
            if (!chunk->storedKey) continue;
            const std::vector<uint64_t>& seg = segments.at(chunk->storedKey);
            ASSERT_EQ(chunk->rows.size() + chunk->gone.size(), seg.size());
            std::vector<uint64_t> live;
            auto g = chunk->gone.begin();
            for (size_t p = 0; p < seg.size(); ++p) {
                if (g != chunk->gone.end() && *g == p) { ++g; continue; }
                live.push_back(seg[p]);
            }
            std::vector<uint64_t> held;
            for (const RowPtr& r : chunk->rows) held.push_back(r->rowId());
            EXPECT_EQ(held, live);
        }
        store(merged);
        state = merged;
    }
}

}  // namespace
}  // namespace pelmora::engine
