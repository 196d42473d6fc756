/*
 * Edits a project record (a number, an editor, a date, a recipient and a site address) in a dialog
 * whose controls are backed by the CWString cells of `projekt` or by the search cells. The
 * constructor builds the layout and binds the buttons and focus handlers. `OnInitDialog` then
 * shows the district controls, fills the editor list, defaults the date and number, and pushes the
 * record into the controls. Each button handler first calls `RefreshFields(true)` and stops if
 * that returns 0. It then fills `projekt` from the address book, the clipboard, an import file or
 * the district lookup, and redisplays it with `ShowRecord`. The two address tables tie each
 * project cell to its control and its address-book column for reading and for storing.
 */
#include "quorvel/CDlgProjekt.h"

#include "dbase/data/Table.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/Profile.h"
#include "platform/wx/WxText.h"
#include "quorvel/AddressRecords.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CDlgAdr.h"
#include "quorvel/CDlgAdrV2.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/ProjectImport.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/TableWrite.h"
#include "quorvel/fields/CMyComboBox.h"
#include "quorvel/fields/CParsedEdit.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <ctime>
#include <span>

using namespace vx;

namespace {

// `AddButton` maps this id to `wxID_HELP`, just as it maps 1 to `wxID_OK` and 2 to `wxID_CANCEL`.
constexpr int kHelpCommand = 32773;

enum class Kind { Edit, Combo };
// One label and control line of a group; `kind` chooses between a `CParsedEdit` and a
// `CMyComboBox`.
struct Row {
    int id;
    unsigned label;  // string id; 0 for the town beside its postcode
    Kind kind = Kind::Edit;
};

// A text of the recipient or the site and the address-book column that holds
// it, in the dialog's order.
struct AddressCell {
    CProjekt::Cell cell;
    int control; // 0: taken from the book, never shown here and so never stored from here
    const char* field; // one of AddressBookColumns()
};

// Twelve entries, of which ten have a control. `OnDatenbank` copies all twelve from the book,
// while `FitsAddressBook` and `AddToAddressBook` use only the ten.
const AddressCell kRecipientCells[] = {
    {CProjekt::EmpfName1, CDlgProjekt::IDC_E_NAME1, "NAME1"},
    {CProjekt::EmpfName2, CDlgProjekt::IDC_E_NAME2, "NAME2"},
    {CProjekt::EmpfStrasse, CDlgProjekt::IDC_E_STR, "STRASSE"},
    {CProjekt::EmpfPlz, CDlgProjekt::IDC_E_PLZ, "PLZ"},
    {CProjekt::EmpfOrt, CDlgProjekt::IDC_E_ORT, "ORT"},
    {CProjekt::EmpfAnsprech, CDlgProjekt::IDC_E_ANSPRECH, "ANSPRECH"},
    {CProjekt::EmpfTel, CDlgProjekt::IDC_E_TEL, "TELEFON"},
    {CProjekt::EmpfFax, CDlgProjekt::IDC_E_FAX, "TELEFAX"},
    {CProjekt::EmpfHandy, CDlgProjekt::IDC_E_HANDY, "HANDY"},
    {CProjekt::EmpfEmail, CDlgProjekt::IDC_E_EMAIL, "EMAIL"},
    {CProjekt::EmpfUrl, 0, "URL"},
    {CProjekt::Dummy, 0, "DUMMY"},
};
// The site has only these five texts, so taking a site from the book changes no other cell of the
// project.
const AddressCell kSiteCells[] = {
    {CProjekt::StdoName1, CDlgProjekt::IDC_S_NAME1, "NAME1"},
    {CProjekt::StdoName2, CDlgProjekt::IDC_S_NAME2, "NAME2"},
    {CProjekt::StdoStrasse, CDlgProjekt::IDC_S_STR, "STRASSE"},
    {CProjekt::StdoPlz, CDlgProjekt::IDC_S_PLZ, "PLZ"},
    {CProjekt::StdoOrt, CDlgProjekt::IDC_S_ORT, "ORT"},
};

// `true` selects the recipient table and `false` the site table; every address-book step goes
// through this choice.
std::span<const AddressCell> AddressCells(bool recipient) {
    if (recipient) return kRecipientCells;
    return kSiteCells;
}

// Typing stops at the width of the address-book column; a longer text from a
// project file stays whole until it is stored in the book.
size_t TypingLimit(int control) {
    // The first table holding the control decides. Controls in neither table, such as the number,
    // date, editor and search fields, get 0.
    for (bool recipient : {true, false})
        for (const AddressCell& c : AddressCells(recipient))
            if (c.control == control) return ColumnWidth(kAdresseFields, c.field);
    return 0;
}

// Removes every '&', so a label such as "&Name" reads "Name" in messages built from `fieldNames_`.
std::string WithoutMnemonic(std::string label) {
    std::erase(label, '&');
    return label;
}

// Prepares the cell for control `id` with `fields::KindAny` and all other settings zero; `Build`
// calls it before creating the control on that cell.
void InitCell(CWString& cell, int id) {
    cell.Init(uint16_t(id), 0, 0, 0, fields::KindAny, 0, 0, 0, 0, 0, 0, 0, false);
}

wxButton* AddButton(wxWindow* parent, wxSizer* row, int id, const std::string& label) {
    // Ids other than 1, 2 and `kHelpCommand` stay as they are, because the constructor binds its
    // handlers to those ids.
    const int wxId = id == 1 ? int(wxID_OK) : id == 2 ? int(wxID_CANCEL) : id == kHelpCommand ? int(wxID_HELP) : id;
    auto* button = new wxButton(parent, wxId, ToWx(label));
    row->Add(button, 0, wxALL, 3);
    return button;
}

} // namespace

