/*
 * Edits one remark text in a multi-line field and trades texts with the remarks table. The
 * caller's text enters through the constructor, converted by ToEditBreaks, and comes back in the
 * public text member once TransferDataFromWindow accepts the field. One button inserts a text
 * chosen in CDlgBemDBV2 at the cursor. Another stores the field as a new remarks record, under a
 * match code from CDlgMatchCode or without one. Both table buttons are disabled when the remarks
 * table is not usable.
 */
#include "quorvel/CDlgBemerk.h"

#include "dbase/data/Table.h"
#include "platform/MessageService.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CDlgBemDBV2.h"
#include "quorvel/CDlgMatchCode.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/RemarkRecords.h"
#include "quorvel/fields/StorableText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

// text keeps the caller's value unchanged until a TransferDataFromWindow call succeeds, so Cancel
// hands back exactly what came in.
CDlgBemerk::CDlgBemerk(wxWindow* parent, const std::string& text_)
    : wxDialog(parent, wxID_ANY, QuorvelLabel(IDS_QV_TITLE_REMARKS), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      text(text_) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    edit_ = new wxTextCtrl(this, IDC_TEXT, vx::ToWx(ToEditBreaks(text)), wxDefaultPosition, wxSize(420, 200),
                           wxTE_MULTILINE);
    sizer->Add(edit_, 1, wxALL | wxEXPAND, 8);
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, QuorvelLabel(IDS_QV_BTN_CONTINUE));
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, IDC_FROM_DB, QuorvelLabel(IDS_QV_BTN_FROM_DB_KEY)), 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, IDC_TO_DB, QuorvelLabel(IDS_QV_BTN_TO_DB_KEY)), 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, wxID_HELP, QuorvelLabel(IDS_QV_BTN_HELP)), 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, wxID_CANCEL, QuorvelLabel(IDS_QV_BTN_CANCEL)), 0, wxEXPAND);
    sizer->Add(side, 0, wxALL, 8);
    SetSizerAndFit(sizer);
    GreyHelpButton(this);
    AddToolTips(this, {{wxID_OK, IDS_QV_TIP_REMARK_TAKE}, {wxID_HELP, IDS_QV_TIP_HELP},
                       {wxID_CANCEL, IDS_QV_TIP_CANCEL}, {IDC_FROM_DB, IDS_QV_TIP_REMARK_FROM_DB},
                       {IDC_TO_DB, IDS_QV_TIP_REMARK_TO_DB}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFromDatabase(); }, IDC_FROM_DB);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToDatabase(); }, IDC_TO_DB);
    // Moving the cursor to the end makes typing append rather than replace the whole selected
    // text; the tests expect the insertion point at the last position after focusing.
    edit_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        // After the control's own focus handling, which selects the text.
        CallAfter([this] { edit_->SetInsertionPointEnd(); });
    });
    // Checked once, at construction: the table buttons stay disabled for the dialog's whole life
    // even if the table becomes usable later.
    if (!TableUsable(TheDatenbank().Bemerkungen())) {
        FindWindow(IDC_FROM_DB)->Disable();
        FindWindow(IDC_TO_DB)->Disable();
    }
    CentreOnParent();
    edit_->SetFocus();
}

// A false result keeps the dialog open. text is overwritten only on success, so a refused attempt
// leaves the previous value in place.
bool CDlgBemerk::TransferDataFromWindow() {
    if (SaysUnstorableCharacter(edit_)) return false;
    text = ToStoredBreaks(vx::FromWx(edit_->GetValue()));
    return true;
}

// WriteText inserts at the cursor, replacing any selection, so a chosen text lands where the user
// was typing; Cancel in the store changes nothing.
void CDlgBemerk::OnFromDatabase() {
    CDlgBemDBV2 store(this);
    if (store.ShowModal() != wxID_OK) return;
    // Nothing chosen: the selection stays as it is.
    if (!store.chosen.empty()) edit_->WriteText(vx::ToWx(ToEditBreaks(store.chosen)));
    edit_->SetFocus();
}

// The field is taken through TransferDataFromWindow first, so an unstorable character stops before
// any record is appended. The blank record is appended before the match code is asked for, so
// cancelling that prompt still leaves a record to write into.
void CDlgBemerk::OnToDatabase() {
    CBemerkTab* tab = TheDatenbank().Bemerkungen();
    if (!tab || !tab->IsOpen() || !TransferDataFromWindow()) return;
    if (vx::tableAppendBlank(tab->Handle()) != 0) {
        vx::ShowMessage(QuorvelString(IDS_QV_REMARK_WRITE_FAILED));
        return;
    }
    CDlgMatchCode ask(this);
    const bool named = ask.ShowModal() == wxID_OK;
    // The text is kept also without a match code.
    if (WriteRemark(*tab, named ? &ask.match : nullptr, text) != 0)
        vx::ShowMessage(QuorvelString(IDS_QV_REMARK_WRITE_FAILED));
}
