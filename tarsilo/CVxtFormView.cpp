/*
 * Connects a scrolling form panel to its field host. The constructor attaches the owning object
 * and binds keys and commands. Enter, the apply menu or button and the end-with field message each
 * lead to ApplyFields, which only refreshes the fields with saving and never ends the form. The
 * result list posts each key release to its parent as a field message, which comes back through
 * OnFieldMessage to OnListKeyUp.
 */
#include "tarsilo/CVxtFormView.h"

#include "quorvel/fields/FieldEvent.h"
#include "quorvel/fields/FieldMessages.h"
#include "platform/wx/WxText.h"

#include <wx/toplevel.h>

CVxtFormView::CVxtFormView(wxWindow* parent, CVxtBase* object, int messageMode, const FieldsDeliverable& fields)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL),
      host_(this, *this, messageMode, fields) {
    // The object is set only after host_ is built, because host_ is constructed in the initializer
    // list from this panel.
    host_.core.object = object;
    Bind(wxEVT_CHAR_HOOK, &CVxtFormView::OnCharHook, this);
    // Both command ids lead to the same help handler, which shows the help for helpContext.
    Bind(wxEVT_MENU, &CVxtFormView::OnHelpCommand, this, WxCommandId(32777));
    Bind(wxEVT_MENU, &CVxtFormView::OnHelpCommand, this, WxCommandId(57670));
    // The apply command is bound for menus and for buttons, so a button with id kApplyCommand
    // takes the fields just as the menu does.
    Bind(wxEVT_MENU, &CVxtFormView::OnApplyCommand, this, kApplyCommand);
    Bind(wxEVT_BUTTON, &CVxtFormView::OnApplyCommand, this, kApplyCommand);
}

CVxtFormView::~CVxtFormView() {
    host_.core.values.clear();
    host_.core.wrongFields.clear();
    host_.core.errorText.clear();
}

bool CVxtFormView::InitFields() {
    if (!title.empty())
        if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this)))
            top->SetTitle(vx::ToWx(title));
    host_.InitMessages();
    return true;
}

void CVxtFormView::OnCharHook(wxKeyEvent& event) {
    // The Alt state is stored before any branch, so the Enter handling below sees the state of
    // this very key press.
    host_.altKey = event.AltDown();
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        // An open combo list takes Enter for its choice.
        wxWindow* focus = wxWindow::FindFocus();
        // With the focus on the wxID_OK control and no Alt held, Enter is skipped and goes to that
        // control's own handling instead of OnEnterKey.
        if (focus && focus->GetId() == wxID_OK && !event.AltDown()) {
            event.Skip();
            return;
        }
        // With Alt held Enter takes the fields where the focus is.
        OnEnterKey();
        // Reset after handling, so a later Enter does not see an Alt state left over from this
        // press.
        host_.altKey = false;
        return;
    }
    event.Skip();
}

void CVxtFormView::OnApplyCommand(wxCommandEvent&) {
    host_.core.endCode = kApplyCommand;
    ApplyFields();
}

bool CVxtFormView::OnFieldMessage(FieldEvent& event) {
    switch (event.message) {
    case fieldmsg::EndWith:
        // The code taken from wParam stays readable through EndCode(), because ApplyFields does
        // not close the view.
        host_.core.endCode = int(event.wParam);
        ApplyFields();
        event.result = 1;
        return true;
    case fieldmsg::ListKeyUp:
        OnListKeyUp(event.window);
        event.result = 1;
        return true;
    // Returning false leaves every other message to other handling.
    default:
        return false;
    }
}

void CVxtFormView::OnHelpCommand(wxCommandEvent&) { ShowFieldHelp(helpContext); }

CVxtListCtrl::CVxtListCtrl(wxWindow* parent, int id, long style)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
    Bind(wxEVT_KEY_UP, &CVxtListCtrl::OnKeyUp, this);
}

void CVxtListCtrl::OnKeyUp(wxKeyEvent& event) {
    // Posted rather than sent, so the form's OnListKeyUp runs later from the event queue; Skip
    // keeps the list's own key handling.
    PostFieldMessage(GetParent(), fieldmsg::ListKeyUp, 0, nullptr, this);
    event.Skip();
}
