// A writer killed at random points of its work, shared and exclusive, with
// and without the transaction log, and a pack killed at random points while
// a second user appends: after each kill the table opens whole.
#include "testsupport/dbase/EngineTestSupport.h"
#include "dbase/data/Field.h"
#include "dbase/index/IndexFile.h"
#include "dbase/index/TagFile.h"
#include "dbase/data/Table.h"
#include "dbase/index/TableTag.h"
#include "dbase/trans/Transaction.h"
#include "platform/NumText.h"
#include "testsupport/dbase/PowerLoss.h"

#include <map>
#include <random>
#include <set>

namespace vx {
namespace {

// The writers move amounts only among records 1 to kFirst and never delete them, so the sum over
// them can be checked.
constexpr long kFirst = 10;   // records the writers start from
// Each first record starts with N = kTotal / kFirst = 100.
constexpr long kTotal = 1000; // the sum of N over the first records

using test::CleanLog;

// Memo contents name their record, so that a memo shown by another record
// is seen.
std::string MemoFor(long rec, unsigned size) {
    // For example, MemoFor(3, 5) gives "rec 3:ddddd", since 'a' + 3 is 'd'.
    std::string text = "rec " + std::to_string(rec) + ":";
    text.append(size, char('a' + rec % 26));
    return text;
}

// log says whether the writer opens the transaction log; mode is copied into accessMode, and the
// runs label 0 shared and any other value exclusive.
struct Config {
    bool log;
    int mode;
};

class CrashTest : public test::EngineTest {
protected:
    // This builds ten records K0001 to K0010, each with N = 100 and a memo from MemoFor(i, 20),
    // under a PRIMARY tag on MATCH and an AMOUNT tag on N, then writes a clean TRANS.LOG for
    // writers that open the log.
    void CreateTable() {
        const FieldInfo fields[] = {{"MATCH", 'C', 10, 0, 0}, {"N", 'N', 8, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
        const TagInfo tags[] = {{"PRIMARY", "MATCH", nullptr, 0, 0}, {"AMOUNT", "N", nullptr, 0, 10}, {}};
        TableHandle* t = tableCreate(&ctx, Path("KUNDE"), fields, tags);
        ASSERT_NE(t, nullptr);
        for (long i = 1; i <= kFirst; ++i) {
            ASSERT_EQ(tableAppendStart(t, false), 0);
            fieldAssign(tableField(t, "MATCH"), vx::Format("K%04ld", i).c_str());
            fieldAssignLong(tableField(t, "N"), kTotal / kFirst);
            std::string memo = MemoFor(i, 20);
            fieldMemoAssignN(tableField(t, "M"), memo.data(), uint32_t(memo.size()));
            ASSERT_EQ(tableAppend(t), 0);
        }
        ASSERT_EQ(tableClose(t), 0);
        Write("TRANS.LOG", CleanLog());
    }

    // One unit of work: an append, a rewrite moving an amount between two of
    // the first records, a memo rewrite or a deletion; in a transaction with
    // the log. Reports 'A' for an append, '+' for the rest.
    static void Writer(const std::string& path, Config cfg, unsigned seed, const test::Progress& progress) {
        // The writer runs in a child process that is killed from outside; each failure leaves with
        // its own exit code from 2 to 7, so WEXITSTATUS in the test tells which step failed.
        EngineContext c;
        engineInit(&c);
        c.accessMode = cfg.mode;
        if (cfg.log && engineLogOpen(&c, (path + "/TRANS.LOG").c_str(), "KILL") != 0) ::_exit(2);
        TableHandle* w = tableOpen(&c, path + "/KUNDE");
        if (!w) ::_exit(3);
        // Each run's seed makes the writer's sequence of operations repeatable.
        std::mt19937 r(seed);
        for (long step = 0;; ++step) {
            if (cfg.log && engineTranStart(&c) != 0) ::_exit(4);
            unsigned op = r() % 4;
            long count = tableRecCount(w);
            if (op == 0) {
                // The record the append will occupy is count + 1, so its memo names that record.
                long rec = count + 1;
                tableAppendStart(w, false);
                fieldAssign(tableField(w, "MATCH"), vx::Format("A%05u", unsigned(r() % 50000)).c_str());
                fieldAssignLong(tableField(w, "N"), 0);
                std::string memo = MemoFor(rec, r() % 1200);
                fieldMemoAssignN(tableField(w, "M"), memo.data(), uint32_t(memo.size()));
                if (tableAppend(w) != 0) ::_exit(5);
            } else if (op == 1) {
                // from and to both lie in 1 to kFirst, and amount in 0 to 49; the sum over the
                // first records stays kTotal only if both halves of a move are written.
                long from = long(r() % kFirst) + 1, to = long(r() % kFirst) + 1, amount = long(r() % 50);
                tableGo(w, from);
                fieldAssignLong(tableField(w, "N"), fieldLong(tableField(w, "N")) - amount);
                // MATCH changes on the source record too, so each move also changes a PRIMARY key.
                fieldAssign(tableField(w, "MATCH"), vx::Format("U%05u", unsigned(r() % 50000)).c_str());
                tableGo(w, to);
                fieldAssignLong(tableField(w, "N"), fieldLong(tableField(w, "N")) + amount);
            } else if (op == 2) {
                // Any record from 1 to count may get a new memo; when size % 7 == 0 the memo is
                // emptied, for example at size 14.
                long rec = long(r() % unsigned(count)) + 1;
                tableGo(w, rec);
                unsigned size = r() % 1500;
                std::string memo = size % 7 == 0 ? std::string() : MemoFor(rec, size);
                fieldMemoAssignN(tableField(w, "M"), memo.data(), uint32_t(memo.size()));
            } else {
                // The deleted record is picked beyond kFirst. With count = 10, the max() gives a
                // range of 1, so rec is 11, which exceeds count, and nothing is deleted. With
                // count = 15, rec lies in 11 to 15.
                long rec = kFirst + long(r() % unsigned(std::max(count - kFirst, 1L))) + 1;
                if (rec <= count) {
                    tableGo(w, rec);
                    tableDelete(w);
                    // The deleted record's MATCH is changed as well, so the tag must follow a
                    // deleted record's new key.
                    fieldAssign(tableField(w, "MATCH"), vx::Format("D%05ld", rec).c_str());
                }
            }
            // The flush, and with the log the commit, come before the report, so each reported
            // step has returned from both.
            if (tableFlush(w) != 0) ::_exit(6);
            if (cfg.log && engineTranCommit(&c, true) != 0) ::_exit(7);
            // Only 'A' reports raise the record count that the test requires to survive.
            progress(op == 0 ? 'A' : '+');
        }
    }

    // Every tag lists each record once, in key order, with the record's key.
    void ExpectTagsAgree(TableHandle* t, const std::string& where) {
        // Every record, deleted or not, must appear exactly once in each tag: the set catches
        // duplicates and its final size must equal the record count.
        long count = tableRecCount(t);
        for (const char* name : {"PRIMARY", "AMOUNT"}) {
            TagHandle* th = tableTag(t, name);
            ASSERT_NE(th, nullptr) << where;
            tableTagSelect(t, th);
            // AMOUNT is expected to list N in non-increasing order, and PRIMARY to list MATCH in
            // non-decreasing order.
            bool amount = std::string(name) == "AMOUNT";
            std::set<long> seen;
            std::string lastMatch;
            long lastN = 0;
            for (int rc = tableTop(t); rc == 0 && !tableEof(t); rc = tableSkip(t, 1)) {
                long rec = tableRecNo(t);
                EXPECT_TRUE(seen.insert(rec).second) << where << ": " << name << " lists " << rec << " twice";
                if (amount) {
                    long n = fieldLong(tableField(t, "N"));
                    // The first record has no predecessor to compare with.
                    if (seen.size() > 1) {
                        EXPECT_GE(lastN, n) << where << ": " << name;
                    }
                    lastN = n;
                } else {
                    std::string m = fieldStr(tableField(t, "MATCH"));
                    // The current key in the tag file must hold the record's MATCH text over the
                    // length of that text.
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(TagKeyData(th->tagFile)), m.size()), m)
                        << where;
                    EXPECT_LE(lastMatch, m) << where;
                    lastMatch = m;
                }
            }
            EXPECT_EQ(long(seen.size()), count) << where << ": " << name;
        }
        // The tag selection is cleared so that later record movement is in record-number order.
        tableTagSelect(t, nullptr);
    }

