/*
 * Turns a text control into a validated field by filtering keys twice and checking the text when
 * the focus leaves. OnKeyDown refuses keys the value's input kind rejects and snapshots text,
 * selection and modified flag into beforeKey_. OnChar applies the kind's verdict and the length
 * limit, and rolls back to that snapshot on refusal. OnKeyUp ends the snapshot. OnKillFocus defers
 * CheckOnLeave until the focus has moved; on a syntax, number or range error it reports through
 * the host and calls Reclaim, whose shared reclaiming pointer mutes the other fields' leave checks
 * meanwhile.
 */
#include "quorvel/fields/CParsedEdit.h"

#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "quorvel/fields/FieldPlace.h"
#include "quorvel/fields/FieldRules.h"
#include "platform/MessageService.h"
#include "platform/wx/WxFocus.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"
#include "values/CWerte.h"

#include <wx/clipbrd.h>
#include <wx/combo.h>
#include <wx/toplevel.h>

namespace {
// The virtual key codes 32 to 47 (Space to Help) that the host may want to see.
int NavigationKeyCode(int key) {
    // Any key not listed yields 0, which the caller treats as "nothing to report"; for example
    // WXK_LEFT gives 37.
    switch (key) {
    case WXK_SPACE: return 32;
    case WXK_PAGEUP: return 33;
    case WXK_PAGEDOWN: return 34;
    case WXK_END: return 35;
    case WXK_HOME: return 36;
    case WXK_LEFT: return 37;
    case WXK_UP: return 38;
    case WXK_RIGHT: return 39;
    case WXK_DOWN: return 40;
    case WXK_SELECT: return 41;
    case WXK_PRINT: return 42;
    case WXK_EXECUTE: return 43;
    case WXK_SNAPSHOT: return 44;
    case WXK_INSERT: return 45;
    case WXK_DELETE: return 46;
    case WXK_HELP: return 47;
    default: return 0;
    }
}

// The character a key produces, from the toolkit's key value (X keysyms:
// Latin-1 as itself, other characters as 0x01000000 plus the code point);
// 0 for keys that produce none, such as dead keys and function keys.
wxChar CharOfRawKey(wxUint32 raw) {
    // For example raw 0x41 gives 'A', and raw 0x01000101 gives code point 0x101.
    if ((raw >= 0x20 && raw < 0x7F) || (raw >= 0xA0 && raw <= 0xFF)) return wxChar(raw);
    if ((raw & 0xFF000000u) == 0x01000000u) return wxChar(raw & 0x00FFFFFFu);
    return 0;
}

// The kind's verdict on a typed character; one outside code page 1252
// counts as DEL, which the numeric kinds refuse.
fields::CharVerdict VerdictOn(const CWerte* value, wxChar unicode) {
    // A character whose converted form is not exactly one byte becomes DEL, so the kind filter
    // decides on it like any refused byte.
    const std::string typed = vx::FromWx(wxString(unicode));
    const char c = typed.size() == 1 ? typed[0] : '\x7F';
    // Without a value every character is judged as KindAny.
    return fields::FilterChar(value ? value->inputKind : uint16_t(fields::KindAny), c);
}
} // namespace

CParsedEdit::CParsedEdit(CWerte* value_, const FieldsDeliverable& fields_) : CDlgItem(value_, fields_) {}

bool CParsedEdit::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    // No native maximum length: GTK would cut or empty a longer stored text.
    if (!wxTextCtrl::Create(parent, id, wxEmptyString, pos, size, style)) return false;
    // Handlers are bound only after the native control exists; a failed Create returns false with
    // nothing bound.
    fieldWindow = this;
    BindCommon();
    Bind(wxEVT_CHAR, &CParsedEdit::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CParsedEdit::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CParsedEdit::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &CParsedEdit::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CParsedEdit::OnKillFocus, this);
    Bind(wxEVT_RIGHT_UP, &CParsedEdit::OnRightUp, this);
    Bind(wxEVT_TEXT_PASTE, &CParsedEdit::OnPaste, this);
    return true;
}

