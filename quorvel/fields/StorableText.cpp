/*
 * Checks whether an edit or combo control holds a character the fields cannot store. It converts
 * the control's value to UTF-8 and hands it to the field rules. One entry point only answers; the
 * other also tells the user and selects the character.
 */
#include "quorvel/fields/StorableText.h"

#include "platform/MessageService.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"
#include "quorvel/fields/CParsedEdit.h"
#include "quorvel/fields/FieldRules.h"

#include <wx/textentry.h>
#include <wx/window.h>

namespace {
// Controls that are not text entries give false, so both callers treat them as holding nothing
// unstorable.
bool FindIn(wxWindow* control, size_t& place, char32_t& codePoint) {
    auto* entry = dynamic_cast<wxTextEntry*>(control);
    if (!entry) return false;
    const wxString text = entry->GetValue();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return fields::FindUnstorableChar(std::string_view(utf8.data(), utf8.length()), place, codePoint);
}
} // namespace

bool HoldsUnstorableCharacter(wxWindow* control) {
    size_t place = 0;
    char32_t codePoint = 0;
    return FindIn(control, place, codePoint);
}

bool SaysUnstorableCharacter(wxWindow* control) {
    size_t place = 0;
    char32_t codePoint = 0;
    if (!FindIn(control, place, codePoint)) return false;
    // Not null here, since FindIn succeeded only for a wxTextEntry.
    auto* entry = dynamic_cast<wxTextEntry*>(control);
    vx::ShowMessage(fields::UnstorableCharText(vx::FromWx(vx::LabelOf(control)), place, codePoint),
                    vx::MB_OK | vx::MB_ICONEXCLAMATION);
    const long from = long(place), to = long(place) + 1;
    // The field selects its whole text when it takes the focus: the
    // character is selected after that.
    if (auto* edit = dynamic_cast<CParsedEdit*>(control)) edit->SelectAtNextFocus(from, to);
    control->SetFocus();
    entry->SetSelection(from, to);
    // Sets the selection again once the pending events have run, so focus handling started by
    // SetFocus cannot leave a different selection.
    control->CallAfter([entry, from, to] { entry->SetSelection(from, to); });
    return true;
}
