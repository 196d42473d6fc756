/*
 * Tests of WxMessageService that drive real message dialogs. Before each Show, a helper queues a
 * call on the application object; it runs inside the box's modal loop and finds the modal generic
 * message dialog among the top-level windows. AnswerNextDialog ends that dialog with a given
 * button id, and ActOnNextDialog acts on it as a user would. The call must be queued before Show,
 * because Show does not return until the dialog ends; each test then compares Show's result with
 * the expected answer code.
 */
#include "platform/wx/WxMessageService.h"
#include "platform/wx/WxText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <functional>

#include <dlfcn.h>

namespace vx {
namespace {

// Presses a button of the message dialog once it is up.
void AnswerNextDialog(int wxId, wxString* seenText = nullptr) {
    // The call runs only once events are dispatched again, which first happens inside the modal
    // loop that Show starts.
    wxTheApp->CallAfter([wxId, seenText] {
        for (wxWindow* w : wxTopLevelWindows) {
            // MessageBox derives from wxGenericMessageDialog, so this cast finds the box that Show
            // opened.
            if (auto* d = dynamic_cast<wxGenericMessageDialog*>(w); d && d->IsModal()) {
                if (seenText) *seenText = d->GetMessage();
                d->EndModal(wxId);
                return;
            }
        }
        ADD_FAILURE() << "no modal message dialog";
    });
}

// Acts on the message dialog once it is up, as the user would.
void ActOnNextDialog(std::function<void(wxDialog&)> act) {
    wxTheApp->CallAfter([act] {
        for (wxWindow* w : wxTopLevelWindows) {
            if (auto* d = dynamic_cast<wxGenericMessageDialog*>(w); d && d->IsModal()) {
                act(*d);
                // If the act left the box open, ending it here lets Show return, so the test
                // records a failure instead of hanging.
                if (d->IsModal()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    d->EndModal(wxID_CANCEL);
                }
                return;
            }
        }
        ADD_FAILURE() << "no modal message dialog";
    });
}

// The event carries no timestamp, so MessageBox::OnKey skips its check for keys pressed before the
// box appeared, and the key is handled as a fresh one.
void Key(wxDialog& d, int code, int modifiers = wxMOD_NONE) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_altDown = (modifiers & wxMOD_ALT) != 0;
    key.SetEventObject(&d);
    d.GetEventHandler()->ProcessEvent(key);
}

TEST(WxMessageService, EscapeTheCloseBoxLettersAndTheDefaultButtonAnswer) {
    WxMessageService svc;
    const struct {
        unsigned flags;
        std::function<void(wxDialog&)> act;
        int answer;
        const char* what;
    } cases[] = {
        {MB_YESNO, [](wxDialog& d) { Key(d, WXK_ESCAPE); }, IDNO, "Escape on Ja/Nein"},
        {MB_YESNO, [](wxDialog& d) { d.Close(); }, IDNO, "close box on Ja/Nein"},
        {MB_YESNOCANCEL, [](wxDialog& d) { Key(d, WXK_ESCAPE); }, IDCANCEL, "Escape on Ja/Nein/Abbrechen"},
        {MB_YESNOCANCEL, [](wxDialog& d) { d.Close(); }, IDCANCEL, "close box on Ja/Nein/Abbrechen"},
        {MB_OKCANCEL, [](wxDialog& d) { Key(d, WXK_ESCAPE); }, IDCANCEL, "Escape on OK/Abbrechen"},
        {MB_RETRYCANCEL, [](wxDialog& d) { d.Close(); }, IDCANCEL, "close box on Wiederholen/Abbrechen"},
        {MB_OK, [](wxDialog& d) { Key(d, WXK_ESCAPE); }, IDOK, "Escape on OK"},
        {MB_YESNOCANCEL, [](wxDialog& d) { Key(d, 'N'); }, IDNO, "N alone"},
        {MB_YESNOCANCEL, [](wxDialog& d) { Key(d, 'J', wxMOD_ALT); }, IDYES, "Alt+J"},
        {MB_YESNOCANCEL, [](wxDialog& d) { Key(d, 'A'); }, IDCANCEL, "A alone"},
        {MB_RETRYCANCEL, [](wxDialog& d) { Key(d, 'W'); }, IDRETRY, "W alone"},
        {MB_YESNO | MB_DEFBUTTON2, [](wxDialog& d) {
             // Because the style contains wxYES_NO, ShowBox turns MB_DEFBUTTON2 into wxNO_DEFAULT,
             // so the default item is the No button.
             ASSERT_NE(d.GetDefaultItem(), nullptr);
             EXPECT_EQ(d.GetDefaultItem()->GetId(), wxID_NO);
             EXPECT_EQ(wxWindow::FindFocus(), d.GetDefaultItem());
             d.EndModal(d.GetDefaultItem()->GetId());
         }, IDNO, "the second button as default"},
    };
    for (const auto& c : cases) {
        ActOnNextDialog(c.act);
        EXPECT_EQ(svc.Show("Frage", "Ersetzen?", c.flags | MB_ICONQUESTION), c.answer) << c.what;
    }
}

TEST(WxMessageService, AKeyPressedBeforeTheBoxShowedDoesNotAnswerIt) {
    WxMessageService svc;
    ActOnNextDialog([](wxDialog& d) {
        wxKeyEvent early(wxEVT_CHAR_HOOK);
        early.m_keyCode = WXK_ESCAPE;
        // Timestamp 1 is earlier than the display time recorded when the box was shown, so 1 minus
        // that time becomes negative as an int32 and OnKey returns before it handles Escape.
        early.SetTimestamp(1);
        early.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(early);
        EXPECT_TRUE(d.IsModal()) << "a key from before the box answered it";
        // This key has no timestamp, so it passes the check and its letter picks the No answer.
        Key(d, 'N');
    });
    EXPECT_EQ(svc.Show("Frage", "Speichern?", MB_YESNOCANCEL), IDNO);
}

TEST(WxMessageService, ALongMessageIsWrappedAndCentredOnTheProgramsWindow) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmora", wxPoint(500, 300), wxSize(600, 400));
    frame->Show();
    wxWindow* top = wxTheApp->GetTopWindow();
    // BoxParent falls back to the top window, which is shown and not stay-on-top, so the box is
    // centred on this frame; the previous top window is restored afterwards.
    wxTheApp->SetTopWindow(frame);
    std::string text;
    // This gives 30 times 22, or 660 characters. The box wraps them to the smaller of 60 character
    // widths and half the display's client width, so it stays narrower than the 600-pixel frame.
    for (int i = 0; i < 30; ++i) text += "Diese Zeile ist lang. ";
    wxRect box, main = frame->GetRect();
    ActOnNextDialog([&box](wxDialog& d) {
        box = d.GetRect();
        d.EndModal(wxID_OK);
    });
    WxMessageService().Show("", text, MB_OK);
    EXPECT_LT(box.width, 600) << "wide as " << box.width;
    EXPECT_NEAR(box.x + box.width / 2, main.x + main.width / 2, 2);
    EXPECT_NEAR(box.y + box.height / 2, main.y + main.height / 2, 2);
    wxTheApp->SetTopWindow(top);
    frame->Destroy();
}

