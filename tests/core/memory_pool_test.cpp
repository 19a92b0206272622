// Memory pools: zero-filled blocks, the byte limit, the retry and the failure report.
#include "core/memory_pool.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zintra {
namespace {

int g_reports = 0;
int g_lowMemoryCalls = 0;
void countReport() {
    ++g_reports;
}
void countLowMemory() {
    ++g_lowMemoryCalls;
}

class MemoryPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_reports = 0;
        g_lowMemoryCalls = 0;
        setAllocationFailureReporter(countReport);
        setLowMemoryHook(countLowMemory);
    }
    void TearDown() override {
        setAllocationFailureReporter(nullptr);
        setLowMemoryHook(nullptr);
    }
};

bool allZero(const void* p, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST_F(MemoryPoolTest, BlocksAreZeroFilledAndAligned) {
    MemoryPool pool;
    for (std::size_t n : {1u, 7u, 16u, 4096u}) {
        void* p = pool.allocate(n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allZero(p, n));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, 0x5A, n);  // dirty it: the next block must still read as zero
    }
    EXPECT_EQ(pool.bytesInUse(), 1u + 7 + 16 + 4096);
}

TEST_F(MemoryPoolTest, GrowingKeepsTheOldBytesAndZeroesTheNewOnes) {
    MemoryPool pool;
    auto* p = static_cast<std::uint8_t*>(pool.allocate(8));
    std::memset(p, 0x11, 8);
    auto* q = static_cast<std::uint8_t*>(pool.reallocate(p, 100000));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[7], 0x11);
    EXPECT_TRUE(allZero(q + 8, 100000 - 8));
    EXPECT_EQ(pool.bytesInUse(), 100000u);
    auto* r = static_cast<std::uint8_t*>(pool.reallocate(q, 4));
    EXPECT_EQ(r[3], 0x11);
    EXPECT_EQ(pool.bytesInUse(), 4u);
    void* fresh = pool.reallocate(nullptr, 16);  // a null block allocates
    EXPECT_TRUE(allZero(fresh, 16));
}

TEST_F(MemoryPoolTest, ExhaustionReportsOnceAfterTwoAttempts) {
    MemoryPool pool(1000);
    EXPECT_NE(pool.allocate(600), nullptr);
    EXPECT_EQ(pool.allocate(600), nullptr);
    EXPECT_EQ(g_lowMemoryCalls, 1);  // one retry between the two attempts
    EXPECT_EQ(g_reports, 1);
    EXPECT_NE(pool.allocate(300), nullptr);  // what still fits is given
    EXPECT_EQ(g_reports, 1);
}

TEST_F(MemoryPoolTest, FailedGrowthKeepsTheOldBlock) {
    MemoryPool pool(4096);
    auto* p = static_cast<std::uint8_t*>(pool.allocate(1024));
    p[0] = 42;
    EXPECT_EQ(pool.reallocate(p, 4096), nullptr);
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(p[0], 42);
    EXPECT_EQ(pool.bytesInUse(), 1024u);
    pool.release(p);
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(pool.bytesTaken(), 0u);
}

// The limit bounds what the pool takes from the system, not what its callers asked for: a
// million one-character strings ask for 4 MB but take eight times that in blocks and headers.
TEST_F(MemoryPoolTest, TheLimitCountsSlabsHeadersAndTheAllocatorsOverhead) {
    constexpr std::size_t kLimit = 1 << 20;
    const struct {
        std::size_t bytes;
        std::size_t leastCost;  // what each block takes at least, header included
    } cases[] = {{1, 32}, {4, 32}, {200, 224}, {1000, 1040}, {100000, 100032}};
    for (const auto& c : cases) {
        MemoryPool pool(kLimit);
        std::size_t count = 0;
        while (pool.allocate(c.bytes))
            ++count;
        EXPECT_LE(pool.bytesTaken(), kLimit) << c.bytes;
        EXPECT_LE(count * c.leastCost, kLimit) << c.bytes;
        // Not stricter than it must be: at most a slab, or one block, is refused early.
        EXPECT_GE(count * c.leastCost + 66 * 1024 + c.leastCost + 4096, kLimit) << c.bytes;
    }
    EXPECT_EQ(g_reports, 5);
}

// Text kept outside the pool shares its limit: what is charged leaves less for blocks, and a
// charge that would pass the limit is refused whole.
TEST_F(MemoryPoolTest, ChargesShareTheLimitWithTheBlocks) {
    MemoryPool pool(10000);
    EXPECT_TRUE(pool.charge(6000));
    EXPECT_FALSE(pool.charge(4001));
    EXPECT_EQ(pool.allocate(5000), nullptr);
    void* block = pool.allocate(3000);
    EXPECT_NE(block, nullptr);
    pool.discharge(6000);
    EXPECT_NE(pool.allocate(5000), nullptr);
    EXPECT_FALSE(pool.charge(SIZE_MAX));
    MemoryPool unlimited;
    EXPECT_TRUE(unlimited.charge(SIZE_MAX / 2));
}

