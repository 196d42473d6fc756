/*
 * Checks that a relation (relateQuerySet, relateTop, relateSkip) returns exactly the records a
 * plain scan finds with exprTrue, in record order, in a sort order or in a tag's order. This holds
 * whether the answer comes from in-memory tags, from the table's own index tags or from no tags at
 * all. MemoryTag holds every record's key sorted in memory and is offered through a
 * QueryTagSource. The fixture creates table REL with fields A, B and NR, and frees the relation
 * and the table after each test. Further tests cover the bitmaps alone, sorts spilled to temporary
 * files, sorts short of memory, and records another context appends after relateTop.
 */
#include "dbase/query/Relation.h"

#include "dbase/util/Bcd.h"
#include "dbase/util/Collate.h"
#include "testsupport/dbase/EngineTestSupport.h"
#include "dbase/expr/ExprTableHandle.h"
#include "dbase/index/IndexFile.h"
#include "dbase/index/TagFile.h"
#include "dbase/data/Field.h"
#include "dbase/query/QueryTag.h"
#include "dbase/data/Table.h"
#include "dbase/index/TableTag.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace vx {
namespace {

// A tag kept in memory: the keys of every record, sorted as an index holds them.
class MemoryTag final : public QueryTag {
public:
    // Builds the whole tag at once: every record's key in record order, then a stable sort by
    // Order. Equal keys keep ascending record numbers in both directions. Records appended later
    // are missing until a new MemoryTag is made.
    MemoryTag(TableHandle* t, const char* expression, bool descending = false) : desc_(descending) {
        EXPECT_EQ(exprParse(t, expression, true, expr_), 0);
        // Any type other than C, N or n is taken as D.
        type_ = expr_->type == 'C' ? 'C' : (expr_->type == 'N' || expr_->type == 'n' ? 'N' : 'D');
        len_ = exprKeyLen(*expr_);
        for (long r = 1; r <= tableRecCount(t); ++r) {
            EXPECT_EQ(tableGo(t, r), 0);
            const char* k = nullptr;
            int n = exprKey(*expr_, &k);
            entries_.push_back({std::string(k, size_t(n)), r});
        }
        std::stable_sort(entries_.begin(), entries_.end(), [this](const Item& a, const Item& b) {
            int c = Order(a.key.data(), b.key.data(), size_t(len_));
            return c != 0 ? c < 0 : a.rec < b.rec;
        });
    }
    CompiledExpr* keyExpr() override { return expr_.get(); }
    char keyType() override { return type_; }
    int keyLen() override { return len_; }
    bool hasFilter() override { return filter; }
    int uniqueCode() override { return unique; }
    bool descending() override { return desc_; }
    // N keys compare as BCD, every other type by collation.
    int compare(const void* a, const void* b, size_t n) override {
        return type_ == 'N' ? bcdCompare(a, b, n) : collateCompare(a, b, n);
    }
    int top() override {
        pos_ = 0;
        return 0;
    }
    int bottom() override {
        pos_ = entries_.empty() ? 0 : long(entries_.size()) - 1;
        return 0;
    }
    // Scans linearly to the first entry not before the key over min(len, keyLen) bytes. Returns 0
    // when that entry matches over those bytes, else 2. Example: keys 'AA  ' and 'AB  ' with
    // seek('AB', 2) stop at position 1 and return 0.
    int seek(const char* key, int len) override {
        size_t n = size_t(std::min(len, len_));
        pos_ = 0;
        while (pos_ < Size() && Order(entries_[size_t(pos_)].key.data(), key, n) < 0) ++pos_;
        return pos_ < Size() && compare(entries_[size_t(pos_)].key.data(), key, n) == 0 ? 0 : 2;
    }
    long skip(long n) override {
        // Moves as far as the ends allow and returns the signed distance: with 5 entries at
        // position 3, skip(4) moves 1; with no entries, skip(1) moves 0.
        long moved = n > 0 ? std::max(0L, std::min(n, Size() - 1 - pos_)) : std::max(n, -pos_);
        pos_ += moved;
        return moved;
    }
    // Past the end, or with no entries, the record is 0 and the key null.
    long recNo() override { return pos_ < Size() ? entries_[size_t(pos_)].rec : 0; }
    const char* key() override { return pos_ < Size() ? entries_[size_t(pos_)].key.data() : nullptr; }
    // pos / (entries - 1), and 0 with one entry or none.
    double position() override {
        if (Size() <= 1) return 0;
        return std::min(1.0, double(pos_) / double(Size() - 1));
    }

