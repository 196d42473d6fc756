/*
 * Hands out fixed-size, zeroed units from pools of calloc'd chunks. Callers that ask for the same
 * rounded unit size share a pool unless they ask not to. One mutex guards the pool list, the count
 * of started contexts and a test hook that makes chunk allocation fail. When memSystemStop is
 * called for the last context, every pool is freed, and memRelease does the same for one pool when
 * its last user lets go.
 */
#include "dbase/file/MemPool.h"

#include "dbase/file/EngineContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace vx {
namespace {

std::mutex g_poolMutex;
std::vector<std::unique_ptr<MemPool>> g_pools;
int g_contexts = 0;
int g_failChunks = 0;

bool AddChunk(MemPool* pool) {
    // Test hook set by memFailNextChunks: the next n chunk allocations fail as if calloc had
    // failed.
    if (g_failChunks > 0) {
        --g_failChunks;
        return false;
    }
    int count = pool->chunks.empty() ? pool->firstCount : pool->growCount;
    if (count <= 0) count = 1;
    char* chunk = static_cast<char*>(std::calloc(1, count * pool->unitSize + 8));
    if (!chunk) return false;
    pool->chunks.push_back(chunk);
    // Units start 8 bytes into the chunk and are pushed from last to first, so the lowest address
    // goes out first: with 3 units of 16 bytes the list holds +40, +24, +8, and back() is +8.
    for (int i = count - 1; i >= 0; --i) pool->freeUnits.push_back(chunk + 8 + i * pool->unitSize);
    return true;
}

void FreeChunks(MemPool* pool) {
    for (char* c : pool->chunks) std::free(c);
    pool->chunks.clear();
    pool->freeUnits.clear();
    pool->handedOut = 0;
}

} // namespace

void memSystemStart() {
    std::lock_guard<std::mutex> g(g_poolMutex);
    ++g_contexts;
}

void memSystemStop() {
    std::lock_guard<std::mutex> g(g_poolMutex);
    if (g_contexts > 0) --g_contexts;
    if (g_contexts == 0) {
        for (auto& p : g_pools) FreeChunks(p.get());
        g_pools.clear();
    }
}

int memSystemUsers() {
    std::lock_guard<std::mutex> g(g_poolMutex);
    return g_contexts;
}

void memFailNextChunks(int n) {
    std::lock_guard<std::mutex> g(g_poolMutex);
    g_failChunks = n;
}

MemPool* memCreateDefault(EngineContext*, int firstCount, size_t unitSize, int growCount,
                          bool neverShare) {
    std::lock_guard<std::mutex> g(g_poolMutex);
    // Unit sizes are at least 8 and rounded up to a multiple of 8: 3 becomes 8 and 13 becomes 16.
    unitSize = std::max<size_t>(unitSize, 8);
    unitSize = (unitSize + 7) & ~size_t(7);
    if (!neverShare) {
        for (auto& p : g_pools) {
            // Never-shared pools carry userCount -1 and so never match. A match keeps the larger
            // of both first and grow counts.
            if (p->unitSize == unitSize && p->userCount > 0) {
                p->firstCount = std::max(p->firstCount, firstCount);
                p->growCount = std::max(p->growCount, growCount);
                ++p->userCount;
                return p.get();
            }
        }
    }
    auto pool = std::make_unique<MemPool>();
    pool->unitSize = unitSize;
    pool->firstCount = firstCount;
    pool->growCount = growCount;
    pool->userCount = neverShare ? -1 : 1;
    g_pools.push_back(std::move(pool));
    return g_pools.back().get();
}

void* memAllocDefault(EngineContext* ctx, MemPool* pool) {
    if (!pool) return nullptr;
    std::lock_guard<std::mutex> g(g_poolMutex);
    if (pool->freeUnits.empty() && !AddChunk(pool)) {
        if (ctx) ctx->errorCode = e4memory;
        return nullptr;
    }
    void* unit = pool->freeUnits.back();
    pool->freeUnits.pop_back();
    std::memset(unit, 0, pool->unitSize);
    ++pool->handedOut;
    return unit;
}

void memFreeDefault(MemPool* pool, void* unit) {
    if (!pool || !unit) return;
    std::lock_guard<std::mutex> g(g_poolMutex);
    pool->freeUnits.push_back(unit);
    --pool->handedOut;
}

void memRelease(MemPool* pool) {
    if (!pool) return;
    std::lock_guard<std::mutex> g(g_poolMutex);
    // A shared pool with other users only loses one user. A last user or a never-shared pool (-1)
    // frees the chunks and destroys the MemPool, so the pointer is invalid afterwards.
    if (pool->userCount > 1) {
        --pool->userCount;
        return;
    }
    FreeChunks(pool);
    auto it = std::find_if(g_pools.begin(), g_pools.end(), [&](auto& p) { return p.get() == pool; });
    if (it != g_pools.end()) g_pools.erase(it);
}

} // namespace vx
