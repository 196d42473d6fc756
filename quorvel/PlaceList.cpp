/*
 * Reads a text list of places, grouped under bracketed land headers, into entries, and writes such
 * entries as a new postcode/place table. ReadPlaceList goes line by line, keeps the current land
 * from the latest header and stops at the first bad line with a message that names the line.
 * BuildPlaceTable checks every entry against the field limits first, then writes all records into
 * a work folder under the target folder. Only when that write succeeds does it remove the old
 * index and move the new DBF and MDX into place. It removes the work folder in the end whether or
 * not the build succeeded, and it fills error only on failure.
 */
#include "quorvel/PlaceList.h"

#include "dbase/Engine.h"
#include "dbase/util/Collate.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/NumText.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/TableWrite.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// The front strips spaces and tabs, the back also a carriage return, so CRLF lines come out clean:
// " 80331 \r" gives "80331", and a line of blanks or a lone "\r" gives "".
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

} // namespace

// Empty input returns true with no entries; on failure out keeps the entries read before the bad
// line. Line numbers start at 1 and count blank and comment lines too.
bool ReadPlaceList(std::string_view utf8, std::vector<PlaceEntry>& out, std::string& error) {
    out.clear();
    std::string land;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t end = utf8.find('\n', pos);
        if (end == std::string_view::npos) end = utf8.size();
        const std::string line = Trim(utf8.substr(pos, end - pos));
        // A last line without a newline ends at the end of the text, and pos then passes the size,
        // which ends the loop.
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](unsigned what) {
            error = vx::Format(QuorvelString(IDS_QV_PLACES_LINE), lineNo, QuorvelString(what));
            return false;
        };
        if (line.front() == '[') {
            // "[]" is too short and "[Bayern" lacks its bracket; a valid land is converted to
            // cp1252 and holds for every place until the next header.
            if (line.back() != ']' || line.size() < 3) return fail(IDS_QV_PLACES_LAND_OPEN);
            land = vx::Utf8ToCp1252(line.substr(1, line.size() - 2));
            continue;
        }
        // A place line needs exactly two semicolons: with none s2 stays npos, and "1;2;3;4" fails
        // on its third.
        const size_t s1 = line.find(';'), s2 = s1 == std::string::npos ? s1 : line.find(';', s1 + 1);
        if (s2 == std::string::npos || line.find(';', s2 + 1) != std::string::npos)
            return fail(IDS_QV_PLACES_EXPECTED);
        // A place line before any header is refused.
        if (land.empty()) return fail(IDS_QV_PLACES_NO_LAND);
        PlaceEntry e;
        e.plz = Trim(line.substr(0, s1));
        e.ort = vx::Utf8ToCp1252(Trim(line.substr(s1 + 1, s2 - s1 - 1)));
        e.land = land;
        const std::string height = Trim(line.substr(s2 + 1));
        size_t used = 0;
        // used counts the characters the number took, so "5x9" stops after one of three and an
        // empty height takes none; both fail below.
        e.height = long(vx::ParseLong(height, &used));
        // Limits are counted in bytes after the cp1252 conversion, so "München" counts seven.
        if (e.plz.empty() || e.plz.size() > 10 || e.ort.empty() || e.ort.size() > 50 || land.size() > 50)
            return fail(IDS_QV_PLACES_TOO_LONG);
        if (used == 0 || used != height.size() || e.height < -9999 || e.height > 99999)
            return fail(IDS_QV_PLACES_BAD_HEIGHT);
        out.push_back(std::move(e));
    }
    return true;
}

bool BuildPlaceTable(const std::vector<PlaceEntry>& places, const std::string& dir, std::string& error) {
    // The engine would cut a long text and star an overlong number without a word.
    for (const PlaceEntry& p : places)
        if (p.plz.size() > 10 || p.ort.size() > 50 || p.land.size() > 50 || p.height < -9999 || p.height > 99999) {
            error = vx::Format(QuorvelString(IDS_QV_PLACES_NOT_FITTING), p.plz, p.ort);
            return false;
        }
    // Leftovers of an earlier run are cleared first; a failure to remove them is ignored through
    // ec, and MakeDirs then decides.
    const std::string work = vx::JoinPath(dir, ".plzort-neu");
    std::error_code ec;
    std::filesystem::remove_all(vx::ToFsName(work), ec);
    if (!vx::MakeDirs(work)) {
        error = vx::Format(QuorvelString(IDS_QV_PLACES_NO_FOLDER), vx::PathForDisplay(work));
        return false;
    }
    int rc = 0;
    {
        vx::EngineContext ctx;
        vx::engineInit(&ctx);
        ctx.codePage = vx::kCodePageAnsi;
        ctx.errOpen = 0;
        CPlzOrtTab table;
        // The engine's own box would name a function; the caller says which
        // table and why, once.
        rc = WriteQuietly(&ctx, [&] {
            int rc = table.Open(&ctx, vx::JoinPath(work, "PLZORT"));
            // Records are appended blank and then filled field by field; the first nonzero code
            // stops the loop and every further step.
            for (size_t i = 0; rc == 0 && i < places.size(); ++i) {
                const PlaceEntry& p = places[i];
                rc = vx::tableAppendBlank(table.Handle());
                if (rc == 0) rc = table.SetText(table.plz, p.plz);
                if (rc == 0) rc = table.SetText(table.ort, p.ort);
                if (rc == 0) rc = table.SetText(table.land, p.land);
                if (rc == 0) rc = table.SetGeoHoehe(p.height);
                if (rc == 0) rc = table.SetText(table.hand, "F");
            }
            if (table.IsOpen()) {
                // Closing writes what is still in memory: it can fail too.
                const int closed = vx::tableClose(table.Handle());
                table.Forget();
                // The first error wins, so a failure from closing is reported only when every
                // write succeeded.
                if (rc == 0) rc = closed;
            }
            return rc;
        });
        // All engine files are closed before anything is moved out of the work folder.
        vx::engineCloseAll(&ctx);
        vx::engineInitUndo(&ctx);
    }
    const auto notWritten = [&](int code) {
        error = vx::Format(QuorvelString(IDS_QV_PLACES_NOT_WRITTEN), vx::PathForDisplay(dir),
                           WriteFailureReason(code));
    };
    if (rc != 0) notWritten(rc);
    // The old index goes first: a table left without one (the new one not
    // yet in place) has it rebuilt when it is opened, whereas an index beside
    // a table it was not built from would find the wrong places.
    bool ok = rc == 0;
    const std::string mdx = vx::JoinPath(dir, "PLZORT.MDX");
    // Nothing is removed after a failed write, so the old table and index stay; a missing index
    // (ENOENT) is not an error.
    if (ok && std::remove(vx::ToFsName(mdx).c_str()) != 0 && errno != ENOENT) {
        ok = false;
        notWritten(vx::e4remove);
    }
    // The DBF moves before the MDX, and a failed move skips the other, so an index never moves in
    // without its table.
    for (const char* ext : {"DBF", "MDX"}) {
        if (!ok) break;
        const std::string name = std::string("PLZORT.") + ext;
        const std::string from = vx::ToFsName(vx::JoinPath(work, name)), to = vx::ToFsName(vx::JoinPath(dir, name));
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            ok = false;
            notWritten(vx::e4rename);
        }
    }
    // On success only an empty folder remains here, on failure whatever was written; either way it
    // goes.
    std::filesystem::remove_all(vx::ToFsName(work), ec);
    return ok;
}
