/*
 * Keeps a log file shared by several users, records each user's table changes in it, and undoes a
 * transaction's changes from it. Open claims a user slot through a byte lock and writes a join
 * entry. Each later entry is framed as a length, its data and a fixed header, and is written at
 * the end of the file under a write gate. Hooks called by the table code log opens, appends,
 * record writes, packs and closes, and switch ctx_->tranState among open, active and rolling back
 * through Start, Commit and Rollback. Tables closed while a transaction is active are kept in
 * deferred_ until it ends. The engine* functions check the context and forward to its tranBlock.
 */
#include "dbase/trans/Transaction.h"
#include "dbase/trans/TransactionInternal.h"

#include "dbase/util/Convert.h"
#include "dbase/file/EngineContext.h"
#include "dbase/file/FileName.h"
#include "dbase/index/KeyWrite.h"
#include "dbase/data/Table.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

namespace vx {
namespace {

// Writes x low byte first (little-endian); Put16 below does the same with two bytes.
void Put32(std::vector<unsigned char>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<unsigned char>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void PutBytes(std::vector<unsigned char>& v, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    v.insert(v.end(), b, b + n);
}

// Holds a lock for one short step; other users wait in the system call.
class ShortLock {
public:
    // Takes a blocking open-file-description write lock on the single byte at byte; ok() reports
    // whether it was taken.
    ShortLock(EngineFile* f, int64_t byte) : f_(f), byte_(byte) { ok_ = Set(F_WRLCK); }
    ~ShortLock() {
        // Releases only a lock that was actually taken, so a failed lock never unlocks a byte
        // someone else holds.
        if (ok_) Set(F_UNLCK);
    }
    bool ok() const { return ok_; }

private:
    bool Set(short type) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte_;
        fl.l_len = 1;
        for (;;) {
            if (fileSystemCalls().Lock(f_->fd, F_OFD_SETLKW, &fl) == 0) return true;
            // A signal interrupting the wait retries it; any other failure gives up and returns
            // false.
            if (errno != EINTR) return false;
        }
    }
    EngineFile* f_;
    int64_t byte_;
    bool ok_ = false;
};

// The memo contents at the block number written in a record's field.
int ReadMemoOf(TableHandle* t, const char* record, const Field& fld, std::vector<char>& out, uint32_t* len) {
    // The field holds the memo block number as text; zero, negative or no memo file means an empty
    // memo.
    long block = convertToLong(record + fld.offset, fld.len);
    *len = 0;
    // out keeps one zero byte even when nothing is read, so its data pointer is valid for a
    // zero-length copy.
    out.assign(1, 0);
    if (block <= 0 || !t->file->hasMemoFile) return 0;
    return memoFileRead(&t->file->memo, block, out, len);
}

// Resets the buffer to all spaces, with no current record and no loaded or changed memos, so
// nothing from before a rollback can be written later.
void BlankTable(TableHandle* t) {
    std::memset(t->record.data(), ' ', t->file->recLen);
    t->record[t->file->recLen] = 0;
    t->recNo = -1;
    t->recordChanged = false;
    for (auto& m : t->memos) {
        m.loaded = false;
        m.changed = false;
        m.len = 0;
    }
}

} // namespace

// Makes exactly one lock attempt by setting lockAttempts to 1 for the call and then restoring it;
// 0 means the lock was taken, a negative value is an error.
int TryLock(EngineFile* f, int64_t start, int64_t len) {
    EngineContext* ctx = f->ctx;
    int saved = ctx->lockAttempts;
    ctx->lockAttempts = 1;
    int rc = fileLock(f, start, len);
    ctx->lockAttempts = saved;
    return rc;
}

// Builds 28 bytes: tranId, client, both owner words, type, two zero padding bytes, dataLen and
// time, all little-endian.
void logHeaderEncode(const LogEntryHeader& h, unsigned char out[kLogHeaderLen]) {
    std::vector<unsigned char> v;
    Put32(v, uint32_t(h.tranId));
    Put32(v, uint32_t(h.client));
    Put32(v, uint32_t(h.owner[0]));
    Put32(v, uint32_t(h.owner[1]));
    Put16(v, uint16_t(h.type));
    Put16(v, 0);
    Put32(v, uint32_t(h.dataLen));
    Put32(v, uint32_t(h.time));
    std::memcpy(out, v.data(), kLogHeaderLen);
}

LogEntryHeader logHeaderDecode(const unsigned char in[kLogHeaderLen]) {
    LogEntryHeader h;
    h.tranId = int32_t(Get32(in));
    h.client = int32_t(Get32(in + 4));
    h.owner[0] = int32_t(Get32(in + 8));
    h.owner[1] = int32_t(Get32(in + 12));
    h.type = int16_t(Get16(in + 16));
    // Offset 18 holds the padding written by logHeaderEncode and is skipped.
    h.dataLen = int32_t(Get32(in + 20));
    h.time = int32_t(Get32(in + 24));
    return h;
}

TransactionState::~TransactionState() {
    if (file_.isOpen) fileClose(&file_);
}

int TransactionState::Fail(int code, const char* what) {
    // Errors are reported under the rollback location while a rollback runs, otherwise under the
    // start location.
    int location = ctx_->tranState == kTranRollingBack ? L4engineTranRollback : L4engineTranStart;
    return engineError(ctx_, code, location, what);
}

int TransactionState::Append(int16_t type, TableHandle* t, const std::vector<unsigned char>& data, bool flush) {
    LogEntryHeader h;
    h.tranId = int32_t(tranId_);
    h.client = slot_;
    h.owner[0] = t ? int32_t(t->serial) : 0;
    // The second owner word is 1 only for clean entries.
    h.owner[1] = type == kLogClean ? 1 : 0;
    h.type = type;
    h.dataLen = int32_t(data.size());
    h.time = int32_t(std::time(nullptr));
    std::vector<unsigned char> entry;
    entry.reserve(data.size() + 32);
    // The leading length counts the data plus 32 bytes: 4 for this field and 28 for the trailing
    // header. Rollback uses it to check an entry when walking backward from its trailing header.
    Put32(entry, uint32_t(data.size() + 32));
    entry.insert(entry.end(), data.begin(), data.end());
    unsigned char head[kLogHeaderLen];
    logHeaderEncode(h, head);
    PutBytes(entry, head, kLogHeaderLen);
    int rc = 0;
    {
        // One write of the whole entry at the end, under the write gate.
        ShortLock gate(&file_, kLogWriteGate);
        // Reading the end and writing there inside the same gate lock keeps two users from writing
        // to the same end offset.
        int64_t end = gate.ok() ? fileLen(&file_) : -1;
        rc = end < 0 ? -1 : fileWrite(&file_, end, entry.data(), entry.size());
    }
    if (rc == 0 && flush) rc = fileFlush(&file_);
    if (rc != 0) {
        ctx_->errorCode = 0;
        return engineError(ctx_, e4tranAppend, L4engineLogOpen, PathForDisplay(file_.name).c_str());
    }
    return 0;
}

int TransactionState::Join() {
    // Takes the first free slot byte; slot i is stored as i + 1 so that 0 means no slot. With
    // slots 0 and 1 held elsewhere and the third lock taken, slot_ becomes 3.
    for (int i = 0; i < kLogSlots && slot_ == 0; ++i) {
        int rc = TryLock(&file_, kLogSlotFirst + i, 1);
        if (rc < 0) return rc;
        // Any result other than 0 or an error moves on to the next slot.
        if (rc == 0) slot_ = i + 1;
    }
    if (slot_ == 0)
        return engineError(ctx_, e4max, L4engineLogOpen, EngineText(IDS_BENUTZERZAHL_UEBERSCHRITTEN));
    // Continues from the last transaction id of this slot, so Start can derive the next one from
    // it.
    tranId_ = LastIdOfSlot();
    std::vector<unsigned char> data;
    // Join data: a zero 16-bit word, the user name length and the name bytes.
    Put16(data, 0);
    Put16(data, uint16_t(user_.size()));
    PutBytes(data, user_.data(), user_.size());
    return Append(kLogJoin, nullptr, data);
}

int TransactionState::Open(const std::string& logName, const std::string& userName) {
    if (file_.isOpen) return r4logOpen;
    char name[1024];
    // An empty name means TRANS.LOG; utilNameExt then applies the "log" extension.
    std::string given = logName.empty() ? std::string("TRANS.LOG") : logName;
    if (given.size() >= sizeof name)
        return engineError(ctx_, e4name, L4engineLogOpen, EngineText(IDS_DATEINAME_ZU_LANG), given.c_str());
    std::strcpy(name, given.c_str());
    utilNameExt(name, sizeof name, "log", false);
    int savedAccess = ctx_->accessMode, savedReadOnly = ctx_->readOnly, savedErrOpen = ctx_->errOpen,
        savedError = ctx_->errorCode;
    // Access mode, read-only and open-error settings are cleared only for this open and restored
    // right after it.
    ctx_->accessMode = 0;
    ctx_->readOnly = 0;
    ctx_->errOpen = 0;
    int rc = fileOpen(&file_, ctx_, name);
    ctx_->accessMode = savedAccess;
    ctx_->readOnly = savedReadOnly;
    ctx_->errOpen = savedErrOpen;
    if (rc == r4noOpen) {
        // No log: the tables are used without one.
        ctx_->errorCode = savedError;
        return r4noOpen;
    }
    if (rc < 0) return rc;
    // The user name is cut to 10 characters, with PUBLIC as the default.
    user_ = userName.empty() ? std::string("PUBLIC") : userName.substr(0, 10);
    // busy_ makes the table hooks return early while the log is checked and joined.
    busy_ = true;
    // The check gate serialises consistency check plus join against other users' Close.
    rc = fileLockWait(&file_, kLogCheckGate, 1);
    if (rc == 0) {
        rc = CheckConsistency();
        if (rc >= 0) rc = Join();
        fileUnlock(&file_, kLogCheckGate, 1);
    }
    busy_ = false;
    if (rc < 0) {
        // A failed check or join gives back the slot state and closes the log, leaving the tables
        // without one.
        slot_ = 0;
        fileClose(&file_);
        return rc;
    }
    ctx_->tranState = kTranOpen;
    return 0;
}

int TransactionState::Close() {
    if (!file_.isOpen) return 0;
    int result = 0;
    // Joins and leaves one at a time, so that a joining user never sees the
    // slot range held by one who is leaving.
    if (fileLockWait(&file_, kLogCheckGate, 1) == 0) {
        if (slot_ != 0) {
            // The leave entry goes in before the slot byte is released, so the slot is free only
            // after the user is logged as gone.
            result = Append(kLogLeave, nullptr, {});
            fileUnlock(&file_, kLogSlotFirst + slot_ - 1, 1);
            slot_ = 0;
        }
        // The last one out rolls back what dead users left and marks the log
        // clean; while others stay, only the dead users' transactions go.
        busy_ = true;
        // Locking the whole slot range succeeds only when no other user holds any slot byte.
        bool alone = TryLock(&file_, kLogSlotFirst, kLogSlots) == 0;
        int rc = RecoverDead(alone);
        if (result == 0) result = rc;
        if (alone) fileUnlock(&file_, kLogSlotFirst, kLogSlots);
        busy_ = false;
        fileUnlock(&file_, kLogCheckGate, 1);
    }
    // The file closes and the state becomes closed even when the check gate could not be taken.
    fileClose(&file_);
    ctx_->tranState = kTranClosed;
    finishing_ = false;
    return result;
}

int TransactionState::OpenIfPresent(EngineContext*) {
    // Does nothing while a log is open or being opened, so the open can't re-enter itself through
    // a table hook.
    if (file_.isOpen || busy_) return 0;
    int rc = Open("", "");
    return rc < 0 ? rc : 0;
}

int TransactionState::TableOpened(TableHandle* t) {
    // Tables opened while no log is open, or during the log's own open, are not logged and keep
    // logChanges unset.
    if (busy_ || (ctx_->tranState != kTranOpen && ctx_->tranState != kTranActive)) return 0;
    t->logChanges = true;
    TableFile* f = t->file;
    std::vector<unsigned char> data;
    Put16(data, uint16_t(f->fullName.size()));
    PutBytes(data, f->fullName.data(), f->fullName.size());
    Put32(data, f->recLen);
    Put16(data, uint16_t(f->numFields));
    // A negative record count is logged as 0.
    Put32(data, uint32_t(std::max(f->numRecs, 0L)));
    struct stat st;
    // If fstat fails the modification time is logged as 0.
    uint32_t mtime = ::fstat(f->data.fd, &st) == 0 ? uint32_t(st.st_mtime) : 0;
    Put32(data, mtime);
    // The first three header bytes: version, year and month.
    data.push_back(f->version);
    PutBytes(data, f->date, 2);
    return Append(f->data.isTemp ? kLogOpenTemp : kLogOpenTable, t, data);
}

int TransactionState::TableClosing(TableHandle* t, bool* defer) {
    *defer = false;
    if (!t->logChanges) return 0;
    if (ctx_->tranState == kTranActive) {
        // During an active transaction the close is put off, once per handle, and the caller is
        // told through *defer not to close yet.
        if (std::find(deferred_.begin(), deferred_.end(), t) == deferred_.end()) deferred_.push_back(t);
        *defer = true;
        return 0;
    }
    // A deferred handle being closed for real leaves the list before its close entry is logged.
    deferred_.erase(std::remove(deferred_.begin(), deferred_.end(), t), deferred_.end());
    if (ctx_->tranState != kTranOpen || !file_.isOpen) return 0;
    return Append(kLogCloseTable, t, {});
}

int TransactionState::AppendStarting(TableHandle* t, long recNo) {
    if (busy_ || !t->logChanges) return 0;
    // An append outside any transaction starts an implicit one, which AppendDone ends.
    if (ctx_->tranState == kTranOpen) {
        int rc = Start();
        if (rc < 0) return rc;
        implicit_ = true;
    }
    if (ctx_->tranState != kTranActive) return 0;
    std::vector<unsigned char> data;
    // Append data: record number, new record image, then for each memo its length and contents.
    Put32(data, uint32_t(recNo));
    PutBytes(data, t->record.data(), t->file->recLen);
    for (const auto& m : t->memos) {
        Put32(data, m.len);
        if (m.len > 0) PutBytes(data, m.contents.data(), m.len);
    }
    return Append(kLogAppend, t, data);
}

int TransactionState::AppendDone(TableHandle* t, int result) {
    // A failed append inside a transaction is logged so Rollback can skip it.
    if (ctx_->tranState == kTranActive && t->logChanges && result < 0) {
        int saved = ctx_->errorCode;
        ctx_->errorCode = 0;
        Append(kLogAppendFailed, t, {});
        ctx_->errorCode = saved;
    }
    if (implicit_) {
        implicit_ = false;
        int saved = ctx_->errorCode;
        ctx_->errorCode = 0;
        // A failed append changed nothing to undo; its transaction ends as
        // rolled back without touching the other tables.
        int rc = result < 0 ? Append(kLogRolledBack, nullptr, {}) : Commit(false);
        // The earlier error code is restored only if it was an error, so errors from ending the
        // transaction are kept otherwise.
        if (saved < 0) ctx_->errorCode = saved;
        // Whatever failed, the implicit transaction is over: a full disk must
        // not leave every later lock release switched off.
        if (ctx_->tranState == kTranActive) {
            ctx_->tranState = kTranOpen;
            ctx_->unlockAuto = savedUnlockAuto_;
            CloseDeferred();
        }
        // The append's own failure wins; a commit failure is returned only after a successful
        // append.
        if (result >= 0 && rc < 0) result = rc;
    }
    return result;
}

int TransactionState::RecordWriting(TableHandle* t) {
    if (busy_ || ctx_->tranState != kTranActive || !t->logChanges) return 0;
    // A rollback writes the record back only under the lock it expects.
    int rc = tableLock(t, t->recNo);
    if (rc != 0) return rc;
    TableFile* f = t->file;
    std::vector<char> old(f->recLen);
    // Old image offset: headerLen + (recNo - 1) * recLen; with headerLen 100, recLen 50 and recNo
    // 3 it is 200.
    int64_t pos = int64_t(f->headerLen) + int64_t(t->recNo - 1) * f->recLen;
    if ((rc = fileReadAll(&f->data, pos, old.data(), old.size())) < 0) return rc;
    std::vector<unsigned char> data;
    // Write data: record number, old image from disk, new image from the buffer, then per memo the
    // old contents followed by the new ones.
    Put32(data, uint32_t(t->recNo));
    PutBytes(data, old.data(), old.size());
    PutBytes(data, t->record.data(), f->recLen);
    std::vector<char> contents;
    for (const auto& m : t->memos) {
        uint32_t len = 0;
        if ((rc = ReadMemoOf(t, old.data(), *m.field, contents, &len)) < 0) return rc;
        Put32(data, len);
        PutBytes(data, contents.data(), len);
        if (m.changed) {
            Put32(data, m.len);
            if (m.len > 0) PutBytes(data, m.contents.data(), m.len);
        } else {
            Put32(data, len);
            PutBytes(data, contents.data(), len);
        }
    }
    return Append(kLogWrite, t, data);
}

int TransactionState::PackStarting(TableHandle* t) {
    if (busy_ || !t->logChanges) return 0;
    if (ctx_->tranState == kTranActive)
        return engineError(ctx_, e4trans, L4tablePack, EngineText(IDS_PACKEN_TRANSAKTIONSKONFLIKT));
    TableFile* f = t->file;
    // A pack is refused when this handle does not own the file lock and the file's accessMode is
    // 0.
    if (f->fileLockOwner != t->serial && f->accessMode == 0)
        return engineError(ctx_, e4trans, L4tablePack,
                           EngineText(IDS_TRANSAKTIONSKONFLIKT_BENUTZER));
    if (ctx_->tranState != kTranOpen) return 0;
    return Append(kLogPack, t, {});
}

void TransactionState::ShuttingDown(EngineContext*) {
    if (ctx_->tranState == kTranActive) {
        // A transaction still active at shutdown is rolled back, keeping any earlier error code.
        int saved = ctx_->errorCode;
        ctx_->errorCode = 0;
        Rollback();
        if (saved < 0) ctx_->errorCode = saved;
    }
}

int TransactionState::Start() {
    if (!file_.isOpen) {
        // Without a log, Start opens one only if ctx_->logOpen allows it; a missing log file
        // leaves the file closed and fails.
        if (!ctx_->logOpen) return Fail(e4tranFail, EngineText(IDS_TRANSAKTION_OHNE_LOG));
        int rc = Open("", "");
        if (rc < 0) return rc;
        if (!file_.isOpen) return Fail(e4tranFail, EngineText(IDS_TRANSAKTIONEN_AUS));
    }
    if (ctx_->tranState != kTranOpen) return Fail(e4tranFail, EngineText(IDS_TRANSAKTIONEN_AUS));
    if (finishing_) return Fail(e4tranFail, EngineText(IDS_TRANSAKTIONSDATEI_WIEDERHERSTELLEN));
    long previous = tranId_;
    // Ids step by kLogSlots from the slot number, so ids from different slots never coincide: slot
    // 3 gets 3, then 3 + kLogSlots, and so on.
    tranId_ = previous > 0 ? previous + kLogSlots : slot_;
    int rc = Append(kLogStart, nullptr, {});
    if (rc < 0) {
        // A failed start entry restores the previous id, so the next Start derives the same one.
        tranId_ = previous;
        return rc;
    }
    ctx_->tranState = kTranActive;
    savedUnlockAuto_ = ctx_->unlockAuto;
    // Automatic unlocking is switched off while the transaction runs and restored when it ends.
    ctx_->unlockAuto = 0;
    return 0;
}

int TransactionState::Commit(bool unlock) {
    if (!file_.isOpen) return engineError(ctx_, e4parm, L4engineTranCommit, EngineText(IDS_TRANSAKTIONEN_AUS));
    if (ctx_->tranState != kTranActive) return 0;
    if (finishing_) return engineError(ctx_, e4tranFail, L4engineTranCommit, EngineText(IDS_TRANSAKTIONSDATEI_WIEDERHERSTELLEN));
    int rc = 0;
    const std::vector<TableHandle*> all = Tables();
    for (TableHandle* t : all)
        if (t->file->appendLockOwner == t->serial && (rc = tableWriteHeader(t->file)) < 0) return rc;
    for (TableHandle* t : all)
        if ((rc = tableFlush(t)) != 0) return rc;
    // finishing_ stays set if the commit entry cannot be written, so later Start, Commit and
    // Rollback calls are refused.
    finishing_ = true;
    if ((rc = Append(kLogCommit, nullptr, {})) < 0) return rc;
    int removed = 0;
    for (TableHandle* t : all)
        if ((removed = tablePendingRemove(t)) < 0) break;
    ctx_->tranState = kTranOpen;
    ctx_->unlockAuto = savedUnlockAuto_;
    for (TableHandle* t : all)
        if (t->file->appendLockOwner == t->serial && (rc = tableWriteHeader(t->file)) < 0) break;
    // Locks are released only when asked for and the restored unlockAuto setting is 1.
    if (rc == 0 && unlock && ctx_->unlockAuto == 1) rc = engineUnlock(ctx_);
    finishing_ = false;
    CloseDeferred();
    return rc < 0 ? rc : removed < 0 ? removed : rc;
}

int TransactionState::Rollback() {
    if (!file_.isOpen) return engineError(ctx_, e4tranFail, L4engineTranRollback, EngineText(IDS_TRANSAKTIONEN_AUS));
    if (ctx_->tranState != kTranActive)
        return engineError(ctx_, e4tranFail, L4engineTranRollback, EngineText(IDS_KEIN_ROLLBACK));
    if (finishing_) return engineError(ctx_, e4tranFail, L4engineTranRollback, EngineText(IDS_TRANSAKTIONSDATEI_WIEDERHERSTELLEN));
    finishing_ = true;
    ctx_->tranState = kTranRollingBack;
    int result = 0;
    // The walk starts at the end of the log and moves back one entry at a time.
    int64_t pos = fileLen(&file_);
    if (pos < 0) result = int(pos);
    std::vector<unsigned char> data;
    while (result == 0) {
        unsigned char head[kLogHeaderLen];
        // Fewer than 32 bytes left means the walk reached the start of the file without finding
        // this transaction's start entry.
        if (pos < 32) {
            result = engineError(ctx_, e4rollback, L4engineTranRollback, EngineText(IDS_TRANSAKTIONSDATEI_KORRUPT));
            break;
        }
        if ((result = fileReadAll(&file_, pos - kLogHeaderLen, head, kLogHeaderLen)) < 0) break;
        LogEntryHeader h = logHeaderDecode(head);
        // The entry begins 32 + dataLen bytes before pos; with dataLen 10 and pos 500 it starts at
        // 458, and its length field must read 42.
        int64_t start = pos - 32 - int64_t(h.dataLen);
        unsigned char lenField[4];
        if (h.dataLen < 0 || start < 0 || fileReadAll(&file_, start, lenField, 4) < 0 ||
            Get32(lenField) != uint32_t(h.dataLen) + 32) {
            ctx_->errorCode = 0;
            result = engineError(ctx_, e4rollback, L4engineTranRollback, EngineText(IDS_TRANSAKTIONSDATEI_KORRUPT));
            break;
        }
        pos = start;
        // Entries of other users' transactions are passed over; this one's start entry ends the
        // walk.
        if (h.tranId != tranId_) continue;
        if (h.type == kLogStart) break;
        if (h.type == kLogOpenTable || h.type == kLogOpenTemp || h.type == kLogCloseTable || h.type == kLogAppendFailed)
            continue;
        // Only write and append entries carry changes to undo; any other type here marks the log
        // as corrupt.
        if (h.type != kLogWrite && h.type != kLogAppend) {
            result = engineError(ctx_, e4rollback, L4engineTranRollback, EngineText(IDS_TRANSAKTIONSDATEI_KORRUPT));
            break;
        }
        data.assign(size_t(h.dataLen), 0);
        if ((result = fileReadAll(&file_, start + 4, data.data(), data.size())) < 0) break;
        TableHandle* t = nullptr;
        for (TableHandle* c : Tables())
            if (c->serial == h.owner[0]) t = c;
        if (!t) {
            result = engineError(ctx_, e4lock, L4engineTranRollback, EngineText(IDS_SATZSPERRE_FEHLT));
            break;
        }
        result = UndoEntry(h, data.data(), t, false);
    }
    // Index changes pending for any tag are dropped, since their records were undone.
    for (TableHandle* t : Tables())
        for (IndexFile* i : t->indexes)
            for (auto& th : i->tags) th->pending.clear();
    // The end of the rollback is logged even after a failure.
    int savedError = ctx_->errorCode;
    ctx_->errorCode = 0;
    int rc = Append(kLogRolledBack, nullptr, {});
    if (savedError < 0) ctx_->errorCode = savedError;
    if (result == 0) result = rc;
    ctx_->tranState = kTranOpen;
    ctx_->unlockAuto = savedUnlockAuto_;
    // After a failed rollback finishing_ stays set, so no new transaction starts on a log in that
    // state.
    if (result == 0) finishing_ = false;
    // Nothing changed in memory may be written after the rollback.
    for (TableHandle* t : Tables()) BlankTable(t);
    CloseDeferred();
    // Deferred tables are already closed here, so only open tables release their locks.
    for (TableHandle* t : ctx_->tables) {
        rc = tableReleaseLocks(t);
        if (result == 0 && rc < 0) result = rc;
    }
    return result;
}

void TransactionState::CloseDeferred() {
    std::vector<TableHandle*> closing;
    // Swapping first gives the loop its own list, so deferred_ may change while the tables are
    // closed.
    closing.swap(deferred_);
    for (TableHandle* t : closing) tableClose(t);
}

std::vector<TableHandle*> TransactionState::Tables() const {
    // Deferred handles are included because commit and rollback still cover them.
    std::vector<TableHandle*> all = ctx_->tables;
    all.insert(all.end(), deferred_.begin(), deferred_.end());
    return all;
}

int engineLogOpen(EngineContext* ctx, const char* logName, const char* userName) {
    // An uninitialised context is reported as not started, a missing context or tranBlock as a
    // null parameter, and a context already in error returns e4codeBase without acting.
    if (ctx && !ctx->initialised) return engineNotStarted(ctx, L4engineLogOpen);
    if (!ctx || !ctx->tranBlock) return engineError(ctx, e4parmNull, L4engineLogOpen);
    if (engineInError(ctx)) return e4codeBase;
    return ctx->tranBlock->Open(logName ? logName : "", userName ? userName : "");
}

int engineLogClose(EngineContext* ctx) {
    // Closing skips the initialised and in-error checks, so a log can be closed even after an
    // error.
    if (!ctx || !ctx->tranBlock) return e4parmNull;
    return ctx->tranBlock->Close();
}

int engineTranStart(EngineContext* ctx) {
    if (ctx && !ctx->initialised) return engineNotStarted(ctx, L4engineTranStart);
    if (!ctx || !ctx->tranBlock) return engineError(ctx, e4parmNull, L4engineTranStart);
    if (engineInError(ctx)) return e4codeBase;
    return ctx->tranBlock->Start();
}

int engineTranCommit(EngineContext* ctx, bool unlock) {
    if (ctx && !ctx->initialised) return engineNotStarted(ctx, L4engineTranCommit);
    if (!ctx || !ctx->tranBlock) return engineError(ctx, e4parmNull, L4engineTranCommit);
    if (engineInError(ctx)) return e4codeBase;
    return ctx->tranBlock->Commit(unlock);
}

int engineTranRollback(EngineContext* ctx) {
    if (ctx && !ctx->initialised) return engineNotStarted(ctx, L4engineTranRollback);
    if (!ctx || !ctx->tranBlock) return engineError(ctx, e4parmNull, L4engineTranRollback);
    if (engineInError(ctx)) return e4codeBase;
    return ctx->tranBlock->Rollback();
}

} // namespace vx