    // What hasFilter and uniqueCode report; a test sets them to see such tags passed over.
    bool filter = false;
    int unique = 0;

private:
    struct Item {
        std::string key;
        long rec;
    };
    long Size() const { return long(entries_.size()); }
    int Order(const void* a, const void* b, size_t n) {
        int c = compare(a, b, n);
        return desc_ ? -c : c;
    }
    bool desc_ = false;
    std::unique_ptr<CompiledExpr> expr_;
    std::vector<Item> entries_;
    char type_ = 'C';
    int len_ = 0;
    long pos_ = 0;
};

class MemoryTags final : public QueryTagSource {
public:
    // The tags stay owned by `list`; the relation receives raw pointers.
    std::vector<QueryTag*> tags(TableHandle*) override {
        std::vector<QueryTag*> out;
        for (auto& t : list) out.push_back(t.get());
        return out;
    }
    // Tests set `chosen` to pick the tag the walk follows; null gives record order.
    QueryTag* selected(TableHandle*) override { return chosen; }
    std::vector<std::unique_ptr<MemoryTag>> list;
    QueryTag* chosen = nullptr;
};

// No tags at all.
class NoTags final : public QueryTagSource {
public:
    // Offers nothing, unlike a null source, with which the index-tag tests still expect bitmaps
    // from the table's own tags.
    std::vector<QueryTag*> tags(TableHandle*) override { return {}; }
    QueryTag* selected(TableHandle*) override { return nullptr; }
};

class RelationTest : public test::EngineTest {
protected:
    // TEMP points at the test directory, so a sort's temporary files land where
    // FreeLeavingOnlyTables looks; the old value is kept for TearDown.
    void SetUp() override {
        test::EngineTest::SetUp();
        const char* old = std::getenv("TEMP");
        hadTemp = old != nullptr;
        if (old) savedTemp = old;
        ::setenv("TEMP", dir.c_str(), 1);
    }
    void TearDown() override {
        // The tag source is detached and the relation freed before the table is closed; TEMP and
        // the sort's failure count are restored for the next test.
        setQueryTagSource(nullptr);
        if (node) relateFree(node);
        if (t) tableClose(t);
        if (hadTemp) ::setenv("TEMP", savedTemp.c_str(), 1);
        else ::unsetenv("TEMP");
        sortFailNextAllocations(0);
        test::EngineTest::TearDown();
    }
    void Create(bool withTags = false) {
        // A and B are character fields of width 4 and 6, and NR is numeric of width 5; the tag
        // list is used only when withTags is set.
        const FieldInfo fields[] = {{"A", 'C', 4, 0, 0}, {"B", 'C', 6, 0, 0}, {"NR", 'N', 5, 0, 0}, {}};
        const TagInfo tagList[] = {{"A", "A", nullptr, 0, 0},
                                   {"UB", "UPPER(B)", nullptr, 0, 0},
                                   {"NR", "NR", nullptr, 0, 0},
                                   {"SB", "SUBSTR(B,2,3)", nullptr, 0, 0},
                                   {"DB", "B", nullptr, 0, 10},
                                   {}};
        t = tableCreate(&ctx, Path("REL"), fields, withTags ? tagList : nullptr);
        ASSERT_NE(t, nullptr);
    }
    void Add(TableHandle* table, const std::string& a, const std::string& b, long nr) {
        // Each append goes through start, blank, assign and append; a failed assertion stops only
        // this helper.
        ASSERT_EQ(tableAppendStart(table, false), 0);
        ASSERT_EQ(tableBlank(table), 0);
        ASSERT_EQ(fieldAssign(tableField(table, "A"), a.c_str()), 0);
        ASSERT_EQ(fieldAssign(tableField(table, "B"), b.c_str()), 0);
        ASSERT_EQ(fieldAssignLong(tableField(table, "NR"), nr), 0);
        ASSERT_EQ(tableAppend(table), 0);
    }
    void AddRandom(int n, unsigned seed) {
        // The fixed seed makes the records identical on every run. A takes 0 to 4 letters from
        // A–D, B 0 to 6 from A–C, and NR 0 to 49, so keys repeat and many are prefixes of others.
        std::mt19937 rng(seed);
        for (int i = 0; i < n; ++i) {
            std::string a, b;
            for (int k = 0, len = int(rng() % 5); k < len; ++k) a += char('A' + rng() % 4);
            for (int k = 0, len = int(rng() % 7); k < len; ++k) b += char('A' + rng() % 3);
            Add(t, a, b, long(rng() % 50));
        }
    }
    void UseTags(std::initializer_list<const char*> exprs) {
        // The memory tags are built from the records present now.
        for (const char* e : exprs) tags.list.push_back(std::make_unique<MemoryTag>(t, e));
        setQueryTagSource(&tags);
    }
    // The records a plain scan finds with exprTrue.
    std::vector<long> Scan(const std::string& query) {
        // The reference answer: each record is visited in turn and kept only when exprTrue gives
        // 1.
        std::unique_ptr<CompiledExpr> e;
        EXPECT_EQ(exprParse(t, query, false, e), 0) << query;
        std::vector<long> out;
        for (long r = 1; r <= tableRecCount(t); ++r) {
            EXPECT_EQ(tableGo(t, r), 0);
            if (exprTrue(*e) == 1) out.push_back(r);
        }
        return out;
    }
    // The records the relation returns, forward from relateTop.
    std::vector<long> Walk(const std::string& query, const char* sort = nullptr) {
        // The relation is reused across calls; each call sets the query and sort anew and walks
        // from relateTop.
        if (!node) node = relateInit(t);
        EXPECT_EQ(relateQuerySet(node, query.c_str()), 0) << query;
        EXPECT_EQ(relateSortSet(node, sort), 0);
        std::vector<long> out;
        int rc = relateTop(node);
        while (rc == 0) {
            out.push_back(tableRecNo(t));
            rc = relateSkip(node, 1);
        }
        // A complete walk ends with 3, and relateEof then gives 1.
        EXPECT_EQ(rc, 3) << query;
        EXPECT_EQ(relateEof(node), 1);
        return out;
    }
    // The records skipping back one at a time finds, put in forward order;
    // with fromHere the record the relation stands on comes last.
    std::vector<long> WalkBack(bool fromHere) {
        // Stops at the first skip that does not return 0, such as the 4 at the top.
        std::vector<long> out;
        if (fromHere) out.push_back(tableRecNo(t));
        while (relateSkip(node, -1) == 0) out.push_back(tableRecNo(t));
        std::reverse(out.begin(), out.end());
        return out;
    }
    // Frees the relation: a sort's temporary files go with it.
    void FreeLeavingOnlyTables() {
        // Once the relation is gone, only .DBF files may remain in the directory.
        relateFree(node);
        node = nullptr;
        for (auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().extension().string(), ".DBF") << e.path();
    }
    // Eighty random records, a tag on A, and a relation on q sorted by NR
    // that has not moved yet; want gets what a scan finds.
    void StartSortedByNr(const std::string& q, std::vector<long>& want) {
        // A new table with eighty records from seed 8; the relation is set up but has not reached
        // its top.
        Create();
        AddRandom(80, 8);
        UseTags({"A"});
        want = Scan(q);
        node = relateInit(t);
        ASSERT_EQ(relateQuerySet(node, q.c_str()), 0);
        ASSERT_EQ(relateSortSet(node, "NR"), 0);
    }
    // The records from the one the relation stands on to its end; ends gets
    // what the last skip returned.
    std::vector<long> RestForward(int* ends = nullptr) {
        std::vector<long> out;
        int rc = 0;
        // The current record is taken before the first skip, so the relation must already stand on
        // a record.
        do out.push_back(tableRecNo(t));
        while ((rc = relateSkip(node, 1)) == 0);
        if (ends) *ends = rc;
        return out;
    }
    // The same in record order.
    std::vector<long> RestInRecordOrder() {
        std::vector<long> out = RestForward();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Another user appends n records to REL through a context of its own.
    void AddAsAnotherUser(int n, const std::string& a, long nr) {
        // A second context opens REL by itself, appends, closes it and is shut down with
        // engineInitUndo before the first context looks again.
        EngineContext other;
        ASSERT_EQ(engineInit(&other), 0);
        TableHandle* second = tableOpen(&other, Path("REL"));
        ASSERT_NE(second, nullptr);
        for (int i = 0; i < n; ++i) Add(second, a, "", nr);
        tableClose(second);
        engineInitUndo(&other);
    }
    std::string A(long rec) {
        EXPECT_EQ(tableGo(t, rec), 0);
        // The raw four bytes of A, blank-padded, so equal values compare equal.
        return std::string(fieldPtr(tableField(t, "A")), 4);
    }

    TableHandle* t = nullptr;
    RelationNode* node = nullptr;
    MemoryTags tags;
    std::string savedTemp;
    bool hadTemp = false;
};

TEST(BitmapTest, SetClearTestAndFindAgreeWithAPlainSet) {
    // Two hundred rounds with counts from 0 to 69, each checked against vector<bool> sets over the
    // same records.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        long count = long(rng() % 70);
        Bitmap a, b;
        ASSERT_EQ(bitmapInit(&a, nullptr, count), 0);
        ASSERT_EQ(bitmapInit(&b, nullptr, count), 0);
        EXPECT_EQ(a.bits.size(), size_t(count / 8 + 2));
        // The reference sets have an entry for record 0, which stays false.
        std::vector<bool> sa(size_t(count + 1)), sb(size_t(count + 1));
        for (long r = 1; r <= count; ++r) {
            if (rng() % 3 == 0) { bitmapSet(&a, r); sa[size_t(r)] = true; }
            if (rng() % 2 == 0) { bitmapSet(&b, r); sb[size_t(r)] = true; }
        }
        // Clearing takes back a set bit and leaves a clear one clear.
        for (long r = 1; r <= count; ++r)
            if (rng() % 4 == 0) { bitmapClear(&a, r); sa[size_t(r)] = false; }
        // Each side is inverted at random, so all four flag pairs of AND and OR are exercised.
        bool ia = rng() % 2, ib = rng() % 2;
        if (ia) bitmapNot(&a);
        if (ib) bitmapNot(&b);
        // A record passes when its stored bit differs from the flag.
        auto pa = [&](long r) { return bool(sa[size_t(r)]) != ia; };
        auto pb = [&](long r) { return bool(sb[size_t(r)]) != ib; };
        // Both results start as copies of a and are overwritten, so out is distinct from both
        // inputs here.
        Bitmap both = a, either = a;
        bitmapAnd(&both, a, b);
        bitmapOr(&either, a, b);
        for (long r = 1; r <= count; ++r) {
            ASSERT_EQ(bitmapPasses(&a, r), pa(r));
            ASSERT_EQ(bitmapPasses(&both, r), pa(r) && pb(r)) << round << " " << r;
            ASSERT_EQ(bitmapPasses(&either, r), pa(r) || pb(r)) << round << " " << r;
        }
        // Records past the bitmap never pass, inverted or not.
        for (const Bitmap* m : {&a, &both, &either}) {
            EXPECT_FALSE(bitmapPasses(m, count + 1));
            EXPECT_FALSE(bitmapPasses(m, count + 100));
            EXPECT_FALSE(bitmapPasses(m, 0));
        }
        // Every start from 0 to count + 2 is checked in both directions against a linear search.
        for (long from = 0; from <= count + 2; ++from) {
            long want = 0;
            for (long r = std::max(1L, from); r <= count && !want; ++r)
                if (pa(r)) want = r;
            ASSERT_EQ(bitmapNext(&a, from, 1), want) << round << " " << from;
            want = 0;
            for (long r = std::min(from, count); r >= 1 && !want; --r)
                if (pa(r)) want = r;
            ASSERT_EQ(bitmapNext(&a, from, -1), want) << round << " " << from;
        }
    }
}

TEST_F(RelationTest, AQueryIsAnsweredInRecordOrder) {
    // Records 1 to 6 hold DD, AB, ABC, B, AC and AB.
    Create();
    for (const char* a : {"DD", "AB", "ABC", "B", "AC", "AB"}) Add(t, a, "AC", 1);
    // A constant shorter than the field is compared over its own length, so ABC counts as both >=
    // and <= 'AB', and DD as = 'D'.
    EXPECT_EQ(Walk("A >= 'AB' .AND. A <= 'AB'"), (std::vector<long>{2, 3, 6}));
    EXPECT_EQ(Walk("A = 'AB' .OR. A = 'D'"), (std::vector<long>{1, 2, 3, 6}));
    // Only DD and B do not start with A.
    EXPECT_EQ(Walk(".NOT. A = 'A'"), (std::vector<long>{1, 4}));
    // A comparison between two fields cannot come from a tag and is still answered.
    EXPECT_EQ(Walk("A < B"), (std::vector<long>{2, 3, 5, 6}));
    // An empty query returns every record.
    EXPECT_EQ(Walk(""), (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RelationTest, AQueryThatNoRecordSatisfiesEndsAtOnce) {
    Create();
    AddRandom(20, 1);
    // Twenty records, none with A equal to 'ZZ'.
    node = relateInit(t);
    ASSERT_EQ(relateQuerySet(node, "A = 'ZZ'"), 0);
    // Top ends at once with 3 and stands past the last record, on 21; bottom gives 3 as well.
    EXPECT_EQ(relateTop(node), 3);
    EXPECT_EQ(relateEof(node), 1);
    EXPECT_EQ(tableRecNo(t), 21);
    EXPECT_EQ(relateBottom(node), 3);
}

TEST_F(RelationTest, AQueryThatIsNotLogicalIsRefusedWhenSet) {
    Create();
    AddRandom(5, 2);
    // With errOff set, the refusals leave `fatal` empty, as checked below; -460 is the code for a
    // query that is not logical.
    ctx.errOff = 1;
    node = relateInit(t);
    EXPECT_EQ(relateQuerySet(node, "A + B"), -1);
    EXPECT_EQ(ctx.errorCode, -460);
    ctx.errorCode = 0;
    // A syntax error gives -1 and some negative error code.
    EXPECT_EQ(relateQuerySet(node, "A >= "), -1);
    EXPECT_LT(ctx.errorCode, 0);
    ctx.errorCode = 0;
    EXPECT_TRUE(fatal.empty());
    // The refused query is gone: the relation returns every record.
    EXPECT_EQ(relateTop(node), 0);
    EXPECT_EQ(tableRecNo(t), 1);
}

TEST_F(RelationTest, SkippingNeedsATopAndBackwardNeedsEnabling) {
    Create();
    AddRandom(5, 3);
    node = relateInit(t);
    // A skip before any top is refused with -910, and so is a backward skip without
    // relateSkipEnable, with or without a sort. The two refusals made before the sort are both
    // recorded in `fatal`.
    EXPECT_EQ(relateSkip(node, 1), -910);
    ctx.errorCode = 0;
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_EQ(relateSkip(node, -1), -910);
    ctx.errorCode = 0;
    EXPECT_EQ(fatal.size(), 2u);
    ASSERT_EQ(relateSortSet(node, "A"), 0);
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_EQ(relateSkip(node, -1), -910);
    ctx.errorCode = 0;
}

TEST_F(RelationTest, ASortedResultKeepsTheQueryOrderForEqualKeys) {
    Create();
    // The records as (A, NR): 1 C 5, 2 A 3, 3 C 1, 4 B 3, 5 A 3, 6 Z 9; record 6 fails A < 'Z'.
    Add(t, "C", "1", 5);
    Add(t, "A", "2", 3);
    Add(t, "C", "3", 1);
    Add(t, "B", "4", 3);
    Add(t, "A", "5", 3);
    Add(t, "Z", "6", 9);
    // Sorted by A: A at 2 and 5, B at 4, C at 1 and 3. Sorted by NR: 1 at record 3, then 3 at 2, 4
    // and 5, then 5 at 1. Equal keys keep record order each time.
    EXPECT_EQ(Walk("A < 'Z'", "A"), (std::vector<long>{2, 5, 4, 1, 3}));
    EXPECT_EQ(Walk("A < 'Z'", "NR"), (std::vector<long>{3, 2, 4, 5, 1}));
    // Walking again starts over.
    EXPECT_EQ(Walk("A < 'Z'", "NR"), (std::vector<long>{3, 2, 4, 5, 1}));
}

TEST_F(RelationTest, ASortedResultSkipsBackwardWhenEnabled) {
    Create();
    AddRandom(40, 4);
    // Sorted by the expression B+A over the records with B >= 'B'.
    std::vector<long> forward = Walk("B >= 'B'", "B+A");
    ASSERT_GT(forward.size(), 5u);
    // Backward skips must be enabled before the top they start from.
    ASSERT_EQ(relateSkipEnable(node, true), 0);
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_EQ(tableRecNo(t), forward[0]);
    ASSERT_EQ(relateSkip(node, 4), 0);
    EXPECT_EQ(tableRecNo(t), forward[4]);
    ASSERT_EQ(relateSkip(node, -3), 0);
    EXPECT_EQ(tableRecNo(t), forward[1]);
    // From forward[1], two steps back pass the top, which gives 4.
    EXPECT_EQ(relateSkip(node, -2), 4);
    ASSERT_EQ(relateBottom(node), 0);
    EXPECT_EQ(tableRecNo(t), forward.back());
    // Skipping back from the bottom gives the forward walk reversed.
    EXPECT_EQ(WalkBack(true), forward);
    // The delivered entries lived in a temporary file, removed with the relation.
    FreeLeavingOnlyTables();
}

TEST_F(RelationTest, ASortLargerThanMemoryGivesTheSameOrder) {
    Create();
    // 1500 records, so that once the sort block is cut to 2048 bytes the sort no longer fits in
    // memory.
    AddRandom(1500, 15);
    // Two temporary files at once: the second name waits for the clock.
    engineHooks().pump = [](int h) { ::usleep(useconds_t(h) * 10000); };
    // The first walk sorts with the default block size. The second, after the block size shrinks
    // and backward skips are enabled, must give the same order.
    std::vector<long> inMemory = Walk("NR < 40", "A");
    relateFree(node);
    node = nullptr;
    ctx.sortBlockSize = 2048;
    node = relateInit(t);
    ASSERT_EQ(relateSkipEnable(node, true), 0);
    std::vector<long> spooled = Walk("NR < 40", "A");
    EXPECT_EQ(spooled, inMemory);
    // Equal keys in query (here record) order.
    for (size_t i = 1; i < spooled.size(); ++i) {
        // Equal A values must appear in ascending record number.
        if (A(spooled[i - 1]) == A(spooled[i])) {
            ASSERT_LT(spooled[i - 1], spooled[i]);
        }
    }
    EXPECT_EQ(WalkBack(false), spooled);
    FreeLeavingOnlyTables();
}

TEST_F(RelationTest, BottomAndBackwardSkipsMirrorTheForwardWalk) {
    Create();
    AddRandom(60, 5);
    UseTags({"A", "B"});
    // First in record order, then in the order of the tag on B.
    for (QueryTag* walkTag : {static_cast<QueryTag*>(nullptr), static_cast<QueryTag*>(tags.list[1].get())}) {
        tags.chosen = walkTag;
        std::vector<long> forward = Walk("A >= 'B' .OR. B = 'A'");
        ASSERT_EQ(relateBottom(node), 0);
        std::vector<long> backward{tableRecNo(t)};
        int rc;
        while ((rc = relateSkip(node, -1)) == 0) backward.push_back(tableRecNo(t));
        // The backward walk ends at the top with 4 and, reversed, must equal the forward walk.
        EXPECT_EQ(rc, 4);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward);
        relateFree(node);
        node = nullptr;
    }
}

TEST_F(RelationTest, ARangeOverAShorterConstantIsTheSameWithAndWithoutATag) {
    Create();
    // Records 1 to 7 hold AB, ABCD, AA, ABZ, AC, A and B. Records 1, 2 and 4 start with AB, and A,
    // compared as 'A ' over two characters, falls below 'AB'.
    for (const char* a : {"AB", "ABCD", "AA", "ABZ", "AC", "A", "B"}) Add(t, a, "", 0);
    const std::string q = "A >= 'AB' .AND. A <= 'AB'";
    std::vector<long> plain = Walk(q);
    EXPECT_EQ(plain, (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(Scan(q), plain);
    relateFree(node);
    node = nullptr;
    UseTags({"A"});
    // With a tag on A, the answer must come from a bitmap and match the plain walk.
    EXPECT_EQ(Walk(q), plain);
    ASSERT_NE(node->bitmap, nullptr);
    // The bitmap answers both comparisons.
    EXPECT_TRUE(node->relation->conjuncts[0].answered);
    EXPECT_TRUE(node->relation->conjuncts[1].answered);
    // Constants longer than the 4-character field and the not-equal forms # and <> must also be
    // answered through a bitmap and match a scan.
    for (const char* other : {"A > 'AB'", "A < 'AB'", "'AB' >= A", "A > 'ABCDE'", "A < 'ABCDE'", "A >= 'ABCDE'",
                              "A = 'ABCDE'", "A # 'AB'", "A <> 'ABZ'"}) {
        std::vector<long> viaTag = Walk(other);
        ASSERT_NE(node->bitmap, nullptr) << other;
        EXPECT_EQ(viaTag, Scan(other)) << other;
    }
}

TEST_F(RelationTest, DescendingTagsAnswerRangesWalkedTheOtherWay) {
    Create(true);
    AddRandom(300, 16);
    // Ranges on B of many shapes, including constants longer than the 6-character field and a
    // constant on the left.
    const char* const queries[] = {"B >= 'AB'", "B > 'AB'", "B > 'ABCABC'", "B < 'B'", "B <= 'AB'",
                                   "B = 'A'", "B >= 'A' .AND. B < 'C'", "B > 'ABCDEFGH'", "B # 'AB'",
                                   "'B' > B .AND. B >= 'AB'", "B < 'A'", "B <= 'CCCCCC'"};
    MemoryTags onlyDescending;
    onlyDescending.list.push_back(std::make_unique<MemoryTag>(t, "B", true));
    // First only a descending in-memory tag on B is offered, then the null source, which leaves
    // the table's index tags; both must yield a bitmap.
    for (QueryTagSource* source : {static_cast<QueryTagSource*>(&onlyDescending), static_cast<QueryTagSource*>(nullptr)}) {
        setQueryTagSource(source);
        for (const char* q : queries) {
            if (node) relateFree(node);
            node = nullptr;
            EXPECT_EQ(Walk(q), Scan(q)) << q;
            EXPECT_NE(node->bitmap, nullptr) << q;
        }
    }
}

TEST_F(RelationTest, TagsWithAFilterOrUniqueCode25AreNotUsed) {
    Create();
    AddRandom(30, 6);
    UseTags({"A", "B"});
    // A filtered tag and a tag with unique code 25 are both passed over: no bitmap, and the
    // relation is marked not optimisable.
    tags.list[0]->filter = true;
    tags.list[1]->unique = 25;
    Walk("A >= 'B' .AND. B <= 'B'");
    EXPECT_EQ(node->bitmap, nullptr);
    EXPECT_TRUE(node->relation->notOptimisable);
}

TEST_F(RelationTest, RecordsAppendedByAnotherUserAfterTopAreOutsideTheBitmap) {
    Create();
    AddRandom(50, 7);
    UseTags({"A"});
    node = relateInit(t);
    // A >= ' ' passes every record.
    ASSERT_EQ(relateQuerySet(node, "A >= ' '"), 0);
    ASSERT_EQ(relateTop(node), 0);
    ASSERT_NE(node->bitmap, nullptr);
    long count = node->bitmap->count;
    // The bitmap covers the 50 records present at the top.
    EXPECT_EQ(count, 50);
    // Another user appends through a context of its own.
    ASSERT_NO_FATAL_FAILURE(AddAsAnotherUser(20, "AAAA", 0));
    // Their keys reach the tag as well.
    tags.list[0] = std::make_unique<MemoryTag>(t, "A");
    // The rebuilt tag also holds the 20 new 'AAAA' keys, yet the walk must stop at the 50 the
    // bitmap covers.
    tags.chosen = tags.list[0].get();
    ASSERT_EQ(relateTop(node), 0);
    int rc = 0;
    std::vector<long> seen = RestForward(&rc);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 50);
    // In record order as well.
    tags.chosen = nullptr;
    ASSERT_EQ(relateTop(node), 0);
    // Record order gives the same 50.
    EXPECT_EQ(RestForward().size(), 50u);
    // After a reset the new records are part of the result.
    ASSERT_EQ(relateChanged(node), 0);
    // After relateChanged, the next top sees all 70.
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_EQ(RestForward().size(), 70u);
}

TEST_F(RelationTest, WithoutMemoryForTheSortTheBitmapsGoAndTheResultStays) {
    std::vector<long> want;
    // A range on A with a sort by NR, so the sort and the bitmaps compete for memory.
    ASSERT_NO_FATAL_FAILURE(StartSortedByNr("A >= 'B' .AND. A < 'D'", want));
    // The sort's first allocation fails; it frees the relation's bitmaps and tries again.
    sortFailNextAllocations(1);
    ASSERT_EQ(relateTop(node), 0);
    // The bitmap is gone, yet no error is set and the same records come back.
    EXPECT_EQ(node->bitmap, nullptr);
    EXPECT_EQ(ctx.errorCode, 0);
    EXPECT_EQ(RestInRecordOrder(), want);
}

// A sort short of memory takes it from a running read and write optimisation
// before the bitmaps, and the relation starts the optimisation again.
TEST_F(RelationTest, ASortShortOfMemorySuspendsTheOptimisationAndTheRelationRestartsIt) {
    std::vector<long> want;
    ASSERT_NO_FATAL_FAILURE(StartSortedByNr("A >= 'B' .AND. A < 'D'", want));
    // Afterwards optActive is back at 1 and hadOpt at 0, so nothing is left suspended.
    ctx.optActive = 1; // as a running block cache would have it
    sortFailNextAllocations(1);
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_NE(node->bitmap, nullptr);
    EXPECT_EQ(ctx.optActive, 1);
    EXPECT_EQ(ctx.hadOpt, 0);
    EXPECT_EQ(ctx.errorCode, 0);
    EXPECT_EQ(RestInRecordOrder(), want);
}

// Random queries of the library's shape: ranges on character keys combined
// with .AND., .OR. and .NOT.
std::string RandomConstant(std::mt19937& rng) {
    // One to seven letters from A–D, so some constants are longer than A's four characters and
    // some are prefixes of stored values.
    std::string c;
    for (int k = 0, len = 1 + int(rng() % 7); k < len; ++k) c += char('A' + rng() % 4);
    return "'" + c + "'";
}

std::string RandomQuery(std::mt19937& rng, int depth) {
    // Nine comparison operators, including the spellings =< and =>.
    static const char* const ops[] = {"=", "#", "<>", "<", "<=", ">", ">=", "=<", "=>"};
    static const char* const fields[] = {"A", "B", "UPPER(B)", "SUBSTR(B,2,3)"};
    // Below depth 3, a node is a comparison with chance 3/6, a .NOT. with 1/6, and an .AND. or
    // .OR. of two or three parts with 1/6 each. At depth 3 it is always a comparison, which bounds
    // the nesting.
    int kind = depth > 2 ? 0 : int(rng() % 6);
    if (kind <= 2) {
        std::string field = fields[rng() % 4];
        std::string op = ops[rng() % 9];
        // One comparison in five puts the constant on the left; of the rest, one in eight compares
        // NR with a number from 0 to 49.
        if (rng() % 5 == 0) return RandomConstant(rng) + " " + op + " " + field;
        if (rng() % 8 == 0) return "NR " + op + " " + std::to_string(rng() % 50);
        return field + " " + op + " " + RandomConstant(rng);
    }
    if (kind == 3) return ".NOT. (" + RandomQuery(rng, depth + 1) + ")";
    std::string join = kind == 4 ? " .AND. " : " .OR. ";
    std::string q = "(" + RandomQuery(rng, depth + 1);
    for (int k = 0, n = 1 + int(rng() % 2); k < n; ++k) q += join + RandomQuery(rng, depth + 1);
    return q + ")";
}

TEST_F(RelationTest, RandomQueriesReturnWhatAScanFindsWithAndWithoutTags) {
    // 250 random records and 300 random queries, each walked three ways against one scan.
    Create();
    AddRandom(250, 9);
    std::mt19937 rng(11);
    int withBitmap = 0;
    for (int round = 0; round < 300; ++round) {
        std::string q = RandomQuery(rng, 0);
        std::vector<long> want = Scan(q);
        setQueryTagSource(nullptr);
        if (node) relateFree(node);
        node = nullptr;
        // Without a tag source, the walk must match the scan and build no bitmap.
        ASSERT_EQ(Walk(q), want) << q;
        EXPECT_EQ(node->bitmap, nullptr);
        if (tags.list.empty()) {
            // The five tags are made once and kept for all rounds; the table does not change
            // between rounds, so their keys stay current.
            tags.list.push_back(std::make_unique<MemoryTag>(t, "A"));
            tags.list.push_back(std::make_unique<MemoryTag>(t, "UPPER(B)"));
            tags.list.push_back(std::make_unique<MemoryTag>(t, "NR"));
            tags.list.push_back(std::make_unique<MemoryTag>(t, "SUBSTR(B,2,3)"));
            tags.list.push_back(std::make_unique<MemoryTag>(t, "B", true));
        }
        setQueryTagSource(&tags);
        relateFree(node);
        node = nullptr;
        tags.chosen = nullptr;
        // With tags offered and record order, over half of the queries must get a bitmap.
        ASSERT_EQ(Walk(q), want) << q;
        withBitmap += node->bitmap ? 1 : 0;
        // Walking in the order of a tag returns the same records in key order.
        tags.chosen = tags.list[round % 5].get();
        // In a tag's order the walk must give the same set, compared after sorting.
        std::vector<long> inTagOrder = Walk(q);
        std::sort(inTagOrder.begin(), inTagOrder.end());
        ASSERT_EQ(inTagOrder, want) << q;
    }
    EXPECT_GT(withBitmap, 150);
}

TEST_F(RelationTest, RandomQueriesOverIndexTagsReturnWhatAScanFinds) {
    // Real index tags on the table this time, over 400 records.
    Create(true);
    AddRandom(400, 12);
    std::mt19937 rng(13);
    NoTags none;
    int withBitmap = 0;
    const char* const walkOrders[] = {nullptr, "A", "UB", "NR", "SB", "DB"};
    for (int round = 0; round < 300; ++round) {
        std::string q = RandomQuery(rng, 0);
        std::vector<long> want = Scan(q);
        // NoTags and no selected tag give the answer without any tag.
        setQueryTagSource(&none);
        tableTagSelect(t, nullptr);
        if (node) relateFree(node);
        node = nullptr;
        ASSERT_EQ(Walk(q), want) << q;
        // The null source leaves the table's own index tags for the bitmap.
        setQueryTagSource(nullptr);
        relateFree(node);
        node = nullptr;
        ASSERT_EQ(Walk(q), want) << q;
        withBitmap += node->bitmap ? 1 : 0;
        const char* order = walkOrders[round % 6];
        // The walk order cycles through record order and the five index tags.
        tableTagSelect(t, order ? tableTag(t, order) : nullptr);
        std::vector<long> walked = Walk(q);
        std::vector<long> sorted = walked;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, want) << q;
        if (order && walked.size() > 1) {
            // In the tag's key order.
            TagHandle* tag = tableTag(t, order);
            std::string last;
            for (long r : walked) {
                ASSERT_EQ(tableGo(t, r), 0);
                std::string key;
                // Each walked record's key is built with the tag's expression and must not sort
                // before the previous one by the tag's own comparison.
                ASSERT_GE(TagExprKey(tag->tagFile, t, key), 0);
                if (!last.empty()) {
                    ASSERT_LE(tag->tagFile->Compare(last.data(), key.data(), key.size()), 0) << q;
                }
                last = key;
            }
        }
    }
    EXPECT_GT(withBitmap, 150);
}

TEST_F(RelationTest, RecordsAppendedElsewhereAfterTopDoNotPassIndexTags) {
    Create(true);
    AddRandom(100, 14);
    tableTagSelect(t, tableTag(t, "A"));
    node = relateInit(t);
    // Both conditions pass every record, including the 30 appended later with A empty and NR 1.
    ASSERT_EQ(relateQuerySet(node, "A >= ' ' .AND. NR >= 0"), 0);
    ASSERT_EQ(relateTop(node), 0);
    ASSERT_NE(node->bitmap, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddAsAnotherUser(30, "", 1));
    int rc = 0;
    // The walk still stops at the 100 records the bitmap covers.
    std::vector<long> seen = RestForward(&rc);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 100);
    // After relateChanged, all 130 are found.
    ASSERT_EQ(relateChanged(node), 0);
    ASSERT_EQ(relateTop(node), 0);
    EXPECT_EQ(RestForward().size(), 130u);
}

} // namespace
} // namespace vx