// `Build` must run before the `Bind` and `FindWindow` calls below, since it creates every control
// they look up.
CDlgProjekt::CDlgProjekt(wxWindow* parent, const CProjekt& record)
    : CVxtDialog(IDD, parent, nullptr, 1), projekt(record) {
    // The field machinery works on the dialog's own `projekt` member, which the handlers and
    // `Finish` later fill.
    Fields().object = &projekt;
    Fields().checkStorable = true;
    SetTitle(QuorvelLabel(IDS_QV_TITLE_PROJECT));
    Build();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDatenbank(); }, IDC_DATENBANK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRecipientToDatabase(); }, IDC_E_TO_DB);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSiteToDatabase(); }, IDC_S_TO_DB);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTessivo(); }, IDC_TESSIVO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOrvisto(); }, IDC_ORVISTO);
    // Both overview buttons and the Ferolix button open the same district pick.
    for (int id : {int(IDC_PICK1), int(IDC_PICK2), int(IDC_FEROLIX)})
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnKehrPick(); }, id);
    // Focus events stay with their control: each search field watches its own.
    for (int id : {int(IDC_INDEX1), int(IDC_INDEX2), int(IDC_INDEX3), int(IDC_KDNR)}) {
        // The cast relies on `Build` creating all four ids as `CParsedEdit` text controls; the
        // customer field is an Edit row.
        auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        // `Skip` lets normal focus handling go on. `DiscardEdits` clears the modified flag, so
        // leaving the field again without typing starts no new search.
        edit->Bind(wxEVT_KILL_FOCUS, [this, edit](wxFocusEvent& e) {
            e.Skip();
            if (!edit->IsModified()) return;
            edit->DiscardEdits();
            // Deferred until the focus change has finished, because the search may rewrite the
            // contents of many fields.
            CallAfter([this] { OnSearchIndexChanged(); });
        });
    }
}

