/*
 * Turns engine error codes and location numbers into texts, shows them in a message box, appends
 * them to the context's error log, and ends the program through replaceable hooks when the error
 * is fatal or there is no context. The hooks live in one global set that is filled with defaults
 * on first use. Errors also record their code and location in the context, whose errOff flag
 * decides whether a box appears at all. The rest are helpers the engine calls: allocation with
 * error reporting, environment lookup, bounded string copy, the date picture and the three-byte
 * header date.
 */
#include "dbase/file/EngineContext.h"

#include "dbase/file/EngineFile.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>
#include <thread>

namespace vx {
namespace {

// Block 9: the operations, entry n+1 for location 9nnnn.
const char* const kOperations[] = {
    "engineInit",       "engineInitUndo",   "engineCloseAll",     "fileOpen",
    "fileCreate",       "fileClose",        "fileRead",           "fileReadAll",
    "fileWrite",        "fileLen",          "fileLenSet",         "fileFlush",
    "fileLock",         "fileUnlock",       "fileTempLow",        "fileReadError",
    "fileSeqWrite",     "tableOpen",        "tableCreate",        "tableClose",
    "tableGo",          "tableSkip",        "tableAppend",        "tableAppendStart",
    "tablePack",        "tableUpdateRecord", "tableLock",         "tableLockAppend",
    "tableLockFile",    "tableUnlock",      "tableDelete",        "tableBlank",
    "tableChanged",     "tableField",       "tableFieldJ",        "fieldPtr",
    "fieldAssign",      "fieldAssignLong",  "fieldAssignDouble",  "fieldAssignField",
    "fieldLong",        "fieldDouble",      "fieldMemo",          "fieldMemoSetLen",
    "memoFileCreate",   "memoFileOpen",     "memoFileRead",       "memoFileWrite",
    "memoFileChainSkip", "memAlloc",        "utilAlloc",          "utilEnviron",
    "utilNcpy",         "engineLogOpen",    "engineLogClose",     "engineTranStart",
    "engineTranCommit", "engineTranRollback", "sortInit",         "sortPut",
    "sortGetInit",      "sortGet",          "relateInit",       "relateQuerySet",
    "relateSortSet",    "relateTop",        "relateBottom",     "relateSkip",
    "indexOpen",        "indexCreate",      "indexClose",       "indexReindex",
    "IndexLock",        "tagAdd",           "tagUnique",        "TagDown",
    "BlockInsert",      "BlockSplit",       "exprParse",        "exprKey",
    "exprTrue",         "engineLockClear",  "fileOptimize",     "fileOptimizeWrite",
};
// Keeps the name table and the operation enum in step: one missing or extra name would shift every
// later location name.
static_assert(std::size(kOperations) == L4fileOptimizeWrite - L4engineInit + 1, "one name per operation");
// Block 6: the wrapper methods.
const char* const kWrappers[] = {
    "StrView::assign", "StrView::str", "StrTen::setLen", "FieldInfoList::AddFieldEntry",
    "TagRef::init",
};

// Filled with the defaults on the first engineHooks call unless engineHooksReset ran earlier;
// callers may then replace single entries.
EngineHooks g_hooks;
bool g_hooksSet = false;

void DefaultPump(int hundredths) {
    // The wait is given in hundredths of a second, so 25 sleeps 250 ms; zero or a negative value
    // returns at once.
    if (hundredths > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10));
}

void DefaultBoxFailedExit(const char* text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    // std::_Exit ends the process without running atexit handlers, unlike the fatal-exit default,
    // which uses std::exit.
    std::_Exit(3);
}

void DefaultFatalExit(int) {
    ShowMessage(EngineText(IDS_ABBRUCH_DER_ANWENDUNG), MB_OK | MB_ICONSTOP, EngineText(IDS_DATENBANK_FEHLER));
    std::exit(3);
}

// One line of the box: label, the number right-aligned over the label's last
// blank, padded with blanks to 31 characters.
std::string NumberedLine(const char* label, int width, int number) {
    std::string line = label;
    // The label ends in the blank the number takes; a missing text has none.
    if (!line.empty()) line.pop_back();
    // Example: a 10-character label loses its trailing blank, and number 42 at width 5 adds "
    // 42", giving 14 characters padded to 31; a wider number widens the field and lines over 31
    // are not cut.
    line += Format("%*d", width, number);
    if (line.size() < 31) line.append(31 - line.size(), ' ');
    return line;
}

void WriteLog(EngineContext* ctx, int code, int location, const char* const* desc) {
    EngineFile* log = ctx->errorLog;
    if (!log) return;
    // Detached while writing, so that a failure to write it is not logged again.
    ctx->errorLog = nullptr;
    int shown = 0;
    const char* locName = engineLocationName(location, &shown);
    // Entry layout: the code right-aligned in 10 columns then its text, the shown location (0 when
    // unknown) then its name, each non-null description on its own line, and two blank lines after
    // the entry.
    std::string entry = Format("%10d", code) + engineErrorText(code) + "\r\n";
    entry += Format("%10d", shown) + locName + "\r\n";
    for (int i = 0; i < 3; ++i)
        if (desc[i]) entry += std::string(desc[i]) + "\r\n";
    entry += "\r\n\r\n";
    // The file is written in code page 437, so the text is converted from 1252 just before
    // writing.
    entry = Cp1252ToCp437(entry);
    int64_t len = fileLen(log);
    // The entry is appended at the current end; when the length cannot be read it is dropped, and
    // the log is still reattached below.
    if (len >= 0) fileWrite(log, len, entry.data(), entry.size());
    ctx->errorLog = log;
}

// Changed records are written before the program ends, so that a fatal error
// elsewhere does not lose the user's last edit.
void FlushBeforeExit(EngineContext* ctx) {
    // A fatal error while flushing must not start the flush again.
    static bool flushing = false;
    // Also skipped when no callback for writing changed records is set.
    if (flushing || !ctx->writeChangedRecords) return;
    flushing = true;
    int saved = ctx->errorCode;
    int savedOff = ctx->errOff;
    // A cleared code lets the callback's own operations run, and errOff set to 1 keeps errors
    // during the flush from opening boxes; both are restored afterwards.
    ctx->errorCode = 0;
    ctx->errOff = 1;
    ctx->writeChangedRecords(ctx);
    ctx->errorCode = saved;
    ctx->errOff = savedOff;
    flushing = false;
}

} // namespace

