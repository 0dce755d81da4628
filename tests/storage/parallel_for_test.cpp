// parallelFor runs every item exactly once, call after call on the threads it keeps, and also when
// called from inside an item or from two threads at once (which then start threads of their own).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "storage/table_layout.h"

namespace pelmora::storage {
namespace {

// Runs parallelFor over `count` items and checks that each ran once.
void expectEachOnce(size_t count) {
    std::vector<std::atomic<int>> runs(count);
    parallelFor(count, [&](size_t k) { ++runs[k]; });
    for (size_t k = 0; k < count; ++k) ASSERT_EQ(runs[k].load(), 1) << "item " << k << " of " << count;
}

TEST(ParallelFor, EveryItemRunsOnceCallAfterCall) {
    for (int round = 0; round < 50; ++round)
        for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(8), size_t(100)})
            expectEachOnce(count);
}

TEST(ParallelFor, CallsFromInsideAnItemAndFromTwoThreadsAtOnceRunEveryItemOnce) {
    std::vector<std::atomic<int>> inner(16 * 16);
    parallelFor(16, [&](size_t outer) {
        parallelFor(16, [&](size_t k) { ++inner[outer * 16 + k]; });
    });
    for (size_t k = 0; k < inner.size(); ++k) ASSERT_EQ(inner[k].load(), 1) << "item " << k;

    std::thread other([] {
        for (int round = 0; round < 20; ++round) expectEachOnce(64);
    });
    for (int round = 0; round < 20; ++round) expectEachOnce(64);
    other.join();
}

}  // namespace
}  // namespace pelmora::storage
