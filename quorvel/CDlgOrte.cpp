/*
 * Browses and edits the places table one record at a time, and on OK leaves the shown postcode,
 * town and land for the caller to read. Four text values bound to parsed edit fields mirror the
 * current record. ShowRecord copies a record, or blank defaults for a new entry, into them, and
 * OnSave writes them back. newEntry_ marks an entry that exists only in the fields until it is
 * saved, and every save, delete, browse or search leaves that state. When the table cannot be
 * used, Refuse disables the controls and clears tab_, and each handler then returns at once.
 */
#include "quorvel/CDlgOrte.h"

#include "dbase/data/Table.h"
#include "platform/MessageService.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CDlgOrteSearch.h"
#include "quorvel/CQuorvelApp.h"
#include "quorvel/PlaceRecords.h"
#include "quorvel/PackWhenPossible.h"
#include "quorvel/QuorvelDialogs.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/RecordWalk.h"
#include "quorvel/TableWrite.h"
#include "quorvel/fields/CParsedEdit.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgOrte::CDlgOrte(wxWindow* parent) : CVxtDialog(IDD, parent, nullptr, 1) {
    title = QuorvelString(IDS_QV_TITLE_PLACES);
    Fields().checkStorable = true;
    // One row per field: the bound value, the control id, the label, the character limit and the
    // accepted kind. The loop builds the label and edit for each row from these.
    struct Row {
        CWString* value;
        int id;
        unsigned label;
        size_t limit;
        uint16_t kind;
    } rows[] = {
        {&plz_, IDC_PLZ, IDS_QV_LBL_PLZ, 10, fields::KindAny},
        {&ort_, IDC_ORT, IDS_QV_LBL_TOWN, 50, fields::KindAny},
        {&land_, IDC_LAND, IDS_QV_LBL_LAND, 50, fields::KindAny},
        {&height_, IDC_HEIGHT, IDS_QV_LBL_HEIGHT, 5, fields::KindSigned},
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    for (const Row& row : rows) {
        row.value->Init(uint16_t(row.id), 0, 0, 0, row.kind, 0, 0, 0, 0, 0, 0, 0, false);
        grid->Add(new wxStaticText(this, wxID_ANY, QuorvelLabel(row.label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new CParsedEdit(row.value);
        // Width follows the limit. The 10-character postcode and the 5-character height get 100
        // pixels; town and land, at 50, get 320 and stretch with the grid.
        edit->Create(this, row.id, wxDefaultPosition, wxSize(row.limit > 10 ? 320 : 100, -1));
        edit->SetLimitText(row.limit);
        grid->Add(edit, 0, row.limit > 10 ? wxEXPAND : 0);
        RegisterValue(row.value);
    }
    body->Add(grid, 1, wxALL | wxEXPAND, 8);
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, QuorvelLabel(IDS_QV_BTN_CONTINUE));
    ok->SetDefault();
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, wxID_HELP, QuorvelLabel(IDS_QV_BTN_HELP)), 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, wxID_CANCEL, QuorvelLabel(IDS_QV_BTN_ABORT)), 0, wxEXPAND);
    body->Add(side, 0, wxALL, 8);
    sizer->Add(body, 1, wxEXPAND);
    // Stays hidden until ShowRecord meets a height of -99.
    hint_ = new wxStaticText(this, IDC_NO_HEIGHT_HINT, QuorvelLabel(IDS_QV_PLACE_NO_HEIGHT));
    hint_->SetForegroundColour(*wxRED);
    hint_->Hide();
    sizer->Add(hint_, 0, wxLEFT | wxRIGHT, 8);
    auto* browse = new wxBoxSizer(wxHORIZONTAL);
    // Each browse button is bound to its member handler through a captured pointer-to-member, so
    // ids, labels and handlers are fixed together in this one table.
    struct Button {
        int id;
        std::string label;
        void (CDlgOrte::*handler)();
    } buttons[] = {{IDC_NEW, QuorvelString(IDS_QV_BTN_NEW), &CDlgOrte::OnNew},
                   {IDC_DELETE, QuorvelString(IDS_QV_BTN_REMOVE), &CDlgOrte::OnDelete},
                   {IDC_SAVE, QuorvelString(IDS_QV_BTN_STORE_PLACE), &CDlgOrte::OnSave},
                   {IDC_SEARCH, QuorvelString(IDS_QV_BTN_SEARCH), &CDlgOrte::OnSearch},
                   {IDC_PREVIOUS, "&<", &CDlgOrte::OnPrevious},
                   {IDC_NEXT, "&>", &CDlgOrte::OnNext}};
    for (const Button& b : buttons) {
        browse->Add(new wxButton(this, b.id, vx::ToWx(b.label)), 0, wxRIGHT, 4);
        Bind(wxEVT_BUTTON, [this, handler = b.handler](wxCommandEvent&) { (this->*handler)(); }, b.id);
    }
    sizer->Add(browse, 0, wxALL, 8);
    // Room for the message strip at the bottom.
    sizer->AddSpacer(28);
    SetSizerAndFit(sizer);
    GreyHelpButton(this);
    AddToolTips(this, {{wxID_OK, IDS_QV_TIP_PLACE_TAKE}, {wxID_HELP, IDS_QV_TIP_HELP},
                       {wxID_CANCEL, IDS_QV_TIP_CANCEL}, {IDC_NEW, IDS_QV_TIP_PLACE_NEW},
                       {IDC_SAVE, IDS_QV_TIP_PLACE_SAVE}, {IDC_DELETE, IDS_QV_TIP_PLACE_DELETE},
                       {IDC_SEARCH, IDS_QV_TIP_PLACE_SEARCH}, {IDC_PREVIOUS, IDS_QV_TIP_PLACE_PREVIOUS},
                       {IDC_NEXT, IDS_QV_TIP_PLACE_NEXT}});
}

