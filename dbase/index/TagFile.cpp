// Positioning in a tag through the path of blocks from the root to a leaf.
#include "dbase/index/TagFile.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "dbase/file/EngineContext.h"
#include "dbase/data/Table.h"
#include "platform/Files.h"

namespace vx {
namespace {

// A file that keeps changing under us, or a damaged one read without the
// lock, is given up after this many fresh starts.
constexpr int kMaxRefresh = 3;
// When `saved` already holds this many buffers, TakeBuffer reuses the oldest one instead of
// allocating another.
constexpr size_t kSavedMax = 16;

// Hands out a buffer for file block `block`, which the caller must put on the path or back in
// `saved`. A saved buffer that already holds the block is taken out of the list. Failing that,
// once the list is full, the oldest saved buffer is written and reused; otherwise a new one is
// allocated. `*cached` is true only for a saved buffer whose contents may be used without reading
// the block again. Null means no buffer, which TagDown reports as a memory error.
IndexBlock* TakeBuffer(TagFile* tag, long block, bool* cached) {
    *cached = false;
    auto& s = tag->saved;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i]->fileBlock == block) {
            IndexBlock* b = s[i];
            s.erase(s.begin() + long(i));
            // Our own changes, or a file no one else can have changed.
            *cached = b->changed || tag->index->lockOwner != 0 || tag->index->data->accessMode != 0;
            return b;
        }
    }
    // The front holds the buffer put back longest ago, since buffers are only ever appended at the
    // back.
    if (s.size() >= kSavedMax) {
        IndexBlock* b = s.front();
        s.erase(s.begin());
        // The evicted buffer's own pending changes are written before it serves another block; if
        // that fails, the buffer is freed, not kept.
        if (BlockFlush(b) < 0) {
            BlockFree(b);
            return nullptr;
        }
        return b;
    }
    return BlockAlloc(tag, block);
}

// How each level picks its entry on the way down: the first, the last, or the one BlockSeek finds
// for a key.
enum class Way { top, bottom, seek };

// Descends from the root; in the leaf returns 0, or for a seek 0 / 2.
int Descend(TagFile* tag, Way way, const void* key, int len) {
    // Each attempt starts from the root with the path emptied into `saved`, so blocks read before
    // can be reused. After kMaxRefresh refreshes (four descents in all), a descent that still
    // fails is reported as damage.
    for (int attempt = 0;; ++attempt) {
        TagReleasePath(tag);
        int rc = 0;
        for (;;) {
            // 0 means a block was pushed and is now current. A negative code ends the call. A
            // positive one, such as the 2 for a cycle in a file others may change, leads to a
            // refresh and a fresh descent.
            rc = TagDown(tag);
            if (rc != 0) break;
            IndexBlock* b = tag->current();
            bool leaf = BlockIsLeaf(b);
            int n = b->numKeys();
            int found = 0;
            switch (way) {
            case Way::top: b->curPos = 0; break;
            // A branch with n keys has n + 1 child pointers, so position n is its rightmost child,
            // while a leaf's last key is at n - 1; an empty leaf stays at 0.
            case Way::bottom: b->curPos = leaf ? std::max(n - 1, 0) : n; break;
            // BlockSeek positions every block on the way, but only the leaf's result is returned.
            case Way::seek: found = BlockSeek(b, key, len); break;
            }
            if (leaf) return found;
        }
        if (rc < 0) return rc;
        if (attempt >= kMaxRefresh) return TagDamaged(tag);
        if ((rc = TagRefresh(tag)) < 0) return rc;
    }
}

