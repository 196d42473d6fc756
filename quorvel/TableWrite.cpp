/*
 * Runs table writes with the engine's own message box off and turns their codes into the library's
 * message naming the table, its folder and the reason.
 */
#include "quorvel/TableWrite.h"

#include "dbase/file/EngineContext.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"

using namespace vx;

int WriteQuietly(EngineContext* ctx, const std::function<int()>& write) {
    if (!ctx) return e4parmNull;
    const int savedOff = ctx->errOff;
    ctx->errOff = 1;
    int rc = write();
    ctx->errOff = savedOff;
    // A call made after the first error only answers "in error state" (-1410):
    // the first is the one that says why.
    if (ctx->errorCode < 0) rc = ctx->errorCode;
    // Positive codes are dropped too, so the engine leaves this call out of its error state.
    ctx->errorCode = 0;
    return rc;
}

std::string WriteFailureReason(int code) {
    // A locked record gets its own sentence; every other code shows the number with the engine's
    // text for it.
    if (code == r4locked) return QuorvelString(IDS_QV_RECORD_IN_USE);
    return Format(QuorvelString(IDS_QV_ENGINE_REASON), code, engineErrorText(code));
}

std::string WriteFailureText(unsigned what, const CQuorvelTable& table, int code) {
    const std::string path = NormalizeSlashes(table.Path());
    return Format(QuorvelString(what), PathForDisplay(BaseName(path)),
                  PathForDisplay(DirName(path)), WriteFailureReason(code));
}

void SayWriteFailed(unsigned what, const CQuorvelTable& table, int code) {
    ShowMessage(WriteFailureText(what, table, code), MB_OK | MB_ICONEXCLAMATION);
}
