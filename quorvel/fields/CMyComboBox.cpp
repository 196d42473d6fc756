/*
 * An owner-drawn combo box that acts as a dialog field: it keeps the field's text apart from the
 * list's selection, mirrors it into an alternative input or a companion label, and paints
 * group-header items in their own colours. On focus it takes the companion's place, and on leaving
 * hands the text back to it. Entering and leaving are reported to the host through field messages
 * until the host answers 0.
 */
#include "quorvel/fields/CMyComboBox.h"

#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "quorvel/fields/FieldPlace.h"
#include "quorvel/fields/FieldRules.h"
#include "platform/wx/WxFocus.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {
const wxColour kHeaderGreen(0, 255, 0);
const wxColour kHeaderBlue(0, 0, 255);
} // namespace

CMyComboBox::CMyComboBox(CWerte* value_, const FieldsDeliverable& fields_) : CDlgItem(value_, fields_) {}

bool CMyComboBox::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    // The list starts empty; items come through AddItem.
    if (!wxOwnerDrawnComboBox::Create(parent, id, wxEmptyString, pos, size, 0, nullptr, style)) return false;
    fieldWindow = this;
    BindCommon();
    Bind(wxEVT_KEY_DOWN, &CMyComboBox::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CMyComboBox::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &CMyComboBox::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CMyComboBox::OnKillFocus, this);
    Bind(wxEVT_RIGHT_UP, &CMyComboBox::OnRightUp, this);
    Bind(wxEVT_COMBOBOX, &CMyComboBox::OnSelected, this);
    // The inner text control gets its own key bindings, so keys reach the same handlers whichever
    // of the two has focus.
    if (wxTextCtrl* text = GetTextCtrl()) {
        text->Bind(wxEVT_KEY_DOWN, &CMyComboBox::OnKeyDown, this);
        text->Bind(wxEVT_KEY_UP, &CMyComboBox::OnKeyUp, this);
    }
    return true;
}

bool CMyComboBox::SubclassDlgItem(wxWindow* host, int id) {
    const ControlPlace place = FindControlPlace(host, id);
    // Whatever the placeholder's style, the box is always created read-only, then takes over the
    // placeholder's parent, position and size.
    if (!Create(place.parent, id, place.pos, place.size, (place.style & wxCB_READONLY) | wxCB_READONLY)) return false;
    TakeControlPlace(place, this);
    return true;
}

void CMyComboBox::AddItem(const std::string& text) { Append(vx::ToWx(text)); }

std::string CMyComboBox::GetItemText(int item) const {
    if (item < 0 || unsigned(item) >= GetCount()) return {};
    return vx::FromWx(GetString(unsigned(item)));
}

std::string CMyComboBox::GetFieldText() {
    // Order: the alternative input when the text is taken from it, then what an editable box
    // shows, then the selected item, and last the text stored by SetFieldText or a list pick.
    if (textFromAlternative && alternativeInput) {
        if (auto* entry = dynamic_cast<wxTextEntry*>(alternativeInput)) return vx::FromWx(entry->GetValue());
        return vx::FromWx(alternativeInput->GetLabel());
    }
    // A field the user can type into holds what it shows: the list's
    // selection stays behind when a proposal is typed over.
    if (!HasFlag(wxCB_READONLY)) return vx::FromWx(GetValue());
    const int selection = GetSelection();
    if (selection != wxNOT_FOUND) return GetItemText(selection);
    return itemText.text;
}

void CMyComboBox::SetFieldText(const std::string& text) {
    itemText.text = text;
    // The search is case-sensitive; text not in the list clears the selection, but GetFieldText
    // still returns it through itemText.
    const int match = FindString(vx::ToWx(text), true);
    SetSelection(match);
    currentSelection = match;
    if (alternativeInput) {
        // ChangeValue sets the text without sending a change event, so mirroring does not look
        // like a user edit.
        if (auto* entry = dynamic_cast<wxTextEntry*>(alternativeInput)) entry->ChangeValue(vx::ToWx(text));
        else alternativeInput->SetLabel(vx::ToWx(text));
    } else if (companion) {
        companion->SetLabel(vx::ToWx(text));
    } else if (!HasFlag(wxCB_READONLY)) {
        ChangeValue(vx::ToWx(text));
    }
}

std::string CMyComboBox::ShownText(int item, bool inList) const {
    std::string text = GetItemText(item);
    if (!inList) return text;
    auto* self = const_cast<CMyComboBox*>(this);
    // Only list entries are offered to the host for substitution; an empty reply keeps the item's
    // own text.
    FieldEvent event(fieldmsg::ItemSubstitute, item, value, self);
    if (SendFieldMessage(self->Host(), event) && !event.text.empty()) text = event.text;
    return text;
}