void CDlgProjekt::Build() {
    using C = CProjekt;
    // Maps a control id to the cell behind it; the customer number and the three index fields use
    // search cells, not project cells. Any id outside the switch yields null, so every row passed
    // to `group` must be listed here.
    auto cell = [this](int id) -> CWString* {
        switch (id) {
        case IDC_NUMMER: return &projekt.cells[C::Nummer];
        case IDC_BEARBEITER: return &projekt.cells[C::Bearbeiter];
        case IDC_DATUM: return &projekt.cells[C::Datum];
        case IDC_KDNR: return &kdnrSearch;
        case IDC_E_NAME1: return &projekt.cells[C::EmpfName1];
        case IDC_E_NAME2: return &projekt.cells[C::EmpfName2];
        case IDC_E_STR: return &projekt.cells[C::EmpfStrasse];
        case IDC_E_PLZ: return &projekt.cells[C::EmpfPlz];
        case IDC_E_ORT: return &projekt.cells[C::EmpfOrt];
        case IDC_E_ANSPRECH: return &projekt.cells[C::EmpfAnsprech];
        case IDC_E_TEL: return &projekt.cells[C::EmpfTel];
        case IDC_E_FAX: return &projekt.cells[C::EmpfFax];
        case IDC_E_HANDY: return &projekt.cells[C::EmpfHandy];
        case IDC_E_EMAIL: return &projekt.cells[C::EmpfEmail];
        case IDC_S_NAME1: return &projekt.cells[C::StdoName1];
        case IDC_S_NAME2: return &projekt.cells[C::StdoName2];
        case IDC_S_STR: return &projekt.cells[C::StdoStrasse];
        case IDC_S_PLZ: return &projekt.cells[C::StdoPlz];
        case IDC_S_ORT: return &projekt.cells[C::StdoOrt];
        case IDC_INDEX1: return &index1;
        case IDC_INDEX2: return &index2;
        case IDC_INDEX3: return &index3;
        }
        return nullptr;
    };
    // Builds one captioned box holding a two-column grid of label and control lines, and returns
    // the box.
    auto group = [&](wxSizer* into, int groupId, unsigned captionId, const std::vector<Row>& rows) {
        const std::string caption = QuorvelString(captionId);
        auto* box = new wxStaticBoxSizer(new wxStaticBox(this, groupId, ToWx(caption)), wxVERTICAL);
        auto* grid = new wxFlexGridSizer(2, 3, 6);
        grid->AddGrowableCol(1);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            // Postcode and town share one line.
            const bool pair = row.id == IDC_E_PLZ || row.id == IDC_S_PLZ;
            grid->Add(new wxStaticText(this, wxID_ANY, QuorvelLabel(row.label)), 0, wxALIGN_CENTER_VERTICAL);
            wxSizer* line = new wxBoxSizer(wxHORIZONTAL);
            for (size_t k = i; k <= (pair ? i + 1 : i); ++k) {
                CWString* value = cell(rows[k].id);
                InitCell(*value, rows[k].id);
                wxWindow* control;
                if (rows[k].kind == Kind::Combo) {
                    auto* combo = new CMyComboBox(value);
                    combo->Create(this, rows[k].id, wxDefaultPosition, wxSize(pair ? 220 : 280, -1), 0);
                    control = combo;
                } else {
                    auto* edit = new CParsedEdit(value);
                    edit->Create(this, rows[k].id, wxDefaultPosition, wxSize(pair ? 60 : 280, -1));
                    edit->SetLimitText(TypingLimit(rows[k].id));
                    control = edit;
                }
                // The town shares the label of its postcode.
                fieldNames_[rows[k].id] = caption + ", " + WithoutMnemonic(QuorvelString(row.label));
                // The postcode keeps its 60-pixel width, and only the town (220) or a single
                // control (280) stretches.
                line->Add(control, pair && k == i ? 0 : 1, wxRIGHT, 4);
                RegisterValue(value);
            }
            grid->Add(line, 1, wxEXPAND);
            if (pair) ++i;
        }
        box->Add(grid, 1, wxEXPAND | wxALL, 4);
        into->Add(box, 0, wxEXPAND | wxALL, 4);
        return box;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    group(left, 1278, IDS_QV_PRJ_EDITOR_GROUP,
          {{IDC_NUMMER, IDS_QV_PRJ_NUMBER}, {IDC_BEARBEITER, IDS_QV_PRJ_EDITOR, Kind::Combo},
           {IDC_DATUM, IDS_QV_PRJ_DATE}, {IDC_KDNR, IDS_QV_PRJ_CUSTOMER}});
    group(left, 1279, IDS_QV_PRJ_RECIPIENT_GROUP,
          {{IDC_E_NAME1, IDS_QV_PRJ_NAME1}, {IDC_E_NAME2, IDS_QV_PRJ_NAME2}, {IDC_E_STR, IDS_QV_PRJ_STREET},
           {IDC_E_PLZ, IDS_QV_PRJ_PLZ_TOWN}, {IDC_E_ORT, 0, Kind::Combo}, {IDC_E_ANSPRECH, IDS_QV_PRJ_CONTACT},
           {IDC_E_TEL, IDS_QV_PRJ_TELEPHONE}, {IDC_E_FAX, IDS_QV_PRJ_FAX}, {IDC_E_HANDY, IDS_QV_PRJ_MOBILE},
           {IDC_E_EMAIL, IDS_QV_PRJ_EMAIL}});
    auto* arrows = new wxBoxSizer(wxHORIZONTAL);
    AddButton(this, arrows, IDC_TO_SITE, "\xBB");
    AddButton(this, arrows, IDC_TO_RECIPIENT, "\xAB");
    AddButton(this, arrows, IDC_E_TO_DB, QuorvelString(IDS_QV_BTN_TO_DB));
    left->Add(arrows, 0, wxALIGN_CENTER);
    group(right, 1280, IDS_QV_PRJ_SITE_GROUP,
          {{IDC_S_NAME1, IDS_QV_PRJ_SITE_NAME1}, {IDC_S_NAME2, IDS_QV_PRJ_SITE_NAME2},
           {IDC_S_STR, IDS_QV_PRJ_SITE_STREET}, {IDC_S_PLZ, IDS_QV_PRJ_SITE_PLZ_TOWN}, {IDC_S_ORT, 0, Kind::Combo}});
    // The two "In Datenb." read alike: each stands under the address it stores.
    auto* siteButtons = new wxBoxSizer(wxHORIZONTAL);
    AddButton(this, siteButtons, IDC_S_TO_DB, QuorvelString(IDS_QV_BTN_TO_DB));
    right->Add(siteButtons, 0, wxALIGN_RIGHT | wxRIGHT, 4);
    auto* kehr =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_KEHR_CAPTION, QuorvelLabel(IDS_QV_PRJ_KANDREL_GROUP)), wxVERTICAL);
    auto* kehrGrid = new wxFlexGridSizer(2, 3, 6);
    const std::pair<int, int> indexRows[] = {{IDC_LABEL1, IDC_INDEX1}, {IDC_LABEL2, IDC_INDEX2}, {IDC_LABEL3, IDC_INDEX3}};
    const unsigned indexLabels[] = {IDS_QV_PRJ_INDEX_TOWN, IDS_QV_PRJ_INDEX_STREET, IDS_QV_PRJ_INDEX_HOUSE};
    // The index fields are built outside `group`, so they get no typing limit and no entry in
    // `fieldNames_`.
    for (size_t i = 0; i < 3; ++i) {
        kehrGrid->Add(new wxStaticText(this, indexRows[i].first, QuorvelLabel(indexLabels[i])), 0,
                      wxALIGN_CENTER_VERTICAL);
        CWString* value = cell(indexRows[i].second);
        InitCell(*value, indexRows[i].second);
        auto* edit = new CParsedEdit(value);
        edit->Create(this, indexRows[i].second, wxDefaultPosition, wxSize(200, -1));
        kehrGrid->Add(edit, 1, wxEXPAND);
        RegisterValue(value);
    }
    kehr->Add(kehrGrid, 0, wxEXPAND | wxALL, 4);
    auto* picks = new wxBoxSizer(wxHORIZONTAL);
    AddButton(this, picks, IDC_PICK1, QuorvelString(IDS_QV_BTN_OVERVIEW));
    kehr->Add(picks, 0);
    right->Add(kehr, 0, wxEXPAND | wxALL, 4);
    auto* others = new wxBoxSizer(wxHORIZONTAL);
    others->Add(new wxStaticText(this, IDC_ORV_CAPTION, QuorvelLabel(IDS_QV_PRJ_FROM_ORVISTO)), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 3);
    AddButton(this, others, IDC_ORVISTO, "Orvisto");
    AddButton(this, others, IDC_FEROLIX, "Ferolix");
    AddButton(this, others, IDC_PICK2, QuorvelString(IDS_QV_BTN_OVERVIEW));
    AddButton(this, others, IDC_TESSIVO, QuorvelString(IDS_QV_BTN_FROM_TESSIVO));
    right->Add(others, 0, wxALL, 2);
    columns->Add(left, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    AddButton(this, buttons, 1, QuorvelString(IDS_QV_BTN_CONTINUE));
    AddButton(this, buttons, IDC_DATENBANK, QuorvelString(IDS_QV_BTN_DATABASE));
    AddButton(this, buttons, kHelpCommand, QuorvelString(IDS_QV_BTN_HELP_KEY));
    AddButton(this, buttons, 2, QuorvelString(IDS_QV_BTN_CANCEL));
    top->Add(buttons, 0, wxALIGN_CENTER | wxBOTTOM, 4);
    SetSizerAndFit(top);
    GreyHelpButton(this);
    // Every district control starts hidden; `ShowKehrControls` reveals those that the district
    // mode needs when the dialog opens.
    for (int id : {int(IDC_FEROLIX), int(IDC_PICK1), int(IDC_PICK2), int(IDC_KEHR_CAPTION), int(IDC_ORV_CAPTION),
                   int(IDC_LABEL1), int(IDC_LABEL2), int(IDC_LABEL3), int(IDC_INDEX1), int(IDC_INDEX2),
                   int(IDC_INDEX3)})
        FindWindow(id)->Hide();
    // The help context comes from the profile and is 1 when no value is set.
    helpContext = Profile().GetInt("DLLHelpID", "Projekt", 1);
}

