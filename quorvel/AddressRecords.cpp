#include "quorvel/AddressRecords.h"

#include "dbase/data/Field.h"
#include "dbase/data/Table.h"
#include "quorvel/AddressSearch.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/RemarkRecords.h"
#include "quorvel/Soundex.h"
#include "quorvel/TableWrite.h"

#include <cstring>

using namespace vx;

namespace {

// Control ids of the second form's own fields.
enum : int { IDC_MATCH = 1061, IDC_HANDY = 1063, IDC_EMAIL = 1059, IDC_URL = 1060, IDC_DUMMY = 1062 };

// E-mail and web address have no length of their own: their column's width holds.
const AddressBookColumn kColumns[] = {
    {"MATCH", IDC_MATCH, IDS_QV_LBL_MATCHCODE, 10, AddressRow::Edit, true, true},
    {"NAME1", 1042, IDS_QV_LBL_NAME1, 50, AddressRow::Edit, false, false},
    {"NAME2", 1043, IDS_QV_LBL_NAME2, 50, AddressRow::Edit, false, false},
    {"STRASSE", 1044, IDS_QV_LBL_STREET, 50, AddressRow::Edit, false, false},
    {"PLZ", 1045, IDS_QV_LBL_PLZ, 5, AddressRow::Edit, false, true},
    {"ORT", 1046, IDS_QV_LBL_TOWN, 50, AddressRow::Town, false, true},
    {"LAND", 1047, IDS_QV_LBL_LAND, 50, AddressRow::Edit, false, false},
    {"TELEFON", 1048, IDS_QV_LBL_TELEPHONE, 20, AddressRow::Edit, false, false},
    {"TELEFAX", 1049, IDS_QV_LBL_FAX, 20, AddressRow::Edit, false, false},
    {"HANDY", IDC_HANDY, IDS_QV_LBL_MOBILE, 15, AddressRow::Edit, true, false},
    {"ANSPRECH", 1050, IDS_QV_LBL_CONTACT, 50, AddressRow::Edit, false, false},
    {"EMAIL", IDC_EMAIL, IDS_QV_LBL_EMAIL, 0, AddressRow::Edit, true, false},
    {"URL", IDC_URL, IDS_QV_LBL_WEB, 0, AddressRow::Edit, true, false},
    {"BEMERKUNG", 1051, IDS_QV_LBL_REMARK, 250, AddressRow::Memo, false, false},
    {"DUMMY", IDC_DUMMY, IDS_QV_LBL_DISCOUNT_GROUP, 0, AddressRow::Hidden, true, false},
};

// Writes the texts of the columns the form has (all for the second) into
// the record buffer, with the phonetic code of the name.
int WriteColumns(CAdressTab& table, const AddressTexts& texts, bool secondForm) {
    TableHandle* t = table.Handle();
    const auto columns = AddressBookColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!OnForm(columns[i], secondForm)) continue;
        Field* f = tableField(t, columns[i].field);
        if (!f) return e4fieldName;
        const std::string& text = i < texts.size() ? texts[i] : std::string();
        int rc = 0;
        if (IsMemoColumn(columns[i])) {
            // Line ends as the remark store keeps them.
            const std::string stored = ToStoredBreaks(text);
            CMemoCol memo(f);
            rc = memo.assign(stored.data(), stored.size());
        } else {
            rc = FieldView(f).assign(text.data(), text.size());
        }
        if (rc < 0) return rc;
    }
    const size_t name1 = AddressBookColumnIndex("NAME1");
    const std::string code = SoundexCode(name1 < texts.size() ? texts[name1] : std::string());
    return table.name1Soun.assign(code.data(), code.size());
}

// Takes the lock of the current record, trying as often as kRecordLockTries says.
int LockCurrent(TableHandle* t) {
    EngineContext* ctx = t->ctx;
    const int saved = ctx->lockAttempts;
    ctx->lockAttempts = kRecordLockTries;
    const int rc = tableLock(t, tableRecNo(t));
    ctx->lockAttempts = saved;
    return rc;
}

// Lets go of the current record's lock, whatever the unlock-auto mode.
void ReleaseCurrent(TableHandle* t) {
    EngineContext* ctx = t->ctx;
    const int saved = ctx->unlockAuto;
    ctx->unlockAuto = 1;
    tableUnlockRecord(t, tableRecNo(t));
    ctx->unlockAuto = saved;
}

} // namespace

