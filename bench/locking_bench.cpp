// Shared use of one table: a record lock and release, an append under the
// append lock, and the same append with the transaction log on, whose
// implicit transaction flushes the log and the table; and the wait of a pack
// and a rewrite behind a colleague who appends without pause.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/ScratchDir.h"
#include "dbase/Engine.h"
#include "dbase/data/Field.h"
#include "dbase/data/Table.h"
#include "dbase/trans/Transaction.h"
#include "platform/NumText.h"

namespace {

// A log its last user left clean.
void WriteCleanLog(const std::string& path) {
    // The file holds four length bytes followed by the encoded header of a single entry of the
    // clean type, and nothing else.
    unsigned char head[vx::kLogHeaderLen];
    vx::LogEntryHeader h;
    h.type = vx::kLogClean;
    h.owner[1] = 1;
    vx::logHeaderEncode(h, head);
    FILE* f = std::fopen(path.c_str(), "wb");
    const unsigned char len[4] = {32, 0, 0, 0};
    std::fwrite(len, 1, 4, f);
    std::fwrite(head, 1, sizeof head, f);
    std::fclose(f);
}

// Members are declared so that the scratch folder is built before the context and the table and is
// destroyed after them; the destructor body runs first and closes the table before the context is
// undone.
struct Shared {
    vx::ScratchDir scratch{"vxlockbench"};
    vx::EngineContext ctx;
    vx::TableHandle* t = nullptr;
    explicit Shared(bool withLog) {
        vx::engineInit(&ctx);
        // The log file is written before it is opened, so the open finds a log that its last user
        // left clean.
        if (withLog) {
            WriteCleanLog(scratch.Path() + "/TRANS.LOG");
            vx::engineLogOpen(&ctx, (scratch.Path() + "/TRANS.LOG").c_str(), "BENCH");
        }
        const vx::FieldInfo fields[] = {{"NAME", 'C', 20, 0, 0}, {"BETRAG", 'N', 10, 2, 0}, {}};
        t = vx::tableCreate(&ctx, scratch.Path() + "/SHARED", fields);
        // One hundred blank records give the record-lock benchmark records 1 to 100 to lock.
        for (int i = 0; i < 100; ++i) vx::tableAppendBlank(t);
    }
    ~Shared() {
        vx::tableClose(t);
        vx::engineInitUndo(&ctx);
    }
};

void BM_RecordLockAndRelease(benchmark::State& state) {
    Shared s(false);
    long n = 0;
    for (auto _ : state) {
        // n % 100 + 1 cycles through records 1 to 100; for example, n = 250 locks record 51.
        vx::tableLock(s.t, n % 100 + 1);
        vx::tableUnlockRecords(s.t);
        ++n;
    }
}
BENCHMARK(BM_RecordLockAndRelease);

void BM_AppendUnderTheAppendLock(benchmark::State& state) {
    Shared s(false);
    for (auto _ : state) {
        // The append lock is taken and released around each single append, so each iteration pays
        // for one lock and one release.
        vx::tableLockAppend(s.t);
        vx::tableAppendStart(s.t, false);
        vx::fieldAssign(vx::tableField(s.t, "NAME"), "Name");
        vx::tableAppend(s.t);
        vx::tableUnlockAppend(s.t);
    }
}
BENCHMARK(BM_AppendUnderTheAppendLock);

// No lock is taken here; the only difference from the append benchmark above is the log opened by
// Shared(true).
void BM_AppendWithTheLog(benchmark::State& state) {
    Shared s(true);
    for (auto _ : state) {
        vx::tableAppendStart(s.t, false);
        vx::fieldAssign(vx::tableField(s.t, "NAME"), "Name");
        vx::tableAppend(s.t);
    }
}
// The iteration count is fixed at 200, so each run grows the table by exactly 200 records.
BENCHMARK(BM_AppendWithTheLog)->Iterations(200);

// How long a pack, and a rewrite of a record with a tag, wait behind a
// colleague in another process who appends without pause, with the
// programs' lock delay of a second.
enum class Waiter { pack, rewrite };

void BM_WaitBehindAColleagueWhoAppendsWithoutPause(benchmark::State& state) {
    // range(0) carries the Waiter value registered through Arg below, 0 for pack and 1 for
    // rewrite.
    const Waiter what = Waiter(state.range(0));
    vx::ScratchDir scratch{"vxlockwait"};
    const std::string path = scratch.Path() + "/BUSY";
    {
        vx::EngineContext c;
        vx::engineInit(&c);
        const vx::FieldInfo fields[] = {{"NAME", 'C', 20, 0, 0}, {}};
        const vx::TagInfo tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {}};
        vx::TableHandle* t = vx::tableCreate(&c, path, fields, tags);
        for (int i = 0; i < 1000; ++i) vx::tableAppendBlank(t);
        vx::tableClose(t);
        vx::engineInitUndo(&c);
    }
    vx::EngineContext ctx;
    vx::engineInit(&ctx);
    vx::TableHandle* t = vx::tableOpen(&ctx, path);
    long n = 0;
    for (auto _ : state) {
        int started[2];
        // The pipe lets the child tell the parent that it has appended steadily for a while.
        if (::pipe(started) != 0) state.SkipWithError("pipe");
        pid_t pid = ::fork();
        // The child uses its own context and handle, appends until an append returns nonzero, and
        // leaves through _exit, so the parent's copied objects are not destroyed in the child.
        if (pid == 0) {
            vx::EngineContext c;
            vx::engineInit(&c);
            vx::TableHandle* a = vx::tableOpen(&c, path);
            for (long i = 0; a; ++i) {
                vx::tableAppendStart(a, false);
                vx::fieldAssign(vx::tableField(a, "NAME"), "Kollege");
                if (vx::tableAppend(a) != 0) ::_exit(1);
                // The byte is written after the 101st append (i == 100), and the parent blocks on
                // it, so the timing starts only once the colleague is busy.
                if (i == 100) (void)!::write(started[1], "x", 1);
            }
            ::_exit(1);
        }
        char b;
        (void)!::read(started[0], &b, 1);
        // Only the pack or the rewrite falls inside the timed span; the fork, the wait for the
        // child and the cleanup do not.
        auto start = std::chrono::steady_clock::now();
        int rc = 0;
        if (what == Waiter::pack) {
            // Record 1 is deleted first, so the pack has a record to remove.
            vx::tableGo(t, 1);
            vx::tableDelete(t);
            rc = vx::tablePack(t);
        } else {
            // The rewrite moves over records 1 to 500; for example, n = 7 goes to record 8 and
            // writes "Neu 7".
            rc = vx::tableGo(t, 1 + n % 500);
            vx::fieldAssign(vx::tableField(t, "NAME"), vx::Format("Neu %ld", n).c_str());
            if (rc == 0) rc = vx::tableUpdateRecord(t, true);
        }
        auto took = std::chrono::steady_clock::now() - start;
        // Locks are released before the child is killed, so the next iteration starts with no lock
        // held by this handle.
        vx::tableUnlock(t);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(started[0]);
        ::close(started[1]);
        // A failed pack or rewrite marks the run with an error, but its time is still recorded
        // below.
        if (rc != 0) state.SkipWithError("pack or rewrite failed");
        // Manual time: each iteration reports only the measured wait, not the benchmark's own
        // clock.
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        ++n;
    }
    vx::tableClose(t);
    vx::engineInitUndo(&ctx);
}
// Each Waiter value runs as its own benchmark with 5 iterations, timed manually and shown in
// milliseconds.
BENCHMARK(BM_WaitBehindAColleagueWhoAppendsWithoutPause)
    ->Arg(int(Waiter::pack))
    ->Arg(int(Waiter::rewrite))
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
