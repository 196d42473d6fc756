// The blocks of a tag: reading with the consistency check against the block
// above, and insertion, removal and splitting of entries within a block.
#include "dbase/index/TagFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dbase/file/EngineContext.h"
#include "dbase/data/Table.h"
#include "platform/Files.h"

namespace vx {

// An entry starts after the block's 8 leading bytes and takes groupLen bytes: a 4-byte number,
// then the key at offset 4. With groupLen 16, entry 2 starts at byte 8 + 32 = 40.
unsigned char* IndexBlock::entry(int i) { return data.data() + 8 + size_t(i) * size_t(tag->groupLen); }
const unsigned char* IndexBlock::entry(int i) const {
    return data.data() + 8 + size_t(i) * size_t(tag->groupLen);
}
uint32_t IndexBlock::number(int i) const {
    const unsigned char* p = entry(i);
    // Little-endian; the top byte is widened to 32 bits before the shift, so it cannot shift into
    // the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
void IndexBlock::setNumber(int i, uint32_t v) {
    unsigned char* p = entry(i);
    p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF, p[3] = uint8_t(v >> 24);
}
// Tests only the 4-byte number of entry i. With a 1024-byte block and groupLen 16, entry 63 ends
// at 8 + 1008 + 4 = 1020 and fits.
bool IndexBlock::entryFits(int i) const {
    return i >= 0 && 8 + size_t(i) * size_t(tag->groupLen) + 4 <= data.size();
}

// A branch block holds one more pointer than keys, in the number after its last key. A zero there
// marks a leaf.
bool BlockIsLeaf(const IndexBlock* b) { return b->number(b->numKeys()) == 0; }

// Both the object and its zero-filled buffer are allocated so that running out of memory gives
// nullptr rather than an exception.
IndexBlock* BlockAlloc(TagFile* tag, long number) {
    auto* b = new (std::nothrow) IndexBlock;
    if (!b) return nullptr;
    try {
        b->data.assign(size_t(tag->index->blockSize()), 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    b->tag = tag;
    b->fileBlock = number;
    return b;
}

void BlockFree(IndexBlock* b) { delete b; }

int BlockFlush(IndexBlock* b) {
    // Blocks that were never read successfully keep fileBlock -1 and are skipped. Offsets are
    // block numbers in 512-byte units.
    if (!b->changed || b->fileBlock <= 0) return 0;
    int rc = fileWrite(&b->tag->index->file, int64_t(b->fileBlock) * 512, b->data.data(), b->data.size());
    if (rc == 0) b->changed = false;
    return rc;
}

namespace {

// A block that does not fit the tree: another process changed the file, or,
// while this process holds the lock, the file is damaged.
int Inconsistent(IndexFileState* state, TagFile* tag) {
    // When the file is not shared or the lock is held, the mismatch is reported as damage.
    // Otherwise it returns 2 without a message, as the file may have been changed by another
    // process.
    if (state->lockOwner != 0 || state->data->accessMode != 0) return engineError(state->ctx, e4index, L4TagDown, tag->name.c_str(), PathForDisplay(state->name).c_str());
    return 2;
}

} // namespace

int indexReadBlock(IndexFileState* state, long block, const IndexBlock* parent, IndexBlock* buf) {
    TagFile* tag = buf->tag;
    // Cleared first, so a buffer left by a failed read has no file position and BlockFlush never
    // writes it back.
    buf->fileBlock = -1;
    buf->changed = false;
    buf->curPos = 0;
    if (!IndexBlockUsable(state, block)) return Inconsistent(state, tag);
    ++state->blockReads;
    int64_t got = fileRead(&state->file, int64_t(block) * 512, buf->data.data(), buf->data.size());
    if (got < 0) return int(got);
    // A short read means the block lies past the end of the file.
    if (size_t(got) < buf->data.size()) return Inconsistent(state, tag);
    int n = buf->numKeys();
    // The structure is checked whatever the setting: a wrong count would
    // read past the block.
    if (n > tag->keysMax) return Inconsistent(state, tag);
    bool leaf = BlockIsLeaf(buf);
    if (!leaf) {
        // A branch needs n + 1 nonzero child pointers, the one after the last key included.
        for (int i = 0; i <= n; ++i)
            if (buf->number(i) == 0) return Inconsistent(state, tag);
    }
    int rc = indexCheckBlock(state, parent, buf);
    if (rc != 0) return rc;
    // The position is set only once every check has passed.
    buf->fileBlock = block;
    return 0;
}

int indexCheckBlock(IndexFileState* state, const IndexBlock* parent, const IndexBlock* buf) {
    TagFile* tag = buf->tag;
    int n = buf->numKeys();
    bool leaf = BlockIsLeaf(buf);
    // Runs only when checking is on and there is a parent, so a root block is not checked against
    // anything.
    if (state->ctx->blockCheck && parent) {
        if (n == 0) return Inconsistent(state, tag);
        int k = parent->curPos, pn = parent->numKeys();
        size_t len = size_t(tag->keyLen);
        // In a leaf, the last key must equal the parent key the parent's cursor is on. When that
        // cursor is on the rightmost pointer, the last key may not sort below the parent's last
        // key.
        if (leaf) {
            const unsigned char* last = buf->key(n - 1);
            if (k < pn) {
                if (tag->Compare(last, parent->key(k), len) != 0) return Inconsistent(state, tag);
            } else if (pn > 0 && tag->Compare(last, parent->key(pn - 1), len) < 0) {
                return Inconsistent(state, tag);
            }
        } else {
            // A branch's first key must lie between the parent keys on either side of the parent's
            // cursor.
            const unsigned char* first = buf->key(0);
            if (k < pn && tag->Compare(first, parent->key(k), len) > 0) return Inconsistent(state, tag);
            if (k > 0 && tag->Compare(first, parent->key(k - 1), len) < 0) return Inconsistent(state, tag);
        }
    }
    return 0;
}

int BlockSeek(IndexBlock* b, const void* key, int len) {
    TagFile* tag = b->tag;
    // Only min(len, keyLen) bytes are compared, so a shorter key seeks its first match as a
    // prefix.
    size_t n = size_t(std::min(len, tag->keyLen));
    // Finds the first key not below the sought one. For keys A, C, E, seeking C stops at 1 and
    // returns 0; seeking D stops at 2 and returns r4after.
    int lo = 0, hi = b->numKeys();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (tag->Compare(b->key(mid), key, n) < 0) lo = mid + 1;
        else hi = mid;
    }
    b->curPos = lo;
    if (lo < b->numKeys() && tag->Compare(b->key(lo), key, n) == 0) return 0;
    return r4after;
}

int BlockSkip(IndexBlock* b, int n) {
    // In a branch the cursor may rest on the extra pointer at position n.
    int last = BlockIsLeaf(b) ? b->numKeys() - 1 : b->numKeys();
    // The move is clamped to the block. With curPos 3, last 5 and n 4, the cursor moves 2. A
    // cursor already past last would give a negative forward move, which is set to 0.
    int moved = n > 0 ? std::min(n, last - b->curPos) : std::max(n, -b->curPos);
    if (n > 0 && moved < 0) moved = 0;
    b->curPos += moved;
    return moved;
}

int BlockInsert(IndexBlock* b, const void* key, uint32_t number) {
    TagFile* tag = b->tag;
    int n = b->numKeys(), pos = b->curPos;
    // The entry after the last may not leave the block.
    if (n >= tag->keysMax || pos < 0 || pos > n || !b->entryFits(n + 1))
        return engineError(tag->ctx, e4index, L4BlockInsert, tag->name.c_str(), PathForDisplay(tag->index->name).c_str());
    size_t g = size_t(tag->groupLen);
    // Shifts entries pos to n - 1 one slot right, together with the 4-byte trailing number after
    // them.
    std::memmove(b->entry(pos + 1), b->entry(pos), size_t(n - pos) * g + 4);
    unsigned char* e = b->entry(pos);
    // The whole group is cleared so that padding bytes after the key hold nothing old.
    std::memset(e, 0, g);
    b->setNumber(pos, number);
    std::memcpy(e + 4, key, size_t(tag->keyLen));
    b->setNumKeys(n + 1);
    b->changed = true;
    return 0;
}

void BlockRemove(IndexBlock* b) {
    int n = b->numKeys(), pos = b->curPos;
    if (n == 0) return;
    size_t g = size_t(b->tag->groupLen);
    bool leaf = BlockIsLeaf(b);
    // Shifts the following entries and the trailing number one slot left.
    if (pos < n) std::memmove(b->entry(pos), b->entry(pos + 1), size_t(n - pos - 1) * g + 4);
    b->setNumKeys(n - 1);
    // In a leaf, the old last slot now holds the trailing number in its first 4 bytes; its key
    // bytes are cleared.
    if (leaf) std::memset(b->entry(n - 1) + 4, 0, g - 4);
    b->changed = true;
}

int BlockSplit(TagFile* tag, IndexBlock* b, IndexBlock** out) {
    *out = nullptr;
    // The new block comes from the free list or the end of the file before any memory is taken.
    long number = indexFileExtend(tag->index);
    if (number < 0) return int(number);
    IndexBlock* nb = BlockAlloc(tag, number);
    if (!nb) return engineError(tag->ctx, e4memory, L4BlockSplit);
    // The first m = (n + 1) / 2 entries go to the new block. With n 7, the new block takes 4 and b
    // keeps 3.
    int n = b->numKeys(), m = (n + 1) / 2;
    size_t g = size_t(tag->groupLen);
    bool leaf = BlockIsLeaf(b);
    std::memcpy(nb->entry(0), b->entry(0), size_t(m) * g);
    if (leaf) {
        nb->setNumKeys(m);
        // Zero after the last key marks the new block as a leaf.
        nb->setNumber(m, 0);
    } else {
        // The last entry keeps only its pointer; its key goes up.
        nb->setNumKeys(m - 1);
    }
    // The remaining n - m entries and the trailing number move to the front of b.
    std::memmove(b->entry(0), b->entry(m), size_t(n - m) * g + 4);
    b->setNumKeys(n - m);
    size_t used = 8 + size_t(n - m) * g + 4;
    // Everything after the last used byte is cleared, so entries that moved out leave no copies
    // behind.
    std::memset(b->data.data() + used, 0, b->data.size() - used);
    nb->changed = b->changed = true;
    // The cursor follows its entry, and -1 marks the block that does not hold it. With m 4 and
    // curPos 5, b's cursor becomes 1.
    if (b->curPos < m) {
        nb->curPos = b->curPos;
        b->curPos = -1;
    } else {
        b->curPos -= m;
        nb->curPos = -1;
    }
    *out = nb;
    return 0;
}

} // namespace vx