EngineHooks& engineHooks() {
    // Lazy first fill, so callers never see null default hooks.
    if (!g_hooksSet) engineHooksReset();
    return g_hooks;
}

void engineHooksReset() {
    g_hooks.pump = DefaultPump;
    g_hooks.fatalExit = DefaultFatalExit;
    g_hooks.boxFailedExit = DefaultBoxFailedExit;
    g_hooksSet = true;
}

void enginePump(int hundredths) {
    // Should anything the hook runs (a repaint) wait for a lock again, that
    // wait only sleeps: the hook is never entered twice.
    static bool waiting = false;
    auto& h = engineHooks();
    // Also falls back to a plain sleep when the pump hook has been cleared.
    if (waiting || !h.pump) {
        DefaultPump(hundredths);
        return;
    }
    waiting = true;
    h.pump(hundredths);
    waiting = false;
}

const char* engineErrorText(int code) {
    // Only negative codes have a text; the range keeps them clear of the details.
    const char* text = code < 0 && code > -int(kEngineErrorTextBase) ? EngineText(kEngineErrorTextBase - code) : "";
    return *text ? text : EngineText(IDS_FEHLERNUMMER_UNBEKANNT);
}

const char* engineLocationName(int location, int* shownNumber) {
    if (shownNumber) *shownNumber = 0;
    if (location < 10000) return EngineText(IDS_FEHLERNUMMER_UNBEKANNT);
    // Example: 90004 gives block 9 and n 4, so the name is kOperations[3], "fileOpen", and 90004
    // is shown; any other block, or n out of range, gives the unknown text and shown number 0.
    int block = location / 10000;
    int n = location % 10000;
    const char* const* table = nullptr;
    int size = 0;
    if (block == 9) {
        table = kOperations;
        size = int(std::size(kOperations));
    } else if (block == 6) {
        table = kWrappers;
        size = int(std::size(kWrappers));
    }
    // Entry n+1 of the block; the numbering starts at 1 in the enum.
    if (!table || n < 1 || n > size) return EngineText(IDS_FEHLERNUMMER_UNBEKANNT);
    if (shownNumber) *shownNumber = location;
    return table[n - 1];
}