bool CParsedEdit::SubclassDlgItem(wxWindow* host, int id) {
    const ControlPlace place = FindControlPlace(host, id);
    // Only these style bits of the replaced control carry over; every other bit of its style is
    // dropped.
    const long keep = wxTE_READONLY | wxTE_PASSWORD | wxTE_MULTILINE | wxTE_RIGHT | wxTE_CENTRE | wxBORDER_MASK;
    if (!Create(place.parent, id, place.pos, place.size, place.style & keep)) return false;
    // ChangeValue copies the old text without sending a text event.
    if (auto* old = dynamic_cast<wxTextCtrl*>(place.old)) ChangeValue(old->GetValue());
    TakeControlPlace(place, this);
    return true;
}

std::string CParsedEdit::GetFieldText() { return vx::FromWx(GetValue()); }

void CParsedEdit::SetFieldText(const std::string& text) {
    ChangeValue(vx::ToWx(text));
    // Text set by the program does not count as modified, so CheckOnLeave skips it unless the
    // field carries an error mark.
    DiscardEdits();
}

void CParsedEdit::MarkModified(bool modified) {
    if (modified) MarkDirty();
    else DiscardEdits();
}

// A field without a value accepts any text.
bool CParsedEdit::IsTextValid() { return !value || fields::IsTextValid(value->inputKind, GetFieldText()); }

std::string CParsedEdit::ReadValue() {
    std::string message;
    if (!value) return message;
    // The text goes into the value before the range check; without a value the message is empty
    // and errorMark is left as it was.
    value->SetText(GetFieldText());
    value->CheckRange(message, nullptr, nullptr);
    errorMark = !message.empty();
    return message;
}

void CParsedEdit::Reject() {
    vx::MessageBeep(0xFFFFFFFF);
    // The beep alone goes unnoticed: where the host shows prompts, say what
    // the field takes.
    const std::string text = value ? fields::RefusedKeyText(value->inputKind) : std::string();
    if (text.empty()) return;
    FieldEvent refused(fieldmsg::ShowText, 0, value);
    const std::string label = vx::FromWx(vx::LabelOf(this));
    // For example label "Width" and kind text "digits only" give "Width: digits only"; an
    // unlabelled field shows the kind text alone.
    refused.text = label.empty() ? text : label + ": " + text;
    SendFieldMessage(Host(), refused);
}

void CParsedEdit::OnChar(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const wxChar unicode = event.GetUnicodeKey();
    // Control and Alt chords, keys without a character, control characters other than Backspace,
    // and DEL go to the native control unfiltered.
    if (event.ControlDown() || event.AltDown() || unicode == WXK_NONE || (unicode < 32 && unicode != WXK_BACK) ||
        unicode == WXK_DELETE) {
        event.Skip();
        return;
    }
    const std::string typed = vx::FromWx(wxString(unicode));
    const char c = typed.size() == 1 ? typed[0] : '\x7F';
    const fields::CharVerdict verdict = VerdictOn(value, unicode);
    if (!verdict.accept) {
        // GTK may already have replaced the selection, so the snapshot from the key press is put
        // back before the beep.
        RestoreBeforeKey();
        Reject();
        return;
    }
    // Backspace never lengthens the text, so only other characters are checked: the current
    // length, less the selected characters the key replaces, plus one.
    if (key != WXK_BACK) {
        long from = 0, to = 0;
        GetSelection(&from, &to);
        if (!fields::FitsLimit(size_t(GetLastPosition()), size_t(to - from), 1, limit_)) {
            RestoreBeforeKey();
            Reject();
            return;
        }
    }
    event.Skip();
    MarkDirty();
    // undoPending makes CheckOnLeave run the range check even when the value's text comes out
    // unchanged.
    if (verdict.marksTyped && value) value->undoPending = true;
    if (charNotify) Post(fieldmsg::CharTyped, (unsigned char)c);
}

