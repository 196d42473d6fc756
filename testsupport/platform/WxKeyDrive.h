// For the widget tests: real keys typed into the focused window, and waits
// on what the event loop does meanwhile.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <string>

// Counts released keys, so that a test waits until each key it typed went through.
class KeyUpCounter : public wxEventFilter {
public:
    KeyUpCounter() { wxEvtHandler::AddFilter(this); }
    ~KeyUpCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP) ++count;
        return Event_Skip;
    }
    int count = 0;
};

// Runs the event loop until the condition holds; false after a long grace.
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        if (done()) return true;
        wxYield();
        wxMilliSleep(5);
    }
    return done();
}

// Lets everything queued so far run.
inline void Settle() {
    int rounds = 0;
    PumpUntil([&] { return ++rounds > 10; });
}

// Presses and releases a key in the focused window and waits until it and
// its modifiers were released.
inline void Key(KeyUpCounter& keys, int key, int modifiers = wxMOD_NONE) {
    int releases = 1;
    for (int m : {wxMOD_ALT, wxMOD_SHIFT, wxMOD_CONTROL})
        if (modifiers & m) ++releases;
    const int until = keys.count + releases;
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    EXPECT_TRUE(PumpUntil([&] { return keys.count >= until; })) << "key " << key;
    Settle();
}

inline void Type(KeyUpCounter& keys, const std::string& text) {
    for (char c : text) Key(keys, (unsigned char)c);
}

// Focuses a window and waits until it has the focus. Its dialog is raised
// first: without a window manager the keyboard stays with a closed dialog.
inline void FocusOn(wxWindow* window) {
    wxGetTopLevelParent(window)->Raise();
    window->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; }));
    Settle();
}

// Runs step on the first modal dialog of type T as soon as it is shown; it
// looks on a timer, since the dialog's own loop must run meanwhile.
template <typename T> class WhenShown : public wxTimer {
public:
    explicit WhenShown(std::function<void(T&)> step) : step_(std::move(step)) { Start(10); }
    ~WhenShown() override { Stop(); }
    void Notify() override {
        if (done) return;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(w); dialog && dialog->IsModal() && dialog->IsShown()) {
                done = true;
                Stop();
                step_(*dialog);
                return;
            }
    }
    bool done = false;

private:
    std::function<void(T&)> step_;
};
