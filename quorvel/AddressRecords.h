// The address book's columns as the library uses them, in one table: the
// forms build their rows from it and copy between record and form by it, the
// blank-record test and the search read it. A column added here is on the
// second form, stored, searched and keeps its record from the clean-up.
//
// And the writes of an address, as the forms and the clean-up make them in a
// table that other programs share: an address is appended whole, a record is
// changed or deleted under its lock and as the file holds it, so that no
// user's write is lost to another's.
#pragma once

#include "quorvel/QuorvelTables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class AddressRow : uint8_t {
    Edit,
    Memo,   // several lines
    Hidden, // carried, never shown
    Town,   // an edit in the first form, the combo box of places in the second
};

struct AddressBookColumn {
    const char* field; // in ADRESSE
    int control;       // its field in the forms
    unsigned label;    // string id
    // Typing stops here and never beyond the column's width; 0: at that
    // width (a memo: no limit).
    size_t limit;
    AddressRow row;
    // Only the second form shows it; the first leaves it as it is.
    bool secondFormOnly;
    // In the second form F4 on it opens a list.
    bool choice;
};

// Every column that holds an address, in the second form's order (the first
// form's are the same without those of the second form only). The phonetic
// code is not among them: it follows NAME1.
std::span<const AddressBookColumn> AddressBookColumns();
// Its index in AddressBookColumns(); the table has it.
size_t AddressBookColumnIndex(const char* field);
// Whether the form (the first, or the second) has the column.
bool OnForm(const AddressBookColumn& column, bool secondForm);
// A memo column, which holds a text of any length.
bool IsMemoColumn(const AddressBookColumn& column);

// One text per column of AddressBookColumns(), code page 1252.
using AddressTexts = std::vector<std::string>;

// The current record's texts; all empty without one. A memo's lines end in
// "\n" here, whatever the file holds; they are stored ending in CR LF.
AddressTexts ReadAddress(CAdressTab& table);

// Appends a new address whole (never a blank record that is filled after),
// with the phonetic code of its name, and flushes; the new record is
// current and not held afterwards. 0, 50 when another user held the append
// lock throughout, or the engine's code; nothing is appended then.
int AppendAddress(CAdressTab& table, const AddressTexts& texts);
// Writes the form's columns (secondForm: all) into the current record under
// its lock, over the record as the file holds it, with the phonetic code,
// and flushes. A record a colleague deleted meanwhile is live again: what
// the user stores is an address. 0, 50 or the engine's code; the record is
// then as it was in the file.
int StoreAddress(CAdressTab& table, const AddressTexts& texts, bool secondForm);
// Marks the current record deleted under its lock and flushes. 0, 50 or the
// engine's code; the record stays then.
int DeleteAddress(CAdressTab& table);

// Runs the library's clean-up of blank addresses as the forms do on opening:
// marks them deleted (MarkBlankAddresses) and packs when no one else has
// the table open. Negative when the table could not be opened again after
// a pack (its handle is then empty).
int CleanUpAddresses(CAdressTab& table);