// After a move from leaf `left` (last key `key`) to the next one in the
// walk's direction: a branch that leads back into a leaf already passed
// shows as the same leaf again, a key against the order, or more moves
// over one key than the file has blocks. 0, 2 to read again (a writer may
// be under way), or -310.
int Crossed(TagFile* tag, long left, const std::string& key, bool forward) {
    // The walk has just descended into this leaf and stands on its first entry going forward, or
    // on its last going backward.
    IndexBlock* b = tag->current();
    // An empty leaf is not judged here; TagSkip reports it as damage after this returns.
    if (b->numKeys() == 0) return 0;
    IndexFileState* state = tag->index;
    // With the file held alone, any inconsistency is damage; otherwise it may be a writer half
    // done, and 2 asks the caller to read again.
    bool alone = state->lockOwner != 0 || state->data->accessMode != 0;
    int c = tag->Compare(b->key(b->curPos), key.data(), size_t(tag->keyLen));
    int dir = forward ? 1 : -1;
    // Forward, c < 0 means the new leaf starts below the key just left; backward, c > 0 means it
    // ends above it. Landing on the very leaf just left is treated the same way.
    if (b->fileBlock == left || c * dir < 0) return alone ? TagDamaged(tag) : 2;
    // Equal-key crossings are counted only while the same walker keeps going the same way onto an
    // equal key; anything else restarts the count at 0.
    if (tag->crossWalker != tag->walker || tag->crossDir != dir || c != 0) {
        tag->crossWalker = tag->walker;
        tag->crossDir = dir;
        tag->equalCrossings = 0;
    }
    if (c != 0) return 0;
    // The number of blocks in the file bounds the honest crossings over one key, and max keeps a
    // zero block size from dividing by zero. Example: 40960 units in 512-unit blocks gives 80, so
    // the 81st such crossing in a row counts as a loop.
    long blocks = long(state->unitsInFile() / uint32_t(std::max(state->blockUnits(), 1)));
    if (++tag->equalCrossings > blocks) return alone ? TagDamaged(tag) : 2;
    return 0;
}

} // namespace

// In optimistic mode the damage only marks a change as seen and is not reported, so the caller can
// start again; otherwise it is reported with the tag's name and the index file's path.
int TagDamaged(TagFile* tag) {
    // Torn by a writer under way, most likely: the walk starts again.
    if (tag->index->optimistic) {
        tag->index->changeSeen = true;
        return e4index;
    }
    return engineError(tag->ctx, e4index, L4TagDown, tag->name.c_str(), PathForDisplay(tag->index->name).c_str());
}

// The tag owns every buffer in both lists.
TagFile::~TagFile() {
    for (IndexBlock* b : path) BlockFree(b);
    for (IndexBlock* b : saved) BlockFree(b);
}

