/*
 * Tests of record, append, file and memo locks, between handles of one context, between contexts
 * and between forked processes. HeldInFile looks at a byte from outside the engine, Holder keeps a
 * lock alive in a child process, and BothAtOnce runs two processes in step through socket
 * meetings. The fixture's pump hook records each delay passed to it in waits, so a test can count
 * lock retries and their pauses. The later tests run several users at once and check that no
 * update is lost and that no user waits for ever.
 */
#include "dbase/data/Table.h"
#include "dbase/index/TableTag.h"

#include "testsupport/dbase/EngineTestSupport.h"
#include "testsupport/dbase/IndexTestSupport.h"
#include "dbase/util/Convert.h"
#include "dbase/data/Field.h"
#include "dbase/index/IndexFile.h"
#include "dbase/index/IndexLock.h"
#include "dbase/index/TagFile.h"
#include "testsupport/dbase/TestWorkers.h"
#include "dbase/trans/Transaction.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <functional>
#include <random>
#include <unistd.h>

namespace vx {
namespace {

// Whether another handle holds a lock on the byte of the file.
bool HeldInFile(const std::string& path, int64_t byte) {
    // A fresh open file description, apart from the engine's: the tests rely on it reporting even
    // the locks that this process holds through the engine.
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    // F_OFD_GETLK sets l_type to F_UNLCK only when no lock held through another description would
    // block a write lock on this byte.
    return fl.l_type != F_UNLCK;
}

// Each test starts from LOCKS, which has one 10-character NAME field and six blank records and is
// closed again, so each test opens it afresh.
class LockTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // The empty entry ends the field list.
        const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {}};
        TableHandle* t = tableCreate(&ctx, Path("LOCKS"), fields);
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 6; ++i) ASSERT_EQ(tableAppendBlank(t), 0);
        tableClose(t);
    }
    // Another process appends one record.
    int InChildAppend() {
        // The child has its own context and its own open, so its append goes through the locks as
        // another user's would. The result is 0 only if open, append and close all succeeded, and
        // 99 if the child did not exit normally.
        pid_t pid = ::fork();
        if (pid == 0) {
            EngineContext c;
            engineInit(&c);
            TableHandle* t = tableOpen(&c, Path("LOCKS"));
            ::_exit(t && tableAppendBlank(t) == 0 && tableClose(t) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
    // Whether another process's handle holds a lock on the byte.
    bool HeldByOther(int64_t byte) { return HeldInFile(Path("LOCKS.DBF"), byte); }
};

// A child that opens the table, takes a lock and waits until told to end.
class Holder {
public:
    // The constructor returns only after the child reports through ready_ whether take succeeded.
    // The child then blocks on done_, so its lock lasts as long as the Holder.
    template <typename Take> Holder(const std::string& path, Take take) {
        (void)!::pipe(ready_);
        (void)!::pipe(done_);
        pid_ = ::fork();
        if (pid_ == 0) {
            EngineContext c;
            engineInit(&c);
            TableHandle* t = tableOpen(&c, path);
            // take runs only when the open succeeded; a failed open or any nonzero result reports
            // 'n'.
            char b = t && take(t) == 0 ? 'y' : 'n';
            (void)!::write(ready_[1], &b, 1);
            (void)!::read(done_[0], &b, 1);
            ::_exit(0);
        }
        char b = 0;
        (void)!::read(ready_[0], &b, 1);
        ok = b == 'y';
    }
    // The byte on done_ lets the child end, which frees its locks; it is reaped before all four
    // pipe ends are closed.
    ~Holder() {
        char b = 'x';
        (void)!::write(done_[1], &b, 1);
        ::waitpid(pid_, nullptr, 0);
        for (int fd : {ready_[0], ready_[1], done_[0], done_[1]}) ::close(fd);
    }
    bool ok = false;

private:
    int ready_[2], done_[2];
    pid_t pid_ = 0;
};

TEST_F(LockTest, RecordFiveLocksItsByte) {
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableLock(t, 5), 0);
    EXPECT_EQ(tableLockTest(t, 5), 1);
    EXPECT_EQ(tableLockTest(t, 4), 0);
    // The test expects record 5's lock byte at 0xEFFFFFF9.
    EXPECT_TRUE(HeldByOther(0xEFFFFFF9));
    EXPECT_FALSE(HeldByOther(0xEFFFFFFE)); // the gate is released again
    ASSERT_EQ(tableUnlockRecord(t, 5), 0);
    EXPECT_FALSE(HeldByOther(0xEFFFFFF9));
    ASSERT_EQ(tableLockAppend(t), 0);
    EXPECT_TRUE(HeldByOther(0xEFFFFFFF));
    // tableLockFile first drops this handle's own append byte, so 0xEFFFFFFF stays held only
    // because the file range covers it; tableLockTest then answers 1 for any record.
    ASSERT_EQ(tableLockFile(t), 0);
    EXPECT_TRUE(HeldByOther(0x40000000));
    EXPECT_TRUE(HeldByOther(0xEFFFFFFF));
    EXPECT_EQ(tableLockTest(t, 3), 1);
    tableClose(t);
    // Closing the table releases the file range.
    EXPECT_FALSE(HeldByOther(0x40000000));
}

TEST_F(LockTest, AHeldRecordIsTriedAsOftenAsTheAttemptsSay) {
    Holder other(Path("LOCKS"), [](TableHandle* t) { return tableLock(t, 3); });
    ASSERT_TRUE(other.ok);
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_NE(t, nullptr);
    // Three rounds, each tried once. A pause of lockDelay (100) comes only between rounds, so
    // there are two waits and then r4locked, which is 50.
    ctx.lockAttempts = 3;
    EXPECT_EQ(tableLock(t, 3), 50);
    EXPECT_EQ(waits, (std::vector<int>{100, 100}));
    EXPECT_EQ(tableLockTest(t, 3), 0);
    EXPECT_EQ(tableLock(t, 4), 0);
    // Reading the record is still possible; appending is not blocked by it.
    EXPECT_EQ(tableGo(t, 3), 0);
    EXPECT_EQ(tableAppendBlank(t), 0);
    EXPECT_EQ(tableRecCount(t), 7);
    tableClose(t);
}

TEST_F(LockTest, AppendWaitsForTheAppendLockOfAnotherProcess) {
    Holder other(Path("LOCKS"), [](TableHandle* t) { return tableLockAppend(t); });
    ASSERT_TRUE(other.ok);
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    // After two rounds the append fails with 50 and writes nothing. The file lock fails too,
    // because the other process's append byte lies inside the file range.
    ctx.lockAttempts = 2;
    EXPECT_EQ(tableAppendBlank(t), 50);
    EXPECT_EQ(tableRecCount(t), 6);
    EXPECT_EQ(tableLockFile(t), 50);
    tableClose(t);
    // 65 header bytes (32, plus 32 for the one field, plus 1 end mark), six records of 11 bytes
    // (delete flag plus NAME) and one end byte: the failed append added nothing.
    EXPECT_EQ(Read("LOCKS.DBF").size(), 65u + 6 * 11 + 1);
}

TEST_F(LockTest, AnAppendLockTakenEarlyStillSeesOthersAppends) {
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_EQ(tableRecCount(t), 6);
    EXPECT_EQ(InChildAppend(), 0);
    // tableLockAppend rereads the count under the lock, so it sees the child's record 7, and our
    // append lands at 8 instead of overwriting it.
    ASSERT_EQ(tableLockAppend(t), 0);
    EXPECT_EQ(tableRecCount(t), 7);
    ASSERT_EQ(tableAppendBlank(t), 0);
    EXPECT_EQ(tableRecNo(t), 8);
    tableClose(t);
    EXPECT_EQ(Read("LOCKS.DBF").size(), 65u + 8 * 11 + 1);
}

TEST_F(LockTest, TwoTablesOfOneContextConflict) {
    // singleOpen 0 lets one context open the table twice. The two handles then meet in the shared
    // record list, not in the system locks.
    ctx.singleOpen = 0;
    TableHandle* a = tableOpen(&ctx, Path("LOCKS"));
    TableHandle* b = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_TRUE(a && b);
    // Mode 2 releases only the locking handle's own records and append byte, so locking through b
    // leaves a's record 1 held.
    ctx.unlockAuto = 2;
    ASSERT_EQ(tableLock(a, 1), 0);
    ctx.lockAttempts = 5;
    EXPECT_EQ(tableLock(b, 1), 50);
    // A local conflict returns at once, without any round or pause.
    EXPECT_TRUE(waits.empty()); // at once
    EXPECT_EQ(tableLockFile(b), 50);
    // Waiting for ever on a conflict inside the context would never end, so LocalConflict raises
    // an error (-50) and shows its text.
    ctx.lockAttempts = -1;
    EXPECT_EQ(tableLock(b, 1), -50);
    EXPECT_NE(Shown().back().text.find("Endlos-Sperre in Konflikt mit eigener lokalen Sperre"), std::string::npos);
    // Without this reset engineInError would make every later call return e4codeBase.
    ctx.errorCode = 0;
    EXPECT_EQ(tableLock(b, 2), 0);
    tableClose(b);
    tableClose(a);
}

// The context remembers no locks of its own: clearing its list leaves every
// lock of its tables held, here and for other users.
TEST_F(LockTest, ClearingTheContextsLockListKeepsHeldLocks) {
    TableHandle* a = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_NE(a, nullptr);
    // With mode 0 the append lock leaves record 3 held.
    ctx.unlockAuto = 0;
    ASSERT_EQ(tableLock(a, 3), 0);
    ASSERT_EQ(tableLockAppend(a), 0);
    // engineLockClear only checks for a null context and returns 0, so every lock stays.
    EXPECT_EQ(engineLockClear(&ctx), 0);
    EXPECT_EQ(tableLockTest(a, 3), 1);
    EngineContext second;
    ASSERT_EQ(engineInit(&second), 0);
    second.lockAttempts = 1;
    TableHandle* b = tableOpen(&second, Path("LOCKS"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tableLock(b, 3), 50);
    EXPECT_EQ(tableLockAppend(b), 50);
    tableClose(b);
    engineInitUndo(&second);
    ctx.unlockAuto = 1;
    tableClose(a);
}

TEST_F(LockTest, TwoContextsInOneProcessConflictLikeTwoHandles) {
    EngineContext second;
    ASSERT_EQ(engineInit(&second), 0);
    TableHandle* a = tableOpen(&ctx, Path("LOCKS"));
    TableHandle* b = tableOpen(&second, Path("LOCKS"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(tableLock(a, 2), 0);
    second.lockAttempts = 1;
    // Between contexts the conflict is found by the system lock on record 2, tried once, while
    // record 1 is free.
    EXPECT_EQ(tableLock(b, 2), 50);
    EXPECT_EQ(tableLock(b, 1), 0);
    tableClose(b);
    tableClose(a);
    engineInitUndo(&second);
}

TEST_F(LockTest, UnlockAutoReleasesOlderLocks) {
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    // With unlockAuto at 1, tableUnlockAuto releases record 1 before record 2 is locked, both in
    // the list and in the file.
    ASSERT_EQ(tableLock(t, 1), 0);
    ASSERT_EQ(tableLock(t, 2), 0);
    EXPECT_EQ(tableLockTest(t, 1), 0);
    EXPECT_FALSE(HeldByOther(lockOffsetRecord(1)));
    // In mode 0 nothing is released, so records 2 and 3 are both held. tableUnlock writes the
    // record but releases nothing.
    ctx.unlockAuto = 0;
    ASSERT_EQ(tableLock(t, 3), 0);
    EXPECT_EQ(tableLockTest(t, 2), 1);
    EXPECT_EQ(tableUnlock(t), 0); // does nothing in mode 0
    EXPECT_EQ(tableLockTest(t, 2), 1);
    ctx.unlockAuto = 1;
    EXPECT_EQ(tableUnlock(t), 0);
    EXPECT_EQ(tableLockTest(t, 2), 0);
    EXPECT_FALSE(HeldByOther(lockOffsetRecord(3)));
    tableClose(t);
}

TEST_F(LockTest, ExclusiveTablesTakeNoSystemLocks) {
    // Access mode 2 makes LockedByEveryone true, so tableLockTest answers 1 for any record and
    // tableLock returns 0 without touching the file.
    ctx.accessMode = 2;
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableLockTest(t, 4), 1);
    EXPECT_EQ(tableLock(t, 4), 0);
    EXPECT_FALSE(HeldByOther(lockOffsetRecord(4)));
    // Reset before the fork, so the child tries a shared open.
    ctx.accessMode = 0;
    // Another process cannot open the table while it is held exclusively.
    int status = 0;
    pid_t pid = ::fork();
    if (pid == 0) {
        EngineContext c;
        engineInit(&c);
        // The child exits 0 only when its open fails.
        c.errOpen = 0;
        ::_exit(tableOpen(&c, Path("LOCKS")) == nullptr ? 0 : 1);
    }
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    tableClose(t);
}

TEST_F(LockTest, AnExclusiveOpenFailsWhileAnotherProcessHasTheTable) {
    // The holder takes no lock and only keeps the table open.
    Holder other(Path("LOCKS"), [](TableHandle*) { return 0; });
    ASSERT_TRUE(other.ok);
    ctx.accessMode = 2;
    ctx.errOpen = 0;
    EXPECT_EQ(tableOpen(&ctx, Path("LOCKS")), nullptr);
    EXPECT_EQ(ctx.errorCode, 70);
}

TEST_F(LockTest, AppendsFromTwoProcessesAllArrive) {
    // Each worker appends 200 records through tableAppend, with no explicit append lock.
    auto worker = [&](char tag) {
        EngineContext c;
        engineInit(&c);
        TableHandle* t = tableOpen(&c, Path("LOCKS"));
        if (!t) return 1;
        for (int i = 0; i < 200; ++i) {
            tableAppendStart(t, false);
            tableBlank(t);
            fieldAssign(tableField(t, "NAME"), std::string(1, tag).c_str());
            if (tableAppend(t) != 0) return 2;
        }
        tableClose(t);
        engineInitUndo(&c);
        return 0;
    };
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(worker('a'));
    EXPECT_EQ(worker('b'), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    // 6 + 2 × 200 = 406 records, none deleted and 200 of each tag. The file is 65 + 406 × 11 + 1
    // bytes.
    ASSERT_EQ(tableRecCount(t), 406);
    int a = 0, b = 0;
    for (int rc = tableTop(t); rc == 0; rc = tableSkip(t, 1)) {
        EXPECT_EQ(tableDeleted(t), 0);
        char c = fieldStr(tableField(t, "NAME"))[0];
        a += c == 'a';
        b += c == 'b';
    }
    EXPECT_EQ(a, 200);
    EXPECT_EQ(b, 200);
    tableClose(t);
    std::string f = Read("LOCKS.DBF");
    EXPECT_EQ(f.size(), 65u + 406 * 11 + 1);
}

// Where two processes must be at work at once, each waits at a meeting until
// the other has come as far, whatever the scheduler does: false when the
// other has ended instead.
using Meet = std::function<bool()>;

// Runs work in a child and in this process at the same time, the two joined by
// a socket pair for their meetings; the child's exit code, or 99 when it did
// not end normally.
int BothAtOnce(const std::function<int(char, const Meet&)>& work, int* own) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 98;
    // A meeting sends one byte and waits for the other side's byte. recv returns 0 once the other
    // end is closed, so the meeting is false. MSG_NOSIGNAL makes send fail instead of raising
    // SIGPIPE.
    auto meetOn = [](int fd) {
        return Meet([fd] {
            char b = 1;
            return ::send(fd, &b, 1, MSG_NOSIGNAL) == 1 && ::recv(fd, &b, 1, 0) == 1;
        });
    };
    pid_t pid = ::fork();
    // Each side closes the end it does not use, so the other side's close is seen.
    if (pid == 0) {
        ::close(pair[0]);
        ::_exit(work('a', meetOn(pair[1])));
    }
    ::close(pair[1]);
    *own = work('b', meetOn(pair[0]));
    // A child still waiting at a meeting learns that we are done.
    ::close(pair[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(LockTest, TheFileAndMemoRangesEndWhereTheyShould) {
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    // The file range starts at 0x40000000 and ends at 0xEFFFFFFF. It covers record 6, the gate and
    // the append byte.
    ASSERT_EQ(tableLockFile(t), 0);
    EXPECT_FALSE(HeldByOther(0x3FFFFFFF));
    EXPECT_TRUE(HeldByOther(0x40000000));
    EXPECT_TRUE(HeldByOther(lockOffsetRecord(6)));
    EXPECT_TRUE(HeldByOther(0xEFFFFFFE));
    EXPECT_TRUE(HeldByOther(0xEFFFFFFF));
    EXPECT_FALSE(HeldByOther(0xF0000000));
    tableClose(t);
    const FieldInfo fields[] = {{"M", 'M', 10, 0, 0}, {}};
    t = tableCreate(&ctx, Path("MEMO"), fields);
    ASSERT_NE(t, nullptr);
    // tableLockAll takes the file, then the memo range (0xEFFFFFFE–0xEFFFFFFF of the .DBT), then
    // the index files.
    ASSERT_EQ(tableLockAll(t), 0);
    std::string memo = Path("MEMO.DBT");
    EXPECT_FALSE(HeldInFile(memo, 0xEFFFFFFD));
    EXPECT_TRUE(HeldInFile(memo, 0xEFFFFFFE));
    EXPECT_TRUE(HeldInFile(memo, 0xEFFFFFFF));
    EXPECT_FALSE(HeldInFile(memo, 0xF0000000));
    EXPECT_TRUE(HeldInFile(Path("MEMO.DBF"), 0x40000000));
    // tableUnlock in mode 1 releases all of them, the memo range included.
    ASSERT_EQ(tableUnlock(t), 0);
    EXPECT_FALSE(HeldInFile(memo, 0xEFFFFFFE));
    EXPECT_FALSE(HeldInFile(Path("MEMO.DBF"), 0x40000000));
    tableClose(t);
}

// Counts the lock calls on the engine's lock bytes (the share modes lie above 4 GiB).
class CountingCalls : public FileSystemCalls {
public:
    // Only lock requests below 4 GiB are counted; releases (F_UNLCK) are not.
    int Lock(int fd, int cmd, struct flock* fl) override {
        if (fl->l_start < (int64_t(1) << 32) && fl->l_type != F_UNLCK) ++locks;
        return FileSystemCalls::Lock(fd, cmd, fl);
    }
    int locks = 0;
};

TEST_F(LockTest, AccessModeTwoMakesNoSystemLockCall) {
    CountingCalls calls;
    // The counting calls stay installed for the whole test and are removed at its end.
    setFileSystemCalls(&calls);
    auto lockEverything = [&](TableHandle* t) {
        EXPECT_EQ(tableLock(t, 2), 0);
        EXPECT_EQ(tableLockAppend(t), 0);
        EXPECT_EQ(tableAppendBlank(t), 0);
        EXPECT_EQ(tableLockFile(t), 0);
        EXPECT_EQ(tableLockAll(t), 0);
        EXPECT_EQ(tableLockTest(t, 5), 1);
        EXPECT_EQ(tableUnlock(t), 0);
    };
    ctx.accessMode = 2;
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_NE(t, nullptr);
    lockEverything(t);
    EXPECT_EQ(calls.locks, 0);
    tableClose(t);
    // The same calls in shared use do lock.
    ctx.accessMode = 0;
    t = tableOpen(&ctx, Path("LOCKS"));
    lockEverything(t);
    // In shared use the same calls lock at least five times.
    EXPECT_GE(calls.locks, 5);
    tableClose(t);
    setFileSystemCalls(nullptr);
}

TEST_F(LockTest, ByDefaultALockIsRetriedEverySecondUntilItIsFree) {
    EXPECT_EQ(ctx.lockAttempts, -1);
    EXPECT_EQ(ctx.lockDelay, 100);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        EngineContext c;
        engineInit(&c);
        TableHandle* t = tableOpen(&c, Path("LOCKS"));
        // The child holds record 3 until the parent writes to release.
        if (!t || tableLock(t, 3) != 0) ::_exit(1);
        char b;
        (void)!::read(release[0], &b, 1);
        ::_exit(0); // the lock goes with the process
    }
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    while (!HeldByOther(lockOffsetRecord(3))) ::usleep(1000);
    // At the third wait the hook lets the child end and reaps it. Its lock goes with it, so the
    // fourth try succeeds after three waits of 100.
    engineHooks().pump = [&](int h) {
        waits.push_back(h);
        if (waits.size() == 3) {
            (void)!::write(release[1], "x", 1);
            ::waitpid(pid, nullptr, 0);
        }
    };
    EXPECT_EQ(tableLock(t, 3), 0);
    EXPECT_EQ(waits, (std::vector<int>{100, 100, 100}));
    tableClose(t);
    ::close(release[0]);
    ::close(release[1]);
}

// A colleague who takes the append byte or a record again the moment they
// let it go holds it whenever a user who waits for the whole file looks.
// Once that user waits, the colleague, holding nothing, gives way to it at
// the next turn; a colleague who still holds a lock goes on.
TEST_F(LockTest, AUserWaitingForTheWholeFileGetsItFromAColleagueWhoNeverPauses) {
    struct Case {
        const char* name;
        bool appends; // else locks record 3 again and again
        bool pack;    // else the file lock alone
    };
    for (const Case& c : {Case{"append, pack", true, true}, Case{"record, pack", false, true},
                          Case{"append, file", true, false}, Case{"record, file", false, false}}) {
        SCOPED_TRACE(c.name);
        EngineContext a;
        ASSERT_EQ(engineInit(&a), 0);
        // The colleague tries each lock once.
        a.lockAttempts = 1;
        TableHandle* colleague = tableOpen(&a, Path("LOCKS"));
        TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
        ASSERT_TRUE(colleague && t);
        // Marks the last record deleted and writes it before the locks start.
        ASSERT_EQ(tableGo(t, tableRecCount(t)), 0);
        ASSERT_EQ(tableDelete(t), 0);
        ASSERT_EQ(tableUpdate(t), 0);
        auto take = [&] { return c.appends ? tableLockAppend(colleague) : tableLock(colleague, 3); };
        ASSERT_EQ(take(), 0);
        int turns = 0, gaveWay = 0;
        engineHooks().pump = [&](int) {
            // The colleague's next turn; after twenty the test lets the waiter in.
            ++turns;
            ASSERT_EQ(tableUnlock(colleague), 0);
            // Past 20 turns the colleague stops retaking, so a failed give-way ends as a failed
            // expectation, not an endless wait.
            if (turns < 20 && take() == r4locked) ++gaveWay;
        };
        // Round 1 fails and the waiter marks its wait. At the pause the colleague unlocks and
        // retakes; holding nothing and seeing the mark, it gives way (gaveWay 1). Round 2 takes
        // the file, so there are at most two turns.
        EXPECT_EQ(c.pack ? tablePack(t) : tableLockFile(t), 0);
        EXPECT_LE(turns, 2);
        EXPECT_EQ(gaveWay, 1);
        // The mark goes with the wait; the colleague's next turn needs no more.
        EXPECT_EQ(Read("LOCKS.DBF")[kWaitMarkPos], 0);
        ASSERT_EQ(tableUnlock(t), 0);
        EXPECT_EQ(take(), 0);
        ASSERT_EQ(tableUnlock(colleague), 0);
        // Holding a record already, the colleague goes on past a waiting user.
        if (!c.appends) {
            // Holding record 1, the colleague is not one who holds nothing, so it never gives way.
            ASSERT_EQ(tableLock(colleague, 1), 0);
            ASSERT_EQ(tableUnlock(t), 0);
            engineHooks().pump = [&](int) {
                ++turns;
                // At turn 30 it takes the append byte despite the mark and then lets everything
                // go. The waiter's next round gets the file, so with turns starting at 20 it makes
                // exactly ten waits.
                if (turns == 30) {
                    a.unlockAuto = 0; // keeps record 1 while it takes the append byte
                    EXPECT_EQ(tableLockAppend(colleague), 0);
                    a.unlockAuto = 1;
                    ASSERT_EQ(tableUnlock(colleague), 0);
                }
            };
            turns = 20;
            EXPECT_EQ(tableLockFile(t), 0);
            EXPECT_EQ(turns, 30);
            ASSERT_EQ(tableUnlock(t), 0);
        }
        // Puts back the hook that only records waits.
        engineHooks().pump = [this](int h) { waits.push_back(h); };
        tableClose(colleague);
        tableClose(t);
        engineInitUndo(&a);
    }
}

// The same for a rewrite that waits for the index file, which a colleague
// appending without pause takes with every append.
TEST_F(LockTest, ARewriteWaitingForTheIndexGetsItFromAColleagueWhoNeverPauses) {
    const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {}};
    const TagInfo tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, Path("TAGGED"), fields, tags);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tableAppendBlank(t), 0);
    EngineContext a;
    ASSERT_EQ(engineInit(&a), 0);
    a.lockAttempts = 1;
    TableHandle* colleague = tableOpen(&a, Path("TAGGED"));
    ASSERT_NE(colleague, nullptr);
    // The colleague in the middle of an append: the append byte and the index.
    auto take = [&] {
        bool took = false;
        int rc = tableLockAppend(colleague);
        return rc == 0 ? IndexLockAll(colleague, &took) : rc;
    };
    ASSERT_EQ(take(), 0);
    int turns = 0, gaveWay = 0;
    engineHooks().pump = [&](int) {
        ++turns;
        ASSERT_EQ(IndexUnlockAll(colleague), 0);
        ASSERT_EQ(tableUnlock(colleague), 0);
        if (turns < 20 && take() == r4locked) ++gaveWay;
    };
    ASSERT_EQ(tableGo(t, 2), 0);
    ASSERT_EQ(fieldAssign(tableField(t, "NAME"), "Neu"), 0);
    // Rewriting the record needs the index file, which the colleague holds at each turn.
    EXPECT_EQ(tableUpdateRecord(t, true), 0);
    EXPECT_LE(turns, 2);
    EXPECT_EQ(gaveWay, 1);
    EXPECT_EQ(Read("TAGGED.DBF")[kWaitMarkPos], 0);
    engineHooks().pump = [this](int h) { waits.push_back(h); };
    // With the mark gone the colleague takes both again at once.
    EXPECT_EQ(take(), 0);
    ASSERT_EQ(IndexUnlockAll(colleague), 0);
    tableClose(colleague);
    engineInitUndo(&a);
    tableClose(t);
}

TEST_F(LockTest, TheReadLockSettingLocksEachRecordRead) {
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    // With readLock, moving to a record locks it. With unlockAuto 1 the next move releases the
    // record before.
    ctx.readLock = 1;
    ASSERT_EQ(tableGo(t, 4), 0);
    EXPECT_TRUE(HeldByOther(lockOffsetRecord(4)));
    ASSERT_EQ(tableSkip(t, 1), 0);
    EXPECT_FALSE(HeldByOther(lockOffsetRecord(4))); // unlock-auto 1 let it go
    EXPECT_TRUE(HeldByOther(lockOffsetRecord(5)));
    {
        Holder other(Path("LOCKS"), [](TableHandle* o) { return tableLock(o, 2); });
        ctx.lockAttempts = 1;
        // Record 2 is held by the holder; one try fails with 50.
        EXPECT_EQ(tableGo(t, 2), 50);
    }
    ctx.readLock = 0;
    tableClose(t);
}

// Two users append at once: every record is there once, in the order its
// user appended it, the count is right and so is every tag. They meet every
// 500 appends, so that both are at work together however busy the machine.
TEST_F(LockTest, TwoProcessesAppendTenThousandRecordsEach) {
    // i % 500 == 1 meets before appends 1, 501, … 9501: 20 meetings in all.
    constexpr long kEach = 10000, kMeetEvery = 500;
    const FieldInfo fields[] = {{"WHO", 'C', 1, 0, 0}, {"SEQ", 'N', 6, 0, 0}, {"CHK", 'N', 8, 0, 0}, {}};
    const TagInfo tags[] = {{"WHOSEQ", "WHO+STR(SEQ,6)", nullptr, 0, 0}, {"CHK", "CHK", nullptr, 0, 10 /* descending */}, {}};
    TableHandle* made = tableCreate(&ctx, Path("MANY"), fields, tags);
    ASSERT_NE(made, nullptr);
    tableClose(made);
    auto work = [&](char who, const Meet& meet) {
        EngineContext c;
        engineInit(&c);
        // Retries without pause.
        c.lockDelay = 0;
        TableHandle* t = tableOpen(&c, Path("MANY"));
        if (!t) return 1;
        for (long i = 1; i <= kEach; ++i) {
            if (i % kMeetEvery == 1 && !meet()) return 6;
            if (tableLockAppend(t) != 0) return 2;
            tableAppendStart(t, false);
            fieldAssign(tableField(t, "WHO"), std::string(1, who).c_str());
            fieldAssignLong(tableField(t, "SEQ"), i);
            // CHK ties the record's fields together, so a torn or mixed record fails the check
            // below.
            fieldAssignLong(tableField(t, "CHK"), i * 7 + who);
            if (tableAppend(t) != 0) return 3;
            if (tableUnlockAppend(t) != 0) return 4;
        }
        return engineInitUndo(&c) == 0 ? 0 : 5;
    };
    int own = -1;
    EXPECT_EQ(BothAtOnce(work, &own), 0);
    EXPECT_EQ(own, 0);
    TableHandle* t = tableOpen(&ctx, Path("MANY"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableRecCount(t), 2 * kEach);
    // User a's seq counts at seq and b's at kEach + 1 + seq; indexes 0 and kEach + 1 stay unused.
    std::vector<int> seen(2 * (kEach + 1), 0);
    long lastSeq[2] = {0, 0};
    for (int rc = tableTop(t); rc == 0; rc = tableSkip(t, 1)) {
        ASSERT_EQ(tableDeleted(t), 0);
        char who = fieldStr(tableField(t, "WHO"))[0];
        ASSERT_TRUE(who == 'a' || who == 'b');
        long seq = fieldLong(tableField(t, "SEQ"));
        ASSERT_TRUE(seq >= 1 && seq <= kEach);
        ASSERT_EQ(fieldLong(tableField(t, "CHK")), seq * 7 + who);
        ++seen[size_t((who - 'a') * (kEach + 1) + seq)];
        // Each user's records must appear in the order it appended them.
        ASSERT_GT(seq, lastSeq[who - 'a']) << tableRecNo(t);
        lastSeq[who - 'a'] = seq;
    }
    for (long i = 1; i <= kEach; ++i) {
        ASSERT_EQ(seen[size_t(i)], 1) << i;
        ASSERT_EQ(seen[size_t(kEach + 1 + i)], 1) << i;
    }
    ASSERT_NO_FATAL_FAILURE(test::CheckTags(t));
    tableClose(t);
    // 129 header bytes (32 + 3 × 32 + 1) and 20000 records of 16 bytes (1 + 1 + 6 + 8), plus one
    // end byte.
    EXPECT_EQ(Read("MANY.DBF").size(), 129u + 2 * kEach * 16 + 1);
}

TEST_F(LockTest, TwoProcessesUpdateDistinctRecordsAtOnce) {
    const FieldInfo fields[] = {{"V", 'N', 8, 0, 0}, {"W", 'C', 4, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, Path("PAIRS"), fields);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(tableAppendBlank(t), 0);
    tableClose(t);
    auto work = [&](char who, const Meet& meet) {
        EngineContext c;
        engineInit(&c);
        c.lockDelay = 0;
        TableHandle* u = tableOpen(&c, Path("PAIRS"));
        if (!u || !meet()) return 1;
        // a takes the odd records, b the even ones.
        for (int round = 1; round <= 5; ++round)
            for (long n = who == 'a' ? 1 : 2; n <= 2000; n += 2) {
                if (tableLock(u, n) != 0 || tableGo(u, n) != 0) return 2;
                fieldAssignLong(tableField(u, "V"), n * 10 + round);
                fieldAssign(tableField(u, "W"), std::string(4, who).c_str());
                // tableUnlock writes the changed record before releasing its lock.
                if (tableUnlock(u) != 0) return 3;
            }
        return engineInitUndo(&c) == 0 ? 0 : 4;
    };
    int own = -1;
    EXPECT_EQ(BothAtOnce(work, &own), 0);
    EXPECT_EQ(own, 0);
    t = tableOpen(&ctx, Path("PAIRS"));
    ASSERT_EQ(tableRecCount(t), 2000);
    for (long n = 1; n <= 2000; ++n) {
        ASSERT_EQ(tableGo(t, n), 0);
        ASSERT_EQ(tableDeleted(t), 0) << n;
        // Round 5 wrote last, so V is n × 10 + 5.
        ASSERT_EQ(fieldLong(tableField(t, "V")), n * 10 + 5) << n;
        ASSERT_EQ(std::string(fieldStr(tableField(t, "W"))), std::string(4, n % 2 ? 'a' : 'b')) << n;
    }
    tableClose(t);
}

TEST_F(LockTest, UpdatesOfOneRecordUnderItsLockLoseNothing) {
    auto work = [&](char, const Meet& meet) {
        EngineContext c;
        engineInit(&c);
        c.lockDelay = 0;
        TableHandle* u = tableOpen(&c, Path("LOCKS"));
        if (!u || !meet()) return 1;
        for (int i = 0; i < 3000; ++i) {
            if (tableLock(u, 1) != 0 || tableGo(u, 1) != 0) return 2;
            // The counter is read and written under the record lock. tableUnlock writes it, so two
            // users with 3000 increments each must reach 6000.
            long v = convertToLong(fieldStr(tableField(u, "NAME")), 10);
            EngineLongToAscii(v + 1, fieldAssignPtr(tableField(u, "NAME")), 10);
            if (tableUnlock(u) != 0) return 3;
        }
        return engineInitUndo(&c) == 0 ? 0 : 4;
    };
    int own = -1;
    EXPECT_EQ(BothAtOnce(work, &own), 0);
    EXPECT_EQ(own, 0);
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    ASSERT_EQ(tableGo(t, 1), 0);
    EXPECT_EQ(convertToLong(fieldStr(tableField(t, "NAME")), 10), 6000);
    ASSERT_EQ(tableGo(t, 2), 0);
    EXPECT_EQ(std::string(fieldStr(tableField(t, "NAME"))), std::string(10, ' '));
    tableClose(t);
}

// The tests rely on a blank field counting as 0.
long Counter(TableHandle* t) { return convertToLong(fieldStr(tableField(t, "NAME")), 10); }
// Changes only the record buffer; the caller writes it.
int Increment(TableHandle* t, long recNo) {
    int rc = tableGo(t, recNo);
    if (rc != 0) return rc;
    EngineLongToAscii(Counter(t) + 1, fieldAssignPtr(tableField(t, "NAME")), 10);
    return 0;
}

TEST_F(LockTest, UsersLockingTheSameRecordsInTheSameOrderNeverWaitForEachOther) {
    constexpr int kUsers = 3, kRounds = 1500;
    test::TestWorkers workers;
    for (int w = 0; w < kUsers; ++w)
        workers.Start([&] {
            EngineContext c;
            engineInit(&c);
            c.lockDelay = 0; // waiting for ever, with no pause between tries
            TableHandle* u = tableOpen(&c, Path("LOCKS"));
            if (!u) return 1;
            for (int i = 0; i < kRounds; ++i) {
                // Mode 0 keeps the earlier records while the next is taken, so all three are held
                // until the unlock in mode 1.
                c.unlockAuto = 0;
                for (long n : {1L, 2L, 3L})
                    if (tableLock(u, n) != 0 || Increment(u, n) != 0 || tableUpdate(u) != 0) return 2;
                c.unlockAuto = 1;
                if (tableUnlock(u) != 0) return 3;
                test::TestWorkers::Tick();
            }
            return engineInitUndo(&c) == 0 ? 0 : 4;
        });
    ASSERT_TRUE(workers.Wait()) << "the users wait for each other";
    for (int w = 0; w < kUsers; ++w) EXPECT_EQ(workers.Result(w), 0);
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    for (long n : {1L, 2L, 3L}) {
        ASSERT_EQ(tableGo(t, n), 0);
        // Each record is raised once per user and round: 3 × 1500 = 4500.
        EXPECT_EQ(Counter(t), kUsers * kRounds) << n;
    }
    tableClose(t);
}

TEST_F(LockTest, FourTransactionsLockingOverlappingRecordsAllFinish) {
    Write("TRANS.LOG", test::CleanLog());
    constexpr int kUsers = 4, kRounds = 500;
    // Each round locks three of the six records, in ascending order.
    auto picks = [](int user, int round) {
        // Seeded from user and round, so the same picks can be recomputed below.
        std::mt19937 gen(unsigned(user * 100003 + round));
        std::vector<long> all{1, 2, 3, 4, 5, 6};
        std::shuffle(all.begin(), all.end(), gen);
        all.resize(3);
        std::sort(all.begin(), all.end());
        return all;
    };
    test::TestWorkers workers;
    for (int w = 0; w < kUsers; ++w)
        workers.Start([&, w] {
            EngineContext c;
            engineInit(&c);
            c.lockDelay = 0;
            std::string who = "U" + std::to_string(w);
            if (engineLogOpen(&c, Path("TRANS.LOG").c_str(), who.c_str()) != 0) return 1;
            TableHandle* u = tableOpen(&c, Path("LOCKS"));
            if (!u) return 2;
            for (int i = 0; i < kRounds; ++i) {
                // tableUnlock is refused with e4trans while a transaction is active, so each round
                // ends with the commit.
                if (engineTranStart(&c) != 0) return 3;
                for (long n : picks(w, i))
                    if (tableLock(u, n) != 0 || Increment(u, n) != 0 || tableUpdate(u) != 0) return 4;
                if (engineTranCommit(&c, true) != 0) return 5;
                test::TestWorkers::Tick();
            }
            return engineInitUndo(&c) == 0 ? 0 : 6;
        });
    ASSERT_TRUE(workers.Wait()) << "the transactions wait for each other";
    for (int w = 0; w < kUsers; ++w) EXPECT_EQ(workers.Result(w), 0);
    // The count of picks for each record 1 to 6; index 0 stays unused.
    std::vector<long> want(7, 0);
    for (int w = 0; w < kUsers; ++w)
        for (int i = 0; i < kRounds; ++i)
            for (long n : picks(w, i)) ++want[size_t(n)];
    TableHandle* t = tableOpen(&ctx, Path("LOCKS"));
    for (long n = 1; n <= 6; ++n) {
        ASSERT_EQ(tableGo(t, n), 0);
        EXPECT_EQ(Counter(t), want[size_t(n)]) << n;
    }
    tableClose(t);
}

TEST_F(LockTest, UsersHoldingTheirIndexFilesInOppositeOrderNeverWaitForEachOther) {
    const FieldInfo fields[] = {{"A", 'C', 6, 0, 0}, {"B", 'C', 6, 0, 0}, {}};
    const TagInfo first[] = {{"TA", "A", nullptr, 0, 0}, {}};
    const TagInfo second[] = {{"TB", "B", nullptr, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, Path("TWOIDX"), fields, first);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(indexCreate(t, Path("SECOND").c_str(), second), nullptr);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(tableAppendBlank(t), 0);
    ASSERT_EQ(tableClose(t), 0);
    constexpr int kRounds = 1500;
    test::TestWorkers workers;
    for (int w = 0; w < 2; ++w)
        workers.Start([&, w] {
            EngineContext c;
            engineInit(&c);
            c.lockDelay = 0;
            // One user has the production index first, the other the second file.
            c.autoOpen = w == 0 ? 1 : 0;
            TableHandle* u = tableOpen(&c, Path("TWOIDX"));
            if (!u || !indexOpen(u, Path("SECOND").c_str())) return 1;
            if (w == 1 && !indexOpen(u, nullptr)) return 2;
            for (int i = 0; i < kRounds; ++i) {
                // User 0 writes records 1 and 2, user 1 records 3 and 4, so the two meet only in
                // the index files. Each round LockIndexes takes those all or none.
                long n = 1 + w * 2 + i % 2;
                if (tableLock(u, n) != 0 || tableGo(u, n) != 0) return 3;
                std::string v = std::to_string(100000 + i);
                fieldAssign(tableField(u, "A"), v.c_str());
                fieldAssign(tableField(u, "B"), v.c_str());
                // tableUnlock writes the record and both tags' keys.
                if (tableUnlock(u) != 0) return 4;
                test::TestWorkers::Tick();
            }
            return engineInitUndo(&c) == 0 ? 0 : 5;
        });
    ASSERT_TRUE(workers.Wait()) << "the users wait for each other";
    EXPECT_EQ(workers.Result(0), 0);
    EXPECT_EQ(workers.Result(1), 0);
    t = tableOpen(&ctx, Path("TWOIDX"));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(indexOpen(t, Path("SECOND").c_str()), nullptr);
    // Each tag holds one key per record, the one in the record.
    for (auto [name, field] : {std::pair{"TA", "A"}, std::pair{"TB", "B"}}) {
        TagFile* tag = tableTag(t, name)->tagFile;
        ASSERT_EQ(TagTop(tag), 0);
        int keys = 0;
        do {
            long n = TagRecNo(tag);
            ASSERT_EQ(tableGo(t, n), 0) << name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(TagKeyData(tag)), 6),
                      fieldStr(tableField(t, field))) << name << n;
            ++keys;
        } while (TagSkip(tag, 1) == 1);
        EXPECT_EQ(keys, 4) << name;
    }
    tableClose(t);
}

} // namespace
} // namespace vx