// Relies on `Build` creating `IDC_BEARBEITER` as a Combo row.
CMyComboBox* CDlgProjekt::EditorCombo() const { return dynamic_cast<CMyComboBox*>(FindWindow(IDC_BEARBEITER)); }

// The visibility, the editor list and the date and number defaults are set before the base init
// and `RefreshFields(false)`, so the controls show the completed record. `Layout` then accounts
// for the controls just shown.
bool CDlgProjekt::OnInitDialog() {
    ShowKehrControls();
    FillEditors();
    StartNewProject();
    CVxtDialog::OnInitDialog();
    RefreshFields(false);
    Layout();
    return true;
}

void CDlgProjekt::ShowKehrControls() {
    CKehrBezirk& kehr = TheQuorvelApp().KehrBezirk();
    const int mode = kehr.Mode();
    // Mode 3 adds Ferolix and relabels the caption. Any nonzero mode shows the second overview
    // button, and only mode 1 continues to the index group.
    if (mode == 3) {
        FindWindow(IDC_FEROLIX)->Show();
        FindWindow(IDC_ORV_CAPTION)->SetLabel(QuorvelLabel(IDS_QV_PRJ_FROM_FEROLIX));
        FindWindow(IDC_ORV_CAPTION)->Show();
    }
    if (mode != 0) FindWindow(IDC_PICK2)->Show();
    if (mode != 1) return;
    // A missing search index counts as 0, which gives the two-part layout with its labels
    // relabelled.
    threePartIndex_ = kehr.SuchIndex().value_or(0) == 2;
    for (int id : {int(IDC_KEHR_CAPTION), int(IDC_LABEL1), int(IDC_LABEL2), int(IDC_INDEX1), int(IDC_INDEX2),
                   int(IDC_PICK1)})
        FindWindow(id)->Show();
    if (threePartIndex_) {
        FindWindow(IDC_LABEL3)->Show();
        FindWindow(IDC_INDEX3)->Show();
    } else {
        FindWindow(IDC_LABEL1)->SetLabel(QuorvelLabel(IDS_QV_PRJ_RUNNING));
        FindWindow(IDC_LABEL2)->SetLabel(QuorvelLabel(IDS_QV_PRJ_NUMBER_SHORT));
    }
}