std::span<const AddressBookColumn> AddressBookColumns() {
    return kColumns;
}

size_t AddressBookColumnIndex(const char* field) {
    for (size_t i = 0; i < std::size(kColumns); ++i)
        if (std::strcmp(kColumns[i].field, field) == 0) return i;
    return std::size(kColumns);
}

bool OnForm(const AddressBookColumn& column, bool secondForm) {
    return secondForm || !column.secondFormOnly;
}

bool IsMemoColumn(const AddressBookColumn& column) {
    for (const FieldInfo* f = kAdresseFields; f->name; ++f)
        if (std::strcmp(f->name, column.field) == 0) return f->type == 'M';
    return false;
}

AddressTexts ReadAddress(CAdressTab& table) {
    AddressTexts texts(AddressBookColumns().size());
    TableHandle* t = table.Handle();
    if (!t) return texts;
    const long rec = tableRecNo(t);
    if (rec < 1 || rec > tableRecCount(t) || tableEof(t)) return texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = table.FeldText(FieldView(t, AddressBookColumns()[i].field));
        if (IsMemoColumn(AddressBookColumns()[i])) texts[i] = ToEditBreaks(texts[i]);
    }
    return texts;
}

int AppendAddress(CAdressTab& table, const AddressTexts& texts) {
    TableHandle* t = table.Handle();
    if (!t) return e4parmNull;
    const int rc = WriteQuietly(t->ctx, [&] {
        // Filled before it is appended: a colleague's clean-up never sees it blank.
        int rc = tableAppendStart(t, false);
        if (rc == 0) rc = tableBlank(t);
        if (rc == 0) rc = WriteColumns(table, texts, true);
        if (rc == 0) rc = tableAppend(t);
        if (rc == 0) rc = tableFlush(t);
        return rc;
    });
    if (tableRecNo(t) > 0) ReleaseCurrent(t);
    if (rc != 0) {
        // Nothing of it stays in the buffer to be written later.
        tableChanged(t, 0);
        if (tableRecNo(t) <= 0) tableGoEof(t);
    }
    return rc;
}

int StoreAddress(CAdressTab& table, const AddressTexts& texts, bool secondForm) {
    TableHandle* t = table.Handle();
    if (!t) return e4parmNull;
    const long rec = tableRecNo(t);
    if (rec < 1 || rec > tableRecCount(t)) return r4entry;
    const int rc = WriteQuietly(t->ctx, [&] {
        int rc = LockCurrent(t);
        // Locked, the record is read from the file: a colleague's columns
        // that the first form does not show stay as the colleague left them.
        if (rc == 0) rc = tableGo(t, rec);
        if (rc == 0) {
            tableRecord(t)[0] = ' ';
            rc = tableChanged(t, 1) < 0 ? e4codeBase : 0;
        }
        if (rc == 0) rc = WriteColumns(table, texts, secondForm);
        if (rc == 0) rc = tableFlush(t);
        return rc;
    });
    if (rc != 0) {
        // The record is left as the file holds it; the form keeps the texts.
        tableChanged(t, 0);
        WriteQuietly(t->ctx, [&] { return tableGo(t, rec); });
    }
    ReleaseCurrent(t);
    return rc;
}

int DeleteAddress(CAdressTab& table) {
    TableHandle* t = table.Handle();
    if (!t) return e4parmNull;
    const long rec = tableRecNo(t);
    EngineContext* ctx = t->ctx;
    const int rc = WriteQuietly(ctx, [&] {
        const int saved = ctx->lockAttempts;
        ctx->lockAttempts = kRecordLockTries;
        int rc = tableDelete(t);
        ctx->lockAttempts = saved;
        if (rc == 0) rc = tableFlush(t);
        return rc;
    });
    if (rc != 0) {
        tableChanged(t, 0);
        if (rec > 0) WriteQuietly(ctx, [&] { return tableGo(t, rec); });
    }
    if (rec > 0) ReleaseCurrent(t);
    return rc;
}

int CleanUpAddresses(CAdressTab& table) {
    if (MarkBlankAddresses(table) > 0) return PackWhenPossible(table);
    return PackIfPending(table);
}
