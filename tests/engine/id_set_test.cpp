#include "engine/id_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/status.h"

namespace pelmora::engine {
namespace {

std::set<uint64_t> idsOf(const IdSet& s) {
    std::set<uint64_t> out;
    for (uint64_t id : s) EXPECT_TRUE(out.insert(id).second) << id;
    return out;
}

TEST(IdSet, HoldsWhatARandomRunOfInsertsAndErasesLeavesAndIteratesEachIdOnce) {
    // Ids from a small range collide and form long runs, so erases move ids back within them.
    std::mt19937_64 random(7);
    IdSet set;
    std::set<uint64_t> model;
    for (int step = 0; step < 20000; ++step) {
        const uint64_t id = random() % 3000;
        if (random() % 3 == 0) {
            EXPECT_EQ(set.erase(id), model.erase(id)) << step;
        } else {
            EXPECT_EQ(set.insert(id), model.insert(id).second) << step;
        }
        ASSERT_EQ(set.size(), model.size()) << step;
    }
    for (uint64_t id = 0; id < 3000; ++id) ASSERT_EQ(set.count(id), model.count(id)) << id;
    EXPECT_EQ(idsOf(set), model);

    IdSet copy = set;
    IdSet moved = std::move(set);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_EQ(set.count(*model.begin()), 0u);
    EXPECT_TRUE(set.insert(5));
    EXPECT_EQ(idsOf(moved), model);
    EXPECT_EQ(idsOf(copy), model);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.count(*model.begin()), 0u);
    EXPECT_EQ(moved.erase(*model.begin()), 0u);

    EXPECT_THROW(moved.insert(UINT64_MAX), EngineError);
    EXPECT_EQ(moved.count(UINT64_MAX), 0u);
}

// The ids of a table's rows come in runs (consecutive, or every n-th for one user's rows of a
// shared table); every pattern must be held exactly, through erases that close holes in runs
// that wrap around the end of the table.
TEST(IdSet, HoldsIdsInRunsAndStridesThroughErases) {
    const struct {
        uint64_t first, stride;
    } patterns[] = {{1, 1}, {1, 3}, {7, 16}, {5, 17}, {1, 4096}, {UINT64_MAX - 40000, 1}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(testing::Message() << "first " << p.first << " stride " << p.stride);
        IdMap<uint64_t> map;
        std::set<uint64_t> model;
        for (uint64_t k = 0; k < 20000; ++k) {
            const uint64_t id = p.first + k * p.stride;
            ASSERT_TRUE(map.insert(id, id * 2));
            model.insert(id);
        }
        for (uint64_t k = 0; k < 20000; k += 3) {
            const uint64_t id = p.first + k * p.stride;
            ASSERT_EQ(map.erase(id), 1u);
            model.erase(id);
        }
        ASSERT_EQ(map.size(), model.size());
        for (uint64_t k = 0; k < 20000; ++k) {
            const uint64_t id = p.first + k * p.stride;
            const uint64_t* v = map.get(id);
            ASSERT_EQ(v != nullptr, model.count(id) == 1) << id;
            if (v) { EXPECT_EQ(*v, id * 2); }
            ASSERT_EQ(map.count(id + 1), model.count(id + 1)) << id + 1;
        }
    }
}

}  // namespace
}  // namespace pelmora::engine