// A window that stays above all others and waits for no answer (the start
// picture) does not cover a message about the file being opened.
TEST(WxMessageService, AStartPictureStepsAsideForTheBox) {
    auto* picture = new wxDialog(nullptr, wxID_ANY, "Tarsilo", wxDefaultPosition, wxSize(340, 330),
                                 wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR);
    // Shown, and the box comes before the program runs its loop, as at start.
    picture->Show();
    // As the toolkit has it: the window's own map event, should it come late,
    // marks the window shown for wxWidgets again though it is off the screen.
    using IsVisible = int (*)(void*);
    // The toolkit's own visibility is looked up at run time, because wxWidgets may mark the window
    // shown again after a late map event.
    static const auto visible = reinterpret_cast<IsVisible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    ASSERT_NE(visible, nullptr);
    bool pictureShown = true;
    ActOnNextDialog([&](wxDialog& d) {
        pictureShown = visible(picture->GetHandle()) != 0;
        d.EndModal(wxID_OK);
    });
    WxMessageService().Show("", "Die Datei ist besch\xE4" "digt.", MB_OK);
    EXPECT_FALSE(pictureShown);
    picture->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(WxMessageService, MapsButtonsToAnswers) {
    WxMessageService svc;
    AnswerNextDialog(wxID_NO);
    EXPECT_EQ(svc.Show("Frage", "Speichern?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    AnswerNextDialog(wxID_CANCEL);
    EXPECT_EQ(svc.Show("Frage", "Speichern?", MB_YESNOCANCEL), IDCANCEL);
    AnswerNextDialog(wxID_OK);
    EXPECT_EQ(svc.Show("Hinweis", "Fertig", MB_OK), IDOK);
    AnswerNextDialog(wxID_OK);
    // With MB_RETRYCANCEL the OK button carries the retry label, so wxID_OK maps to IDRETRY.
    EXPECT_EQ(svc.Show("Sperre", "Datei gesperrt", MB_RETRYCANCEL), IDRETRY);
}

TEST(WxMessageService, ShowsCodePage1252TextAsUnicode) {
    WxMessageService svc;
    wxString seen;
    AnswerNextDialog(wxID_OK, &seen);
    svc.Show("DATENBANK FEHLER", "Größe \x80", MB_OK | MB_ICONSTOP);
    EXPECT_EQ(seen, wxString(L"Gr\u00f6\u00dfe \u20ac"));
    // Converting to wxString and back must return the same bytes.
    EXPECT_EQ(FromWx(ToWx("Straße 5")), "Straße 5");
}

} // namespace
} // namespace vx