void CDlgProjekt::FillEditors() {
    CMyComboBox* combo = EditorCombo();
    // Reads entries 0, 1, 2 and so on until the first empty one, so a gap in the numbering ends
    // the list there.
    for (int i = 0;; ++i) {
        const std::string editor = Profile().GetString("Bearbeiter", Format("%d", i));
        if (editor.empty()) break;
        combo->AddItem(editor);
    }
    std::string& editor = projekt.Text(CProjekt::Bearbeiter);
    // A record without an editor takes the last one saved by `SaveEditor`.
    if (editor.empty()) editor = Profile().GetString("Bearbeiter", "Letzter");
}

// Acts only on a record with an empty date, so an existing project keeps both its date and its
// number.
void CDlgProjekt::StartNewProject() {
    std::string& date = projekt.Text(CProjekt::Datum);
    if (!date.empty()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // `tm_mon` counts from 0 and `tm_year` from 1900, hence the +1 and +1900, giving DD.MM.YYYY.
    date = Format("%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    if (Profile().GetInt("Projekt", "Nr", 0) == 0) return;
    const int next = Profile().GetInt("Projekt", "LfdNr", 0) + 1;
    // The counter is written to the profile at once, whether or not the dialog later ends with OK.
    Profile().WriteInt("Projekt", "LfdNr", next);
    projekt.Text(CProjekt::Nummer) = Format("%d", next);
}

// Returns -99 when the places table is missing or closed, and otherwise whatever `GeoHoehe` gives
// for the pair.
long CDlgProjekt::HeightOf(const std::string& plz, const std::string& ort) {
    CPlzOrtTab* places = TheDatenbank().Orte();
    if (!places || !places->IsOpen()) return -99;
    return places->GeoHoehe(plz, ort);
}

void CDlgProjekt::Finish() {
    // Any end other than code 1 goes straight to the base class without checks or saving.
    if (Fields().endCode != 1) {
        CVxtDialog::Finish();
        return;
    }
    // A 0 from `RefreshFields(true)` keeps the dialog open with nothing stored.
    if (RefreshFields(true) == 0) return;
    // A date that names no day would be printed as typed: the field says so.
    if (!fields::IsDateText(projekt.Text(CProjekt::Datum))) {
        ShowMessage(QuorvelString(IDS_QV_DATE_EXPECTED), MB_OK | MB_ICONEXCLAMATION);
        if (auto* date = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_DATUM))) {
            date->SetFocus();
            date->SelectAll();
        }
        return;
    }
    // The editor as typed: the combo's own field text keeps only its entries.
    const std::string editor = FromWx(EditorCombo()->GetValue());
    {
        // The heights are worked out from the texts just read back, so an edited postcode or town
        // is used.
        projekt.Text(CProjekt::Bearbeiter) = editor;
        projekt.recipientHeight = double(HeightOf(projekt.Text(CProjekt::EmpfPlz), projekt.Text(CProjekt::EmpfOrt)));
        projekt.siteHeight = double(HeightOf(projekt.Text(CProjekt::StdoPlz), projekt.Text(CProjekt::StdoOrt)));
        SaveEditor();
    }
    CVxtDialog::Finish();
    // Written again after the base `Finish`, so the record ends with the editor as typed.
    projekt.Text(CProjekt::Bearbeiter) = editor;
}

