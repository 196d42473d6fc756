/*
 * Opens, creates and repairs the library's tables (DBF data, DBT memo and MDX index files) and
 * binds named columns and index tags to them. Open first tries a quiet open that accepts a table
 * only with every tag its subclass lists. Failing that, it holds a directory lock while
 * OpenOrCreate opens with reports, offers a pack repair, sets leftover memo and index files aside,
 * creates a missing table and rebuilds a missing or foreign index. Every step saves the engine
 * context's report switches and puts them back, and clears the codes the engine leaves behind.
 * Subclasses supply the field and tag lists, bind their columns and pick an order in AfterOpen.
 */
#include "quorvel/QuorvelTables.h"

#include "dbase/data/Field.h"
#include "dbase/index/IndexFile.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "quorvel/CModifyDBStruk.h"
#include "quorvel/QuorvelText.h"

#include <algorithm>

using namespace vx;

// Each entry gives a name, a type letter and a width; a memo column ('M') is read and written
// through the memo view. The nameless entry at the end stops ColumnWidth.
const FieldInfo kAdresseFields[] = {
    {"MATCH", 'C', 10, 0},      {"NAME1", 'C', 50, 0},    {"NAME2", 'C', 50, 0},
    {"NAME1_SOUN", 'C', 4, 0},  {"STRASSE", 'C', 50, 0},  {"PLZ", 'C', 10, 0},
    {"ORT", 'C', 50, 0},        {"LAND", 'C', 50, 0},     {"TELEFON", 'C', 50, 0},
    {"TELEFAX", 'C', 50, 0},    {"ANSPRECH", 'C', 50, 0}, {"BEMERKUNG", 'M', 10, 0},
    {"EMAIL", 'C', 50, 0},      {"URL", 'C', 50, 0},      {"DUMMY", 'M', 10, 0},
    {"HANDY", 'C', 15, 0},      {},
};
// Bind and HasTags look these tags up by name, so a renamed tag makes an existing index count as
// foreign and be rebuilt.
const TagInfo kAdresseTags[] = {
    {"PRIMARY", "MATCH", nullptr, 0, 0},
    {"SOUND", "NAME1_SOUN", nullptr, 0, 0},
    {},
};
const FieldInfo kBemerkunFields[] = {
    {"MATCH", 'C', 10, 0},
    {"BEMERKUNG", 'M', 10, 0},
    {},
};
const FieldInfo kPlzOrtFields[] = {
    {"PLZ", 'C', 10, 0}, {"ORT", 'C', 50, 0}, {"LAND", 'C', 50, 0},
    {"GEOH", 'N', 5, 0}, {"HAND", 'L', 1, 0}, {},
};
// KEYORT orders places by the upper-cased first letter of the town.
const TagInfo kPlzOrtTags[] = {
    {"PLZ", "PLZ", nullptr, 0, 0},
    {"KEYORT", "UPPER(LEFT(ORT,1))", nullptr, 0, 0},
    {},
};

// Walks the list up to its nameless end, so ColumnWidth(kPlzOrtFields, "ORT") gives 50 and a null
// list gives 0.
size_t ColumnWidth(const FieldInfo* fields, std::string_view name) {
    for (const FieldInfo* f = fields; f && f->name; ++f)
        if (name == f->name) return f->len;
    return 0;
}

