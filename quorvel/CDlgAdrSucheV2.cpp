/*
 * Shows the address table as a read-only pick list in a combo box, previews the names, postcode
 * and town, and street of the line picked, can delete the picked line, and leaves the record
 * number taken in `chosen`. The constructor lays out the controls, runs CleanUpAddresses on the
 * table and fills the list; when the table cannot be used, the combo, delete and OK buttons are
 * disabled instead. recNos_ runs parallel to the combo's lines, so line i stands for record
 * recNos_[i]; Fill rebuilds both together, and Choose, DeleteChosen and Take all read through it.
 * initial_ holds the record Fill was given as the list's first, the fallback when OK is pressed
 * with no line picked.
 */
#include "quorvel/CDlgAdrSucheV2.h"

#include "dbase/data/Table.h"
#include "platform/wx/WxText.h"
#include "quorvel/AddressRecords.h"
#include "quorvel/AddressSearch.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/TableWrite.h"

#include <wx/combobox.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using namespace vx;

namespace {

enum : int { IDC_COMBO = 1061, IDC_NAME1 = 1042, IDC_NAME2 = 1043, IDC_PLZORT = 1223, IDC_STRASSE = 1044,
             IDC_LOESCHEN = 3 };
}

CDlgAdrSucheV2::CDlgAdrSucheV2(wxWindow* parent) : CVxtDialog(1540, parent, nullptr, 0) {
    SetTitle(QuorvelLabel(IDS_QV_TITLE_ADDRESS_PICK));
    auto* top = new wxBoxSizer(wxVERTICAL);
    combo_ = new wxComboBox(this, IDC_COMBO, wxEmptyString, wxDefaultPosition, wxSize(560, -1), 0, nullptr,
                            wxCB_READONLY);
    combo_->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
    top->Add(combo_, 0, wxEXPAND | wxALL, 6);
    for (int id : {IDC_NAME1, IDC_NAME2, IDC_PLZORT, IDC_STRASSE})
        top->Add(new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(400, -1)), 0, wxLEFT | wxRIGHT, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddDialogButton(this, row, 1, QuorvelString(IDS_QV_BTN_CONTINUE));
    AddDialogButton(this, row, IDC_LOESCHEN, QuorvelString(IDS_QV_BTN_DELETE));
    AddDialogButton(this, row, 2, QuorvelString(IDS_QV_BTN_CLOSE));
    AddDialogButton(this, row, kLibraryHelpCommand, QuorvelString(IDS_QV_BTN_HELP));
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 4);
    SetSizerAndFit(top);
    GreyHelpButton(this);

    // Usability is checked once before CleanUpAddresses and again after it, so a table the
    // clean-up left unusable is treated like one that never opened.
    usable_ = TableUsable(TheDatenbank().Adressen());
    if (usable_) {
        CAdressTab& table = *TheDatenbank().Adressen();
        CleanUpAddresses(table);
        usable_ = TableUsable(&table);
    }
    if (usable_) {
        Fill();
        // Until Take runs, chosen holds the same record as initial_.
        chosen = initial_;
    } else {
        // The casts give the initializer list one element type, since the enum and wxID_OK differ.
        for (int id : {int(IDC_COMBO), int(IDC_LOESCHEN), int(wxID_OK)})
            if (wxWindow* w = FindWindow(id)) w->Disable();
    }
    // Deleting keeps the dialog open: this handler runs before the base's end codes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteChosen(); }, IDC_LOESCHEN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Take(); }, wxID_OK);
    combo_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { Choose(e.GetSelection()); });
}

// The combo lines and recNos_ are cleared and appended in step, one record number per line, so a
// line index stays a valid index into recNos_.
void CDlgAdrSucheV2::Fill() {
    combo_->Clear();
    recNos_.clear();
    CAdressTab& table = *TheDatenbank().Adressen();
    long first = 0;
    FillPickList(table, [this](const std::string& line, long recNo) {
        combo_->Append(ToWx(line));
        recNos_.push_back(recNo);
        return true;
    }, &first);
    // A pack renumbers: the remembered first record follows, unless it went.
    if (initial_ != -1) initial_ = first;
    // After Clear no line is selected, so the preview is blanked.
    ShowPreview(false);
}

// Reads the table's current record, so the caller must move to it first, as Choose does.
void CDlgAdrSucheV2::ShowPreview(bool on) {
    CAdressTab& t = *TheDatenbank().Adressen();
    auto set = [&](int id, const std::string& text) {
        if (wxWindow* w = FindWindow(id)) w->SetLabel(ToWx(on ? text : std::string()));
    };
    set(IDC_NAME1, on ? t.FeldText(t.name1) : "");
    set(IDC_NAME2, on ? t.FeldText(t.name2) : "");
    std::string plzOrt;
    if (on) {
        plzOrt = t.FeldText(t.plz);
        // Postcode and town share one label, separated by a blank, e.g. "24103 Kiel".
        plzOrt += " " + t.FeldText(t.ort);
    }
    set(IDC_PLZORT, plzOrt);
    set(IDC_STRASSE, on ? t.FeldText(t.strasse) : "");
}

void CDlgAdrSucheV2::Choose(int line) {
    // Out-of-range lines, including -1 for no selection, are ignored.
    if (!usable_ || line < 0 || size_t(line) >= recNos_.size()) return;
    tableGo(TheDatenbank().Adressen()->Handle(), recNos_[size_t(line)]);
    ShowPreview(true);
}

// No picked line, or a record that cannot be reached, leaves the list and table as they are; the
// dialog stays open either way.
void CDlgAdrSucheV2::DeleteChosen() {
    const int line = combo_->GetSelection();
    if (!usable_ || line == wxNOT_FOUND || size_t(line) >= recNos_.size()) return;
    CAdressTab& table = *TheDatenbank().Adressen();
    const long recNo = recNos_[size_t(line)];
    if (tableGo(table.Handle(), recNo) != 0) return;
    if (const int rc = DeleteAddress(table); rc != 0) {
        SayWriteFailed(IDS_QV_ADDRESS_NOT_DELETED, table, rc);
        return;
    }
    if (recNo == initial_) initial_ = -1;
    // A pack failure re-checks the table and returns without refilling; on success the list is
    // rebuilt because a pack renumbers the records.
    if (PackWhenPossible(table) < 0) {
        usable_ = TableUsable(&table);
        return;
    }
    Fill();
    combo_->SetFocus();
}

// Example: with no line picked and initial_ at 1, chosen is 1; after the first record was deleted
// initial_ is -1 and chosen becomes 0, which CDlgAdrV2 treats as nothing chosen.
void CDlgAdrSucheV2::Take() {
    const int line = combo_->GetSelection();
    if (line != wxNOT_FOUND && size_t(line) < recNos_.size()) chosen = recNos_[size_t(line)];
    else chosen = initial_ > 0 ? initial_ : 0;
    if (IsModal()) EndModal(wxID_OK);
}