bool engineErrorIsFatal(int code) {
    // Linear search of the kFatalErrors list.
    return std::find(std::begin(kFatalErrors), std::end(kFatalErrors), code) != std::end(kFatalErrors);
}

std::string engineErrorBoxText(int code, int location, const char* d1, const char* d2,
                               const char* d3) {
    int shown = 0;
    const char* locName = engineLocationName(location, &shown);
    std::string text = NumberedLine(EngineText(IDS_BOX_FEHLER_NR), 5, code) + "\r\n";
    text += NumberedLine(EngineText(IDS_BOX_FUNKTION_NR), 6, shown) + " \r\n";
    text += std::string(engineErrorText(code)) + "\r\n";
    text += locName;
    const char* desc[3] = {d1, d2, d3};
    for (const char* d : desc) {
        if (!d) break;
        // Descriptions are added in order while the box stays within 255 characters; a null one or
        // the first that does not fit ends the list, so d3 is never shown after a null d2.
        if (text.size() + 2 + std::strlen(d) > 255) break;
        text += "\r\n";
        text += d;
    }
    // Without its texts the box would hide why it says so little.
    if (const char* problem = EngineTextFileProblem(); *problem) {
        const std::string format = PlatformText(IDS_TEXTDATEI_UNBRAUCHBAR);
        text += "\r\n";
        // An empty format text leaves just the path.
        text += format.empty() ? PathForDisplay(problem) : Format(format, PathForDisplay(problem));
    }
    return text;
}

int engineNotStarted(EngineContext* ctx, int location) {
    // With no context engineError shows the box and then calls the fatal-exit hook.
    if (!ctx) return engineError(nullptr, e4parmNull, location);
    // With a context, nothing is shown or logged: only the code and location are recorded.
    ctx->errorCode = e4struct;
    ctx->errorLocation = location;
    return e4struct;
}

void engineLogEntry(EngineContext* ctx, int code, int location, const char* d1, const char* d2, const char* d3) {
    const char* desc[3] = {d1, d2, d3};
    // Logs only: no box, no change to the recorded error, no exit.
    if (ctx) WriteLog(ctx, code, location, desc);
}

int engineError(EngineContext* ctx, int code, int location, const char* d1, const char* d2,
                const char* d3) {
    const char* desc[3] = {d1, d2, d3};
    if (ctx) WriteLog(ctx, code, location, desc);
    // The box appears when there is no context or errOff is zero; logging above happens either
    // way.
    if (!ctx || !ctx->errOff) {
        unsigned flags = MB_OK | MB_ICONSTOP;
        if (code == e4memory) flags |= 0x1000; // system-modal
        // A box that cannot be shown (no memory left even for its text)
        // answers 0, and then nothing more can be done.
        int answer = 0;
        try {
            std::string text = engineErrorBoxText(code, location, d1, d2, d3);
            // The stored texts are already in the program's code page.
            answer = ShowMessage(text, flags, EngineText(IDS_DATENBANK_FEHLER));
        } catch (const std::bad_alloc&) {
            answer = 0;
        }
        if (answer == 0) engineHooks().boxFailedExit(EngineText(IDS_SPEICHERVERWALTUNG_FEHLER));
    }
    if (ctx) {
        ctx->errorCode = code;
        ctx->errorLocation = location;
    }
    // A missing context counts as fatal; changed records are flushed first when a context exists.
    if (!ctx || engineErrorIsFatal(code)) {
        if (ctx) FlushBeforeExit(ctx);
        engineHooks().fatalExit(code);
    }
    // Reached only for non-fatal errors, or when a replaced exit hook returns.
    return code;
}

