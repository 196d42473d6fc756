/*
 * Centres a top-level window over the shown top-level ancestor of its parent, else over the
 * application's shown top window, else over the screen. It keeps the window no smaller than its
 * best size, no larger than that display's client area, and wholly inside that area. An event
 * filter, installed once, places each dialog that is not stay-on-top after the dialog's own
 * handlers have processed its init-dialog event.
 */
#include "platform/wx/WxPlacement.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace vx {
namespace {

wxWindow* ShownOrNull(wxWindow* window) { return window && window->IsShownOnScreen() ? window : nullptr; }

// A dialog is placed after its own initialisation, which may still change its size.
class PlacementRule : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        // inside_ stops recursion, because the ProcessEvent call below passes the same event
        // through the filters again.
        if (event.GetEventType() != wxEVT_INIT_DIALOG || inside_) return Event_Skip;
        auto* dialog = wxDynamicCast(event.GetEventObject(), wxDialog);
        if (!dialog || dialog->HasFlag(wxSTAY_ON_TOP)) return Event_Skip;
        inside_ = true;
        const bool handled = dialog->GetEventHandler()->ProcessEvent(event);
        inside_ = false;
        PlaceOverParent(dialog);
        return handled ? Event_Processed : Event_Ignore;
    }

private:
    bool inside_ = false;
};

} // namespace

void PlaceOverParent(wxTopLevelWindow* window) {
    if (!window) return;
    wxWindow* over = ShownOrNull(window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : nullptr);
    if (!over) over = ShownOrNull(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // With no other shown window, the window's own display is used.
    if (over == window) over = nullptr;
    const int at = wxDisplay::GetFromWindow(over ? over : window);
    const wxRect area = wxDisplay(at == wxNOT_FOUND ? 0u : unsigned(at)).GetClientArea();
    // Never smaller than its content, never larger than the screen.
    const wxSize best = window->GetBestSize();
    wxSize size = window->GetSize();
    size.x = std::max(size.x, best.x);
    size.y = std::max(size.y, best.y);
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    const wxRect around = over ? over->GetScreenRect() : area;
    wxPoint pos(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2);
    // For example, with area x 0 and width 1920, size 800, and the owner at x 1500 and width 600,
    // the centred x of 1400 is clamped to 1120.
    pos.x = std::clamp(pos.x, area.x, area.x + area.width - size.x);
    pos.y = std::clamp(pos.y, area.y, area.y + area.height - size.y);
    window->SetSize(pos.x, pos.y, size.x, size.y);
}

void InstallPlacementRule() {
    static PlacementRule* rule = nullptr;
    if (rule) return;
    rule = new PlacementRule;
    wxEvtHandler::AddFilter(rule);
}

} // namespace vx