namespace {

// These types keep their text in the memo file, so FeldText and SetText go through a memo view for
// them instead of the fixed-width buffer.
bool IsMemo(const Field* f) { return f && (f->type == 'M' || f->type == 'B' || f->type == 'G'); }

// A quiet failed open leaves 70 in the context, which would count as an error later.
void ClearQuietCode(EngineContext* ctx) {
    // Only positive codes are dropped; a negative one is a real error and stays for the caller.
    if (ctx->errorCode > 0) ctx->errorCode = 0;
}

// An index file of the right name may hold other tags (another table's file
// copied over it): it is then no better than a damaged one.
bool HasTags(TableHandle* t, const TagInfo* tags) {
    // Tag-name reports are switched off so that a missing tag is only noted by the null result;
    // the loop stops at the first one missing.
    const int saved = t->ctx->errTagName;
    t->ctx->errTagName = 0;
    bool all = true;
    for (const TagInfo* tag = tags; all && tag && tag->name; ++tag) all = tableTag(t, tag->name) != nullptr;
    t->ctx->errTagName = saved;
    return all;
}

// A table whose pack was cut short and whose side file is gone is refused
// at every open: the user may have it repaired; the default changes nothing.
TableHandle* OfferPackRepair(EngineContext* ctx, const std::string& path) {
    const std::string base = NormalizeSlashes(path);
    // Runs only when the open was refused as an unfinished pack and the .PCK side file is absent;
    // otherwise the caller keeps the refusal code.
    if (ctx->errorCode != e4packUnfinished || FileExists(ResolveNoCase(base + ".PCK"))) return nullptr;
    const std::string shown = PathForDisplay(base);
    // The second button (No) is the default, so pressing Enter leaves the table untouched.
    if (ShowMessage(Format(QuorvelString(IDS_QV_PACK_REPAIR_ASK), shown), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return nullptr;
    // Cleared so the repair starts clean; if it fails without a code of its own, the refusal code
    // is put back so the open still fails.
    const int refused = ctx->errorCode;
    ctx->errorCode = 0;
    PackRepairReport report;
    if (tablePackRepair(ctx, path, &report) != 0) {
        if (ctx->errorCode == 0) ctx->errorCode = refused;
        return nullptr;
    }
    ShowMessage(Format(QuorvelString(IDS_QV_PACK_REPAIRED), shown, report.kept, report.copies, report.memosCleared,
                       report.unreadable),
                MB_OK | MB_ICONINFORMATION);
    // The repaired table is opened as usual; a failure here leaves tableOpen's code.
    return tableOpen(ctx, path);
}

} // namespace

int CQuorvelTable::Open(EngineContext* ctx, const std::string& path) {
    // Reopening an object first drops its old handle; rebuilt_ is set again only by this open.
    Close();
    ctx_ = ctx;
    path_ = path;
    rebuilt_ = false;
    TableHandle* t = OpenQuietly(ctx, path);
    if (!t) {
        // Another program may be creating the table or its index this moment:
        // reporting, creating and rebuilding wait until it is done.
        DirectoryLock lock(DirName(NormalizeSlashes(path)), [] { enginePump(10); }, 300);
        int rc = 0;
        t = OpenOrCreate(ctx, path, rc);
        if (!t) return rc;
    }
    t_ = t;
    int rc = Bind();
    // A table that lacks a bound field or tag is closed again, so IsOpen is false after a failed
    // Open.
    if (rc < 0) {
        Close();
        return rc;
    }
    // AfterOpen runs only on a fully bound table, since subclasses select tags bound in Bind.
    AfterOpen();
    return 0;
}

TableHandle* CQuorvelTable::OpenQuietly(EngineContext* ctx, const std::string& path) {
    const int savedAuto = ctx->autoOpen, savedErrOpen = ctx->errOpen, savedOff = ctx->errOff;
    ctx->autoOpen = 0;
    ctx->errOpen = 0;
    ctx->errOff = 1;
    TableHandle* t = tableOpen(ctx, path);
    // A table without a tag list needs no index; one with a list counts only when the index opens
    // and holds every listed tag.
    const bool whole = t && (!Tags() || (indexOpen(t, nullptr) && HasTags(t, Tags())));
    if (t && (ctx->errorCode != 0 || !whole)) {
        ctx->errorCode = 0;
        tableClose(t);
        t = nullptr;
    }
    // Cleared in every case, so a failed quiet open leaves no code for the reporting open that
    // follows.
    ctx->errorCode = 0;
    ctx->autoOpen = savedAuto;
    ctx->errOpen = savedErrOpen;
    ctx->errOff = savedOff;
    return t;
}

TableHandle* CQuorvelTable::OpenOrCreate(EngineContext* ctx, const std::string& path, int& rc) {
    const int savedAuto = ctx->autoOpen, savedSafety = ctx->safety, savedErrOpen = ctx->errOpen;
    ctx->autoOpen = 0;
    // Only a missing table goes unreported: it is created. One that is there
    // and still does not open is reported once, naming the file, and creating
    // over it would only fail a second time.
    const bool present = vx::FileExists(vx::ResolveNoCase(vx::NormalizeSlashes(path) + ".DBF"));
    // errOpen stays on for the places table, which reports even a missing table.
    if (!ReportsOpenFailure() && !present) ctx->errOpen = 0;

    TableHandle* t = tableOpen(ctx, path);
    // A repair is offered only for a table whose data file exists.
    if (!t && present) t = OfferPackRepair(ctx, path);
    // Remembers whether the table was opened or is about to be created: a created table always
    // gets its index built below.
    const bool opened = t != nullptr;
    std::string notice;
    // The table is created only when it is missing and its old memo and index files could be moved
    // aside.
    if (!t && !present && SetAsideLeftovers(path, notice)) {
        ctx->safety = 1;
        ctx->errorCode = 0;
        // Created with no tags; since opened is false the index is built by RebuildIndex below.
        t = tableCreate(ctx, path, Fields(), nullptr);
        ClearQuietCode(ctx);
        if (t && !notice.empty()) ShowMessage(notice, MB_OK | MB_ICONINFORMATION);
    }
    if (t && Tags()) {
        // The index file may be replaced from here on.
        ctx->safety = 0;
        bool rebuild = !opened;
        if (opened) {
            // A missing or unreadable index is rebuilt without a word.
            const int savedOff = ctx->errOff, savedIdxOpen = ctx->errOpen;
            ctx->errOff = 1;
            ctx->errOpen = 0;
            const bool whole = indexOpen(t, nullptr) && HasTags(t, Tags());
            ctx->errOff = savedOff;
            ctx->errOpen = savedIdxOpen;
            // Any code left by the index open, or a missing tag, triggers the rebuild.
            rebuild = ctx->errorCode != 0 || !whole;
        }
        if (rebuild) {
            // RebuildIndex returns nullptr with a code on failure, which the check below turns
            // into rc.
            t = RebuildIndex(ctx, t, path);
            rebuilt_ = true;
        }
    }
    ctx->autoOpen = savedAuto;
    ctx->safety = savedSafety;
    ctx->errOpen = savedErrOpen;
    // Without a handle and without a code, rc falls back to e4open.
    if (!t || ctx->errorCode != 0) {
        rc = ctx->errorCode != 0 ? ctx->errorCode : e4open;
        if (t) {
            const int code = ctx->errorCode;
            // The code is cleared while closing so the close itself is not failed by the error
            // state, then restored for the caller.
            ctx->errorCode = 0;
            tableClose(t);
            ctx->errorCode = code;
        }
        return nullptr;
    }
    return t;
}

bool CQuorvelTable::SetAsideLeftovers(const std::string& path, std::string& notice) {
    const std::string base = NormalizeSlashes(path);
    // Each existing leftover file is moved aside; the notice gets one heading and a line per file
    // moved.
    for (const char* ext : {"DBT", "MDX"}) {
        const std::string file = TableFileName(base, ext);
        if (!FileExists(file)) continue;
        const std::string aside = SetAside(file);
        // An empty name means the file could not be moved: the user is told and creating is
        // abandoned.
        if (aside.empty()) {
            ShowMessage(Format(QuorvelString(IDS_QV_TABLE_FILE_LEFT), PathForDisplay(base), PathForDisplay(file)),
                        MB_OK | MB_ICONSTOP);
            return false;
        }
        if (notice.empty()) notice = Format(QuorvelString(IDS_QV_TABLE_MADE_AGAIN), PathForDisplay(base));
        notice += "\n" + Format(QuorvelString(IDS_QV_TABLE_FILE_SET_ASIDE), PathForDisplay(file), PathForDisplay(aside));
    }
    return true;
}

TableHandle* CQuorvelTable::RebuildIndex(EngineContext* ctx, TableHandle* t, const std::string& path) {
    // The index is built on a fresh open in access mode 1; the caller's handle is closed here and
    // must not be used after this call.
    tableClose(t);
    ctx->errorCode = 0;
    const int savedAccess = ctx->accessMode;
    ctx->accessMode = 1;
    t = tableOpen(ctx, path);
    if (t) {
        // What is replaced stays beside the table.
        const std::string old = TableFileName(NormalizeSlashes(path), "MDX");
        // The old index file is kept as a backup before indexCreate replaces it.
        if (FileExists(old)) KeepBackup(old);
        indexCreate(t, nullptr, Tags());
        // The create's code is held while the error state is cleared for the close; only a
        // negative code is put back.
        const int code = ctx->errorCode;
        ctx->errorCode = 0;
        tableClose(t);
        if (code < 0) ctx->errorCode = code;
    }
    ctx->accessMode = savedAccess;
    ClearQuietCode(ctx);
    // A failed build returns nullptr with the negative code still in the context.
    if (ctx->errorCode != 0) return nullptr;
    // Reopened in the caller's access mode with the new index opened.
    t = tableOpen(ctx, path);
    if (t) indexOpen(t, nullptr);
    return t;
}

void CQuorvelTable::Close() {
    if (t_) tableClose(t_);
    t_ = nullptr;
}

int CQuorvelTable::BindColumn(TableHandle* t, FieldView& col, const char* name) {
    const int saved = t->ctx->errFieldName;
    // Field-name reports are off so a missing field only yields e4fieldName; col is set even to a
    // null field, which FeldText and SetText check for.
    t->ctx->errFieldName = 0;
    Field* f = tableField(t, name);
    t->ctx->errFieldName = saved;
    col.init(f);
    return f ? 0 : e4fieldName;
}

int CQuorvelTable::BindTag(TableHandle* t, TagRef& tag, const char* name) {
    // Any non-zero result of init becomes e4tagName.
    return tag.init(t, name) == 0 ? 0 : e4tagName;
}

const std::string& CQuorvelTable::FeldText(const FieldView& col) {
    // The text goes into one member buffer, so the returned reference changes on the next FeldText
    // call of the same object.
    text_.clear();
    Field* f = col.field();
    if (!t_ || !f) return text_;
    if (IsMemo(f)) {
        MemoFieldView memo(f);
        if (const char* p = memo.ptr()) text_.assign(p, memo.len());
        return text_;
    }
    if (const char* p = col.ptr()) text_.assign(p, col.len());
    while (!text_.empty() && (text_.back() == ' ' || text_.back() == '\0')) text_.pop_back();
    return text_;
}

int CQuorvelTable::SetText(FieldView& col, std::string_view text) {
    Field* f = col.field();
    if (!t_ || !f) return e4parmNull;
    const long rec = tableRecNo(t_);
    // A record number outside 1 to the record count (an empty table, or past the last record)
    // means there is no current record, so a blank one is appended; a positive append code becomes
    // e4append.
    if (rec < 1 || rec > tableRecCount(t_)) {
        int rc = tableAppendBlank(t_);
        if (rc != 0) return rc < 0 ? rc : e4append;
    }
    if (IsMemo(f)) {
        CMemoCol memo(f);
        return memo.assign(text.data(), text.size());
    }
    return col.assign(text.data(), text.size());
}

CAdressTab::~CAdressTab() {
    if (relation_) relateFree(relation_);
}

void CAdressTab::Forget() {
    // The context's close-all has taken the table; the relation goes with it.
    if (relation_) relateFree(relation_);
    relation_ = nullptr;
    CQuorvelTable::Forget();
}

int CAdressTab::Bind() {
    struct {
        FieldView* col;
        const char* name;
    } cols[] = {{&match, "MATCH"},         {&name1, "NAME1"},       {&name2, "NAME2"},
                {&name1Soun, "NAME1_SOUN"}, {&strasse, "STRASSE"},   {&plz, "PLZ"},
                {&ort, "ORT"},             {&land, "LAND"},         {&telefon, "TELEFON"},
                {&telefax, "TELEFAX"},     {&ansprech, "ANSPRECH"}, {&bemerkung, "BEMERKUNG"},
                {&email, "EMAIL"},         {&url, "URL"},           {&dummy, "DUMMY"},
                {&handy, "HANDY"}};
    // Stops at the first missing field with its code, leaving the remaining columns unbound.
    for (auto& c : cols)
        if (int rc = BindColumn(t_, *c.col, c.name); rc < 0) return rc;
    if (int rc = BindTag(t_, primary, "PRIMARY"); rc < 0) return rc;
    return BindTag(t_, sound, "SOUND");
}

void CAdressTab::AfterOpen() {
    // After a rebuild no tag is selected, so the table stays in record order.
    if (!rebuilt_) tableTagSelect(t_, primary.tag());
    if (relation_) relateFree(relation_);
    // A fresh relation is made for every open; the one of the previous handle is freed first.
    relation_ = relateInit(t_);
}

int CAdressTab::SetQuery(const std::string& query) {
    if (!relation_) return e4parmNull;
    return relateQuerySet(relation_, query.c_str());
}

int CAdressTab::SetSort(const std::string& sort) {
    if (!relation_) return e4parmNull;
    return relateSortSet(relation_, sort.empty() ? nullptr : sort.c_str());
}

int CBemerkTab::Bind() {
    if (int rc = BindColumn(t_, match, "MATCH"); rc < 0) return rc;
    return BindColumn(t_, bemerkung, "BEMERKUNG");
}

int CPlzOrtTab::Bind() {
    if (int rc = BindColumn(t_, plz, "PLZ"); rc < 0) return rc;
    if (int rc = BindColumn(t_, ort, "ORT"); rc < 0) return rc;
    if (int rc = BindColumn(t_, land, "LAND"); rc < 0) return rc;
    if (int rc = BindColumn(t_, geoh, "GEOH"); rc < 0) return rc;
    if (int rc = BindColumn(t_, hand, "HAND"); rc < 0) return rc;
    if (int rc = BindTag(t_, plzTag, "PLZ"); rc < 0) return rc;
    return BindTag(t_, keyOrt, "KEYORT");
}

void CPlzOrtTab::AfterOpen() { tableTagSelect(t_, plzTag.tag()); }

bool CPlzOrtTab::SeekPostcode(const std::string& postcode, std::string& key) {
    // The whole field is the key, so that "1234" does not find "12345".
    key = postcode.substr(0, std::min(postcode.size(), plz.len()));
    key.resize(plz.len(), ' ');
    // The PLZ tag is selected again because the seek depends on it, whatever order was set since.
    tableTagSelect(t_, plzTag.tag());
    return tableSeekN(t_, key.data(), int(key.size())) == 0;
}

int CPlzOrtTab::PlacesOfPostcode(const std::string& postcode, std::vector<std::string>& towns,
                                 std::string& town) {
    towns.clear();
    if (!t_) return 0;
    std::string key;
    if (SeekPostcode(postcode, key)) {
        // The seek has already put the first match in place; SeekNext then moves on while the next
        // record still has the same key.
        do {
            towns.push_back(FeldText(ort));
        } while (tableSeekNextN(t_, key.data(), int(key.size())) == 0);
    }
    // The first town is filled in only when the caller had none and the postcode found one.
    if (town.empty() && !towns.empty() && !postcode.empty()) {
        town = towns.front();
        return 1;
    }
    return 0;
}

long CPlzOrtTab::GeoHoehe(const std::string& postcode, const std::string& town, std::string* land) {
    if (postcode.empty() || !t_) return -99;
    if (land) land->clear();
    std::string key;
    if (!SeekPostcode(postcode, key)) return -99;
    do {
        // FeldText trims trailing blanks, so the comparison is against the town without padding
        // but with its case.
        if (FeldText(ort) == town) {
            const long height = long(geoh);
            if (land) *land = FeldText(this->land);
            return height;
        }
    } while (tableSeekNextN(t_, key.data(), int(key.size())) == 0);
    return -99;
}

int CPlzOrtTab::SetGeoHoehe(long height) {
    if (!t_ || !geoh.field()) return e4parmNull;
    const long rec = tableRecNo(t_);
    // Same rule as SetText: without a current record a blank one is appended first.
    if (rec < 1 || rec > tableRecCount(t_)) {
        int rc = tableAppendBlank(t_);
        if (rc != 0) return rc < 0 ? rc : e4append;
    }
    return fieldAssignLong(geoh.field(), height);
}