// An unusable table leaves the dialog open but refused, and true is still returned. Otherwise the
// first live record is shown, which the tests find to be the lowest postcode.
bool CDlgOrte::OnInitDialog() {
    CVxtDialog::OnInitDialog();
    CPlzOrtTab* tab = TheDatenbank().Orte();
    if (!TableUsable(tab)) {
        Refuse();
        return true;
    }
    tab_ = tab;
    PackIfPending(*tab_);
    if (vx::tableRecCount(tab_->Handle()) >= 0) GoFirstLive(tab_->Handle());
    ShowRecord();
    if (wxWindow* first = FindWindow(IDC_PLZ)) first->SetFocus();
    return true;
}

void CDlgOrte::Refuse() {
    // Nothing to edit and nothing to hand back.
    tab_ = nullptr;
    // Static texts stay enabled so the labels remain readable.
    for (wxWindow* child : GetChildren())
        if (child->GetId() != wxID_CANCEL && dynamic_cast<wxStaticText*>(child) == nullptr) child->Disable();
    // With every other control disabled nothing would have the keyboard, and
    // Escape would reach no one.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetFocus();
}

void CDlgOrte::ShowRecord() {
    if (!tab_) return;
    // A new entry shows what a blank record would.
    const PlaceTexts place = newEntry_ ? PlaceTexts{{}, {}, {}, "0"} : ReadPlace(*tab_);
    plz_.text = place.plz;
    ort_.text = place.ort;
    land_.text = place.land;
    height_.text = place.height;
    RefreshFields(false);
    // Only exactly "-99" counts as an unknown height. Layout runs only when the hint's visibility
    // actually changes.
    const bool unknown = place.height == "-99";
    if (hint_->IsShown() != unknown) {
        hint_->Show(unknown);
        Layout();
    }
}

void CDlgOrte::OnNew() {
    if (!tab_) return;
    // The record is appended at "&Speich": leaving without it stores nothing.
    newEntry_ = true;
    ShowRecord();
    // New stays disabled while a new entry is open, so a second one cannot start on top of it;
    // LeaveNewEntry enables it again.
    FindWindow(IDC_NEW)->Disable();
    FindWindow(IDC_PLZ)->SetFocus();
}

// Called on each way out of a new entry: a successful append, a delete, browsing and searching.
void CDlgOrte::LeaveNewEntry() {
    newEntry_ = false;
    if (wxWindow* neu = FindWindow(IDC_NEW)) neu->Enable();
}

