/*
 * Address-book dialog that shows one record of the address table at a time and lets the user edit,
 * create, delete, search for and step through records. Build lays out one cell per column of
 * AddressBookColumns(), so cells_[i] always belongs to columns[i]. RecordToDialog and the store
 * functions move texts between those cells and the current record. A new entry lives only in the
 * cells until it is saved, and it is then appended. Every handler first checks usable_; Refuse
 * sets it to false and leaves only Cancel working.
 */
#include "quorvel/CDlgAdr.h"

#include "dbase/data/Table.h"
#include "platform/MessageService.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/AddressRecords.h"
#include "quorvel/CDlgAdrSuche.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/RecordWalk.h"
#include "quorvel/TableWrite.h"
#include "quorvel/fields/CMyComboBox.h"
#include "quorvel/fields/CParsedEdit.h"
#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace vx;

namespace {

// Button and group IDs; Build binds each button ID to its handler.
enum : int { IDC_NEU = 1052, IDC_LOESCH = 1053, IDC_PREV = 1054, IDC_NEXT = 1055, IDC_SUCHE = 1056,
             IDC_SAVE = 1057, IDC_EMPFAENGER = 1058, IDC_STANDORT = 4, IDC_GROUP = 1282 };

// Shows the Quorvel string with this ID in an information box.
void Say(unsigned id) { ShowMessage(QuorvelString(id), MB_OK | MB_ICONINFORMATION); }

// Memo columns take their own limit. Other columns take the field width, or the smaller of width
// and limit when a limit is set: for a width of 30, a limit of 0 gives 30 and a limit of 20 gives
// 20.
size_t TypingLimit(const AddressBookColumn& column) {
    if (IsMemoColumn(column)) return column.limit;
    const size_t width = ColumnWidth(kAdresseFields, column.field);
    return column.limit ? std::min(column.limit, width) : width;
}

} // namespace

// Template 176 uses the first form. Build splits the ten buttons into two rows of five.
CDlgAdr::CDlgAdr(wxWindow* parent) : CDlgAdr(parent, 176, false) {
    Build({{IDC_EMPFAENGER, QuorvelString(IDS_QV_BTN_RECIPIENT)}, {IDC_STANDORT, QuorvelString(IDS_QV_BTN_SITE)},
           {kLibraryHelpCommand, QuorvelString(IDS_QV_BTN_HELP)}, {2, QuorvelString(IDS_QV_BTN_CANCEL)},
           {IDC_NEU, QuorvelString(IDS_QV_BTN_NEW)}, {IDC_LOESCH, QuorvelString(IDS_QV_BTN_REMOVE)},
           {IDC_SAVE, QuorvelString(IDS_QV_BTN_UPDATE)}, {IDC_SUCHE, QuorvelString(IDS_QV_BTN_SEARCH)},
           {IDC_PREV, "&<"}, {IDC_NEXT, "&>"}});
}

CDlgAdr::CDlgAdr(wxWindow* parent, int templateId, bool secondForm)
    : CVxtDialog(templateId, parent, nullptr, 1), secondForm_(secondForm) {
    Fields().object = this;
    Fields().checkStorable = true;
    SetTitle(QuorvelLabel(IDS_QV_TITLE_ADDRESSES));
    // Whether the table can be used is decided once here; if it is unusable, OnInitDialog refuses
    // the dialog.
    usable_ = TableUsable(Tab());
}

// Finds the cell that belongs to the field through its column's index.
CWString& CDlgAdr::Cell(const char* field) { return cells_.at(AddressBookColumnIndex(field)); }

// On the second form the town row uses the combo box rather than the column's own control.
int CDlgAdr::ControlOf(const AddressBookColumn& column) const {
    return secondForm_ && column.row == AddressRow::Town ? kTownCombo : column.control;
}

// Collects every cell in column order, including cells whose columns are not on the form.
AddressTexts CDlgAdr::Texts() const {
    AddressTexts texts;
    for (const CWString& cell : cells_) texts.push_back(cell.text);
    return texts;
}

void CDlgAdr::InitCell(CWString& cell, int id, uint16_t flags) {
    cell.Init(uint16_t(id), 0, 0, flags, fields::KindAny, 0, 0, 0, 0, 0, 0, 0, false);
}

