/*
 * Checks the wx display the library installs: dialogs get the top-level window of the focused
 * control as parent, the quit hook only posts its work until an event loop runs, and the
 * conversion display shows a wait cursor, then a box whose cancel ends the wait, and a progress
 * box for a copy. The tests that install hooks reset them and the message service at the end, so
 * the next test starts from a clean state.
 */
#include "quorvel/QuorvelDisplay.h"

#include "dbase/file/EngineContext.h"
#include "platform/MessageService.h"
#include "platform/wx/WxMessageService.h"
#include "quorvel/CModifyDBStruk.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>

#include "testsupport/quorvel/FieldsTestDialog.h"

// The host's focus sits on a control of its main window: the library's
// dialogs belong to that window, not to the control.
TEST(QuorvelDisplay, DialogsBelongToTheHostsWindowNotToTheFocusedControl) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmora", wxPoint(0, 0), wxSize(900, 600));
    auto* edit = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(700, 500), wxSize(120, -1));
    // A second control, so that the focus is on one of several children and not on the frame's
    // only one.
    new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(120, -1));
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    FocusOn(edit);
    ASSERT_EQ(wxWindow::FindFocus(), edit);
    EXPECT_EQ(HostDialogParent(), frame);
    // The top window is cleared before the frame goes, and Settle lets the deferred destruction of
    // the top-level window run.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    Settle();
}

TEST(QuorvelDisplay, TheQuitOfARefusedConversionWaitsForTheEventLoop) {
    // The service in use is kept, so that it can be restored at the end.
    vx::MessageService* before = &vx::Messages();
    InstallQuorvelDisplay();
    EXPECT_NE(dynamic_cast<vx::WxMessageService*>(&vx::Messages()), nullptr);
    EXPECT_TRUE(bool(vx::engineHooks().pump));
    ASSERT_TRUE(bool(CModifyDBStruk::QuitHook()));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmora");
    wxTheApp->SetTopWindow(frame);
    int closes = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&closes](wxCloseEvent& e) {
        ++closes;
        // Skip lets the default handling close the frame.
        e.Skip();
    });
    CModifyDBStruk::QuitHook()();
    // Posted, not done: the host's start-up goes on until its loop runs.
    EXPECT_EQ(closes, 0);
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // With an active loop the posted call runs: it closes the top window once and asks the loop to
    // end.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(closes, 1);
    wxTheApp->SetTopWindow(nullptr);
    wxTheApp->ProcessPendingEvents();
    // Yield works off what the close and the exit left queued.
    wxTheApp->Yield(true);

    CModifyDBStruk::QuitHook() = nullptr;
    vx::engineHooksReset();
    vx::SetMessageService(before);
}

namespace {

// Only a shown box counts, since the box may hide itself instead of going away.
wxGenericProgressDialog* ProgressBox() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* box = dynamic_cast<wxGenericProgressDialog*>(w); box && box->IsShown()) return box;
    return nullptr;
}

} // namespace

// A start that waits for another program's conversion: the wait cursor at
// once, a box once the wait goes on, and its cancel ends the wait; a copy of
// our own shows how far it is.
TEST(QuorvelDisplay, AWaitForAConversionShowsABoxWhoseCancelEndsIt) {
    InstallQuorvelDisplay();
    ASSERT_TRUE(bool(CModifyDBStruk::DisplayHook()));
    {
        auto display = CModifyDBStruk::DisplayHook()("/daten/ADRESSE");
        EXPECT_TRUE(wxIsBusy());
        EXPECT_EQ(ProgressBox(), nullptr);
        int waits = 0;
        // The bound keeps a box that never appears from hanging the test; each wait before the box
        // returns true.
        while (!ProgressBox() && waits < 100) {
            ASSERT_TRUE(display->Waiting());
            ++waits;
        }
        wxGenericProgressDialog* box = ProgressBox();
        ASSERT_NE(box, nullptr);
        // The box comes after some waits, not on the first one.
        EXPECT_GT(waits, 1);
        EXPECT_NE(box->GetMessage().find("/daten/ADRESSE"), wxString::npos);
        wxWindow* cancel = box->FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        // The click goes straight to the button's handler, and the next wait reports the cancel by
        // returning false.
        cancel->GetEventHandler()->ProcessEvent(click);
        EXPECT_FALSE(display->Waiting());
    }
    // Destroying the display ends the busy cursor and removes its box.
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(ProgressBox(), nullptr);
    {
        auto display = CModifyDBStruk::DisplayHook()("/daten/ADRESSE");
        // Nothing copied yet shows nothing.
        display->Copied(0, 1000);
        EXPECT_EQ(ProgressBox(), nullptr);
        display->Copied(500, 1000);
        wxGenericProgressDialog* box = ProgressBox();
        ASSERT_NE(box, nullptr);
        // 500 of 1000 gives 500 * 100 / 1000 = 50.
        EXPECT_EQ(box->GetValue(), 50);
        // A copy cannot be cancelled, so its box has no cancel button.
        EXPECT_EQ(box->FindWindow(wxID_CANCEL), nullptr);
    }
    EXPECT_EQ(ProgressBox(), nullptr);
    Settle();
    CModifyDBStruk::DisplayHook() = nullptr;
    CModifyDBStruk::QuitHook() = nullptr;
    vx::engineHooksReset();
    vx::SetMessageService(nullptr);
}