// An editor is known when any entry starts with it regardless of case; "ab" matches "Abc". When it
// is unknown, it is appended and the whole list is rewritten as entries 0 to n-1, which keeps
// `FillEditors` reading without gaps. "Letzter" is always updated.
void CDlgProjekt::SaveEditor() {
    const std::string& editor = projekt.Text(CProjekt::Bearbeiter);
    if (editor.empty()) return;
    CMyComboBox* combo = EditorCombo();
    bool known = false;
    for (unsigned i = 0; i < combo->GetCount() && !known; ++i) {
        const std::string item = combo->GetItemText(int(i));
        known = item.size() >= editor.size() && EqualNoCase(std::string_view(item).substr(0, editor.size()), editor);
    }
    if (!known) {
        combo->AddItem(editor);
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            Profile().WriteString("Bearbeiter", Format("%d", int(i)), combo->GetItemText(int(i)));
    }
    Profile().WriteString("Bearbeiter", "Letzter", editor);
}

// The combo's text is set separately after the refresh, so an editor that is not in the list still
// shows.
void CDlgProjekt::ShowRecord() {
    RefreshFields(false);
    EditorCombo()->SetFieldText(projekt.Text(CProjekt::Bearbeiter));
}

void CDlgProjekt::OnDatenbank() {
    if (RefreshFields(true) == 0) return;
    CDlgAdrV2 book(this);
    const int result = CDlgAdr::ResultCode(book.ShowModal());
    CAdressTab* tab = TheDatenbank().Adressen();
    // Result 1058 takes the chosen address as the recipient and 4 as the site. Any other result,
    // or a missing or closed table, leaves the record unchanged.
    if ((result != 1058 && result != 4) || !tab || !tab->IsOpen()) return;
    const bool recipient = result == 1058;
    for (const AddressCell& c : AddressCells(recipient))
        projekt.Text(c.cell) = tab->FeldText(FieldView(tab->Handle(), c.field));
    if (recipient)
        projekt.recipientHeight = double(HeightOf(projekt.Text(CProjekt::EmpfPlz), projekt.Text(CProjekt::EmpfOrt)));
    else
        projekt.siteHeight = double(HeightOf(projekt.Text(CProjekt::StdoPlz), projekt.Text(CProjekt::StdoOrt)));
    ShowRecord();
    FindWindow(recipient ? IDC_E_NAME1 : IDC_S_NAME1)->SetFocus();
}

