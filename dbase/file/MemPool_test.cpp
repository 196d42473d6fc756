/*
 * Exercises the pool system through the EngineTest fixture's context: pools shared by unit size,
 * chunk growth and reuse of freed units, the -920 code when memory runs out, and the count of
 * system users as contexts are initialised and undone.
 */
#include "dbase/file/MemPool.h"

#include "dbase/Engine.h"
#include "testsupport/dbase/EngineTestSupport.h"

#include <cstring>
#include <vector>

namespace vx {
namespace {

using test::EngineTest;

TEST_F(EngineTest, PoolsAreSharedBySizeUnlessNeverShared) {
    MemPool* a = memCreateDefault(&ctx, 2, 24, 3, false);
    // Same unit size as a, so b gets a's pool; c asks never to share and gets its own.
    MemPool* b = memCreateDefault(&ctx, 5, 24, 1, false);
    MemPool* c = memCreateDefault(&ctx, 2, 24, 3, true);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The shared pool takes the larger of each count.
    EXPECT_EQ(a->firstCount, 5);
    EXPECT_EQ(a->growCount, 3);
    std::vector<void*> units;
    for (int i = 0; i < 9; ++i) {
        void* u = memAllocDefault(&ctx, a);
        ASSERT_NE(u, nullptr);
        std::memset(u, 0xAB, 24);
        units.push_back(u);
    }
    // Nine units need three chunks: the first holds firstCount 5, each later one growCount 3, and
    // 5 + 3 = 8 is one short of 9.
    EXPECT_EQ(a->chunks.size(), 3u); // 5, then 3, then 3
    memFreeDefault(a, units[0]);
    void* again = memAllocDefault(&ctx, a);
    EXPECT_EQ(again, units[0]);
    // The unit was filled with 0xAB before it was freed, so a zero here shows the allocation
    // clears it again.
    EXPECT_EQ(static_cast<unsigned char*>(again)[7], 0); // zeroed
    // One user fewer keeps the chunks; the last frees them.
    memRelease(b);
    EXPECT_EQ(a->userCount, 1);
    EXPECT_EQ(a->chunks.size(), 3u);
    memRelease(a);
    memRelease(c);
}

TEST_F(EngineTest, ExhaustedPoolSetsMinus920WithoutAMessage) {
    MemPool* p = memCreateDefault(&ctx, 1, 16, 1, true);
    memFailNextChunks(1);
    EXPECT_EQ(memAllocDefault(&ctx, p), nullptr);
    EXPECT_EQ(ctx.errorCode, -920);
    EXPECT_TRUE(Shown().empty());
    // Only one chunk allocation was made to fail, so the next attempt gets memory.
    EXPECT_NE(memAllocDefault(&ctx, p), nullptr);
    memRelease(p);
}

TEST_F(EngineTest, ThePoolSystemRunsWhileAContextIsInitialised) {
    const int users = memSystemUsers(); // this test's context among them
    ASSERT_GE(users, 1);
    EngineContext second;
    ASSERT_EQ(engineInit(&second), 0);
    EXPECT_EQ(memSystemUsers(), users + 1);
    MemPool* p = memCreateDefault(&second, 2, 32, 2, false);
    // Undoing the fixture's context leaves the second one running, so the pool made under it still
    // hands out units.
    engineInitUndo(&ctx);
    EXPECT_EQ(memSystemUsers(), users);
    EXPECT_NE(memAllocDefault(&second, p), nullptr);
    engineInitUndo(&second);
    EXPECT_EQ(memSystemUsers(), users - 1);
    // Initialises the fixture's context again, so teardown finds it as it was.
    ASSERT_EQ(engineInit(&ctx), 0);
}

} // namespace
} // namespace vx
