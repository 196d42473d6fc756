/*
 * Makes the recipient and site postcodes drive the town: typing a postcode refills that group's
 * town combo from the place table, and F4 on a postcode opens the place search and writes the
 * chosen row's postcode and town into the record. Two buttons copy the five address texts from
 * recipient to site or back. Copies and the place search first pull every control into projekt
 * with RefreshFields, then change projekt and show all of it again with ShowRecord, so no typed
 * text is lost. Place-table steps return quietly when the table is missing or closed.
 */
#include "quorvel/CDlgProjektV2.h"

#include "dbase/data/Table.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CDlgOrteSearch.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/fields/CMyComboBox.h"
#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/textctrl.h>

using namespace vx;

// FlagChoice on the two postcode cells is what lets F4 on them arrive in OnFieldMessage as
// fieldmsg::Choice; each tooltip pairs a control id with a text id.
CDlgProjektV2::CDlgProjektV2(wxWindow* parent, const CProjekt& record) : CDlgProjekt(parent, record) {
    // The postcodes offer the place search on F4.
    projekt.cells[CProjekt::EmpfPlz].actionFlags |= fields::FlagChoice;
    projekt.cells[CProjekt::StdoPlz].actionFlags |= fields::FlagChoice;
    AddToolTips(this, {{int(wxID_OK), IDS_QV_TIP_NEXT_FORM}, {int(wxID_CANCEL), IDS_QV_TIP_CANCEL},
                       {int(wxID_HELP), IDS_QV_TIP_HELP}, {IDC_DATENBANK, IDS_QV_TIP_ADDRESS_BOOK},
                       {IDC_E_TO_DB, IDS_QV_TIP_RECIPIENT_TO_DB}, {IDC_S_TO_DB, IDS_QV_TIP_SITE_TO_DB},
                       {IDC_TO_SITE, IDS_QV_TIP_COPY_TO_SITE},
                       {IDC_TO_RECIPIENT, IDS_QV_TIP_COPY_TO_RECIPIENT}});
    // Each postcode edit refills its own town combo on every text change; the bool picks recipient
    // (true) or site.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPostcodeChanged(true); }, IDC_E_PLZ);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPostcodeChanged(false); }, IDC_S_PLZ);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyAddress(true); }, IDC_TO_SITE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyAddress(false); }, IDC_TO_RECIPIENT);
}

// The combo's current text goes in as town and PlacesOfPostcode may replace it; the tests show an
// empty town taking the postcode's first place, e.g. 66606 gives "St. Wendel". The town is set
// again after Clear, so the combo shows what PlacesOfPostcode left.
void CDlgProjektV2::OnPostcodeChanged(bool recipient) {
    CPlzOrtTab* places = TheDatenbank().Orte();
    auto* combo = dynamic_cast<CMyComboBox*>(FindWindow(recipient ? IDC_E_ORT : IDC_S_ORT));
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(recipient ? IDC_E_PLZ : IDC_S_PLZ));
    // The casts return null when an id names another kind of control; then, as without an open
    // place table, nothing changes.
    if (!places || !places->IsOpen() || !combo || !edit) return;
    const std::string plz = FieldWindow().ControlText(recipient ? IDC_E_PLZ : IDC_S_PLZ);
    std::string town = combo->GetFieldText();
    std::vector<std::string> towns;
    places->PlacesOfPostcode(plz, towns, town);
    combo->Clear();
    for (const std::string& t : towns) combo->AddItem(t);
    combo->SetFieldText(town);
}

// Cancel or a record number of 0 or less changes nothing, and so does a failed tableGo, which
// otherwise leaves the chosen row current for FeldText. RefreshFields comes before the writes so
// the later ShowRecord does not bring back stale texts in the other fields.
void CDlgProjektV2::OnPlaceSearch(bool recipient) {
    CPlzOrtTab* places = TheDatenbank().Orte();
    if (!places || !places->IsOpen()) return;
    CDlgOrteSearch search(this);
    if (search.ShowModal() != wxID_OK || search.recNo <= 0) return;
    if (tableGo(places->Handle(), search.recNo) != 0) return;
    if (RefreshFields(true) == 0) return;
    projekt.Text(recipient ? CProjekt::EmpfPlz : CProjekt::StdoPlz) = places->FeldText(places->plz);
    projekt.Text(recipient ? CProjekt::EmpfOrt : CProjekt::StdoOrt) = places->FeldText(places->ort);
    ShowRecord();
}

// Only names, street, town and postcode move; contact, phone, fax, mobile and e-mail stay as they
// are in both groups.
void CDlgProjektV2::CopyAddress(bool toSite) {
    using C = CProjekt;
    if (RefreshFields(true) == 0) return;
    const std::pair<C::Cell, C::Cell> pairs[] = {{C::EmpfName1, C::StdoName1}, {C::EmpfName2, C::StdoName2},
                                                 {C::EmpfStrasse, C::StdoStrasse}, {C::EmpfOrt, C::StdoOrt},
                                                 {C::EmpfPlz, C::StdoPlz}};
    for (const auto& [recipient, site] : pairs) {
        if (toSite) projekt.Text(site) = projekt.Text(recipient);
        else projekt.Text(recipient) = projekt.Text(site);
    }
    ShowRecord();
}

// Only a choice message from one of the two postcodes is taken here, with result 1; everything
// else goes to the base dialog.
bool CDlgProjektV2::OnFieldMessage(FieldEvent& event) {
    if (event.message == fieldmsg::Choice && (event.wParam == IDC_E_PLZ || event.wParam == IDC_S_PLZ)) {
        OnPlaceSearch(event.wParam == IDC_E_PLZ);
        event.result = 1;
        return true;
    }
    return CDlgProjekt::OnFieldMessage(event);
}