    // No record points at a free memo block or shows another record's memo.
    void ExpectMemosOwn(TableHandle* t, const std::string& where) {
        // Free runs of the memo file are collected first; each record's memo block number is then
        // read as text straight from the record buffer at the field's offset.
        std::vector<MemoChainEntry> runs;
        long end = 0;
        ASSERT_EQ(memoFileFreeRuns(&t->file->memo, runs, &end), 0) << where;
        // This is the memo file's length in whole blocks; for example, 10240 bytes with a block
        // size of 512 gives 20, so block 20 or above fails.
        long fileBlocks = long(fileLen(&t->file->memo.file) / t->file->memo.blockSize);
        Field* m = tableField(t, "M");
        for (long r = 1; r <= tableRecCount(t); ++r) {
            ASSERT_EQ(tableGo(t, r), 0) << where;
            long block = std::atol(std::string(tableRecord(t) + m->offset, m->len).c_str());
            std::string text(fieldMemoPtr(m), fieldMemoLen(m));
            // Block 0 means the record has no memo, so nothing is checked.
            if (block == 0) continue;
            EXPECT_LT(block, fileBlocks) << where << ": record " << r;
            for (const auto& run : runs)
                EXPECT_FALSE(block >= run.block && block < run.block + run.count)
                    << where << ": record " << r << " on free block " << block;
            std::string own = "rec " + std::to_string(r) + ":";
            // MemoFor starts every memo with "rec <n>:", so a memo reached from record r must
            // carry r.
            EXPECT_EQ(text.substr(0, own.size()), own) << where << ": record " << r;
        }
    }
};

// Fifty runs cycle through the four configurations. In each run a writer is killed after 1 to 10
// reports, and the parent reopens the table and checks count, file size, sums, tags and memos.
TEST_F(CrashTest, AWriterKilledAtFiftyPointsLeavesAWholeTable) {
    CreateTable();
    const Config configs[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
    std::mt19937 random(20261209);
    // The record count may never fall below the appends reported so far; kFirst covers the records
    // made by CreateTable.
    long acknowledged = kFirst;
    for (int run = 0; run < 50; ++run) {
        Config cfg = configs[run % 4];
        long after = 1 + long(random() % 10);
        // About one run in four passes hold to RunKilledWriter.
        bool hold = random() % 4 == 0;
        unsigned seed = unsigned(random());
        std::string where = "run " + std::to_string(run) + (cfg.log ? ", log" : "") +
                            (cfg.mode ? ", exclusive" : ", shared") + (hold ? ", held" : "");
        std::string path = dir;
        test::KilledWriter w = test::RunKilledWriter(
            after, hold, [&](const test::Progress& progress) { Writer(path, cfg, seed, progress); });
        // The writer must end by the kill; its own exit codes 2 to 7 would show up here.
        ASSERT_TRUE(w.killed()) << where << ": writer ended with " << WEXITSTATUS(w.status);
        ASSERT_EQ(w.reported(), after) << where;
        acknowledged += long(std::count(w.reports.begin(), w.reports.end(), 'A'));
        if (cfg.log) {
            // With the log, the log is opened before the table, so the table is opened with the
            // log in use.
            ASSERT_EQ(engineLogOpen(&ctx, Path("TRANS.LOG").c_str(), "CHECK"), 0) << where;
        }
        // The table opens in the writer's access mode, which is then reset to 0 for the later
        // opens in this test.
        ctx.accessMode = cfg.mode;
        TableHandle* t = tableOpen(&ctx, Path("KUNDE"));
        ctx.accessMode = 0;
        ASSERT_NE(t, nullptr) << where << ": " << ctx.errorCode;
        long count = tableRecCount(t);
        ASSERT_GE(count, acknowledged) << where;
        // Appends that landed but were not reported before the kill are counted from here on,
        // since the count can only grow.
        acknowledged = count;
        std::string file = Read("KUNDE.DBF");
        // The file length must be the header length word plus count times the record length word
        // plus one end byte; for example, 129 + 12 × 29 + 1 = 478.
        EXPECT_EQ(file.size(), size_t(test::Word(file, 8)) + size_t(count) * test::Word(file, 10) + 1) << where;
        if (cfg.log) {
            // Amounts move inside transactions only: none is half done.
            long total = 0;
            for (long r = 1; r <= kFirst; ++r) {
                ASSERT_EQ(tableGo(t, r), 0);
                total += fieldLong(tableField(t, "N"));
            }
            EXPECT_EQ(total, kTotal) << where;
        }
        ExpectTagsAgree(t, where);
        ExpectMemosOwn(t, where);
        ASSERT_EQ(tableClose(t), 0) << where;
        if (cfg.log) {
            ASSERT_EQ(engineLogClose(&ctx), 0) << where;
        }
        // Without the log a half-done move may change the sum: start again from it.
        if (!cfg.log) {
            t = tableOpen(&ctx, Path("KUNDE"));
            ASSERT_NE(t, nullptr);
            long total = 0;
            for (long r = 1; r <= kFirst; ++r) {
                ASSERT_EQ(tableGo(t, r), 0);
                total += fieldLong(tableField(t, "N"));
            }
            ASSERT_EQ(tableGo(t, 1), 0);
            fieldAssignLong(tableField(t, "N"), fieldLong(tableField(t, "N")) + kTotal - total);
            ASSERT_EQ(tableClose(t), 0);
        }
        // The test stops at the first failing run, so one fault is not reported fifty times.
        if (HasFailure()) break;
    }
}

// A second user of the table in another process: it opens the table (at
// once, or only when told to go), and when told appends records with memos,
// reporting the key of each append that returned 0.
class SecondUser {
public:
    // Two pipes are used: go carries the parent's single go byte and report carries the child's
    // 'R', '!' markers and keys. Each side closes the ends it does not use.
    SecondUser(const std::string& table, bool openFirst, int run) {
        int go[2], report[2];
        if (::pipe(go) != 0 || ::pipe(report) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go[1]);
            ::close(report[0]);
            EngineContext c;
            engineInit(&c);
            c.errOff = 1;
            // With openFirst set, the child holds the table open before the parent's pack runs;
            // otherwise it opens only after the go byte.
            TableHandle* t = openFirst ? tableOpen(&c, table) : nullptr;
            if (openFirst && !t) ::_exit(3);
            char byte = 'R';
            // 'R' tells the parent the child is ready, with the table open when openFirst is set;
            // the child then blocks until go.
            if (::write(report[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(4);
            if (!t) t = tableOpen(&c, table);
            // A refused append is tried once more after the table is opened again.
            bool reopened = false;
            // Three appends, k = 0 to 2. The key is "B", then the run in 4 digits, then k in 3
            // digits, padded to 10 with spaces; for example, run 7 and k 2 give "B0007002  ". The
            // memo uses the unpadded key followed by 50 * k 'b's.
            for (int k = 0; t && k < 3; ++k) {
                std::string key = vx::Format("B%04d%03d", run, k);
                std::string memo = key + ":" + std::string(size_t(50 * k), 'b');
                key.resize(10, ' ');
                bool done = tableAppendStart(t, false) == 0 &&
                            fieldAssign(tableField(t, "MATCH"), key.c_str()) == 0 &&
                            fieldAssignLong(tableField(t, "N"), k) == 0 &&
                            fieldMemoAssignN(tableField(t, "M"), memo.data(), uint32_t(memo.size())) == 0 &&
                            tableAppend(t) == 0 && tableFlush(t) == 0;
                // After one reopen, any further failed append ends the loop.
                if (!done && reopened) break;
                if (!done) {
                    // '!' marks a refusal; errorCode is cleared before the close and before the
                    // reopen, and --k retries the same key.
                    if (::write(report[1], "!", 1) != 1) ::_exit(5);
                    c.errorCode = 0;
                    tableClose(t);
                    c.errorCode = 0;
                    t = tableOpen(&c, table);
                    reopened = true;
                    --k;
                    continue;
                }
                // A key is reported only when every step, including the flush, returned 0.
                if (::write(report[1], key.data(), key.size()) != ssize_t(key.size())) ::_exit(5);
            }
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(report[1]);
        go_ = go[1];
        report_ = report[0];
        char byte = 0;
        // ready is true only when the first byte read is 'R'.
        ready_ = ::read(report_, &byte, 1) == 1 && byte == 'R';
    }
    bool ready() const { return ready_; }
    // Whether an append was refused and tried again after a new open.
    bool refused() const { return refused_; }
    // Lets it append; the keys of the appends it was told succeeded.
    std::vector<std::string> Append() {
        std::string text;
        char byte = 'G', buf[256];
        if (::write(go_, &byte, 1) == 1) {
            for (ssize_t got; (got = ::read(report_, buf, sizeof buf)) != 0;) {
                if (got > 0) text.append(buf, size_t(got));
                else if (errno != EINTR) break;
            }
        }
        ::waitpid(pid_, &status_, 0);
        // Setting pid_ to -1 keeps the destructor from killing an already reaped child.
        pid_ = -1;
        refused_ = text.find('!') != std::string::npos;
        text.erase(std::remove(text.begin(), text.end(), '!'), text.end());
        std::vector<std::string> keys;
        // After the '!' markers are removed, the text is cut into 10-byte keys; a short tail is
        // dropped.
        for (size_t at = 0; at + 10 <= text.size(); at += 10) keys.push_back(text.substr(at, 10));
        return keys;
    }
    // If Append never ran, the child is still blocked on go, so it is killed and reaped here.
    ~SecondUser() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (go_ >= 0) ::close(go_);
        if (report_ >= 0) ::close(report_);
    }

private:
    pid_t pid_ = -1;
    int go_ = -1, report_ = -1, status_ = 0;
    bool ready_ = false, refused_ = false;
};

// A pack killed anywhere leaves the table as it was before the pack or as
// the pack leaves it: every live record once, each with its own memo, and
// tags that agree with the records. A second user that had the table open
// (or opens it after the kill, when the pack had it alone) appends after the
// kill: every append it was told succeeded is there once, behind them.
TEST_F(CrashTest, APackKilledAtFiftyPointsLeavesTheTableBeforeOrAfterIt) {
    // 3000 records: enough, with the small buffers set below, for the pack to make many file
    // changes.
    constexpr long kRecords = 3000;
    const FieldInfo fields[] = {{"MATCH", 'C', 10, 0, 0}, {"N", 'N', 8, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
    const TagInfo tags[] = {{"PRIMARY", "MATCH", nullptr, 0, 0}, {"AMOUNT", "N", nullptr, 0, 10}, {}};
    std::mt19937 random(20261210);
    int runs = 0;
    for (bool tagged : {true, false}) {
        std::vector<std::string> all, kept;
        std::vector<bool> deleted;
        for (const char* ext : {"DBF", "MDX", "DBT"}) RemoveFile(Path(std::string("PACKT.") + ext));
        {
            TableHandle* t = tableCreate(&ctx, Path("PACKT"), fields, tagged ? tags : nullptr);
            ASSERT_NE(t, nullptr);
            for (long i = 1; i <= kRecords; ++i) {
                // Keys in random order, each record's its own.
                std::string match = vx::Format("%c%04ld%05ld", char('A' + random() % 26), long(random() % 10000), i);
                ASSERT_EQ(tableAppendStart(t, false), 0);
                fieldAssign(tableField(t, "MATCH"), match.c_str());
                fieldAssignLong(tableField(t, "N"), long(random() % 5000));
                // Two in three records get a memo that begins with the record's key and a colon.
                if (random() % 3 != 0) {
                    std::string memo = match + ":" + std::string(random() % 700, char('a' + i % 26));
                    fieldMemoAssignN(tableField(t, "M"), memo.data(), uint32_t(memo.size()));
                }
                ASSERT_EQ(tableAppend(t), 0);
                all.push_back(match);
            }
            for (long i = 1; i <= kRecords; ++i) {
                // Records 1 to 40 are never deleted; kept lists the live keys in order, which is
                // the order expected after a pack.
                bool drop = i > 40 && random() % 3 == 0;
                deleted.push_back(drop);
                if (!drop) {
                    kept.push_back(all[size_t(i - 1)]);
                    continue;
                }
                ASSERT_EQ(tableGo(t, i), 0);
                ASSERT_EQ(tableDelete(t), 0);
            }
            ASSERT_EQ(tableClose(t), 0);
        }
        // The files are kept as bytes, so every kill run starts from the same unpacked table.
        const std::string dbf = Read("PACKT.DBF"), mdx = tagged ? Read("PACKT.MDX") : "", dbt = Read("PACKT.DBT");
        auto restore = [&]() {
            Write("PACKT.DBF", dbf);
            if (tagged) Write("PACKT.MDX", mdx);
            Write("PACKT.DBT", dbt);
        };
        // pack(mode) builds the child body for DiesAtChange: it opens the table in the given mode
        // with small buffers, calls arm between the open and the pack, and leaves with code 3 or 4
        // on failure.
        auto pack = [&](int mode) {
            return [this, mode](const std::function<void()>& arm) {
                EngineContext c;
                engineInit(&c);
                c.accessMode = mode;
                // Small buffers give the pack many steps to be killed at.
                c.packBufferSize = 2048;
                c.fileBufferSize = 1024;
                TableHandle* t = tableOpen(&c, Path("PACKT"));
                if (!t) ::_exit(3);
                arm();
                if (tablePack(t) != 0) ::_exit(4);
            };
        };
        for (int mode : {0, 2}) {
            const std::string how =
                std::string(mode == 0 ? "shared" : "exclusive") + (tagged ? ", tags" : ", no tags");
            restore();
            // With point 0 the pack is expected to finish; its list of file changes sets where the
            // later kills fall.
            test::FileChanges whole = test::DiesAtChange(0, pack(mode));
            ASSERT_FALSE(whole.died);
            const auto& ch = whole.changes;
            ASSERT_GT(ch.size(), 20u) << how;
            // The kills spread over the copy to the side file, the moving of the
            // records, the cut of the data file and the rebuild of the tags.
            long cut = 0;
            // cut is the 1-based index of the first "DBF t" change, or 0 if there is none, which
            // fails below.
            for (size_t i = 0; i < ch.size() && !cut; ++i)
                if (ch[i] == "DBF t") cut = long(i) + 1;
            ASSERT_GT(cut, 0) << how;
            std::vector<long> side, moving, cutting, rebuild, any;
            // The changes are sorted into side-file writes (PCK), data writes before the cut,
            // changes within two of the cut, and MDX changes after it.
            for (long i = 1; i <= long(ch.size()); ++i) {
                const std::string& c = ch[size_t(i - 1)];
                any.push_back(i);
                if (c.rfind("PCK", 0) == 0) side.push_back(i);
                if (c == "DBF w" && i < cut) moving.push_back(i);
                if (std::abs(i - cut) <= 2) cutting.push_back(i);
                if (c.rfind("MDX", 0) == 0 && i > cut) rebuild.push_back(i);
            }
            ASSERT_GT(moving.size(), 10u) << how;
            if (tagged) {
                ASSERT_GT(rebuild.size(), 10u) << how;
            }
            std::vector<long> points;
            auto pick = [&](const std::vector<long>& from, int n) {
                // An empty category falls back to all changes.
                const std::vector<long>& in = from.empty() ? any : from;
                for (int k = 0; k < n; ++k) points.push_back(in[random() % in.size()]);
            };
            // Tagged: 8 + 15 + 5 + 17 + 5 = 50 points; untagged: 8 + 22 + 10 + 10 = 50.
            pick(side, 8);
            pick(moving, tagged ? 15 : 22);
            pick(cutting, tagged ? 5 : 10);
            if (tagged) pick(rebuild, 17);
            pick(any, tagged ? 5 : 10);
            int asBefore = 0, asAfter = 0;
            long secondAppended = 0;
            int refused = 0;
            for (long point : points) {
                std::string where = how + ", killed at change " + std::to_string(point) + " of " +
                                    std::to_string(ch.size()) + " (" + ch[size_t(point - 1)] + ")";
                restore();
                // Exclusive: the second user can open only once the pack is dead.
                SecondUser second(Path("PACKT"), mode == 0, runs++);
                ASSERT_TRUE(second.ready()) << where;
                ASSERT_TRUE(test::DiesAtChange(point, pack(mode)).died) << where;
                // The second user appends only after the pack process has died.
                const std::vector<std::string> acked = second.Append();
                ctx.accessMode = mode;
                TableHandle* t = tableOpen(&ctx, Path("PACKT"));
                ctx.accessMode = 0;
                ASSERT_NE(t, nullptr) << where << ": " << ctx.errorCode;
                EXPECT_FALSE(FileExists(Path("PACKT.PCK"))) << where;
                // Taking away the acknowledged appends must leave either all 3000 records (no
                // pack) or only the kept ones (packed).
                const long count = tableRecCount(t), base = count - long(acked.size());
                ASSERT_TRUE(base == kRecords || base == long(kept.size()))
                    << where << ": " << count << " records with " << acked.size() << " appended, " << ctx.errorCode;
                (base == kRecords ? asBefore : asAfter)++;
                secondAppended += long(acked.size());
                refused += second.refused();
                std::string file = Read("PACKT.DBF");
                EXPECT_EQ(file.size(), size_t(test::Word(file, 8)) + size_t(count) * test::Word(file, 10) + 1)
                    << where;
                // Each record is the one of the state it is in, the second
                // user's behind; its memo is its own and no other record's.
                std::set<long> blocks;
                Field* m = tableField(t, "M");
                // Records up to base must match the expected state in order, and records past it
                // must match the acknowledged keys. The padding is stripped from the second user's
                // keys because their memos use the unpadded key.
                for (long r = 1; r <= count; ++r) {
                    ASSERT_EQ(tableGo(t, r), 0) << where;
                    std::string match = fieldStr(tableField(t, "MATCH"));
                    bool gone = tableDeleted(t) != 0;
                    if (r > base) {
                        EXPECT_EQ(match, acked[size_t(r - base - 1)]) << where << ": record " << r;
                        EXPECT_FALSE(gone) << where << ": record " << r;
                        while (!match.empty() && match.back() == ' ') match.pop_back();
                    } else if (base == kRecords) {
                        EXPECT_EQ(match, all[size_t(r - 1)]) << where << ": record " << r;
                        EXPECT_EQ(gone, bool(deleted[size_t(r - 1)])) << where << ": record " << r;
                    } else {
                        EXPECT_EQ(match, kept[size_t(r - 1)]) << where << ": record " << r;
                        EXPECT_FALSE(gone) << where << ": record " << r;
                    }
                    long block = std::atol(std::string(tableRecord(t) + m->offset, m->len).c_str());
                    if (block == 0) continue;
                    // No two records may share a memo block.
                    EXPECT_TRUE(blocks.insert(block).second) << where << ": memo block " << block << " twice";
                    std::string text(fieldMemoPtr(m), fieldMemoLen(m));
                    EXPECT_EQ(text.substr(0, match.size() + 1), match + ":") << where << ": record " << r;
                }
                if (tagged) ExpectTagsAgree(t, where);
                ASSERT_EQ(tableClose(t), 0) << where;
                // The test ends at the first failing point.
                if (HasFailure()) return;
            }
            std::printf("%s: pack killed %d times, %d left as before, %d as after; %ld records appended after the "
                        "kills, %d times after a refusal and a new open\n",
                        how.c_str(), asBefore + asAfter, asBefore, asAfter, secondAppended, refused);
        }
    }
}

// A power loss in or after a pack keeps of each file only what was synced,
// and of the folder only the names it held when it was synced. The writes
// and syncs of a pack, its rebuild and close (and of a second user that
// appends before, while and after the table is packed) are recorded and the
// files laid as a power loss after each sync would leave them: the next
// open finds every record once, each acknowledged append among them, every
// memo whole and every tag right.
TEST_F(CrashTest, APowerLossAtAnySyncOfAPackKeepsEveryAcknowledgedRecord) {
    // The key is "K" with 5 random digits plus i in 4 digits, 10 characters and unique per i; for
    // example, 123 and i = 7 give "K001230007".
    constexpr long kRecords = 400;
    const FieldInfo fields[] = {{"MATCH", 'C', 10, 0, 0}, {"N", 'N', 8, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
    const TagInfo tags[] = {{"PRIMARY", "MATCH", nullptr, 0, 0}, {"AMOUNT", "N", nullptr, 0, 10}, {}};
    struct Config {
        const char* how;
        int mode;
        bool second;
    };
    const Config configs[] = {{"alone, shared", 0, false}, {"alone, exclusive", 2, false}, {"with a second user", 0, true}};
    std::mt19937 random(20261213);
    for (const Config& cfg : configs) {
        struct Known {
            std::string memo;
            bool deleted = false, appended = false;
        };
        std::map<std::string, Known> known;
        for (const char* ext : {"DBF", "MDX", "DBT", "PCK"}) RemoveFile(Path(std::string("POWER.") + ext));
        {
            TableHandle* t = tableCreate(&ctx, Path("POWER"), fields, tags);
            ASSERT_NE(t, nullptr);
            for (long i = 1; i <= kRecords; ++i) {
                std::string match = vx::Format("K%05ld", long(random() % 100000));
                match += vx::Format("%04ld", i).substr(0, size_t(10 - match.size()));
                Known k;
                if (random() % 3 != 0) k.memo = match + ":" + std::string(random() % 900, char('a' + i % 26));
                ASSERT_EQ(tableAppendStart(t, false), 0);
                fieldAssign(tableField(t, "MATCH"), match.c_str());
                fieldAssignLong(tableField(t, "N"), long(random() % 5000));
                if (!k.memo.empty()) fieldMemoAssignN(tableField(t, "M"), k.memo.data(), uint32_t(k.memo.size()));
                ASSERT_EQ(tableAppend(t), 0);
                known[match] = k;
            }
            // Records 1 to 10 are never deleted; the others are deleted about one time in three.
            for (long i = 11; i <= kRecords; ++i) {
                if (random() % 3 != 0) continue;
                ASSERT_EQ(tableGo(t, i), 0);
                known[fieldStr(tableField(t, "MATCH"))].deleted = true;
                ASSERT_EQ(tableDelete(t), 0);
            }
            ASSERT_EQ(tableClose(t), 0);
        }
        // Between here and the reset further down, the recorder receives the file calls, so the
        // writes and syncs of the pack and of the second user are recorded.
        test::PowerLossRecorder rec(dir);
        setFileSystemCalls(&rec);
        EngineContext a, b;
        engineInit(&a);
        a.accessMode = cfg.mode;
        a.packBufferSize = 2048;
        a.lockAttempts = 20;
        TableHandle* ta = tableOpen(&a, Path("POWER"));
        TableHandle* tb = nullptr;
        if (cfg.second) {
            engineInit(&b);
            b.lockAttempts = 20;
            tb = tableOpen(&b, Path("POWER"));
        }
        // An append is acknowledged once its flush returned.
        auto append = [&](int k) {
            std::string key = vx::Format("B%09d", k);
            std::string memo = key + ":" + std::string(size_t(37 * k % 500), 'b');
            bool done = tableAppendStart(tb, false) == 0 && fieldAssign(tableField(tb, "MATCH"), key.c_str()) == 0 &&
                        fieldAssignLong(tableField(tb, "N"), k) == 0 &&
                        fieldMemoAssignN(tableField(tb, "M"), memo.data(), uint32_t(memo.size())) == 0 &&
                        tableAppend(tb) == 0 && tableFlush(tb) == 0 && tableReleaseLocks(tb) == 0;
            Known appended;
            appended.memo = memo;
            appended.appended = true;
            known[key] = appended;
            if (done) rec.Note(key);
        };
        // Each step runs only if the ones before it succeeded: 3 appends, the pack, the "packed"
        // note, a release, 3 appends, closing the packer, 2 appends, closing the second user.
        bool recorded = ta != nullptr && (!cfg.second || tb != nullptr);
        if (recorded && cfg.second)
            for (int k = 0; k < 3; ++k) append(k);
        recorded = recorded && tablePack(ta) == 0;
        rec.Note("packed");
        recorded = recorded && tableReleaseLocks(ta) == 0;
        if (recorded && cfg.second)
            for (int k = 3; k < 6; ++k) append(k);
        recorded = recorded && tableClose(ta) == 0;
        if (recorded && cfg.second) {
            for (int k = 6; k < 8; ++k) append(k);
            recorded = tableClose(tb) == 0;
        }
        setFileSystemCalls(nullptr);
        engineInitUndo(&a);
        if (cfg.second) engineInitUndo(&b);
        ASSERT_TRUE(recorded) << cfg.how;
        // The recorded state is checked after each sync and once after all operations.
        std::vector<size_t> points = rec.SyncPoints();
        points.push_back(rec.ops().size());
        int asBefore = 0, asAfter = 0;
        long ackedSeen = 0;
        for (size_t point : points) {
            const std::string where = std::string(cfg.how) + ", power lost after step " + std::to_string(point) +
                                      " of " + std::to_string(rec.ops().size());
            rec.Lay(rec.StateAfter(point));
            std::vector<std::string> notes = rec.NotesBefore(point);
            // Notes recorded before the point give whether the pack had returned and which appends
            // were acknowledged.
            const bool packed = std::find(notes.begin(), notes.end(), "packed") != notes.end();
            std::set<std::string> acked(notes.begin(), notes.end());
            acked.erase("packed");
            TableHandle* t = tableOpen(&ctx, Path("POWER"));
            ASSERT_NE(t, nullptr) << where << ": " << ctx.errorCode;
            EXPECT_FALSE(FileExists(Path("POWER.PCK"))) << where;
            std::map<std::string, int> seen;
            long deletedSeen = 0;
            Field* m = tableField(t, "M");
            // Every record on disk must be known, appear once, carry its expected deletion mark
            // and hold its whole memo.
            for (long r = 1; r <= tableRecCount(t); ++r) {
                ASSERT_EQ(tableGo(t, r), 0) << where;
                const std::string match = fieldStr(tableField(t, "MATCH"));
                auto k = known.find(match);
                ASSERT_NE(k, known.end()) << where << ": record " << r << " is " << match;
                EXPECT_EQ(++seen[match], 1) << where << ": " << match << " twice";
                EXPECT_EQ(tableDeleted(t) != 0, k->second.deleted) << where << ": " << match;
                deletedSeen += k->second.deleted;
                EXPECT_EQ(std::string(fieldMemoPtr(m), fieldMemoLen(m)), k->second.memo) << where << ": " << match;
            }
            // Unacknowledged appends may be absent. A deleted record may be absent only when no
            // deleted record is seen, meaning the pack took effect; every other known record must
            // be present.
            for (const auto& [match, k] : known) {
                if (k.appended && !acked.count(match)) continue;
                if (k.deleted && (deletedSeen == 0 || seen.count(match))) continue;
                EXPECT_EQ(seen.count(match), 1u) << where << ": " << match << " lost";
            }
            ackedSeen += long(acked.size());
            (deletedSeen == 0 ? asAfter : asBefore)++;
            if (packed) {
                EXPECT_EQ(deletedSeen, 0) << where << ": the pack returned";
            }
            ExpectTagsAgree(t, where);
            ASSERT_EQ(tableClose(t), 0) << where;
            if (HasFailure()) return;
        }
        std::printf("%s: power lost at %zu points, %d left as before the pack, %d as after; %ld acknowledged appends "
                    "found\n",
                    cfg.how, points.size(), asBefore, asAfter, ackedSeen);
    }
}

} // namespace
} // namespace vx
