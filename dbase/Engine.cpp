/*
 * Starts and stops an engine context. engineInit checks the caller's version, resets the context
 * to its defaults and creates its transaction state. engineInitUndo calls Shutdown, which notifies
 * the transaction objects, closes all tables, resets expression calculation and closes the error
 * log. The memory system is stopped only when init had finished. engineCloseAll closes tables from
 * the back of the context's list.
 */
#include "dbase/Engine.h"

#include "dbase/data/Table.h"
#include "dbase/expr/ExprTableHandle.h"
#include "dbase/file/EngineFile.h"
#include "dbase/file/MemPool.h"
#include "dbase/index/TableTag.h"
#include "dbase/trans/Transaction.h"
#include "platform/NumText.h"

#include <string>

namespace vx {

int engineInit(EngineContext* ctx, int libraryVersion) {
    if (!ctx) return e4parmNull;
    // On a version mismatch the context is left untouched; both numbers are formatted ten wide for
    // the message.
    if (libraryVersion != kEngineVersion) {
        std::string given = Format("%10d", libraryVersion);
        std::string ours = Format("%10d", kEngineVersion);
        return engineError(ctx, e4version, L4engineInit, given.c_str(), ours.c_str());
    }
    *ctx = EngineContext{};
    memSystemStart();
    ctx->autoOpen = 1;
    ctx->logOpen = 1;
    ctx->singleOpen = 1;
    ctx->errOpen = 1;
    ctx->errCreate = 1;
    ctx->safety = 1;
    ctx->errGo = 1;
    ctx->errSkip = 1;
    ctx->errTagName = 1;
    ctx->errFieldName = 1;
    ctx->errDefaultUnique = r4uniqueContinue;
    ctx->blockCheck = 1;
    ctx->memExprSize = 1024;
    ctx->lockAttempts = -1;
    ctx->lockDelay = 100;
    ctx->unlockAuto = 1;
    ctx->memSizeBlock = 512;
    ctx->indexBlockSize = 1024;
    ctx->packBufferSize = 32768;
    ctx->fileBufferSize = 4096;
    ctx->sortBlockSize = 61440;
    ctx->memStartData = 5, ctx->memExpandData = 5;
    ctx->memStartTable = 10, ctx->memExpandTable = 5;
    ctx->memStartLock = 5, ctx->memExpandLock = 10;
    ctx->memStartIndex = 5, ctx->memExpandIndex = 10;
    ctx->memStartTag = 5, ctx->memExpandTag = 10;
    ctx->memStartBlock = 5, ctx->memExpandBlock = 10;
    ctx->dateFormat.set(kDefaultDatePicture);
    ctx->tranBlock = {new TransactionState(ctx), [](TransactionState* s) { delete s; }};
    // The log starts as the same object as the block, so Shutdown skips the second ShuttingDown
    // call while the two are equal.
    ctx->tranLog = ctx->tranBlock.get();
    ctx->tableIndex = tableIndexCalls();
    ctx->initialised = true;
    return 0;
}

static void Shutdown(EngineContext* ctx, bool closeTables) {
    // An active transaction is rolled back before the tables go.
    if (ctx->tranLog) ctx->tranLog->ShuttingDown(ctx);
    if (ctx->tranBlock && ctx->tranLog != ctx->tranBlock.get()) ctx->tranBlock->ShuttingDown(ctx);
    if (closeTables) engineCloseAll(ctx);
    exprCalcReset(ctx);
    if (ctx->tranBlock) ctx->tranBlock->Close();
    if (ctx->errorLog) {
        EngineFile* log = ctx->errorLog;
        ctx->errorLog = nullptr;
        fileClose(log);
        delete log;
    }
    // The initialised flag keeps a second undo, or an undo without init, from stopping the memory
    // system again.
    if (ctx->initialised) memSystemStop();
    ctx->initialised = false;
}

int engineInitUndo(EngineContext* ctx) {
    if (!ctx) return e4parmNull;
    Shutdown(ctx, true);
    return ctx->errorCode;
}

int engineCloseAll(EngineContext* ctx) {
    if (!ctx) return e4parmNull;
    int result = 0;
    // The loop ends only because each tableClose removes its handle from the list, deferred closes
    // included; the first negative code is kept.
    while (!ctx->tables.empty()) {
        TableHandle* t = ctx->tables.back();
        int rc = tableClose(t);
        if (rc < 0 && result == 0) result = rc;
    }
    return result;
}

// The result is the fixed 201, whatever the context.
int engineIndexFormat(EngineContext*) { return 201; }

} // namespace vx
