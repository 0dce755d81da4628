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

}  // namespace
}  // namespace pelmora::engine