void CDlgOrte::OnSave() {
    // A zero result from RefreshFields(true) ends the save before the height check or any write.
    if (!tab_ || RefreshFields(true) == 0) return;
    // The table keeps whole metres: "12,5" must not become 12 unseen.
    const std::string& h = height_.text;
    // digits counts a leading minus. "-12" gives 1 and passes; "-" fails on size; an empty field
    // fails on size; "12,5" fails at the comma.
    const size_t digits = h.rfind('-', 0) == 0 ? 1 : 0;
    if (h.size() <= digits || h.find_first_not_of("0123456789", digits) != std::string::npos) {
        vx::ShowMessage(QuorvelString(IDS_QV_HEIGHT_WHOLE_METRES), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        // Focus and selection go to the height field, so the next keys replace the refused value.
        if (auto* height = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_HEIGHT))) {
            height->SetFocus();
            height->SelectAll();
        }
        return;
    }
    vx::TableHandle* t = tab_->Handle();
    int rc = 0;
    if (newEntry_) {
        // The record is appended only here, at save time. If the append fails, newEntry_ stays set
        // and no field is written.
        rc = WriteQuietly(t->ctx, [t] { return vx::tableAppendBlank(t); });
        // Appended, the record is there: a second try writes into it.
        if (rc == 0) LeaveNewEntry();
    }
    if (rc == 0)
        rc = WriteQuietly(t->ctx, [&] { return SavePlace(*tab_, {plz_.text, ort_.text, land_.text, height_.text}); });
    if (rc != 0) {
        // The fields keep what was typed; the record is read again when the form moves.
        vx::tableChanged(t, 0);
        // The table and the return code go to SayWriteFailed, so the single message names both.
        SayWriteFailed(IDS_QV_PLACE_NOT_STORED, *tab_, rc);
        return;
    }
    // After a good save the fields are reloaded from the stored record.
    ShowRecord();
}

void CDlgOrte::OnDelete() {
    if (!tab_) return;
    if (newEntry_) {
        // Nothing of a new entry is in the table yet.
        LeaveNewEntry();
        GoFirstLive(tab_->Handle());
        ShowRecord();
        return;
    }
    vx::TableHandle* t = tab_->Handle();
    // Nothing is deleted unless the pointer is on a live record. rec is kept so the pointer can
    // return there if the delete fails.
    if (!OnLiveRecord(t)) return;
    const long rec = vx::tableRecNo(t);
    const int rc = WriteQuietly(t->ctx, [t] {
        // A place another user holds is not waited for without end.
        const int attempts = t->ctx->lockAttempts;
        // The lock-attempt count is swapped only for this delete and restored whatever the result.
        // A successful delete is flushed at once.
        t->ctx->lockAttempts = kRecordLockTries;
        int rc = vx::tableDelete(t);
        t->ctx->lockAttempts = attempts;
        return rc == 0 ? vx::tableFlush(t) : rc;
    });
    if (rc != 0) {
        vx::tableChanged(t, 0);
        // The pointer returns to rec and the record is shown again, so the form shows what the
        // table still holds rather than what was typed.
        WriteQuietly(t->ctx, [t, rec] { return vx::tableGo(t, rec); });
        SayWriteFailed(IDS_QV_PLACE_NOT_DELETED, *tab_, rc);
        ShowRecord();
        return;
    }
    // The deleted record is packed away now if possible. If the table is not usable afterwards,
    // the dialog refuses further editing.
    PackWhenPossible(*tab_);
    if (!TableUsable(tab_)) {
        Refuse();
        return;
    }
    GoFirstLive(tab_->Handle());
    FindWindow(IDC_NEW)->Enable();
    ShowRecord();
}

void CDlgOrte::OnNext() {
    if (!tab_) return;
    LeaveNewEntry();
    // A true result means there is no further live record. The message is shown and the form stays
    // on the current record.
    if (NextLive(tab_->Handle())) vx::ShowMessage(QuorvelString(IDS_QV_LAST_RECORD));
    ShowRecord();
}

void CDlgOrte::OnPrevious() {
    if (!tab_) return;
    LeaveNewEntry();
    if (PreviousLive(tab_->Handle())) vx::ShowMessage(QuorvelString(IDS_QV_FIRST_RECORD));
    ShowRecord();
}

void CDlgOrte::OnSearch() {
    if (!tab_) return;
    vx::TableHandle* t = tab_->Handle();
    // The position is taken before the search dialog can move the pointer. A recNo above zero
    // marks an actual choice.
    const long current = vx::tableRecNo(t);
    CDlgOrteSearch search(this);
    const bool chosen = search.ShowModal() == wxID_OK && search.recNo > 0;
    // A new entry keeps what was typed into it unless another place is chosen.
    if (newEntry_ && !chosen) return;
    LeaveNewEntry();
    if (chosen) vx::tableGo(t, search.recNo);
    else if (current >= 1 && current <= vx::tableRecCount(t)) vx::tableGo(t, current);
    else GoFirstLive(t);
    ShowRecord();
}
