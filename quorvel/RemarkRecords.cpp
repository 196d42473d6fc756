/*
 * Lists, writes and deletes the texts of the remark table, and converts line breaks between the
 * edit control's form and the stored CR LF form.
 */
#include "quorvel/RemarkRecords.h"

#include "dbase/data/Table.h"
#include "platform/NumText.h"
#include "quorvel/ListLine.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/TableWrite.h"

std::string RemarkLine(const std::string& match, const std::string& text, long recNo) {
    // Builds one list line: the fitted match, a blank, the text, thirty blanks and the record
    // number, so record 7 ends in 30 blanks and "7".
    return vx::Format("%s %s%s%d", FitText(match, 10), text, std::string(30, ' '), recNo);
}

std::vector<std::string> RemarkLines(CBemerkTab& tab) {
    std::vector<std::string> lines;
    vx::TableHandle* t = tab.Handle();
    if (!t) return lines;
    // The loop ends on the first non-zero skip code or at end of file.
    for (int rc = GoFirstLive(t); rc == 0 && !vx::tableEof(t); rc = SkipLive(t, 1)) {
        // Copied into its own string because the next FeldText call overwrites the buffer the
        // first one returned.
        const std::string match = tab.FeldText(tab.match);
        lines.push_back(RemarkLine(match, tab.FeldText(tab.bemerkung), vx::tableRecNo(t)));
    }
    return lines;
}

int WriteRemark(CBemerkTab& tab, const std::string* match, const std::string& text) {
    vx::TableHandle* t = tab.Handle();
    if (!t) return vx::e4parmNull;
    // A null match leaves MATCH as it is; the memo is then written only if MATCH went through.
    int rc = match ? tab.SetText(tab.match, *match) : 0;
    if (rc == 0) rc = tab.SetText(tab.bemerkung, text);
    // Flushed even after a failed write; the write's code wins over the flush's.
    const int flushed = vx::tableFlush(t);
    return rc != 0 ? rc : flushed;
}

bool DeleteRemark(CBemerkTab& tab, long recNo) {
    vx::TableHandle* t = tab.Handle();
    if (!t || recNo < 1 || recNo > vx::tableRecCount(t)) return false;
    // An already deleted record gives false without touching the lock.
    if (vx::tableGo(t, recNo) != 0 || vx::tableDeleted(t)) return false;
    // The delete takes the record's lock: a text another user holds is not
    // waited for without end.
    const int attempts = t->ctx->lockAttempts;
    t->ctx->lockAttempts = kRecordLockTries;
    const bool deleted = vx::tableDelete(t) == 0;
    t->ctx->lockAttempts = attempts;
    return deleted && vx::tableFlush(t) == 0;
}

std::string ToEditBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string ToStoredBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Puts a CR before each LF that has none: "a\nb\r\nc" gives "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}