// The root's block number is cached in `root`, and a negative value means the header must be read
// again. The four bytes at headerPos are little-endian: 0x10 0x02 0x00 0x00 gives 528. A read
// error comes back as the negative result.
long TagRoot(TagFile* tag) {
    if (tag->root >= 0) return tag->root;
    unsigned char b[4];
    int rc = fileReadAll(&tag->index->file, tag->headerPos, b, 4);
    if (rc < 0) return rc;
    // The top byte is widened to unsigned before its shift, so a set high bit cannot overflow int.
    tag->root = long(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    return tag->root;
}

// Buffers go from leaf to root onto the back of `saved`, kept for reuse rather than freed. The
// path ends empty, so the next TagDown starts at the root.
void TagReleasePath(TagFile* tag) {
    while (!tag->path.empty()) {
        tag->saved.push_back(tag->path.back());
        tag->path.pop_back();
    }
}

// Pushes the child of the current entry, or the root when the path is empty, and returns 1 when it
// is already at a leaf. Any failure puts the buffer back in `saved`, so it stays owned by the tag.
int TagDown(TagFile* tag) {
    IndexBlock* parent = tag->current();
    long child;
    if (!parent) {
        child = TagRoot(tag);
        if (child < 0) return int(child);
    } else {
        if (BlockIsLeaf(parent)) return 1;
        // A position whose child pointer lies outside the block's data is damage and is never
        // followed.
        if (!parent->entryFits(parent->curPos)) return TagDamaged(tag);
        child = long(parent->number(parent->curPos));
    }
    IndexFileState* state = tag->index;
    // A cycle or an endless chain of branches.
    bool alone = state->lockOwner != 0 || state->data->accessMode != 0;
    if (tag->path.size() >= size_t(kMaxTreeDepth)) return alone ? TagDamaged(tag) : 2;
    for (IndexBlock* b : tag->path)
        if (b->fileBlock == child) return alone ? TagDamaged(tag) : 2;
    bool cached = false;
    IndexBlock* b = TakeBuffer(tag, child, &cached);
    if (!b) return engineError(tag->ctx, e4memory, L4TagDown);
    int rc = 0;
    if (!cached) {
        // The buffer is written out before it is read over. On a failed read its block number
        // becomes -1, so TakeBuffer never offers it as holding `child`.
        rc = BlockFlush(b);
        if (rc == 0) rc = indexReadBlock(state, child, parent, b);
        if (rc != 0) b->fileBlock = -1;
    } else if (!b->changed) {
        // A block kept from an earlier walk may be reached the wrong way.
        rc = indexCheckBlock(state, parent, b);
    }
    if (rc != 0) {
        tag->saved.push_back(b);
        return rc;
    }
    // Every pushed block starts at its first entry; callers set another position afterwards.
    b->curPos = 0;
    tag->path.push_back(b);
    return 0;
}

// Called when a descent or a step found the tree inconsistent. With the file held alone, that is
// damage. In optimistic mode, the blocks are dropped and e4index makes the caller start over.
// Otherwise it waits, rereads the file and drops every buffer, so the next descent reads fresh
// blocks and the root again.
int TagRefresh(TagFile* tag) {
    IndexFileState* state = tag->index;
    if (state->lockOwner != 0 || state->data->accessMode != 0) return TagDamaged(tag);
    if (state->optimistic) {
        state->changeSeen = true;
        TagDiscardBlocks(tag);
        return e4index;
    }
    // Another process is between its writes: give it until the clock's
    // second changes.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // The wait is rounded up to tens of milliseconds: at 250 ms past the second, (1000 - 250 + 9)
    // / 10 gives 75.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    enginePump(int((1000 - ms + 9) / 10));
    fileRefresh(&state->file);
    // The header may have grown meanwhile (blocks past its old end).
    int rc = indexFileVersionCheck(state);
    TagDiscardBlocks(tag);
    return rc < 0 ? rc : 0;
}

// Every buffer of the tag is freed and the root forgotten, so the next TagRoot reads the header
// again.
void TagDiscardBlocks(TagFile* tag) {
    TagReleasePath(tag);
    for (IndexBlock* b : tag->saved) BlockFree(b);
    tag->saved.clear();
    tag->root = -1;
}

// Writes every buffer on the path and in `saved`, going on past failures and returning the first
// error. The root number is written back, little-endian, only when changed and positive. The flag
// is cleared only after a successful write, so a failed write is tried again on the next flush.
int TagFlush(TagFile* tag) {
    int result = 0;
    for (IndexBlock* b : tag->path) {
        int rc = BlockFlush(b);
        if (rc < 0 && result == 0) result = rc;
    }
    for (IndexBlock* b : tag->saved) {
        int rc = BlockFlush(b);
        if (rc < 0 && result == 0) result = rc;
    }
    if (tag->rootChanged && tag->root > 0) {
        unsigned char r[4];
        uint32_t v = uint32_t(tag->root);
        r[0] = v & 0xFF, r[1] = (v >> 8) & 0xFF, r[2] = (v >> 16) & 0xFF, r[3] = uint8_t(v >> 24);
        int rc = fileWrite(&tag->index->file, tag->headerPos, r, 4);
        if (rc < 0 && result == 0) result = rc;
        if (rc == 0) tag->rootChanged = false;
    }
    return result;
}

// The path is emptied first, so every buffer is flushed from one list. The buffers are freed even
// when the flush fails, and its first error is returned.
int TagReleaseBlocks(TagFile* tag) {
    TagReleasePath(tag);
    int rc = TagFlush(tag);
    for (IndexBlock* b : tag->saved) BlockFree(b);
    tag->saved.clear();
    return rc;
}

// Refused while the engine is in error; the equal-crossing count restarts because a new position
// begins a new walk.
int TagTop(TagFile* tag) {
    if (engineInError(tag->ctx)) return e4codeBase;
    tag->equalCrossings = 0;
    int rc = Descend(tag, Way::top, nullptr, 0);
    return rc < 0 ? rc : 0;
}

int TagBottom(TagFile* tag) {
    if (engineInError(tag->ctx)) return e4codeBase;
    tag->equalCrossings = 0;
    int rc = Descend(tag, Way::bottom, nullptr, 0);
    return rc < 0 ? rc : 0;
}

// Stands one past the last key of the last leaf, where TagIsEof is true and TagKeyData gives null;
// r4eof is the success result.
int TagEof(TagFile* tag) {
    int rc = TagBottom(tag);
    if (rc < 0) return rc;
    IndexBlock* b = tag->current();
    b->curPos = b->numKeys();
    return r4eof;
}

int TagSeek(TagFile* tag, const void* key, int len) {
    if (engineInError(tag->ctx)) return e4codeBase;
    tag->equalCrossings = 0;
    return Descend(tag, Way::seek, key, len);
}

// -2 when no leaf is on the path or its position is out of range; an empty leaf gives record 0.
long TagRecNo(TagFile* tag) {
    IndexBlock* b = tag->current();
    if (!b || !BlockIsLeaf(b)) return -2;
    if (b->numKeys() == 0) return 0;
    if (b->curPos < 0 || b->curPos > b->numKeys()) return -2;
    return long(b->number(b->curPos));
}

const unsigned char* TagKeyData(TagFile* tag) {
    IndexBlock* b = tag->current();
    if (!b || b->curPos < 0 || b->curPos >= b->numKeys()) return nullptr;
    return b->key(b->curPos);
}

const unsigned char* tagFileKey(TagFile* tag) { return tag ? TagKeyData(tag) : nullptr; }

// A tag with no path counts as at its end.
bool TagIsEof(TagFile* tag) {
    IndexBlock* b = tag->current();
    return !b || b->curPos >= b->numKeys();
}

// Moves n entries, forward when positive, and returns the signed number done; fewer than |n| means
// an end of the tag was reached, and -n means an error. Within a leaf, BlockSkip does the moving.
// At a leaf's edge, the walk climbs to the nearest branch that can still step, steps it, descends
// along the near edge and checks the crossing with Crossed. A sign of another writer refreshes the
// file, and TagGo finds the last entry again.
long TagSkip(TagFile* tag, long n) {
    if (engineInError(tag->ctx)) return -n;
    if (n == 0) return 0;
    if (!tag->current() || !BlockIsLeaf(tag->current())) {
        if (TagTop(tag) < 0) return -n;
    }
    bool forward = n > 0;
    long want = forward ? n : -n;
    long done = 0;
    int refreshes = 0;
    std::string key;
    while (done < want) {
        IndexBlock* leaf = tag->current();
        // BlockSkip takes an int, so one call moves at most INT_MAX and the loop does the rest.
        long rest = std::min(want - done, long(INT_MAX));
        int moved = BlockSkip(leaf, int(forward ? rest : -rest));
        done += forward ? moved : -moved;
        if (done >= want) break;
        long recNo = 0;
        if (leaf->curPos >= 0 && leaf->curPos < leaf->numKeys()) {
            // The key and record number are copied now because the leaf's buffer may be reused
            // during the descent; record 0 means there is no entry to return to.
            key.assign(reinterpret_cast<const char*>(leaf->key(leaf->curPos)), size_t(tag->keyLen));
            recNo = long(leaf->number(leaf->curPos));
        }
        // Starting at the leaf's parent, finds the lowest branch not yet at its edge in the walk's
        // direction; a branch's positions run from 0 to numKeys.
        int level = int(tag->path.size()) - 2;
        for (; level >= 0; --level) {
            IndexBlock* p = tag->path[size_t(level)];
            if (forward ? p->curPos < p->numKeys() : p->curPos > 0) break;
        }
        if (level < 0) {
            // No branch can step, so this is the tag's end: it stands on the last (or first) entry
            // and returns the moves done so far.
            int rc = forward ? TagBottom(tag) : TagTop(tag);
            if (rc < 0) return -n;
            break;
        }
        // Blocks below that branch go back to `saved`, and the branch becomes current.
        while (int(tag->path.size()) > level + 1) {
            tag->saved.push_back(tag->path.back());
            tag->path.pop_back();
        }
        // The old leaf's block number is taken before the descent, which may reuse its buffer.
        const long left = leaf->fileBlock;
        tag->path.back()->curPos += forward ? 1 : -1;
        int rc = 0;
        for (;;) {
            rc = TagDown(tag);
            if (rc != 0) break;
            IndexBlock* b = tag->current();
            bool isLeaf = BlockIsLeaf(b);
            // Forward, each block takes its first entry; backward, a leaf takes its last key and a
            // branch its rightmost child.
            b->curPos = forward ? 0 : (isLeaf ? b->numKeys() - 1 : b->numKeys());
            if (isLeaf) break;
        }
        if (rc < 0) return -n;
        // The crossing is checked only when the old position had an entry to compare with.
        if (rc == 0 && recNo != 0 && (rc = Crossed(tag, left, key, forward)) < 0) return -n;
        if (rc == 2) {
            // Without a remembered entry there is nothing to find again, and past kMaxRefresh
            // refreshes in one call the file is taken as damaged.
            if (++refreshes > kMaxRefresh || recNo == 0) {
                TagDamaged(tag);
                return -n;
            }
            if (TagRefresh(tag) < 0) return -n;
            rc = TagGo(tag, key.data(), recNo);
            if (rc < 0) return -n;
            // The entry we stood on is gone: we already stand one further.
            if (rc != 0 && forward) ++done;
            continue;
        }
        // Descending into an empty leaf is damage.
        if (tag->current()->numKeys() == 0) {
            TagDamaged(tag);
            return -n;
        }
        // The step onto the new leaf's near entry counts as one move.
        ++done;
    }
    return forward ? done : -done;
}

namespace {

// Finds the entry with this key and record number: a seek over the whole key, then single forward
// skips while the key stays equal. Returns 0 when found. A seek that is not exact returns its code
// at once. Otherwise it seeks again and returns 1, standing where that seek leaves it.
int Go(TagFile* tag, const void* key, long recNo) {
    int rc = Descend(tag, Way::seek, key, tag->keyLen);
    if (rc != 0) return rc;
    for (;;) {
        if (TagRecNo(tag) == recNo) return 0;
        long moved = TagSkip(tag, 1);
        // TagSkip gives no error code of its own, so the context's code is returned.
        if (engineInError(tag->ctx)) return tag->ctx->errorCode;
        if (moved != 1) break;
        const unsigned char* k = TagKeyData(tag);
        if (!k || tag->Compare(k, key, size_t(tag->keyLen)) != 0) break;
    }
    rc = Descend(tag, Way::seek, key, tag->keyLen);
    return rc < 0 ? rc : 1;
}

} // namespace

int TagGo(TagFile* tag, const void* key, long recNo) {
    if (engineInError(tag->ctx)) return e4codeBase;
    // Finding the entry again goes on with the walk that stood there.
    long walker = tag->crossWalker, equal = tag->equalCrossings;
    // Go's own skips run through Crossed and would reset or add to the walk's crossing count; the
    // saved values are put back whatever Go returns.
    int dir = tag->crossDir;
    int rc = Go(tag, key, recNo);
    tag->crossWalker = walker, tag->crossDir = dir, tag->equalCrossings = equal;
    return rc;
}

// Estimates the current entry's place as a fraction from 0 to 1, working from the leaf up as x =
// (x + curPos) / entries and starting mid-entry at 0.5. Example: a leaf of 4 keys at position 2
// gives 2.5 / 4 = 0.625; under a root of 2 keys (3 children) at 1, this gives 1.625 / 3 ≈ 0.54. At
// the first entry of every level the result is exactly 0, and at the last exactly 1.
double TagPosition(TagFile* tag) {
    // The error code comes back as a double.
    if (engineInError(tag->ctx)) return e4codeBase;
    if (tag->path.empty()) return 0.0;
    double x = 0.5;
    bool allFirst = true, allLast = true;
    for (size_t i = tag->path.size(); i-- > 0;) {
        IndexBlock* b = tag->path[i];
        bool leaf = BlockIsLeaf(b);
        int entries = leaf ? b->numKeys() : b->numKeys() + 1;
        if (entries <= 0) return 0.0;
        if (b->curPos != 0) allFirst = false;
        if (b->curPos != entries - 1) allLast = false;
        x = (x + b->curPos) / entries;
    }
    if (allFirst) return 0.0;
    if (allLast) return 1.0;
    return x;
}

} // namespace vx
