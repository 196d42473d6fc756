/*
 * Brings one table's files up to a wanted field list. Run takes a lock on the table's directory,
 * retrying through WaitMore. Convert then opens the old table quietly and compares its fields with
 * the wanted ones. Only when they differ does it build a new table in a per-process temporary
 * folder, check through trial opens that no other program holds either table, copy the records by
 * field name, keep ".OLD" backups and swap the new files in. Each step reports at most one message
 * through Report, which Run shows after the lock is gone.
 */
#include "quorvel/CModifyDBStruk.h"

#include "dbase/file/EngineFile.h"
#include "dbase/data/Field.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "quorvel/PrivateTemp.h"
#include "quorvel/QuorvelText.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace vx;

namespace {

// The files that may make up one table; every loop over them skips those not on disk.
constexpr const char* kExtensions[] = {"DBF", "MDX", "DBT"};

// Memo contents are copied by pointer and length only when both the wanted and the old field have
// one of these types; any other pairing goes through fieldAssignField.
bool IsMemoType(int type) { return type == 'M' || type == 'B' || type == 'G'; }

// Copies src to dst through a temporary name, so that dst is either the old
// file or the whole copy.
bool CopyThroughTemp(const std::string& src, const std::string& dst) {
    // The copy lands first on dst plus ".KOP", overwriting a leftover; only a finished copy is
    // renamed over dst, and on any error that partial file is removed.
    const std::string tmp = dst + ".KOP";
    std::error_code ec;
    std::filesystem::copy_file(ToFsName(src), ToFsName(tmp), std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(ToFsName(tmp), ToFsName(dst), ec);
    if (ec) RemoveFile(tmp);
    return !ec;
}

bool RenameFile(const std::string& from, const std::string& to) {
    // True only when std::rename returned zero; no copy is tried instead.
    return std::rename(ToFsName(from).c_str(), ToFsName(to).c_str()) == 0;
}

} // namespace

std::string TableFileName(const std::string& path, const char* ext) {
    const std::string name = path + "." + ext;
    // A file already on disk under another letter case, such as adresse.dbf for ADRESSE and DBF,
    // is returned as found; otherwise the name as composed, which callers test with FileExists.
    const std::string found = ResolveNoCase(name);
    return FileExists(found) ? found : name;
}

bool KeepBackup(const std::string& file) {
    const std::string backup = file + ".OLD";
    // An existing backup in any letter case wins, so the first conversion's ".OLD" files survive
    // later conversions; only without one is the file copied.
    return FileExists(ResolveNoCase(backup)) || CopyThroughTemp(file, backup);
}

std::string SetAside(const std::string& file) {
    // Only the first free name gets a rename: with .REST and .REST2 taken it is .REST3, and if
    // that rename fails the result is empty without trying .REST4. All nine taken also gives
    // empty.
    for (int n = 1; n <= 9; ++n) {
        const std::string aside = file + (n == 1 ? std::string(".REST") : ".REST" + std::to_string(n));
        if (FileExists(ResolveNoCase(aside))) continue;
        return RenameFile(file, aside) ? aside : std::string();
    }
    return {};
}

std::function<void()>& CModifyDBStruk::QuitHook() {
    // One hook shared by every instance, set through the returned reference; Run calls it only
    // when it is set.
    static std::function<void()> hook;
    return hook;
}

std::function<std::unique_ptr<ConversionDisplay>(const std::string&)>& CModifyDBStruk::DisplayHook() {
    // Shared like QuitHook; when empty, Run makes no display and WaitMore pumps the engine between
    // tries.
    static std::function<std::unique_ptr<ConversionDisplay>(const std::string&)> hook;
    return hook;
}

// Closes whatever table is still open, with CloseTables' handling of the error code.
CModifyDBStruk::~CModifyDBStruk() { CloseTables(); }

bool CModifyDBStruk::WaitMore() {
    // A lock that is never let go ends the wait too, and then the check finds
    // the table in use and says so.
    if (++waits_ >= kWaitTries) return false;
    // waits_ starts at zero in each Run, so the kWaitTries-th call ends the wait whatever the
    // display answers; before that the display's answer decides.
    if (display_) return display_->Waiting();
    enginePump(10);
    return true;
}

void CModifyDBStruk::CloseTables() {
    // Each close runs with a cleared code. An earlier negative code is then put back and a
    // positive one dropped; without an earlier error, a negative code from a close stays, which
    // Convert reads as a failed close.
    const int code = ctx_->errorCode;
    ctx_->errorCode = 0;
    if (new_) tableClose(new_);
    if (old_) tableClose(old_);
    new_ = old_ = nullptr;
    if (code < 0) ctx_->errorCode = code;
}

// Shown once the directory is free again, so that nobody waits on a message box.
void CModifyDBStruk::Report(const std::string& text) {
    // The first report wins, so a later step cannot hide the cause.
    if (message_.empty()) message_ = text;
}

Field* CModifyDBStruk::OldField(const char* name) {
    // Exact, case-sensitive name match over the old table's fields; null without an open old table
    // or for an absent name.
    if (!old_) return nullptr;
    for (Field& f : old_->fields)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

bool CModifyDBStruk::SameStructure() {
    // With no old field list there is nothing to compare, and the table counts as matching.
    if (!oldInfo_ || oldInfo_->size() == 0) return true;
    for (const FieldInfo* w = fields_; w->name; ++w) {
        const FieldInfo* found = nullptr;
        // The old list is indexed from 1 to size. Old fields that are not wanted are ignored, so
        // only a missing wanted field or a changed type, length or decimal count forces a
        // conversion.
        for (int i = 1; i <= oldInfo_->size(); ++i)
            if (std::strcmp((*oldInfo_)[i].name, w->name) == 0) {
                found = &(*oldInfo_)[i];
                break;
            }
        if (!found || found->type != w->type || found->len != w->len || found->dec != w->dec) return false;
    }
    return true;
}

bool CModifyDBStruk::CreateNewTable() {
    // Leftover files of an earlier try would otherwise stand where the new table is created.
    for (const char* ext : kExtensions) RemoveFile(tempPath_ + "." + ext);
    // One message of our own says what failed.
    const int savedSafety = ctx_->safety, savedErrCreate = ctx_->errCreate;
    ctx_->safety = 0;
    ctx_->errCreate = 0;
    new_ = tableCreate(ctx_, tempPath_, fields_, tags_);
    ctx_->safety = savedSafety;
    ctx_->errCreate = savedErrCreate;
    if (new_) return true;
    // Cleared so the failed create does not count as an error for later steps.
    ctx_->errorCode = 0;
    Report(Format(QuorvelString(IDS_QV_CONVERT_NO_NEW_TABLE), PathForDisplay(path_), PathForDisplay(tempPath_)));
    return false;
}

bool CModifyDBStruk::TestExclusive(const std::string& dbf) {
    const int savedAccess = ctx_->accessMode, savedErrOpen = ctx_->errOpen;
    // Mode 2 is the trial open that the held-table tests show failing while another context has
    // the file open; on success the file is closed at once.
    ctx_->accessMode = 2;
    ctx_->errOpen = 0;
    EngineFile file;
    const bool ok = fileOpen(&file, ctx_, dbf) == 0;
    if (ok) fileClose(&file);
    ctx_->accessMode = savedAccess;
    ctx_->errOpen = savedErrOpen;
    // A positive code from the trial open is cleared; a negative one stays for the caller.
    if (ctx_->errorCode > 0) ctx_->errorCode = 0;
    return ok;
}

bool CModifyDBStruk::TakeOverFiles() {
    // Both tables are closed first, so the trial opens below meet only other programs' handles.
    CloseTables();
    for (const std::string& path : {path_, tempPath_}) {
        // The old table and then the temporary one are tried; the first that fails sets refused_,
        // which Convert turns into Unchanged and Run into a quit request.
        if (TestExclusive(TableFileName(path, "DBF"))) continue;
        refused_ = true;
        Report(Format(QuorvelString(IDS_QV_CONVERT_IN_USE), PathForDisplay(path), PathForDisplay(path)));
        return false;
    }
    const int savedAuto = ctx_->autoOpen;
    ctx_->autoOpen = 0;
    // The old table is opened again now that it is known to be free; autoOpen is off for this open
    // only.
    old_ = tableOpen(ctx_, path_);
    ctx_->autoOpen = savedAuto;
    if (!old_) {
        if (ctx_->errorCode > 0) ctx_->errorCode = 0;
        Report(Format(QuorvelString(IDS_QV_CONVERT_NOT_OPENED), PathForDisplay(path_)));
        return false;
    }
    // The temporary table that Convert created was closed above; it is removed and created again
    // here.
    return CreateNewTable();
}

int CModifyDBStruk::CopyRecords() {
    // Progress goes out for zero before the first record, then on every hundredth: for 250
    // records, Copied sees done as 0, 100 and 200, with total 250.
    const long total = tableRecCount(old_);
    long done = 0;
    if (display_) display_->Copied(done, total);
    int rc = tableTop(old_);
    while (rc >= 0 && !tableEof(old_)) {
        if (++done % 100 == 0 && display_) display_->Copied(done, total);
        // One blank record per old record; each wanted field is then filled from the old field of
        // the same name, and a name missing on either side keeps the blank value, as HANDY does.
        if ((rc = tableAppendBlank(new_)) != 0) break;
        int n = 0;
        for (const FieldInfo* w = fields_; w->name; ++w) {
            Field* from = OldField(w->name);
            Field* to = tableField(new_, w->name);
            if (from && to) {
                if (IsMemoType(w->type) && IsMemoType(from->type)) {
                    const uint32_t len = fieldMemoLen(from);
                    // An empty memo is not assigned, so the new memo stays empty.
                    if (len > 0) rc = fieldMemoAssignN(to, fieldMemoPtr(from), len);
                } else {
                    rc = fieldAssignField(to, from);
                }
                if (rc < 0) return rc;
            }
            // n counts this record's wanted fields, so the new table is flushed after every tenth
            // one.
            if (++n % 10 == 0 && (rc = tableFlush(new_)) < 0) return rc;
        }
        // A deleted record stays deleted.
        if (tableDeleted(old_) && (rc = tableDelete(new_)) < 0) return rc;
        rc = tableSkip(old_, 1);
    }
    if (rc < 0) return rc;
    // A negative code that the engine left in the context during the copy counts as a failure too.
    return ctx_->errorCode < 0 ? ctx_->errorCode : 0;
}

bool CModifyDBStruk::BackUp() {
    // Each existing file is backed up before Replace touches anything; the first failure names
    // that file and stops.
    for (const char* ext : kExtensions) {
        const std::string file = TableFileName(path_, ext);
        if (!FileExists(file)) continue;
        if (!KeepBackup(file)) {
            Report(Format(QuorvelString(IDS_QV_CONVERT_NO_BACKUP), PathForDisplay(path_), PathForDisplay(file)));
            return false;
        }
    }
    return true;
}

bool CModifyDBStruk::Replace() {
    // Per file: source in the temporary folder, target beside the table, fresh as target plus
    // ".NEU", kept as target plus ".ALT"; moved and placed record which renames happened, so that
    // undo reverses only those.
    struct Swap {
        std::string source, target, fresh, kept;
        bool moved = false, placed = false;
    };
    std::vector<Swap> swaps;
    for (const char* ext : kExtensions) {
        const std::string source = TableFileName(tempPath_, ext);
        if (!FileExists(source)) continue;
        const std::string target = TableFileName(path_, ext);
        swaps.push_back({source, target, target + ".NEU", target + ".ALT"});
    }
    // Runs over every entry, touched or not: a placed target goes before its kept original is
    // renamed back, and any fresh copy is removed.
    auto undo = [&swaps]() {
        for (Swap& s : swaps) {
            if (s.placed) RemoveFile(s.target);
            if (s.moved) RenameFile(s.kept, s.target);
            RemoveFile(s.fresh);
        }
    };
    auto fail = [&](const std::string& target) {
        undo();
        Report(Format(QuorvelString(IDS_QV_CONVERT_NOT_REPLACED), PathForDisplay(path_), PathForDisplay(target)));
        return false;
    };
    // First every copy beside the table, then the renames, so that a failure
    // leaves the old table whole.
    for (Swap& s : swaps) {
        if (!CopyThroughTemp(s.source, s.fresh)) return fail(s.target);
    }
    for (Swap& s : swaps) {
        if (FileExists(s.target)) {
            if (!RenameFile(s.target, s.kept)) return fail(s.target);
            s.moved = true;
        }
        if (!RenameFile(s.fresh, s.target)) return fail(s.target);
        s.placed = true;
    }
    // The originals are dropped only once every new file is in place.
    for (Swap& s : swaps)
        if (s.moved) RemoveFile(s.kept);
    return true;
}

int CModifyDBStruk::Run(const std::string& path, const FieldInfo* fields, const TagInfo* tags) {
    // All per-run state is reset, so one object can run more than once.
    path_ = NormalizeSlashes(path);
    fields_ = fields;
    tags_ = tags;
    refused_ = false;
    message_.clear();
    tempPath_.clear();
    waits_ = 0;
    int result = Unchanged;
    // The display lives through the whole locked section, Copied calls included, and is destroyed
    // before any message is shown.
    if (DisplayHook()) display_ = DisplayHook()(path_);
    {
        // Programs starting at once: one converts, the others wait here for as
        // long as that takes, and then find the table converted. Even the
        // look at the structure waits, or its open would make the converting
        // start believe another program held the table.
        DirectoryLock lock(DirName(path_), [this] { return WaitMore(); });
        result = Convert();
    }
    display_.reset();
    // tempPath_ is set only after the temporary folder was obtained, so the folder is removed only
    // then, failed conversions included.
    if (!tempPath_.empty()) RemoveQuorvelProcessTempDir();
    if (!message_.empty()) ShowMessage(message_, MB_OK | MB_ICONSTOP);
    if (refused_ && QuitHook()) QuitHook()();
    return result;
}

int CModifyDBStruk::Convert() {
    // A damaged table is reported once, when the start-up opens it.
    const int savedErrOpen = ctx_->errOpen, savedAuto = ctx_->autoOpen, savedOff = ctx_->errOff;
    // Together with errOff these keep the first look silent; all three are restored right after.
    ctx_->errOpen = 0;
    ctx_->autoOpen = 0;
    ctx_->errOff = 1;
    old_ = tableOpen(ctx_, path_);
    ctx_->errOpen = savedErrOpen;
    ctx_->autoOpen = savedAuto;
    ctx_->errOff = savedOff;
    if (!old_) {
        // Missing (or unreadable): the database start-up creates or reports it.
        ctx_->errorCode = 0;
        return Unchanged;
    }
    // The old field list is kept for SameStructure.
    oldInfo_ = std::make_unique<FieldInfoList>(old_);
    if (SameStructure()) {
        CloseTables();
        return Unchanged;
    }

    const std::string tempDir = QuorvelProcessTempDir();
    if (tempDir.empty()) {
        CloseTables();
        Report(Format(QuorvelString(IDS_QV_CONVERT_NO_TEMP_DIR), PathForDisplay(path_)));
        return Failed;
    }
    // The temporary table takes the table's base name, ADRESSE for db/ADRESSE, inside the
    // process's own folder.
    tempPath_ = JoinPath(tempDir, BaseName(path_));
    // A refusal returns Unchanged and leaves the caller to read Refused; any other failure here is
    // Failed.
    if (!CreateNewTable() || !TakeOverFiles()) {
        CloseTables();
        return refused_ ? Unchanged : Failed;
    }
    const int rc = CopyRecords();
    // A copy error is cleared first, so a negative code after CloseTables can only come from
    // closing.
    if (rc < 0) ctx_->errorCode = 0;
    CloseTables();
    const bool closeFailed = ctx_->errorCode < 0;
    if (closeFailed) ctx_->errorCode = 0;
    if (rc < 0 || closeFailed) {
        Report(Format(QuorvelString(IDS_QV_CONVERT_NOT_COPIED), PathForDisplay(path_)));
        return Failed;
    }
    // Backups come before the swap; a failed swap restores the old files but leaves the backups
    // behind.
    if (!BackUp() || !Replace()) return Failed;
    return Converted;
}