// Checks each shown cell whose column exists against that column's width and stops at the first
// one `SaysAddressWouldBeCut` reports. The table must be open, and `AddToAddressBook` checks this
// before calling.
bool CDlgProjekt::FitsAddressBook(bool recipient) {
    CAdressTab* tab = TheDatenbank().Adressen();
    for (const AddressCell& c : AddressCells(recipient)) {
        if (c.control == 0) continue;
        const FieldView column(tab->Handle(), c.field);
        if (column.isValid() &&
            SaysAddressWouldBeCut(this, c.control, fieldNames_[c.control], projekt.Text(c.cell), column.len()))
            return false;
    }
    return true;
}

// Returns -1 when the table is not usable, the refresh fails or a text would be cut; otherwise it
// returns the code of `AppendAddress`, where 0 means stored.
int CDlgProjekt::AddToAddressBook(bool recipient) {
    CDatenbank& db = TheDatenbank();
    CAdressTab* tab = db.Adressen();
    if (db.Fehler() || !tab || !tab->IsOpen()) {
        ShowMessage(QuorvelString(IDS_QV_DB_OPEN_ERROR), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (RefreshFields(true) == 0) return -1;
    // The book keeps an address whole or not at all.
    if (!FitsAddressBook(recipient)) return -1;
    // One text per book column, so columns the address does not fill, such as URL, stay empty.
    AddressTexts texts(AddressBookColumns().size());
    for (const AddressCell& c : AddressCells(recipient))
        if (c.control != 0) texts.at(AddressBookColumnIndex(c.field)) = projekt.Text(c.cell);
    // Appended whole and flushed: a full disk shows now, and the dialog keeps the texts for the next try.
    const int rc = AppendAddress(*tab, texts);
    if (rc != 0) SayWriteFailed(IDS_QV_ADDRESS_NOT_STORED, *tab, rc);
    return rc;
}

void CDlgProjekt::OnRecipientToDatabase() { AddToAddressBook(true); }
void CDlgProjekt::OnSiteToDatabase() { AddToAddressBook(false); }

void CDlgProjekt::OnTessivo() {
    if (RefreshFields(true) == 0) return;
    // Reads the import from the temp directory and redisplays only when the import reports
    // success.
    if (ImportAdressAbsFile(TempDir(), projekt)) ShowRecord();
}

// Returns false when the clipboard cannot be opened, holds no Unicode text or cannot be read. Text
// longer than 64 × 1024 = 65,536 characters is cut to that length.
bool CDlgProjekt::ClipboardText(std::string& text) {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = FromWx(data.GetText().Left(64 * 1024));
    return true;
}

void CDlgProjekt::OnOrvisto() {
    std::string text;
    if (RefreshFields(true) == 0) return;
    const bool got = ClipboardText(text);
    // The import works on a copy, so a failed parse leaves `projekt` as it was.
    CProjekt taken = projekt;
    if (!got || !ImportOrvistoText(text, taken)) {
        ShowMessage(QuorvelString(IDS_QV_ORVISTO_MISSING), MB_OK | MB_ICONINFORMATION);
        return;
    }
    projekt = taken;
    ShowRecord();
}

// The nine entries go, in order, to the recipient's two names, street and town, the site's two
// names, street and town, and the number. Each town cell is then passed with its postcode cell to
// `SplitAtFirstBlank`.
void CDlgProjekt::TakeKehrAddress(const std::array<std::string, 9>& b) {
    using C = CProjekt;
    const C::Cell cells[] = {C::EmpfName1, C::EmpfName2, C::EmpfStrasse, C::EmpfOrt, C::StdoName1,
                             C::StdoName2, C::StdoStrasse, C::StdoOrt, C::Nummer};
    for (size_t i = 0; i < 9; ++i) projekt.Text(cells[i]) = b[i];
    SplitAtFirstBlank(projekt.Text(C::EmpfPlz), projekt.Text(C::EmpfOrt));
    SplitAtFirstBlank(projekt.Text(C::StdoPlz), projekt.Text(C::StdoOrt));
    ShowRecord();
}

void CDlgProjekt::OnSearchIndexChanged() {
    CKehrBezirk& kehr = TheQuorvelApp().KehrBezirk();
    if (!kehr.IsLoaded()) return;
    if (RefreshFields(true) == 0) return;
    std::string first = index1.text;
    // In mode 2 the customer number replaces the first index, with only its first comma turned
    // into a dot; "12,5" becomes "12.5".
    if (kehr.Mode() == 2) {
        first = kdnrSearch.text;
        if (const size_t comma = first.find(','); comma != std::string::npos) first[comma] = '.';
    }
    // When the lookup finds no address, the record stays unchanged.
    if (auto address = kehr.GetAdresse(first, index2.text, index3.text)) TakeKehrAddress(*address);
}

// The district's own pick dialog chooses the address; when nothing is picked, the record is left
// as it is.
void CDlgProjekt::OnKehrPick() {
    CKehrBezirk& kehr = TheQuorvelApp().KehrBezirk();
    if (!kehr.IsLoaded()) return;
    if (RefreshFields(true) == 0) return;
    if (auto address = kehr.GetAdresseDLG()) TakeKehrAddress(*address);
}