void CMyComboBox::PaintItem(wxDC& dc, const wxRect& rect, int item, bool selected, bool inList) const {
    const std::string text = ShownText(item, inList);
    const wxString label = vx::ToWx(std::string(fields::ItemLabel(text)));
    // An empty label is measured as "X" so the line height used for centring stays valid.
    const wxSize extent = dc.GetTextExtent(label.empty() ? wxString("X") : label);
    const int y = rect.y + (rect.height - extent.y) / 2;
    // Group headers fill their whole row green with blue, centred text; other items use system
    // colours indented 3 pixels.
    if (fields::IsGroupHeader(text)) {
        dc.SetBrush(wxBrush(kHeaderGreen));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetTextForeground(kHeaderBlue);
        dc.DrawText(label, rect.x + (rect.width - extent.x) / 2, y);
        return;
    }
    dc.SetTextForeground(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawText(label, rect.x + 3, y);
}

void CMyComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (item == wxNOT_FOUND) return;
    // PAINTING_CONTROL means the closed box's face is drawn, so substitution applies only to rows
    // of the open list.
    PaintItem(dc, rect, item, (flags & wxODCB_PAINTING_SELECTED) != 0, (flags & wxODCB_PAINTING_CONTROL) == 0);
}

void CMyComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (item != wxNOT_FOUND && fields::IsGroupHeader(GetItemText(item))) {
        dc.SetBrush(wxBrush(kHeaderGreen));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        return;
    }
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}

// Every row has the same height: the character height plus 4 pixels.
wxCoord CMyComboBox::OnMeasureItem(size_t) const { return GetCharHeight() + 4; }

void CMyComboBox::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Alt and a letter lead where the dialog's labels say, as in any other
    // field; the list itself would take the letter as a search.
    if (event.AltDown() && !event.ControlDown() && key < 128 && wxIsalnum(key) && GetParent() &&
        vx::FollowMnemonic(GetParent(), wxChar(wxToupper(key))))
        return;
    if (key == WXK_SHIFT) shiftMark = true;
    // Delete clears both selection and stored text, and a wxEVT_COMBOBOX with wxNOT_FOUND is
    // queued so listeners learn of it after this key event; the key is not passed on.
    if (key == WXK_DELETE && clearOnDelete) {
        SetSelection(wxNOT_FOUND);
        currentSelection = -1;
        itemText.text.clear();
        auto* changed = new wxCommandEvent(wxEVT_COMBOBOX, GetId());
        changed->SetEventObject(this);
        changed->SetInt(wxNOT_FOUND);
        GetEventHandler()->QueueEvent(changed);
        return;
    }
    event.Skip();
}

void CMyComboBox::OnKeyUp(wxKeyEvent& event) {
    HandleKeyUp(event);
    event.Skip();
}

void CMyComboBox::OnSelected(wxCommandEvent& event) {
    currentSelection = GetSelection();
    if (currentSelection != wxNOT_FOUND) itemText.text = GetItemText(currentSelection);
    event.Skip();
}

void CMyComboBox::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    ShowPrompt();
    if (companion) companion->Hide();
    Show();
    wxWindow* from = event.GetWindow();
    // The result is kept, so after the host answers 0 later entries are no longer reported.
    if (notifyEnter && (!from || LeavesTowardsCheck(from))) notifyEnter = int(Send(fieldmsg::ComboEntered, 0, from));
}

void CMyComboBox::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // Deferred because the window that takes the focus is looked up only after the focus change
    // has finished.
    CallAfter([this] { OnLeft(vx::FocusedWindowIn(this)); });
}

void CMyComboBox::OnLeft(wxWindow* to) {
    // Focus moving to the box itself or to its inner text control is not a leave.
    if (!LeavesTowardsCheck(to) || to == this || (to && to->GetParent() == this)) return;
    if (companion) {
        companion->SetLabel(vx::ToWx(GetFieldText()));
        companion->Show();
        Hide();
    }
    // As on entering, a 0 answer from the host stops later leave reports.
    if (notifyLeaveCombo) notifyLeaveCombo = int(Send(fieldmsg::ComboLeft, value ? value->valueId : 0, to));
}

void CMyComboBox::OnRightUp(wxMouseEvent& event) {
    // The menu appears only for a value with action flags; otherwise the click goes to the default
    // handling.
    if (value && value->actionFlags) ShowContextMenu();
    else event.Skip();
}