#if !defined(__SANITIZE_ADDRESS__)
// What the pool counts is what the C allocator reports as handed out.
TEST_F(MemoryPoolTest, WhatIsTakenAgreesWithTheAllocator) {
    MemoryPool pool;
    const std::size_t before = mallinfo2().uordblks;
    for (std::size_t i = 0; i < 20000; ++i)
        ASSERT_NE(pool.allocate(i % 600), nullptr);
    const std::size_t handedOut = mallinfo2().uordblks - before;
    EXPECT_GE(pool.bytesTaken() * 100, handedOut * 98);
    EXPECT_LE(pool.bytesTaken() * 100, handedOut * 102);
}
#endif

// A shared block counts once, lives until its last owner lets go, and is never changed by an
// owner that grows it: that owner gets a copy. Small and large blocks alike.
TEST_F(MemoryPoolTest, ASharedBlockIsFreedByItsLastOwnerAndCopiedWhenGrown) {
    for (const std::size_t size : {std::size_t{24}, std::size_t{5000}}) {
        MemoryPool pool;
        auto* p = static_cast<std::uint8_t*>(pool.allocate(size));
        p[0] = 42;
        EXPECT_FALSE(MemoryPool::isShared(p));
        EXPECT_EQ(pool.share(p), p);
        EXPECT_EQ(pool.share(p), p);
        EXPECT_TRUE(MemoryPool::isShared(p));
        EXPECT_EQ(pool.bytesInUse(), size) << "three owners, one block";

        auto* grown = static_cast<std::uint8_t*>(pool.reallocate(p, size + 8));
        ASSERT_NE(grown, nullptr);
        EXPECT_NE(grown, p);
        EXPECT_EQ(grown[0], 42);
        grown[0] = 7;
        EXPECT_EQ(p[0], 42) << "the other owners keep their bytes";
        EXPECT_FALSE(MemoryPool::isShared(grown));
        EXPECT_EQ(pool.bytesInUse(), 2 * size + 8);

        pool.release(p);
        EXPECT_FALSE(MemoryPool::isShared(p));
        EXPECT_EQ(pool.bytesInUse(), 2 * size + 8);
        pool.release(p);
        EXPECT_EQ(pool.bytesInUse(), size + 8);
        pool.release(grown);
        EXPECT_EQ(pool.bytesInUse(), 0u);
        EXPECT_EQ(pool.share(nullptr), nullptr);
    }
}

// A copy for a shared block that does not fit the limit fails like any growth: the block keeps
// all its owners.
TEST_F(MemoryPoolTest, GrowingASharedBlockPastTheLimitKeepsIt) {
    MemoryPool pool(150000);  // room for one block of 100000 bytes, not for a second
    void* p = pool.allocate(100000);
    ASSERT_NE(p, nullptr);
    pool.share(p);
    EXPECT_EQ(pool.reallocate(p, 100001), nullptr);
    EXPECT_TRUE(MemoryPool::isShared(p));
    pool.release(p);
    pool.release(p);
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST_F(MemoryPoolTest, ImpossibleSizesFailWithoutCrashing) {
    MemoryPool pool;  // no limit: the request itself is absurd
    EXPECT_EQ(pool.allocate(SIZE_MAX - 8), nullptr);
    EXPECT_EQ(g_reports, 1);
}

TEST_F(MemoryPoolTest, DestroyingThePoolFreesEverything) {
    // Run under the sanitizers this is a leak check: nothing here is released by hand.
    auto pool = std::make_unique<MemoryPool>();
    for (int i = 0; i < 1000; ++i)
        pool->allocate(static_cast<std::size_t>(i + 1));
    pool->releaseAll();
    EXPECT_EQ(pool->bytesInUse(), 0u);
    for (int i = 0; i < 1000; ++i)
        pool->allocate(64);
    pool.reset();
}

TEST_F(MemoryPoolTest, TwoThreadsShareOnePool) {
    MemoryPool pool;
    auto churn = [&pool] {
        std::vector<void*> blocks;
        for (int i = 0; i < 20000; ++i) {
            blocks.push_back(pool.allocate(24));
            if (blocks.size() > 50) {
                pool.release(blocks.front());
                blocks.erase(blocks.begin());
            }
        }
        for (void* p : blocks)
            pool.release(p);
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST_F(MemoryPoolTest, ValuePoolLimitFromTheEnvironment) {
    const struct {
        const char* value;
        std::size_t limit;
    } cases[] = {{nullptr, std::size_t{1} << 30},
                 {"", std::size_t{1} << 30},
                 {"0", 0},
                 {"123456", 123456},
                 {"12abc", std::size_t{1} << 30}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("ZINTRA_MEMORY_LIMIT", c.value, 1);
        else
            unsetenv("ZINTRA_MEMORY_LIMIT");
        EXPECT_EQ(MemoryPool::valuePoolLimitFromEnvironment(), c.limit)
            << (c.value ? c.value : "unset");
    }
    unsetenv("ZINTRA_MEMORY_LIMIT");
}

}  // namespace
}  // namespace zintra
