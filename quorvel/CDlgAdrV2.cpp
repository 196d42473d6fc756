/*
 * Adds the second address form's extras to CDlgAdr: its button set and tooltips, and handlers that
 * tie the postcode field, the town combo and the country field to the place table from
 * TheDatenbank().Orte(). Typing a postcode refills the town list, choosing a town fetches that
 * place's country, and typing a town that matches no place takes back a country the place table
 * had put in. tableCountry_ remembers that country, so a country the user typed is left alone. The
 * "..." buttons and F4 open the place search, the places editor or the address list; their results
 * go into the cells plz, ort and land and from there into the fields.
 */
#include "quorvel/CDlgAdrV2.h"

#include "dbase/data/Table.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/CDlgAdrSucheV2.h"
#include "quorvel/CDlgOrte.h"
#include "quorvel/CDlgOrteSearch.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/RecordWalk.h"
#include "quorvel/fields/CMyComboBox.h"
#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/button.h>

using namespace vx;

namespace {
// IDC_TOWN reuses the base's kTownCombo, so both classes name the same control.
enum : int { IDC_MATCH = 1061, IDC_PLZ = 1045, IDC_TOWN = CDlgAdr::kTownCombo, IDC_LAND = 1047,
             IDC_PLACES = 1538, IDC_ADDRESSES = 1539 };
}

// The button list is handed to Build in this order; the ids 1058 and 4 are the recipient and site
// results the callers read.
CDlgAdrV2::CDlgAdrV2(wxWindow* parent) : CDlgAdr(parent, 387, true) {
    Build({{IDC_ADDRESSES, "..."}, {IDC_PLACES, "..."}, {1058, QuorvelString(IDS_QV_BTN_RECIPIENT)},
           {4, QuorvelString(IDS_QV_BTN_SITE)}, {kLibraryHelpCommand, QuorvelString(IDS_QV_BTN_HELP)},
           {2, QuorvelString(IDS_QV_BTN_CLOSE)}, {1052, QuorvelString(IDS_QV_BTN_NEW)},
           {1053, QuorvelString(IDS_QV_BTN_REMOVE)}, {1057, QuorvelString(IDS_QV_BTN_STORE_ADDRESS)},
           {1056, QuorvelString(IDS_QV_BTN_SEARCH)}, {1054, "&<"}, {1055, "&>"}});
    AddToolTips(this, {{IDC_ADDRESSES, IDS_QV_TIP_ADDRESS_LIST}, {IDC_PLACES, IDS_QV_TIP_PLACE_LIST},
                       {1058, IDS_QV_TIP_TAKE_AS_RECIPIENT}, {4, IDS_QV_TIP_TAKE_AS_SITE},
                       {1052, IDS_QV_TIP_ADDRESS_NEW}, {1057, IDS_QV_TIP_ADDRESS_SAVE},
                       {1053, IDS_QV_TIP_ADDRESS_DELETE}, {1056, IDS_QV_TIP_ADDRESS_SEARCH},
                       {1054, IDS_QV_TIP_ADDRESS_PREVIOUS}, {1055, IDS_QV_TIP_ADDRESS_NEXT},
                       {int(wxID_HELP), IDS_QV_TIP_HELP}, {int(wxID_CANCEL), IDS_QV_TIP_CANCEL}});
    // The postcode handler takes the whole event; the two town handlers Skip, so the base still
    // sees the combo's events.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPostcodeChanged(); }, IDC_PLZ);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        e.Skip();
        OnTownChosen();
    }, IDC_TOWN);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        OnTownTyped();
    }, IDC_TOWN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlaces(); }, IDC_PLACES);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddressList(); }, IDC_ADDRESSES);
}

// Null when the control is not a CMyComboBox; every handler checks for that before using it.
CMyComboBox* CDlgAdrV2::TownCombo() const { return dynamic_cast<CMyComboBox*>(FindWindow(IDC_TOWN)); }

void CDlgAdrV2::OnPostcodeChanged() {
    CPlzOrtTab* places = TheDatenbank().Orte();
    CMyComboBox* combo = TownCombo();
    // Without a usable address table, an open place table and the combo, the field is left as
    // typed.
    if (!Usable() || !places || !places->IsOpen() || !combo) return;
    plz.text = FieldWindow().ControlText(IDC_PLZ);
    std::string town = combo->GetFieldText();
    std::vector<std::string> towns;
    // The typed town goes in and may come back replaced; a nonzero result means the first place of
    // the postcode was taken, so its country is fetched through OnTownChosen.
    const int tookFirst = places->PlacesOfPostcode(plz.text, towns, town);
    combo->Clear();
    for (const std::string& t : towns) combo->AddItem(t);
    ort.text = town;
    // The town text is written again after the list is rebuilt, so the cell and the field agree.
    combo->SetFieldText(town);
    if (tookFirst) OnTownChosen();
}

