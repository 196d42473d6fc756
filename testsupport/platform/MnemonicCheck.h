// For widget tests: what is wrong with the Alt letters of a shown dialog.
// Every letter may reach one control only, and a label's letter must bring
// the keyboard, through the toolkit's own handling, to the control after it.
#pragma once

#include "platform/wx/WxMnemonics.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace vx::testing {

inline void CollectControls(wxWindow* window, std::vector<wxWindow*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;
        out.push_back(child);
        if (!wxDynamicCast(child, wxControl) || wxDynamicCast(child, wxStaticBox)) CollectControls(child, out);
    }
}

inline bool ShownInside(wxWindow* w, wxWindow* top) {
    for (; w && w != top; w = w->GetParent())
        if (!w->IsShown()) return false;
    return true;
}

// Each problem as a line naming the dialog and the label; none for a sound
// dialog. letters, when given, counts the letters seen.
inline std::vector<std::string> MnemonicProblems(wxTopLevelWindow* top, const std::string& name, int* letters = nullptr) {
    std::vector<std::string> problems;
    std::vector<wxWindow*> order;
    CollectControls(top, order);
    std::map<wxChar, std::vector<wxString>> byLetter;
    std::map<wxWindow*, wxString> reachedBy;
    using Activate = int (*)(GtkWidget*, int);
    using GetFocus = GtkWidget* (*)(GtkWidget*);
    using IsAncestor = int (*)(GtkWidget*, GtkWidget*);
    static const auto activate = reinterpret_cast<Activate>(::dlsym(RTLD_DEFAULT, "gtk_widget_mnemonic_activate"));
    static const auto focusOf = reinterpret_cast<GetFocus>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    static const auto isAncestor = reinterpret_cast<IsAncestor>(::dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    for (wxWindow* w : order) {
        const bool label = wxDynamicCast(w, wxStaticText) || wxDynamicCast(w, wxStaticBox);
        const bool acts = wxDynamicCast(w, wxButton) || wxDynamicCast(w, wxCheckBox) || wxDynamicCast(w, wxRadioButton);
        if ((!label && !acts) || !ShownInside(w, top)) continue;
        const wxChar letter = MnemonicOf(w->GetLabel());
        if (!letter) continue;
        const wxString text = w->GetLabel();
        byLetter[letter].push_back(text);
        if (letters) ++*letters;
        if (!label) continue;
        wxWindow* target = ControlAfterLabel(w);
        if (!target) {
            problems.push_back(name + ": \"" + text.ToStdString(wxConvUTF8) + "\" leads nowhere");
            continue;
        }
        if (reachedBy.count(target))
            problems.push_back(name + ": \"" + text.ToStdString(wxConvUTF8) + "\" and \"" +
                               reachedBy[target].ToStdString(wxConvUTF8) + "\" lead to one control");
        reachedBy[target] = text;
#ifdef __WXGTK__
        // The toolkit's own way: the label's letter as Alt and the letter give it.
        if (wxDynamicCast(w, wxStaticText) && activate && focusOf && isAncestor) {
            activate(w->m_widget, 0);
            GtkWidget* focus = focusOf(top->m_widget);
            if (!focus || (focus != target->m_widget && !isAncestor(focus, target->m_widget)))
                problems.push_back(name + ": \"" + text.ToStdString(wxConvUTF8) + "\" does not reach " +
                                   wxString(target->GetClassInfo()->GetClassName()).ToStdString(wxConvUTF8));
        }
#endif
    }
    for (const auto& [letter, texts] : byLetter) {
        if (texts.size() < 2) continue;
        std::string line = name + ": Alt+" + wxString(letter).ToStdString(wxConvUTF8) + " for";
        for (const wxString& t : texts) line += " \"" + t.ToStdString(wxConvUTF8) + "\"";
        problems.push_back(line);
    }
    return problems;
}

} // namespace vx::testing