void CParsedEdit::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Alt+Backspace restores the value's own undo text and returns without Skip, so the native
    // control deletes nothing.
    if (key == WXK_BACK && event.AltDown()) {
        std::string text;
        if (value && value->CanUndo() && value->Undo(text)) {
            ChangeValue(vx::ToWx(text));
            MarkDirty();
        }
        return;
    }
    // The host's answer becomes the new flag, so once the host answers 0 no further navigation
    // keys are reported.
    if (const int vk = NavigationKeyCode(key); vk && notifyNavigation) notifyNavigation = int(Send(fieldmsg::NavigationKey, vk));
    // GTK replaces the selection before the character arrives: refuse the
    // key here, so that the selected value stays.
    if (!event.ControlDown() && !event.AltDown()) {
        if (const wxChar unicode = CharOfRawKey(event.GetRawKeyCode()); unicode && !VerdictOn(value, unicode).accept) {
            Reject();
            return;
        }
    }
    // The snapshot is taken only for keys that pass the early refusal, and stays valid until key
    // up.
    beforeKey_ = {GetValue(), 0, 0, IsModified(), true};
    GetSelection(&beforeKey_.from, &beforeKey_.to);
    // Up and Down move between fields, except inside a combo, where they belong to its list.
    if ((key == WXK_UP || key == WXK_DOWN) && !InComboBox()) {
        Navigate(key == WXK_DOWN ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
        return;
    }
    event.Skip();
}

void CParsedEdit::RestoreBeforeKey() {
    // Nothing is restored without a snapshot or when the text is unchanged; otherwise selection
    // and modified flag return too.
    if (!beforeKey_.taken || GetValue() == beforeKey_.text) return;
    ChangeValue(beforeKey_.text);
    SetSelection(beforeKey_.from, beforeKey_.to);
    MarkModified(beforeKey_.modified);
}

void CParsedEdit::OnKeyUp(wxKeyEvent& event) {
    // Clearing here keeps a later input-method character from restoring a stale snapshot.
    beforeKey_.taken = false;
    HandleKeyUp(event);
    event.Skip();
}

void CParsedEdit::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    if (!IsEditable()) {
        // A read-only field hands the focus back, deferred, to the window that lost it.
        if (wxWindow* back = event.GetWindow()) back->CallAfter([back] { back->SetFocus(); });
        return;
    }
    // Deferred so it runs after the focus event has been handled; a range requested through
    // SelectAtNextFocus is used once and then reset.
    CallAfter([this] {
        if (focusSelection_.first >= 0) SetSelection(focusSelection_.first, focusSelection_.second);
        else SelectAll();
        focusSelection_ = {-1, -1};
    });
    if (clearModifiedAtFocus) DiscardEdits();
    ShowPrompt();
    if (value) value->undoPending = false;
}

void CParsedEdit::Reclaim() {
    // Set at once, so that leave checks of other fields, already queued, see another field
    // reclaiming and skip.
    reclaiming = this;
    CallAfter([this] {
        SetFocus();
        SelectAll();
        // The leave of the field that had the focus meanwhile is queued
        // before this and must not count.
        CallAfter([this] {
            // Cleared one queue turn later and only if no other field has claimed meanwhile.
            if (reclaiming == this) reclaiming = nullptr;
        });
    });
}

void CParsedEdit::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // Only a field whose value carries this control's id is checked.
    if (!value || value->valueId != GetId() || (reclaiming && reclaiming != this)) return;
    // GTK does not name the new focus when the old one loses it: look once it moved.
    CallAfter([this] { CheckOnLeave(vx::FocusedWindowIn(this)); });
}