// Columns that are not on this form are skipped, but their cells keep their index. Hidden rows are
// laid out and registered, then hidden, so they still take part in the value handling.
void CDlgAdr::Build(const std::vector<Button>& buttons) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, QuorvelLabel(IDS_QV_GROUP_ADDRESSES)), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 3, 6);
    grid->AddGrowableCol(1);
    const auto columns = AddressBookColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const AddressBookColumn& column = columns[i];
        if (!OnForm(column, secondForm_)) continue;
        CWString& cell = cells_[i];
        const int id = ControlOf(column);
        auto* label = new wxStaticText(this, wxID_ANY, QuorvelLabel(column.label));
        wxWindow* control = nullptr;
        // The choice flag is set only on the second form.
        InitCell(cell, id, secondForm_ && column.choice ? fields::FlagChoice : 0);
        if (id == kTownCombo) {
            auto* combo = new CMyComboBox(&cell);
            combo->Create(this, id, wxDefaultPosition, wxSize(320, -1), 0);
            // The typing limit reaches the combo through its text control, when it has one.
            if (wxTextCtrl* text = combo->GetTextCtrl()) text->SetMaxLength(TypingLimit(column));
            townControl_ = combo;
            control = combo;
        } else {
            auto* edit = new CParsedEdit(&cell);
            const bool memo = column.row == AddressRow::Memo;
            edit->Create(this, id, wxDefaultPosition, wxSize(320, memo ? 60 : -1), memo ? wxTE_MULTILINE : 0);
            edit->SetLimitText(TypingLimit(column));
            control = edit;
        }
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
        if (column.row == AddressRow::Hidden) {
            label->Hide();
            control->Hide();
        }
        RegisterValue(&cell);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 4);
    top->Add(box, 1, wxEXPAND | wxALL, 6);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < buttons.size(); ++i)
        AddDialogButton(this, i < buttons.size() / 2 ? row1 : row2, buttons[i].id, buttons[i].label);
    top->Add(row1, 0, wxALIGN_CENTER);
    top->Add(row2, 0, wxALIGN_CENTER | wxBOTTOM, 4);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNeu(); }, IDC_NEU);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, IDC_SAVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); }, IDC_NEXT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrev(); }, IDC_PREV);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, IDC_LOESCH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, IDC_SUCHE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(IDC_EMPFAENGER); }, IDC_EMPFAENGER);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(IDC_STANDORT); }, IDC_STANDORT);
    GreyHelpButton(this);
}

// Maps OK to 1 and Cancel to 2; any other code, such as one given to EndWith, passes through
// unchanged.
int CDlgAdr::ResultCode(int modalResult) {
    if (modalResult == wxID_OK) return 1;
    if (modalResult == wxID_CANCEL) return 2;
    return modalResult;
}

CAdressTab* CDlgAdr::Tab() const { return TheDatenbank().Adressen(); }

CParsedEdit* CDlgAdr::Edit(int id) const { return dynamic_cast<CParsedEdit*>(FindWindow(id)); }

// True only when the table is usable and open and the current record number lies within 1 and the
// record count without being at end of file.
bool CDlgAdr::OnRecord() const {
    CAdressTab* tab = Tab();
    if (!usable_ || !tab || !tab->Handle()) return false;
    TableHandle* t = tab->Handle();
    const long rec = tableRecNo(t);
    return rec >= 1 && rec <= tableRecCount(t) && !tableEof(t);
}

bool CDlgAdr::OnInitDialog() {
    CVxtDialog::OnInitDialog();
    if (!usable_) {
        Refuse();
        return true;
    }
    // Empty addresses an aborted "&Neu" once left behind are no addresses.
    CleanUpAddresses(*Tab());
    if (!Tab()->IsOpen()) {
        usable_ = TableUsable(Tab());
        Refuse();
        return true;
    }
    // A negative record count is an engine error, so the dialog then stays where it is instead of
    // moving to the first live record.
    if (tableRecCount(Tab()->Handle()) >= 0) GoFirstLive(Tab()->Handle());
    ShowRecord();
    return true;
}

void CDlgAdr::Refuse() {
    usable_ = false;
    // Nothing here may reach a table that is not there.
    for (wxWindow* child : GetChildren())
        if (child->GetId() != wxID_CANCEL) child->Disable();
    // With every other control disabled nothing would have the keyboard, and
    // Escape would reach no one.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetFocus();
}

void CDlgAdr::RecordToDialog() {
    // When no record is shown, every form cell is cleared; cells of columns that are not on the
    // form keep their text.
    const AddressTexts texts = ShowsRecord() ? ReadAddress(*Tab()) : AddressTexts(cells_.size());
    const auto columns = AddressBookColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (OnForm(columns[i], secondForm_)) cells_[i].text = texts[i];
}

// Writes the cells over the current record and reports any failure to the user before returning
// its code.
int CDlgAdr::DialogToRecord() {
    const int rc = StoreAddress(*Tab(), Texts(), secondForm_);
    if (rc != 0) SayWriteFailed(IDS_QV_ADDRESS_NOT_STORED, *Tab(), rc);
    return rc;
}

void CDlgAdr::ShowRecord() {
    if (!usable_) return;
    RecordToDialog();
    RefreshFields(false);
}

void CDlgAdr::ShowCell(CWString& cell) { FieldWindow().SetControlText(cell.valueId, cell.text); }

void CDlgAdr::OnNeu() {
    if (!usable_) return;
    // The record is appended at "S&peich": leaving without it stores nothing.
    newEntry_ = true;
    ShowRecord();
    if (wxWindow* neu = FindWindow(IDC_NEU)) neu->Disable();
    // Focus goes to the control with ID 1042.
    if (wxWindow* first = FindWindow(1042)) first->SetFocus();
}

