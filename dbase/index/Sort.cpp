/*
 * Sorts fixed-length entries, each made of key bytes, a 4-byte record number and optional extra
 * bytes. The calls run in order: sortInit, sortInitAlloc or sortInitFree, any number of sortPut,
 * then sortGet until it returns 1. sortPut fills entry space through a pointer array that grows
 * one block at a time. When that space is full, the entries are quicksorted and appended to a
 * temporary file as one spool. sortGet hands out entries straight from memory when no spool was
 * written. Otherwise it merges the spools through read windows cut from the entry blocks, and
 * sortGet frees everything at the end.
 */
#include "dbase/index/Sort.h"

#include <algorithm>
#include <cstring>

#include "dbase/util/Collate.h"
#include "dbase/file/EngineContext.h"
#include "platform/Files.h"

namespace vx {
namespace {

// Test hook set by sortFailNextAllocations: SortAlloc lets g_failAfter requests succeed, then
// fails the next g_failAllocations. With (2, 1), the first call succeeds, the next two return
// null, and later calls allocate normally.
int g_failAllocations = 0;
int g_failAfter = 0;

// Memory the sort can do without: a failure is no error, the caller falls back.
void* SortAlloc(EngineContext* ctx, size_t size) {
    if (g_failAllocations > 0 && g_failAfter > 0) {
        --g_failAfter;
    } else if (g_failAllocations > 0) {
        --g_failAllocations;
        return nullptr;
    }
    return EngineAllocRetry(ctx, size);
}

// Entries sit at entryLen strides with no alignment guarantee, so the int32 record number after
// the key is copied out rather than read in place.
long RecOf(const SortContext* s, const char* entry) {
    int32_t r = 0;
    std::memcpy(&r, entry + s->keyLen, sizeof r);
    return r;
}

// Equal keys are ordered by record number, so the order is total.
int Compare(const SortContext* s, const char* a, const char* b) {
    // Keys are compared over keyLen bytes only. Two entries with the same key sort by record
    // number, so both the quicksort and the merge give one defined order.
    int r = s->compare(a, b, size_t(s->keyLen));
    if (r != 0) return r;
    long ra = RecOf(s, a), rb = RecOf(s, b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

bool Less(const SortContext* s, const char* a, const char* b) { return Compare(s, a, b) < 0; }

// Sorts p[lo..hi], bounds inclusive, by moving pointers; the entries themselves never move.
void InsertionSort(const SortContext* s, char** p, long lo, long hi) {
    for (long i = lo + 1; i <= hi; ++i) {
        char* v = p[i];
        long j = i;
        while (j > lo && Less(s, v, p[j - 1])) {
            p[j] = p[j - 1];
            --j;
        }
        p[j] = v;
    }
}

// Sorts iteratively with an explicit stack of ranges. Pushing the larger side and looping on the
// smaller keeps the stack at about log2(n) ranges.
void QuickSort(const SortContext* s, char** p, long n) {
    struct Part {
        long lo, hi;
    };
    std::vector<Part> stack;
    if (n > 1) stack.push_back({0, n - 1});
    while (!stack.empty()) {
        Part part = stack.back();
        stack.pop_back();
        long lo = part.lo, hi = part.hi;
        // Ranges of nine or more are partitioned; eight or fewer fall through to InsertionSort.
        while (hi - lo + 1 > 8) {
            long mid = lo + (hi - lo) / 2;
            // Median of three into p[lo]: p[mid] <= p[lo] <= p[hi].
            if (Less(s, p[lo], p[mid])) std::swap(p[lo], p[mid]);
            if (Less(s, p[hi], p[lo])) std::swap(p[hi], p[lo]);
            if (Less(s, p[lo], p[mid])) std::swap(p[lo], p[mid]);
            // v is the median pivot. i stops on an entry not less than v and j on one not greater,
            // and the pair is swapped until they cross. The i < hi and j > lo bounds keep both
            // scans inside the range.
            char* v = p[lo];
            long i = lo, j = hi + 1;
            for (;;) {
                do ++i;
                while (i < hi && Less(s, p[i], v));
                do --j;
                while (j > lo && Less(s, v, p[j]));
                if (i >= j) break;
                std::swap(p[i], p[j]);
            }
            // The pivot lands at its final place j, with p[lo..j-1] <= v <= p[j+1..hi].
            std::swap(p[lo], p[j]);
            // The larger side waits; the smaller is finished first.
            if (j - lo < hi - j) {
                stack.push_back({j + 1, hi});
                hi = j - 1;
            } else {
                stack.push_back({lo, j - 1});
                lo = j + 1;
            }
        }
        InsertionSort(s, p, lo, hi);
    }
}

// Usable bytes of one entry block; entriesPerBlock is this divided by entryLen. For example, a
// sortBlockSize of 4096 with entryLen 20 gives 4088 bytes, or 204 entries.
size_t BlockBytes(const SortContext* s) { return size_t(s->ctx->sortBlockSize - 8); }

// Frees only the entry blocks; the pointer array and write buffer go through FreeBuffers.
void FreeEntrySpace(SortContext* s) {
    for (char* b : s->blocks) utilFreeDefault(b);
    s->blocks.clear();
}

// Makes one more sort block of entries usable; false when memory is short.
bool Grow(SortContext* s) {
    char* block = static_cast<char*>(SortAlloc(s->ctx, BlockBytes(s)));
    if (!block) return false;
    s->blocks.push_back(block);
    // Only as many entries as there are free pointer slots get addresses, so the last block may
    // stay partly unused. With capacity 1000, usable 900 and 204 per block, add is 100.
    long add = std::min(s->entriesPerBlock, s->capacity - s->usable);
    for (long i = 0; i < add; ++i) s->pointers[s->usable + i] = block + i * s->entryLen;
    s->usable += add;
    return true;
}

// The unused tail of the pointer array becomes entry space, and the sort stops growing.
void UseTail(SortContext* s) {
    const long ps = long(sizeof(char*));
    long e = (s->capacity * ps - s->collected * ps - ps) / (s->entryLen + ps);
    if (e < 0) e = 0;
    char* space = reinterpret_cast<char*>(s->pointers + s->collected + e);
    for (long i = 0; i < e; ++i) s->pointers[s->collected + i] = space + i * s->entryLen;
    s->capacity = s->collected + e;
    s->usable = s->capacity;
    s->mayGrow = false;
}

// Writes the collected entries, sorted, as one spool appended to the temporary file, and records
// its start and byte length. It then resets collected so the same entry space is reused. The file
// and its sequential writer are opened on the first flush only.
int sortFlushSpool(SortContext* s) {
    QuickSort(s, s->pointers, s->collected);
    if (!s->fileOpen) {
        int rc = fileTempLow(&s->file, s->ctx, true);
        if (rc != 0) return rc < 0 ? rc : engineError(s->ctx, e4create, L4sortPut);
        s->fileOpen = true;
        fileSeqWriteInit(&s->writer, &s->file, 0, s->writeBuffer, size_t(s->ctx->fileBufferSize));
    }
    // Spools follow each other in the file. A first spool of 900 entries of 20 bytes covers
    // 0..18000, and the next starts at 18000.
    int64_t start = s->spoolStart.empty() ? 0 : s->spoolStart.back() + s->spoolBytes.back();
    for (long i = 0; i < s->collected; ++i) {
        int rc = fileSeqWrite(&s->writer, s->pointers[i], size_t(s->entryLen));
        if (rc < 0) return rc;
    }
    s->spoolStart.push_back(start);
    s->spoolBytes.push_back(int64_t(s->collected) * s->entryLen);
    s->collected = 0;
    ++s->spoolCount;
    return 0;
}

// Allocates the write buffer, the pointer array and the first entry block,
// without reporting; e4memory when that cannot be had.
int AllocLow(SortContext* s) {
    s->writeBuffer = static_cast<char*>(SortAlloc(s->ctx, size_t(s->ctx->fileBufferSize)));
    if (!s->writeBuffer) return e4memory;
    long capacity = s->ctx->sortBlockSize / 4;
    while (!s->pointers) {
        if (capacity < 512) return e4memory;
        s->pointers = static_cast<char**>(SortAlloc(s->ctx, size_t(capacity) * sizeof(char*)));
        if (!s->pointers) capacity /= 2;
    }
    s->capacity = capacity;
    return 0;
}

// Nulls both pointers so a later sortFree does not free them a second time.
void FreeBuffers(SortContext* s) {
    utilFreeDefault(s->writeBuffer);
    s->writeBuffer = nullptr;
    utilFreeDefault(s->pointers);
    s->pointers = nullptr;
}

// Reads the next window of a spool's part of the file; the bytes read.
int64_t Fill(SortContext* s, SortSpool* sp) {
    sp->pos = 0;
    sp->len = 0;
    if (sp->filePos < 0 || sp->filePos >= sp->fileEnd) return 0;
    size_t want = size_t(std::min<int64_t>(int64_t(sp->bufferSize), sp->fileEnd - sp->filePos));
    int64_t got = fileRead(&s->file, sp->filePos, sp->buffer, want);
    if (got < 0) return got;
    // A read that is not a whole number of entries would break every later entry boundary, so it
    // is reported as a read error.
    if (got % s->entryLen != 0)
        return engineError(s->ctx, e4read, L4sortGet, PathForDisplay(s->file.name).c_str());
    sp->len = size_t(got);
    sp->filePos += got;
    if (sp->filePos >= sp->fileEnd || got == 0) sp->filePos = -1;
    return got;
}

// Puts a spool among the others by its current entry.
void Place(SortContext* s, SortSpool* sp) {
    const char* entry = sp->buffer + sp->pos;
    // Binary search keeps order ascending by each spool's current entry, so order.front() always
    // holds the smallest entry.
    auto at = std::lower_bound(s->order.begin(), s->order.end(), entry,
                               [s](const SortSpool* o, const char* e) { return Less(s, o->buffer + o->pos, e); });
    s->order.insert(at, sp);
}

// Divides the entry blocks among the spools as read buffers, without reporting.
int SpoolBuffersLow(SortContext* s) {
    long spools = s->spoolCount;
    for (;;) {
        // No block exists when every entry lived in the pointer array's tail. A halved
        // entriesPerBlock stays in effect and also sets the window layout below.
        if (s->blocks.empty() && !Grow(s)) {
            // Even one block cannot be had: smaller blocks serve.
            if (s->entriesPerBlock <= 1) return e4memory;
            s->entriesPerBlock /= 2;
            char* block = static_cast<char*>(SortAlloc(s->ctx, size_t(s->entriesPerBlock * s->entryLen)));
            if (!block) continue;
            s->blocks.push_back(block);
        }
        long nb = long(s->blocks.size());
        long perBlock = (spools + nb - 1) / nb;
        long bufEntries = s->entriesPerBlock / perBlock;
        if (bufEntries > 0) {
            s->spools.assign(size_t(spools), SortSpool{});
            for (long i = 0; i < spools; ++i) {
                SortSpool& sp = s->spools[size_t(i)];
                sp.buffer = s->blocks[size_t(i / perBlock)] + (i % perBlock) * bufEntries * s->entryLen;
                sp.bufferSize = size_t(bufEntries * s->entryLen);
                sp.filePos = s->spoolStart[size_t(i)];
                sp.fileEnd = sp.filePos + s->spoolBytes[size_t(i)];
                sp.number = int(i);
            }
            return 0;
        }
        // Too many spools for the blocks at hand: one more block each time.
        char* block = static_cast<char*>(SortAlloc(s->ctx, BlockBytes(s)));
        if (!block) return e4memory;
        s->blocks.push_back(block);
    }
}

// With no spool written, all entries are still in memory and one in-place sort is enough.
// Otherwise the last partial run is flushed and the writer emptied. Each spool then gets a window,
// and its first entry is placed in order.
int sortSpoolsInit(SortContext* s, const SortReleaseMemory& releaseMemory) {
    if (s->spoolCount == 0) {
        QuickSort(s, s->pointers, s->collected);
        utilFreeDefault(s->writeBuffer);
        s->writeBuffer = nullptr;
        s->readPos = 0;
        s->delivering = true;
        return 0;
    }
    if (s->collected > 0) {
        int rc = sortFlushSpool(s);
        if (rc < 0) return rc;
    }
    int rc = fileSeqWriteFlush(&s->writer);
    if (rc < 0) return rc;
    // The entries now live in the file, so the pointer array and write buffer are freed first.
    // That leaves memory for any extra blocks the windows need.
    FreeBuffers(s);
    // The entries now live in the file; the blocks become read buffers.
    rc = SpoolBuffersLow(s);
    if (rc == e4memory && engineOptSuspend(s->ctx) > 0) rc = SpoolBuffersLow(s);
    if (rc == e4memory && releaseMemory && releaseMemory() > 0) rc = SpoolBuffersLow(s);
    if (rc == e4memory) {
        sortFree(s);
        return engineError(s->ctx, e4memory, L4sortGetInit);
    }
    s->order.clear();
    for (SortSpool& sp : s->spools) {
        int64_t got = Fill(s, &sp);
        if (got < 0) return int(got);
        if (got > 0) Place(s, &sp);
    }
    s->delivering = true;
    return 0;
}

// The merge: delivers the first spool's entry, then moves that spool on and
// back to its place among the others.
int sortNextSpoolEntry(SortContext* sort, const char*& entry) {
    // Removing the front spool and placing it again after it advances keeps order sorted. A spool
    // whose file part is used up is not placed again, so order empties once every entry has been
    // delivered.
    SortSpool* sp = sort->order.front();
    // The window may be refilled below; the delivered entry is kept apart.
    sort->current.assign(sp->buffer + sp->pos, sp->buffer + sp->pos + sort->entryLen);
    entry = sort->current.data();
    sort->order.erase(sort->order.begin());
    sp->pos += size_t(sort->entryLen);
    if (sp->pos >= sp->len) {
        int64_t got = Fill(sort, sp);
        if (got < 0) return int(got);
        if (got > 0) Place(sort, sp);
    } else {
        Place(sort, sp);
    }
    return 0;
}

} // namespace

// Sets the allocation-failure hook read by SortAlloc; after and n behave as described for the
// globals above.
void sortFailNextAllocations(int n, int after) {
    g_failAllocations = n;
    g_failAfter = after;
}

// Clears the whole context, then sets the entry layout: keyLen 10 with extraLen 6 gives entryLen
// 20. It rejects negative lengths and blocks too small to hold one entry. Collation is the default
// comparison.
int sortInit(SortContext* sort, EngineContext* ctx, int keyLen, int extraLen) {
    if (!sort || !ctx) return engineError(ctx, e4parmNull, L4sortInit);
    if (engineInError(ctx)) return e4codeBase;
    *sort = SortContext{};
    sort->ctx = ctx;
    sort->keyLen = keyLen;
    sort->extraLen = extraLen;
    sort->entryLen = keyLen + 4 + extraLen;
    sort->compare = collateCompare;
    sort->entriesPerBlock = long(BlockBytes(sort)) / sort->entryLen;
    if (keyLen < 0 || extraLen < 0 || sort->entriesPerBlock < 1)
        return engineError(ctx, e4parm, L4sortInit);
    sort->initialised = true;
    return 0;
}

// Allocates with no retries. On failure everything is freed and the context is left uninitialised,
// so later calls return e4parmNull.
int sortInitAlloc(SortContext* sort) {
    if (!sort || !sort->initialised) return e4parmNull;
    if (engineInError(sort->ctx)) return e4codeBase;
    if (AllocLow(sort) < 0) {
        EngineContext* ctx = sort->ctx;
        sortFree(sort);
        return engineError(ctx, e4memory, L4sortInit);
    }
    return 0;
}

// FreeBuffers runs before each retry so that AllocLow starts from null pointers.
int sortInitFree(SortContext* sort, EngineContext* ctx, int keyLen, int extraLen,
                 const SortReleaseMemory& releaseMemory) {
    int rc = sortInit(sort, ctx, keyLen, extraLen);
    if (rc < 0) return rc;
    rc = AllocLow(sort);
    // Memory is asked back from the read and write optimisation first, then
    // from the caller (a relation's bitmaps).
    if (rc == e4memory && engineOptSuspend(ctx) > 0) {
        FreeBuffers(sort);
        rc = AllocLow(sort);
    }
    if (rc == e4memory && releaseMemory && releaseMemory() > 0) {
        FreeBuffers(sort);
        rc = AllocLow(sort);
    }
    if (rc < 0) {
        sortFree(sort);
        return engineError(ctx, e4memory, L4sortInit);
    }
    return 0;
}

// When the pointer slots are used up, sortPut first tries another block. If Grow fails, it turns
// the tail of the pointer array into entry space. If the slots are still full, it spools the
// entries to the file. Entries put after delivery has begun are refused.
int sortPut(SortContext* sort, long recNo, const void* key, const void* extra) {
    if (!sort || !sort->initialised) return e4parmNull;
    EngineContext* ctx = sort->ctx;
    if (engineInError(ctx)) return e4codeBase;
    if (recNo < 0 || !key || sort->delivering) return engineError(ctx, e4parm, L4sortPut);
    if (sort->collected == sort->usable) {
        if (sort->usable < sort->capacity && sort->mayGrow && !Grow(sort)) UseTail(sort);
        if (sort->collected == sort->usable) {
            int rc = sortFlushSpool(sort);
            if (rc < 0) return rc;
        }
    }
    char* entry = sort->pointers[sort->collected++];
    std::memcpy(entry, key, size_t(sort->keyLen));
    int32_t r = int32_t(recNo);
    std::memcpy(entry + sort->keyLen, &r, sizeof r);
    if (sort->extraLen > 0) {
        // A null extra stores zero bytes, so entries never carry stale data from earlier use of
        // the space.
        if (extra) std::memcpy(entry + sort->keyLen + 4, extra, size_t(sort->extraLen));
        else std::memset(entry + sort->keyLen + 4, 0, size_t(sort->extraLen));
    }
    return 0;
}

int sortGetInit(SortContext* sort) { return sortGetInitFree(sort, nullptr); }

int sortGetInitFree(SortContext* sort, const SortReleaseMemory& releaseMemory) {
    if (!sort || !sort->initialised) return e4parmNull;
    if (engineInError(sort->ctx)) return e4codeBase;
    // Calling again once delivery has begun does nothing.
    if (sort->delivering) return 0;
    return sortSpoolsInit(sort, releaseMemory);
}

// Returns 0 with pointers into the entry: key at its start, and extra after the key and record
// number. It returns 1 after freeing everything once no entry is left. Key and extra point into
// space the next call may overwrite, either sort->current or the entry blocks.
int sortGet(SortContext* sort, long* recNo, const char** key, const char** extra) {
    if (!sort || !sort->initialised) return e4parmNull;
    EngineContext* ctx = sort->ctx;
    if (engineInError(ctx)) return e4codeBase;
    if (!sort->delivering) {
        int rc = sortSpoolsInit(sort, nullptr);
        if (rc < 0) return rc;
    }
    const char* entry = nullptr;
    if (sort->spoolCount == 0) {
        if (sort->readPos >= sort->collected) {
            sortFree(sort);
            return 1;
        }
        entry = sort->pointers[sort->readPos++];
    } else {
        if (sort->order.empty()) {
            sortFree(sort);
            return 1;
        }
        int rc = sortNextSpoolEntry(sort, entry);
        if (rc < 0) return rc;
    }
    if (recNo) *recNo = RecOf(sort, entry);
    if (key) *key = entry;
    if (extra) *extra = entry + sort->keyLen + 4;
    return 0;
}

// Leaves ctx, keyLen and the lengths in place but clears initialised, so sortInit must run again
// before the context is reused.
void sortFree(SortContext* sort) {
    if (!sort) return;
    FreeBuffers(sort);
    FreeEntrySpace(sort);
    if (sort->fileOpen) {
        fileClose(&sort->file);
        sort->fileOpen = false;
    }
    sort->spools.clear();
    sort->order.clear();
    sort->spoolStart.clear();
    sort->spoolBytes.clear();
    sort->spoolCount = 0;
    sort->collected = sort->usable = 0;
    sort->delivering = false;
    sort->initialised = false;
}

} // namespace vx