int engineOptSuspend(EngineContext* ctx) {
    // Returns 1 only when optimisation was active; the negative error code is cleared so the
    // caller can go on, and hadOpt remembers to restart later.
    if (!ctx || !ctx->optActive) return 0;
    ctx->optActive = 0;
    ctx->hadOpt = 1;
    if (ctx->errorCode < 0) ctx->errorCode = 0;
    return 1;
}

int engineOptRestart(EngineContext* ctx) {
    if (!ctx) return e4parmNull;
    // Returns 0 in both cases; only a previous suspend turns optimisation back on.
    if (!ctx->hadOpt) return 0;
    ctx->hadOpt = 0;
    ctx->optActive = 1;
    return 0;
}

void* utilAllocErDefault(EngineContext* ctx, size_t size) {
    if (size == 0) {
        engineError(ctx, e4parm, L4utilAlloc, EngineText(IDS_PARAMETER_FEHLEN));
        return nullptr;
    }
    // calloc hands out zeroed memory, which callers of this allocator may rely on.
    void* p = std::calloc(1, size);
    if (!p) engineError(ctx, e4memory, L4utilAlloc);
    return p;
}

// Reports no error: a failure or a zero size just returns null.
void* EngineAllocRetry(EngineContext*, size_t size) { return size ? std::calloc(1, size) : nullptr; }

int utilAllocAgainDefault(EngineContext* ctx, void** buffer, size_t* currentLen, size_t wantedLen) {
    if (!buffer || !currentLen) return engineError(ctx, e4parmNull, L4utilAlloc);
    // Never shrinks: a smaller or equal request leaves buffer and length as they are.
    if (wantedLen <= *currentLen) return 0;
    void* p = std::realloc(*buffer, wantedLen);
    if (!p) return engineError(ctx, e4memory, L4utilAlloc);
    // Only the new part is zeroed, e.g. growing 16 to 64 zeroes bytes 16 to 63; on failure realloc
    // leaves the old buffer valid and unchanged.
    std::memset(static_cast<char*>(p) + *currentLen, 0, wantedLen - *currentLen);
    *buffer = p;
    *currentLen = wantedLen;
    return 0;
}

void utilFreeDefault(void* block) { std::free(block); }

const char* utilEnviron(EngineContext* ctx, const char* name, bool required) {
    const char* v = name ? std::getenv(name) : nullptr;
    // A null name gives null; the error is raised only when the variable is required.
    if (!v && required)
        engineError(ctx, e4info, L4utilEnviron, EngineText(IDS_UMGEBUNGSVARIABLE_FALSCH), name);
    return v;
}

int utilNcpy(EngineContext* ctx, char* target, const char* source, size_t size) {
    if (size == 0) return engineError(ctx, e4parm, L4utilNcpy);
    size_t n = 0;
    if (source)
        while (n + 1 < size && source[n]) {
            target[n] = source[n];
            ++n;
        }
    target[n] = 0;
    return int(n);
}

// Null context yields an empty picture rather than null.
const char* engineDateFormat(EngineContext* ctx) { return ctx ? ctx->dateFormat.c_str() : ""; }

int engineDateFormatSet(EngineContext* ctx, const char* picture) {
    if (!ctx || !picture) return engineError(ctx, e4parmNull, L4engineInit);
    // A picture that set rejects is reported with the picture itself as description.
    if (ctx->dateFormat.set(picture) != 0) return engineError(ctx, e4parm, L4engineInit, picture);
    return 0;
}

void engineHeaderDate(unsigned char out[3]) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Stores years since 1900, month 1 to 12 and day 1 to 31, each in one byte; localtime_r is the
    // POSIX thread-safe form of localtime.
    out[0] = static_cast<unsigned char>(tm.tm_year);
    out[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    out[2] = static_cast<unsigned char>(tm.tm_mday);
}

} // namespace vx