void CParsedEdit::CheckOnLeave(wxWindow* to) {
    if ((reclaiming && reclaiming != this) || !to || to == this) return;
    // Leaving to no window, to itself, or to another top-level window (a message box, say) starts
    // no check.
    if (wxGetTopLevelParent(to) != wxGetTopLevelParent(this)) return;
    // When the host or LeavesTowardsCheck excuses this leave, the error mark is dropped without a
    // check.
    if (!LeavesTowardsCheck(to) || Send(fieldmsg::SkipLeaveCheck, 0, to) != 0) {
        errorMark = 0;
        return;
    }
    // A field left in error is checked again, so that a wrong value cannot
    // be left behind by simply moving on.
    if (IsModified() || errorMark) {
        // A syntax failure leaves the value untouched and pulls the focus back.
        if (!IsTextValid()) {
            Reject();
            Reclaim();
            return;
        }
        if (const std::string problem = fields::NumberTextProblem(*value, GetFieldText()); !problem.empty()) {
            errorMark = 1;
            FieldEvent error(fieldmsg::ShowText, 1, value);
            error.text = problem;
            SendFieldMessage(Host(), error);
            Reclaim();
            return;
        }
        std::string before, after;
        // The value's text before and after taking the field text decides whether the range check
        // is needed: an identical result, untyped and unmarked, skips it.
        value->GetText(before, false);
        const bool typed = value->undoPending;
        value->SetText(GetFieldText());
        value->GetText(after, false);
        if (before != after || typed || errorMark) {
            std::string message;
            value->CheckRange(message, nullptr, nullptr);
            errorMark = !message.empty();
            if (errorMark) {
                FieldEvent error(fieldmsg::ShowText, 1, value);
                error.text = message;
                SendFieldMessage(Host(), error);
                Reclaim();
                return;
            }
        }
        // After the mark is gone, so that the form colours the field as taken.
        FieldEvent prompt(fieldmsg::ShowText, 0, value);
        prompt.text = fields.Load(fields.idsHelpPrompt);
        SendFieldMessage(Host(), prompt);
        // As with navigation, a 0 answer stops later change notices.
        if (notifyChange) notifyChange = int(Send(fieldmsg::ValueChanged, value->valueId));
    }
    // Sent on every checked leave, modified or not.
    if (notifyLeave) notifyLeave = int(Send(fieldmsg::FieldLeft, value->valueId, to));
}

void CParsedEdit::Spin(int delta) {
    if (!value) return;
    // The host gets the first chance (0 for up, 1 for down); a non-zero answer means it stepped
    // the value itself, so the field shows the value's text.
    if (Send(fieldmsg::SpinStep, delta > 0 ? 0 : 1)) {
        std::string text;
        value->GetText(text, false);
        SetFieldText(text);
    } else {
        std::string next;
        // Otherwise the field steps its own integer within the value's minimum and maximum; a step
        // that fails leaves the text and selects it all.
        if (!fields::SpinStep(GetFieldText(), delta, value->minimum, value->maximum, next)) {
            Reject();
            SelectAll();
            return;
        }
        ChangeValue(vx::ToWx(next));
        MarkDirty();
    }
    // Both paths end with the same notices to the host.
    Send(fieldmsg::CharTyped, 0);
    Send(fieldmsg::ValueChanged, value->valueId);
    SelectAll();
}

void CParsedEdit::OnRightUp(wxMouseEvent& event) {
    // The field's menu appears only when the value has action flags; otherwise the toolkit's own
    // handling runs.
    if (value && value->actionFlags) ShowContextMenu();
    else event.Skip();
}

void CParsedEdit::OnPaste(wxClipboardTextEvent& event) {
    // Without a limit the native paste runs.
    if (!limit_) {
        event.Skip();
        return;
    }
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText();
        wxTheClipboard->Close();
    }
    long from = 0, to = 0;
    GetSelection(&from, &to);
    const size_t kept = size_t(GetLastPosition() - (to - from));
    // For example limit 10, text of 8 with 3 selected: kept is 5, room 5, and only the first 5
    // pasted characters are written.
    const size_t room = kept < limit_ ? limit_ - kept : 0;
    if (room == 0 || text.empty()) {
        Reject();
        return;
    }
    WriteText(text.Left(room));
    MarkDirty();
}

void CParsedEdit::OnEditCommand(int command) {
    long from = 0, to = 0;
    switch (command) {
    case fields::CmdEditUndo: Undo(); break;
    case fields::CmdCut: Cut(); break;
    case fields::CmdCopy: Copy(); break;
    case fields::CmdPaste: Paste(); break;
    // Clear removes only a selection; with none it does nothing.
    case fields::CmdClear:
        GetSelection(&from, &to);
        if (from < to) Remove(from, to);
        break;
    case fields::CmdSelectAll:
        SelectAll();
        // Scrolls to the end so the selection's end is visible.
        ShowPosition(GetLastPosition());
        break;
    default: break;
    }
}

fields::EditState CParsedEdit::EditMenuState() {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    // In order: undo possible, something selected, text present.
    return {CanUndo(), from < to, !IsEmpty()};
}

bool CParsedEdit::InComboBox() const { return dynamic_cast<wxComboCtrl*>(GetParent()) != nullptr; }