void CDlgAdrV2::OnTownChosen() {
    CPlzOrtTab* places = TheDatenbank().Orte();
    CMyComboBox* combo = TownCombo();
    if (!Usable() || !places || !places->IsOpen() || !combo) return;
    plz.text = FieldWindow().ControlText(IDC_PLZ);
    const int sel = combo->GetSelection();
    // A selected list item wins over the typed text.
    ort.text = sel != wxNOT_FOUND ? combo->GetItemText(sel) : combo->GetFieldText();
    std::string country;
    // Only a result above -99 counts as a place found; then its country fills land and is
    // remembered as the table's.
    if (places->GeoHoehe(plz.text, ort.text, &country) > -99) {
        land.text = country;
        tableCountry_ = country;
        ShowCell(land);
    }
}

void CDlgAdrV2::OnTownTyped() {
    CPlzOrtTab* places = TheDatenbank().Orte();
    CMyComboBox* combo = TownCombo();
    // Acts only while the country field still shows the country the place table put there; a
    // country typed by hand is never cleared here.
    if (!Usable() || !places || !places->IsOpen() || !combo || tableCountry_.empty()) return;
    if (FieldWindow().ControlText(IDC_LAND) != tableCountry_) return;
    const std::string town = combo->GetFieldText();
    // If postcode and typed town still name a place, the country stays.
    if (places->GeoHoehe(FieldWindow().ControlText(IDC_PLZ), town, nullptr) > -99) return;
    tableCountry_.clear();
    land.text.clear();
    ShowCell(land);
}

void CDlgAdrV2::TakePlace() {
    CPlzOrtTab& places = *TheDatenbank().Orte();
    // The cells are changed only after RefreshFields(true) returns nonzero, and
    // RefreshFields(false) then shows them; on zero the form keeps what it has.
    if (RefreshFields(true) == 0) return;
    plz.text = places.FeldText(places.plz);
    ort.text = places.FeldText(places.ort);
    land.text = places.FeldText(places.land);
    tableCountry_ = land.text;
    RefreshFields(false);
}

void CDlgAdrV2::OnPlaceSearch() {
    CPlzOrtTab* places = TheDatenbank().Orte();
    if (!Usable() || !places || !places->IsOpen()) return;
    CDlgOrteSearch search(this);
    // Cancel, no record, or a record that cannot be reached leaves the form unchanged.
    if (search.ShowModal() != wxID_OK || search.recNo <= 0) return;
    if (tableGo(places->Handle(), search.recNo) != 0) return;
    TakePlace();
}

void CDlgAdrV2::OnPlaces() {
    if (!Usable()) return;
    CDlgOrte editor(this);
    if (editor.ShowModal() != wxID_OK) return;
    if (RefreshFields(true) == 0) return;
    plz.text = editor.Postcode();
    ort.text = editor.Town();
    land.text = editor.Country();
    tableCountry_ = land.text;
    RefreshFields(false);
}

void CDlgAdrV2::OnAddressList() {
    // An empty table opens no list.
    if (!Usable() || tableRecCount(Tab()->Handle()) <= 0) return;
    CDlgAdrSucheV2 list(this);
    const bool ok = list.ShowModal() == wxID_OK;
    // A deletion in the list may have packed and renumbered the table.
    TableHandle* t = Tab()->Handle();
    // A chosen record ends any new entry before the table moves to it; otherwise the table is put
    // back on a live record, in case a deletion in the list left it on one that is gone.
    if (ok && list.chosen != 0) {
        LeaveNewEntry();
        tableGo(t, list.chosen);
    } else if (!OnLiveRecord(t)) {
        GoFirstLive(t);
    }
    // A new entry keeps what was typed into it.
    if (!InNewEntry()) ShowRecord();
}

// Every Choice message is handled here, even from other fields, so the base never sees one; F4 on
// the match code opens the address list, on postcode or town the place search.
bool CDlgAdrV2::OnFieldMessage(FieldEvent& event) {
    if (event.message == fieldmsg::Choice) {
        if (event.wParam == IDC_MATCH) OnAddressList();
        else if (event.wParam == IDC_PLZ || event.wParam == IDC_TOWN) OnPlaceSearch();
        event.result = 1;
        return true;
    }
    return CDlgAdr::OnFieldMessage(event);
}
