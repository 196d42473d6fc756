/*
 * Keeps one bit per record number, bit recNo % 8 of byte recNo / 8, plus a flag that makes every
 * stored bit count as its complement, so a NOT is just a flip. Setting, clearing and testing work
 * on the stored bits. bitmapPasses and bitmapNext apply the flag and never let record 0 or records
 * past `count` pass. AND and OR combine stored bytes according to both flags and pick the result's
 * flag by De Morgan's laws.
 */
#include "dbase/query/Bitmap.h"

#include <new>

#include "dbase/file/EngineContext.h"

namespace vx {

// A negative count is taken as 0. Example: count 15 gives 15 / 8 + 2 = 3 bytes. On bad_alloc the
// vector is left empty and e4memory is returned without any report.
int bitmapInit(Bitmap* map, EngineContext* ctx, long count) {
    map->ctx = ctx;
    map->count = count < 0 ? 0 : count;
    map->inverted = false;
    try {
        map->bits.assign(size_t(map->count / 8 + 2), 0);
    } catch (const std::bad_alloc&) {
        map->bits.clear();
        return e4memory;
    }
    return 0;
}

// Record numbers outside 0..count are ignored; record 0 has a bit but never passes.
void bitmapSet(Bitmap* map, long recNo) {
    if (recNo < 0 || recNo > map->count) return;
    map->bits[size_t(recNo / 8)] |= static_cast<unsigned char>(1u << (recNo % 8));
}

void bitmapClear(Bitmap* map, long recNo) {
    if (recNo < 0 || recNo > map->count) return;
    map->bits[size_t(recNo / 8)] &= static_cast<unsigned char>(~(1u << (recNo % 8)));
}

bool bitmapStored(const Bitmap* map, long recNo) {
    if (recNo < 0 || recNo > map->count) return false;
    return (map->bits[size_t(recNo / 8)] >> (recNo % 8)) & 1u;
}

bool bitmapPasses(const Bitmap* map, long recNo) {
    if (recNo < 1 || recNo > map->count) return false;
    return bitmapStored(map, recNo) != map->inverted;
}

// Forward starts at record 1 at least, backward at count at most, and 0 means none found. At a
// byte boundary, a byte with no passing bit (after the flag) is passed over in one step. Forward
// the boundary is recNo % 8 == 0, so from 16 a zero byte 2 jumps to 24. Backward it is recNo % 8
// == 7, so from 23 it jumps to 15.
long bitmapNext(const Bitmap* map, long recNo, int direction) {
    if (direction >= 0) {
        if (recNo < 1) recNo = 1;
        while (recNo <= map->count) {
            unsigned char b = map->bits[size_t(recNo / 8)];
            if (map->inverted) b = static_cast<unsigned char>(~b);
            // A byte without a passing bit is passed over whole.
            if (recNo % 8 == 0 && b == 0) {
                recNo += 8;
                continue;
            }
            if ((b >> (recNo % 8)) & 1u) return recNo;
            ++recNo;
        }
        return 0;
    }
    if (recNo > map->count) recNo = map->count;
    while (recNo >= 1) {
        unsigned char b = map->bits[size_t(recNo / 8)];
        if (map->inverted) b = static_cast<unsigned char>(~b);
        if (recNo % 8 == 7 && b == 0) {
            recNo -= 8;
            continue;
        }
        if ((b >> (recNo % 8)) & 1u) return recNo;
        --recNo;
    }
    return 0;
}

void bitmapAnd(Bitmap* out, const Bitmap& a, const Bitmap& b) {
    // Only the bytes both sides have are combined, and the result's count is the smaller one. The
    // result is built apart and swapped in, so out may be a or b.
    size_t n = a.bits.size() < b.bits.size() ? a.bits.size() : b.bits.size();
    bool ai = a.inverted, bi = b.inverted;
    std::vector<unsigned char> r(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned x = a.bits[i], y = b.bits[i];
        // Stored inverted only when both are: not(x) and not(y) = not(x or y).
        if (ai && bi) r[i] = static_cast<unsigned char>(x | y);
        else if (ai) r[i] = static_cast<unsigned char>(~x & y);
        else if (bi) r[i] = static_cast<unsigned char>(x & ~y);
        else r[i] = static_cast<unsigned char>(x & y);
    }
    out->count = a.count < b.count ? a.count : b.count;
    out->bits.swap(r);
    out->inverted = ai && bi;
}

void bitmapOr(Bitmap* out, const Bitmap& a, const Bitmap& b) {
    size_t n = a.bits.size() < b.bits.size() ? a.bits.size() : b.bits.size();
    bool ai = a.inverted, bi = b.inverted;
    std::vector<unsigned char> r(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned x = a.bits[i], y = b.bits[i];
        // Stored inverted when either is: not(x) or y = not(x and not(y)).
        if (ai && bi) r[i] = static_cast<unsigned char>(x & y);
        else if (ai) r[i] = static_cast<unsigned char>(x & ~y);
        else if (bi) r[i] = static_cast<unsigned char>(~x & y);
        else r[i] = static_cast<unsigned char>(x | y);
    }
    out->count = a.count < b.count ? a.count : b.count;
    out->bits.swap(r);
    // Example with both inverted: x and y is stored with the flag set, so not(x) or not(y) passes.
    out->inverted = ai || bi;
}

// Only the flag changes; the stored bits stay as they are.
void bitmapNot(Bitmap* map) { map->inverted = !map->inverted; }

} // namespace vx