void CDlgAdr::LeaveNewEntry() {
    newEntry_ = false;
    if (wxWindow* neu = FindWindow(IDC_NEU)) neu->Enable();
}

// Checks every registered string value, not only the address cells.
bool CDlgAdr::EntryEmpty() {
    for (const CWerte* value : Fields().values)
        if (const auto* cell = dynamic_cast<const CWString*>(value); cell && !cell->text.empty()) return false;
    return true;
}

bool CDlgAdr::StoreNewEntry() {
    if (const int rc = AppendAddress(*Tab(), Texts()); rc != 0) {
        SayWriteFailed(IDS_QV_ADDRESS_NOT_STORED, *Tab(), rc);
        return false;
    }
    LeaveNewEntry();
    return true;
}

// Checks each column on the form that is not a memo and exists in the table. The first column
// whose text would be cut stops the save once SaysAddressWouldBeCut has reported it.
bool CDlgAdr::FitsColumns() {
    const auto columns = AddressBookColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!OnForm(columns[i], secondForm_) || IsMemoColumn(columns[i])) continue;
        const vx::FieldView column(Tab()->Handle(), columns[i].field);
        if (!column.isValid()) continue;
        const int id = ControlOf(columns[i]);
        const std::string name = FromWx(LabelOf(FindWindow(id)));
        if (SaysAddressWouldBeCut(this, id, name, cells_[i].text, column.len())) return false;
    }
    return true;
}

void CDlgAdr::OnSave() {
    if (!usable_) return;
    // A return of 0 from RefreshFields(true) ends the save before anything is written.
    if (RefreshFields(true) == 0 || !FitsColumns()) return;
    // A new entry, or a form with no current record, is appended; otherwise the current record is
    // overwritten.
    if (newEntry_ || !OnRecord()) {
        // An empty form is no address.
        if (EntryEmpty() || !StoreNewEntry()) return;
    } else if (DialogToRecord() != 0) {
        return;
    }
    if (wxWindow* neu = FindWindow(IDC_NEU)) neu->Enable();
}

void CDlgAdr::OnNext() {
    if (!usable_) return;
    LeaveNewEntry();
    // At the end of the table the message is shown, and the record that remains current is shown
    // again.
    if (NextLive(Tab()->Handle())) Say(IDS_QV_LAST_RECORD);
    ShowRecord();
}

void CDlgAdr::OnPrev() {
    if (!usable_) return;
    LeaveNewEntry();
    if (PreviousLive(Tab()->Handle())) Say(IDS_QV_FIRST_RECORD);
    ShowRecord();
}

void CDlgAdr::OnDelete() {
    if (!usable_) return;
    if (newEntry_) {
        // Nothing of a new entry is in the table yet.
        LeaveNewEntry();
        GoFirstLive(Tab()->Handle());
        ShowRecord();
        return;
    }
    if (!OnRecord()) return;
    if (const int rc = DeleteAddress(*Tab()); rc != 0) {
        SayWriteFailed(IDS_QV_ADDRESS_NOT_DELETED, *Tab(), rc);
        // The record as the file holds it.
        ShowRecord();
        return;
    }
    // Packing may close the table, in which case the dialog refuses further use.
    PackWhenPossible(*Tab());
    if (!Tab()->IsOpen()) {
        usable_ = TableUsable(Tab());
        Refuse();
        return;
    }
    GoFirstLive(Tab()->Handle());
    ShowRecord();
}

void CDlgAdr::OnSearch() {
    if (!usable_) return;
    CDlgAdrSuche search(this);
    // A chosen value of -1 means that no record was picked.
    if (search.ShowModal() != wxID_OK || search.chosen == -1) return;
    LeaveNewEntry();
    tableGo(Tab()->Handle(), search.chosen);
    if (wxWindow* first = FindWindow(1042)) first->SetFocus();
    ShowRecord();
}

void CDlgAdr::EndWith(int code) {
    if (usable_ && newEntry_) {
        // The caller takes the current record: a new entry must be one first,
        // and an empty one gives an empty address.
        if (RefreshFields(true) == 0) return;
        // An empty new entry moves the table to end of file, so the caller finds no current
        // record.
        if (EntryEmpty()) tableGoEof(Tab()->Handle());
        else if (!FitsColumns() || !StoreNewEntry()) return;
    }
    Fields().endCode = code;
    Finish();
}

bool CDlgAdr::OnFieldMessage(FieldEvent& event) {
    if (event.message != fieldmsg::NavigationKey) return false;
    // 0x21 steps back and 0x22 steps forward; any other navigation key is still marked as handled.
    if (event.wParam == 0x21) OnPrev();
    else if (event.wParam == 0x22) OnNext();
    event.result = 1;
    return true;
}
