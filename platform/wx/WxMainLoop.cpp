#include "platform/wx/WxMainLoop.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <deque>
#include <utility>

namespace vx {
namespace {

wxDialog* NewestModalWindow() {
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if (auto* dialog = wxDynamicCast(*it, wxDialog); dialog && dialog->IsModal()) return dialog;
    return nullptr;
}

struct Waiting {
    std::deque<std::function<void()>> calls;
    bool endingModalWindows = false;
    // The loop last told to end: it is left alone while it unwinds, since the
    // toolkit ends only the innermost loop.
    const wxEventLoopBase* endedLoop = nullptr;
};

Waiting& State() {
    static Waiting state;
    return state;
}

// Ends the newest modal window when its loop is the one running now.
void EndNewestModalWindow() {
    Waiting& state = State();
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active == state.endedLoop) return;
    wxDialog* dialog = NewestModalWindow();
    if (!dialog) return;
    state.endedLoop = active;
    const int escape = dialog->GetEscapeId();
    dialog->EndModal(escape == wxID_ANY || escape == wxID_NONE ? wxID_CANCEL : escape);
    wxWakeUpIdle();
}

// The idle time of every loop comes to the application object; only that of
// the program's own loop runs the waiting calls.
void OnIdle(wxIdleEvent& event) {
    event.Skip();
    Waiting& state = State();
    if (!InMainLoop()) {
        if (state.endingModalWindows) EndNewestModalWindow();
        return;
    }
    state.endingModalWindows = false;
    state.endedLoop = nullptr;
    if (state.calls.empty()) return;
    std::function<void()> call = std::move(state.calls.front());
    state.calls.pop_front();
    call();
    if (!state.calls.empty()) event.RequestMore();
}

} // namespace

bool InMainLoop() {
    if (NewestModalWindow()) return false;
    // A dialog just ended still unwinds its loop.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return !loop || loop->IsMain();
}

void CallInMainLoop(std::function<void()> call) {
    if (!wxTheApp) return;
    static wxAppConsole* bound = nullptr;
    if (bound != wxTheApp) {
        bound = wxTheApp;
        wxTheApp->Bind(wxEVT_IDLE, &OnIdle);
    }
    State().calls.push_back(std::move(call));
    wxWakeUpIdle();
}

void EndModalWindowsThen(std::function<void()> call) {
    CallInMainLoop(std::move(call));
    State().endingModalWindows = true;
    EndNewestModalWindow();
}

} // namespace vx
