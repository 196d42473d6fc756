// The program's dialogs on the display, driven through their buttons and
// fields inside their own modal loops.
#include "velmora/shared/CAboutDlg.h"
#include "velmora/shared/CDlgEroeffnen.h"
#include "velmora/shared/CDlgGeoHoehe.h"
#include "velmora/CDlgHinweis.h"
#include "velmora/shared/CDlgQuerschnitte.h"
#include "velmora/CDlgXAchse.h"
#include "velmora/shared/CHomePage.h"
#include "velmora/shared/ProgramPicture.h"
#include "velmora/shared/SharedText.h"
#include "testsupport/velmora/XdgOpenStandIn.h"
#include "velmora/VelmoraSettings.h"

#include "platform/Files.h"
#include "platform/report/PrinterSetupDialog.h"
#include "platform/report/ReportOptionsDialog.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/System.h"
#include "testsupport/platform/MnemonicCheck.h"
#include "testsupport/platform/TestSupport.h"
#include "platform/wx/WxText.h"
#include "testsupport/platform/TestProfile.h"
#include "quorvel/fields/CPromptMessage.h"
#include "testsupport/quorvel/FieldsTestDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture shared by every test here: each test gets a fresh profile, freshly loaded program
// strings and a shown frame to parent its dialogs. Dialogs are driven by sending their button
// events directly rather than through real mouse input.
class DialogTest : public ::testing::Test {
protected:
    // Builds a profile holding only an empty Global section, so any profile key a test reads back
    // was written during that test.
    void SetUp() override {
        profile_ = std::make_unique<ScopedTestProfile>("[Global]\n");
        // Clearing before loading drops strings set by an earlier test, such as the extra title id
        // set in the program description test.
        vx::Strings().Clear();
        LoadProgramStrings();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Velmora");
        frame_->Show();
    }
    // Tears down in the reverse order of SetUp; the profile goes last, after the frame is really
    // gone.
    void TearDown() override {
        frame_->Destroy();
        // Destroy on a top-level window only schedules deletion, so idle passes are needed to
        // actually delete the frame before the profile is released.
        for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
        profile_.reset();
    }
    // Runs the dialog modally; steps run inside its loop, one after the other.
    static int RunModal(wxDialog& dialog, std::function<void()> steps) {
        // CallAfter queues the steps, so they start only once the modal loop is running and
        // processing events.
        dialog.CallAfter([steps] { steps(); });
        return dialog.ShowModal();
    }
    // Sends the button event straight to the button's own handler, as a click would, without
    // moving the mouse. A failed ASSERT here returns only from Click; the test goes on.
    static void Click(wxWindow& dialog, int id) {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Replaces the whole field text in one go. A real keystroke, with per-key filtering, is
    // simulated by the global Type used in the letter tests.
    static void Type(wxWindow& dialog, int id, const char* text) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->SetValue(vx::ToWx(text));
    }
    // A picture of the screen with the dialog, for a person to look at.
    static void Snapshot(wxWindow& dialog, const char* name) {
        // Without an artefact directory, no picture is taken and nothing is checked.
        const std::string dir = vx::ArtefactDir();
        if (dir.empty()) return;
        dialog.Raise();
        // Ten rounds of event processing and about 20 ms sleeps give the display time to draw the
        // raised dialog before the capture.
        for (int i = 0; i < 10; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            wxMilliSleep(20);
        }
        const std::string file = vx::JoinPath(dir, name);
        // Captures the whole screen (the root window), not just the dialog. A nonzero exit status
        // from the import program counts as a test failure.
        EXPECT_EQ(vx::RunProgram("import", {"-window", "root", file}), 0);
    }
    static std::string Text(wxWindow& dialog, int id) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        return edit ? vx::FromWx(edit->GetValue()) : "<none>";
    }

    // Owns the test profile for the test's lifetime; releasing it in TearDown ends its scope.
    std::unique_ptr<ScopedTestProfile> profile_;
    // Created in SetUp and destroyed in TearDown; every dialog here uses it as parent.
    wxFrame* frame_ = nullptr;
};

// The first dialog accepts a value only on OK and never stores a default. The second stores a
// default only through the Default button, even when it is later cancelled.
TEST_F(DialogTest, GeoHeightAcceptedRejectedAndStoredAsDefault) {
    // Collects every message box the dialogs show, in order, in place of real ones.
    vx::ScopedScriptedMessages messages;
    {
        CDlgGeoHoehe dialog(frame_, 120.0);
        // The start value 120.0 is shown with a decimal comma.
        EXPECT_EQ(Text(dialog, CDlgGeoHoehe::IDC_HEIGHT), "120,0");
        auto* help = dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgGeoHoehe::IDC_HELP));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->GetForegroundColour(), wxColour(0, 0, 255));
        bool stillOpen = false;
        wxWindow* focus = nullptr;
        const int rc = RunModal(dialog, [&] {
            Snapshot(dialog, "velmora_dialog_geo_height.png");
            // Focus is put on OK first, so finding it back in the height field afterwards proves
            // the dialog moved it there.
            dialog.FindWindow(wxID_OK)->SetFocus();
            Type(dialog, CDlgGeoHoehe::IDC_HEIGHT, "5000,1");
            // 5000,1 is just above the allowed range, so OK must leave the dialog open and show a
            // range message.
            Click(dialog, wxID_OK);
            stillOpen = dialog.IsModal();
            // Yielding lets any deferred focus change take effect before the focus is read.
            wxYield();
            focus = wxWindow::FindFocus();
            Type(dialog, CDlgGeoHoehe::IDC_HEIGHT, "325,5");
            Click(dialog, wxID_OK);
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(focus, dialog.FindWindow(CDlgGeoHoehe::IDC_HEIGHT));
        EXPECT_EQ(rc, wxID_OK);
        EXPECT_DOUBLE_EQ(dialog.Height(), 325.5);
        // Exactly one message: the accepted 325,5 raises none.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        // Named by the field's label.
        EXPECT_EQ(messages.service.shown[0].text, "Höhe über NN [m]: " + vx::LoadString(IDS_GEOHOEHE_BEREICH));
        // Pins the actual wording behind the range string id as well as the id itself.
        EXPECT_EQ(messages.service.shown[0].text, "Höhe über NN [m]: Es sind nur Werte zwischen 0 und 5000 m erlaubt.");
        // Nothing was stored as the default.
        EXPECT_EQ(vx::Profile().GetString("Grunddaten", "GeoHoehe", "none"), "none");
    }
    {
        // Messages keep counting from the first block, because the same message collector is still
        // in scope.
        CDlgGeoHoehe dialog(frame_, 0.0);
        bool stayed = false;
        std::vector<wxWindow*> focusAfter;
        const int rc = RunModal(dialog, [&] {
            Type(dialog, CDlgGeoHoehe::IDC_HEIGHT, "-1");
            // The Default button checks the field too: -1 is refused with the range message, which
            // becomes message 1.
            Click(dialog, CDlgGeoHoehe::IDC_DEFAULT);
            // Nonsense and an empty field are no height of 0 m.
            for (const char* text : {"abc", ""}) {
                dialog.FindWindow(wxID_OK)->SetFocus();
                Type(dialog, CDlgGeoHoehe::IDC_HEIGHT, text);
                Click(dialog, wxID_OK);
                wxYield();
                // Records null if the dialog closed, which would then fail the focus check below.
                focusAfter.push_back(dialog.IsModal() ? wxWindow::FindFocus() : nullptr);
            }
            Type(dialog, CDlgGeoHoehe::IDC_HEIGHT, "325,5");
            Click(dialog, CDlgGeoHoehe::IDC_DEFAULT);
            // Default must not close the dialog.
            stayed = dialog.IsModal();
            // Cancel ends the loop; the default written just before is expected to stay stored.
            Click(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(rc, wxID_CANCEL);
        ASSERT_EQ(messages.service.shown.size(), 4u);
        EXPECT_EQ(messages.service.shown[1].text, "Höhe über NN [m]: " + vx::LoadString(IDS_GEOHOEHE_BEREICH));
        EXPECT_EQ(messages.service.shown[2].text, "Höhe über NN [m]: Bitte geben Sie eine Zahl ein, zum Beispiel 12,5.");
        EXPECT_EQ(messages.service.shown[3].text, "Höhe über NN [m]: " + vx::LoadString(IDS_KEINE_ZAHL));
        ASSERT_EQ(focusAfter.size(), 2u);
        EXPECT_EQ(focusAfter[0], dialog.FindWindow(CDlgGeoHoehe::IDC_HEIGHT));
        EXPECT_EQ(focusAfter[1], dialog.FindWindow(CDlgGeoHoehe::IDC_HEIGHT));
        // Stored with a decimal point and six decimals, unlike the comma shown in the field.
        EXPECT_EQ(vx::Profile().GetString("Grunddaten", "GeoHoehe"), "325.500000");
    }
}

// The profile holds start and end but no step, so the shown step 2,0 comes from somewhere other
// than the profile.
TEST_F(DialogTest, HeightRangeDefaultsCheckedAndStored) {
    vx::Profile().WriteString("Global", "HStart", "6.0");
    vx::Profile().WriteString("Global", "HEnd", "20.0");
    vx::ScopedScriptedMessages messages;
    CDlgXAchse dialog(frame_);
    // Shown as every number of the program, with a comma.
    EXPECT_EQ(dialog.ShownTexts().start, "6,0");
    EXPECT_EQ(dialog.ShownTexts().step, "2,0");
    EXPECT_EQ(dialog.ShownTexts().end, "20,0");
    auto* help = dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgXAchse::IDC_HELP));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->GetLabel().empty());

    // Texts captured right after the first Default click, to check what Default restores: 4,0, 2,0
    // and 30,0.
    HeightRangeTexts afterDefault;
    // Each wrong entry: the field that keeps the focus while the dialog stays open.
    struct Wrong {
        int field;
        const char* text;
    };
    // Cases run in this order. Each one starts from the Default values, so only the one listed
    // field is wrong when OK is clicked.
    const Wrong wrongs[] = {{CDlgXAchse::IDC_STEP, "0"},       {CDlgXAchse::IDC_START, "40"},
                            {CDlgXAchse::IDC_END, "1e308"},    {CDlgXAchse::IDC_END, "250"},
                            {CDlgXAchse::IDC_START, "-4"},     {CDlgXAchse::IDC_STEP, "abc"},
                            {CDlgXAchse::IDC_START, ""}};
    std::vector<wxWindow*> focus;
    const int rc = RunModal(dialog, [&] {
        Snapshot(dialog, "velmora_dialog_height_range.png");
        Click(dialog, CDlgXAchse::IDC_DEFAULT);
        afterDefault = dialog.ShownTexts();
        for (const Wrong& w : wrongs) {
            // Resets all three fields before each case, so one case's wrong value does not carry
            // into the next.
            Click(dialog, CDlgXAchse::IDC_DEFAULT);
            dialog.FindWindow(wxID_OK)->SetFocus();
            Type(dialog, w.field, w.text);
            Click(dialog, wxID_OK);
            wxYield();
            // Null when the dialog closed; that would fail the per-case focus check.
            focus.push_back(dialog.IsModal() ? wxWindow::FindFocus() : nullptr);
        }
        // Final valid entry: start 5,5 and step 2,5 over the default end of 30,0.
        Click(dialog, CDlgXAchse::IDC_DEFAULT);
        Type(dialog, CDlgXAchse::IDC_STEP, "2,5");
        Type(dialog, CDlgXAchse::IDC_START, "5,5");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(afterDefault.start, "4,0");
    EXPECT_EQ(afterDefault.step, "2,0");
    EXPECT_EQ(afterDefault.end, "30,0");
    ASSERT_EQ(focus.size(), std::size(wrongs));
    // For every case, the focus ends up in the field that was wrong; the index is printed on
    // failure.
    for (size_t i = 0; i < focus.size(); ++i) EXPECT_EQ(focus[i], dialog.FindWindow(wrongs[i].field)) << i;
    // One message per wrong entry and none for the final accepted OK.
    ASSERT_EQ(messages.service.shown.size(), std::size(wrongs));
    // Each message names its field by the field's label.
    const unsigned expected[] = {240, 236, IDS_KEINE_ZAHL, 239, 239, IDS_KEINE_ZAHL, IDS_KEINE_ZAHL};
    const char* const named[] = {"Schrittweite [m]: ", "Anfangswert [m]: ", "Endwert [m]: ", "Endwert [m]: ",
                                 "Anfangswert [m]: ", "Schrittweite [m]: ", "Anfangswert [m]: "};
    // Each message is the field label followed by the loaded string for that case.
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(messages.service.shown[i].text, named[i] + vx::LoadString(expected[i])) << i;
    // Pins the wording behind the fourth case, an end of 250.
    EXPECT_EQ(messages.service.shown[3].text, "Endwert [m]: Es sind nur Werte zwischen 1 und 100 m erlaubt.");
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.Range().start, 5.5);
    EXPECT_DOUBLE_EQ(dialog.Range().step, 2.5);
    EXPECT_DOUBLE_EQ(dialog.Range().end, 30.0);
    // Stored with a point and one decimal (5.5, 2.5, 30.0), while the geo height is stored with
    // six.
    EXPECT_EQ(vx::Profile().GetString("Global", "HStart"), "5.5");
    EXPECT_EQ(vx::Profile().GetString("Global", "HStep"), "2.5");
    EXPECT_EQ(vx::Profile().GetString("Global", "HEnd"), "30.0");
}

// The height range's fields refuse a letter as it is typed and say, naming
// the field, what they take.
TEST_F(DialogTest, HeightRangeFieldsRefuseALetterAtOnce) {
    // The letter is dropped as it is typed and explained in the dialog's prompt strip, not in a
    // message box.
    vx::ScopedScriptedMessages messages;
    CDlgXAchse dialog(frame_);
    struct Typed {
        int field;
        std::string text, strip;
    };
    std::vector<Typed> typed;
    RunModal(dialog, [&] {
        // Tracks key presses for the simulated typing below.
        KeyUpCounter keys;
        for (int id : {CDlgXAchse::IDC_START, CDlgXAchse::IDC_STEP, CDlgXAchse::IDC_END}) {
            auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
            FocusOn(field);
            // Selecting all first makes the typed keys replace the shown default, so only what was
            // typed remains.
            field->SelectAll();
            ::Type(keys, "1a2");
            // The strip is taken to be the dialog's last child. If that child is not a
            // CPromptMessage, "<no strip>" makes the check fail.
            auto* strip = dynamic_cast<CPromptMessage*>(dialog.GetChildren().back());
            typed.push_back({id, Text(dialog, id), strip ? strip->Text() : "<no strip>"});
        }
        Snapshot(dialog, "velmora_dialog_height_range_letter.png");
        Click(dialog, wxID_CANCEL);
    });
    const char* const labels[] = {"Anfangswert [m]", "Schrittweite [m]", "Endwert [m]"};
    ASSERT_EQ(typed.size(), 3u);
    for (size_t i = 0; i < typed.size(); ++i) {
        // From "1a2", only the letter is dropped, leaving "12" in each of the three fields.
        EXPECT_EQ(typed[i].text, "12") << typed[i].field;
        EXPECT_EQ(typed[i].strip, std::string(labels[i]) + ": Erlaubt sind Ziffern und ein Komma.");
    }
    // The refusal never goes through the message service.
    EXPECT_TRUE(messages.service.shown.empty());
}

// The checkbox starts unticked; ticking it and pressing OK must write 1 under Hinweis.
TEST_F(DialogTest, HintSwitchWrittenOnOk) {
    CDlgHinweis dialog(frame_);
    auto* check = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CDlgHinweis::IDC_DONT_SHOW));
    auto* text = dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgHinweis::IDC_TEXT));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(check->GetValue());
    EXPECT_TRUE(text->GetLabel().StartsWith("Fahren Sie mit der Maus"));
    EXPECT_EQ(text->GetForegroundColour(), wxColour(0, 0, 255));
    const int rc = RunModal(dialog, [&] {
        Snapshot(dialog, "velmora_dialog_hint.png");
        check->SetValue(true);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(rc, wxID_OK);
    // -1 is returned if the key is missing, so the check fails when nothing was written.
    EXPECT_EQ(vx::Profile().GetInt("Global", "Hinweis", -1), 1);
}

// Adds a temporary table file to the base fixture for the table dialog tests.
class TableDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The process id in the name keeps parallel test processes from sharing one file.
        path_ = vx::JoinPath(vx::TempDir(), "vxq-" + std::to_string(::getpid()) + "-INNENTAB.INI");
        // Two R entries (sizes listed by the dialog) and one Q1 line that the rewrite keeps. Lines
        // use CRLF endings.
        vx::WriteFileAtomic(path_, "[INNENTAB]\r\nR1=0.08\r\nR2=0.10\r\nQ1=0.10\r\n");
    }
    // The file is removed before the base teardown destroys the frame.
    void TearDown() override {
        vx::RemoveFile(path_);
        DialogTest::TearDown();
    }
    // Returns the file's exact bytes, CRLF included, for byte-for-byte comparisons.
    std::string File() {
        std::string text;
        vx::ReadWholeFile(path_, text);
        return text;
    }
    // Null when the list is missing or is not a list box; callers assert on that.
    static wxListBox* SizeList(CDlgQuerschnitte& dialog) {
        return dynamic_cast<wxListBox*>(dialog.FindWindow(CDlgQuerschnitte::IDC_LIST));
    }
    std::string path_;
};

TEST_F(TableDialogTest, EntriesCheckedAddedSortedAndWritten) {
    vx::ScopedScriptedMessages messages;
    // The single scripted answer is Yes, given to the question shown on OK.
    messages.service.answers = {vx::IDYES};
    CDlgQuerschnitte dialog(frame_, path_);
    wxListBox* list = SizeList(dialog);
    ASSERT_NE(list, nullptr);
    // The file's numbers shown with a comma, as typed ones are.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "0,08");
    // The file's 0.10 is listed as 0,1, without the trailing zero.
    EXPECT_EQ(list->GetString(1), "0,1");

    std::string shownAfterReject;
    unsigned countAfterReject = 0;
    wxWindow* focusAfterNonsense = nullptr;
    std::string selectedAfterAdd;
    const int rc = RunModal(dialog, [&] {
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "0,04");
        // 0,04 is below the range: the entry is refused but stays in the field, and the list keeps
        // its two sizes.
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        shownAfterReject = Text(dialog, CDlgQuerschnitte::IDC_ENTRY);
        countAfterReject = list->GetCount();
        dialog.FindWindow(wxID_OK)->SetFocus();
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "abc");
        // "abc" gives the no-number message and puts the focus back in the entry field, away from
        // OK.
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        wxYield();
        focusAfterNonsense = wxWindow::FindFocus();
        // 2 is accepted, so the upper bound of the range is inclusive.
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "2");
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "0,09");
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        // A newly added size becomes the list selection.
        selectedAfterAdd = vx::FromWx(list->GetStringSelection());
        // A size typed with a point is accepted too, and is listed with a comma.
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "0.125");
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        // A size the table has: nothing added.
        Type(dialog, CDlgQuerschnitte::IDC_ENTRY, "0,1");
        Click(dialog, CDlgQuerschnitte::IDC_ADD);
        Snapshot(dialog, "velmora_dialog_cross_sections.png");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(shownAfterReject, "0,04");
    EXPECT_EQ(countAfterReject, 2u);
    EXPECT_EQ(focusAfterNonsense, dialog.FindWindow(CDlgQuerschnitte::IDC_ENTRY));
    EXPECT_EQ(selectedAfterAdd, "0,09");
    ASSERT_EQ(messages.service.shown.size(), 3u);
    EXPECT_EQ(messages.service.shown[0].text, "Durchmesser: " + vx::LoadString(IDS_QUERSCHNITT_BEREICH));
    EXPECT_EQ(messages.service.shown[0].text, "Durchmesser: Es sind nur Werte zwischen 0,05 m und 2 m erlaubt");
    EXPECT_EQ(messages.service.shown[1].text, "Durchmesser: " + vx::LoadString(IDS_KEINE_ZAHL));
    // The third message is the question asked on OK, answered by the scripted Yes.
    EXPECT_EQ(messages.service.shown[2].text, vx::LoadString(IDS_QUERSCHNITT_UEBERNEHMEN));
    EXPECT_EQ(rc, wxID_OK);
    // Kept in ascending order, whatever order the sizes were added in.
    EXPECT_EQ(dialog.Entries(), (std::vector<std::string>{"0,08", "0,09", "0,1", "0,125", "2"}));
    // Ascending and with the point the calculation reads.
    EXPECT_EQ(File(), "[INNENTAB]\r\nR1=0.08\r\nR2=0.09\r\nR3=0.1\r\nR4=0.125\r\nR5=2\r\nQ1=0.10\r\n");
}

// Typed as a user types: Enter in the size field adds the size, and a letter
// is refused at once, the strip naming the field.
TEST_F(TableDialogTest, EnterAddsTheSizeAndALetterIsRefusedAtItsField) {
    vx::ScopedScriptedMessages messages;
    // A No is scripted but never asked for: nothing in this test shows a message.
    messages.service.answers = {vx::IDNO};
    CDlgQuerschnitte dialog(frame_, path_);
    wxListBox* list = SizeList(dialog);
    ASSERT_NE(list, nullptr);
    std::string afterLetter, stripAfterLetter, selectedAfterEnter;
    bool openAfterEnter = false;
    wxWindow* focusAfterEnter = nullptr;
    size_t beepsAfterLetter = 0;
    RunModal(dialog, [&] {
        KeyUpCounter keys;
        auto* entry = dialog.FindWindow(CDlgQuerschnitte::IDC_ENTRY);
        FocusOn(entry);
        ::Type(keys, "0,0x9");
        afterLetter = Text(dialog, CDlgQuerschnitte::IDC_ENTRY);
        beepsAfterLetter = messages.service.beeps.size();
        auto* strip = dynamic_cast<CPromptMessage*>(dialog.GetChildren().back());
        stripAfterLetter = strip ? strip->Text() : "<no strip>";
        // Enter in the size field works like Add, not like the dialog's default OK button: the
        // dialog stays open.
        Key(keys, WXK_RETURN);
        openAfterEnter = dialog.IsModal();
        focusAfterEnter = wxWindow::FindFocus();
        // The size added by Enter is selected, and the focus stays in the entry field.
        selectedAfterEnter = vx::FromWx(list->GetStringSelection());
        Snapshot(dialog, "velmora_dialog_cross_sections_enter.png");
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(afterLetter, "0,09");
    EXPECT_GT(beepsAfterLetter, 0u);
    EXPECT_EQ(stripAfterLetter, "Durchmesser: Erlaubt sind Ziffern und ein Komma.");
    EXPECT_TRUE(openAfterEnter);
    // 0,09 is added in sorted order between the file's two sizes.
    EXPECT_EQ(dialog.Entries(), (std::vector<std::string>{"0,08", "0,09", "0,1"}));
    EXPECT_EQ(selectedAfterEnter, "0,09");
    EXPECT_EQ(focusAfterEnter, dialog.FindWindow(CDlgQuerschnitte::IDC_ENTRY));
    // No message box at all, not even on Cancel.
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(TableDialogTest, ShapeSwitchAsksAndNoKeepsTheFile) {
    vx::ScopedScriptedMessages messages;
    // The one question shown is answered No, so the file must keep its bytes.
    messages.service.answers = {vx::IDNO};
    CDlgQuerschnitte dialog(frame_, path_);
    wxListBox* list = SizeList(dialog);
    auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(CDlgQuerschnitte::IDC_LABEL));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(label, nullptr);
    const std::string before = File();
    RunModal(dialog, [&] {
        // Deletes the first size, 0,08, before switching shape.
        list->SetSelection(0);
        Click(dialog, CDlgQuerschnitte::IDC_DELETE);
        auto* square = dynamic_cast<wxRadioButton*>(dialog.FindWindow(CDlgQuerschnitte::IDC_SQUARE));
        // SetValue on a radio button sends no event, so the click event is sent by hand below.
        square->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, CDlgQuerschnitte::IDC_SQUARE);
        event.SetEventObject(square);
        square->GetEventHandler()->ProcessEvent(event);
        Click(dialog, wxID_OK);
    });
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(File(), before);
    // The square button gives shape 1, and the label above the field changes to match.
    EXPECT_EQ(dialog.Shape(), 1);
    // The list still shows the deletion even though the file is kept unchanged.
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetString(0), "0,1");
    EXPECT_EQ(vx::FromWx(label->GetLabel()), "&Kantenl\xE4nge");
}

TEST_F(TableDialogTest, DeletingTheOnlyEntryEmptiesTheTable) {
    // Replaces the fixture's table with a single size.
    vx::WriteFileAtomic(path_, "[INNENTAB]\r\nR1=0.08\r\n");
    vx::ScopedScriptedMessages messages;
    messages.service.answers = {vx::IDYES};
    CDlgQuerschnitte dialog(frame_, path_);
    wxListBox* list = SizeList(dialog);
    ASSERT_NE(list, nullptr);
    RunModal(dialog, [&] {
        list->SetSelection(0);
        Click(dialog, CDlgQuerschnitte::IDC_DELETE);
        Click(dialog, wxID_OK);
    });
    // With Yes, deleting the only size leaves just the section header line.
    EXPECT_EQ(File(), "[INNENTAB]\r\n");
}

// The ten ticks are sent as events by hand, so the test does not wait ten seconds on the
// one-second timer.
TEST_F(DialogTest, OpeningPictureHidesAfterTenTicksOrAClick) {
    {
        CDlgEroeffnen dialog(frame_);
        dialog.Show();
        EXPECT_TRUE(dialog.HasFlag(wxSTAY_ON_TOP));
        EXPECT_TRUE(dialog.Timer().IsRunning());
        EXPECT_EQ(dialog.Timer().GetInterval(), 1000);
        for (int tick = 1; tick <= 9; ++tick) {
            wxTimerEvent event(dialog.Timer());
            dialog.GetEventHandler()->ProcessEvent(event);
        }
        EXPECT_TRUE(dialog.IsShown());
        // After nine ticks, one is left and the picture is still shown.
        EXPECT_EQ(dialog.Countdown(), 1);
        wxTimerEvent event(dialog.Timer());
        dialog.GetEventHandler()->ProcessEvent(event);
        EXPECT_FALSE(dialog.IsShown());
        // The tenth tick hides the picture and stops its timer.
        EXPECT_FALSE(dialog.Timer().IsRunning());
    }
    {
        CDlgEroeffnen dialog(frame_);
        dialog.Show();
        // A left click hides it at once, with no ticks at all.
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(click);
        EXPECT_FALSE(dialog.IsShown());
    }
}

// The second program's opening picture: modeless, kept by nobody, it ends
// itself when its countdown runs out.
TEST_F(DialogTest, OpeningPictureOfTheSecondProgramDestroysItself) {
    // Not deleted by the test: the Destroy ending is expected to remove the dialog itself.
    auto* dialog = new CDlgEroeffnen(frame_, CDlgEroeffnen::Ending::Destroy);
    bool destroyed = false;
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Only the dialog's own destruction sets the flag; Skip lets other handlers see the event
        // too.
        if (e.GetEventObject() == dialog) destroyed = true;
        e.Skip();
    });
    dialog->Show();
    for (int tick = 1; tick <= 9; ++tick) {
        wxTimerEvent event(dialog->Timer());
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(destroyed);
    wxTimerEvent event(dialog->Timer());
    dialog->GetEventHandler()->ProcessEvent(event);
    // Destruction is deferred to idle time, so up to five idle passes are run, stopping once the
    // flag is set.
    for (int i = 0; i < 5 && !destroyed; ++i) wxTheApp->ProcessIdle();
    EXPECT_TRUE(destroyed);
}

// What a dialog paints, on a white page of its size.
template <typename Dialog>
wxImage Painted(Dialog& dialog) {
    // Calls the dialog's Paint directly on a memory bitmap, so no screen capture is involved.
    wxBitmap page(dialog.GetClientSize());
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dialog.Paint(dc);
    // Detaching the bitmap from the DC lets ConvertToImage read the finished drawing.
    dc.SelectObject(wxNullBitmap);
    return page.ConvertToImage();
}

TEST_F(DialogTest, OpeningDialogAndAboutBoxShowTheProgramPicture) {
    ASSERT_TRUE(ProgramPicture().IsOk());
    const wxImage picture = ProgramPicture().ConvertToImage();
    // The checks below assume a 200 by 200 picture.
    EXPECT_EQ(picture.GetWidth(), 200);
    EXPECT_EQ(picture.GetHeight(), 200);
    // Points of the picture with colours far apart: sky, band, chimney, door, ground.
    const wxPoint points[] = {{100, 20}, {40, 50}, {140, 70}, {125, 170}, {20, 190}};
    auto showsPicture = [&](const wxImage& shot) {
        for (wxPoint p : points) {
            const wxColour want(picture.GetRed(p.x, p.y), picture.GetGreen(p.x, p.y), picture.GetBlue(p.x, p.y));
            // Both dialogs are expected to draw the picture at offset (10, 10).
            const wxColour got(shot.GetRed(p.x + 10, p.y + 10), shot.GetGreen(p.x + 10, p.y + 10),
                               shot.GetBlue(p.x + 10, p.y + 10));
            EXPECT_EQ(got, want) << p.x << "," << p.y;
            // Stops at the first mismatch, which has already been reported with its point.
            if (got != want) return false;
        }
        return true;
    };
    CDlgEroeffnen opening(frame_);
    EXPECT_TRUE(showsPicture(Painted(opening)));
    CAboutDlg about(frame_);
    EXPECT_TRUE(showsPicture(Painted(about)));
    // Shown modally only so the snapshot captures it on screen; the queued call ends the loop at
    // once.
    about.CallAfter([&] {
        Snapshot(about, "velmora_about_box.png");
        about.EndModal(wxID_OK);
    });
    about.ShowModal();
}

// The about box and the opening picture show whichever program's
// description is in place: its title, name, texts and layout.
TEST_F(DialogTest, AboutBoxFollowsTheProgramDescription) {
    // A copy of the normal description, changed only in the fields set below.
    ProgramDescription second = VelmoraProgram();
    second.name = "Zweitprogramm";
    // A title of its own, under an id no table uses.
    constexpr unsigned kSecondTitle = 64999;
    vx::Strings().Set(kSecondTitle, "Info \xfc" "ber Zweitprogramm");
    second.about.titleId = kSecondTitle;
    second.about.textX = 320;
    second.about.versionY = 326;
    second.about.openingDatabaseDefault = "2002/3";
    // The dialogs built after this call take the second description's title, name and layout.
    UseProgram(second);
    {
        CAboutDlg about(frame_);
        EXPECT_EQ(about.GetTitle(), vx::ToWx("Info \xfc" "ber Zweitprogramm"));
        EXPECT_EQ(about.GetSize(), wxSize(740, 400));
        CDlgEroeffnen opening(frame_);
        EXPECT_EQ(opening.GetTitle(), "Zweitprogramm");
        EXPECT_EQ(opening.GetSize(), wxSize(660, 370));
    }
    // Restores the normal description, both for the last check here and for later tests.
    UseVelmoraProgram();
    CAboutDlg about(frame_);
    EXPECT_EQ(about.GetTitle(), vx::ToWx("Info \xfc" "ber Velmora"));
    EXPECT_EQ(about.GetSize(), wxSize(640, 300));
}

TEST_F(DialogTest, HomePageLinkOpensTheAddress) {
    // Stands in for the system opener and records what it was asked to open.
    XdgOpenStandIn opener("vxlink-");

    // A child of the frame, so it is deleted together with the frame.
    auto* link = new CHomePage(frame_, wxID_ANY, "www.trevalen.example");
    link->SetPosition(265, 172);
    EXPECT_EQ(link->GetPosition(), wxPoint(265, 172));
    EXPECT_GT(link->GetSize().GetWidth(), 0);
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(link);
    link->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(opener.Opened(), "http://www.trevalen.example");
}

// Every dialog of the program and the shared ones: each Alt letter reaches
// one control, and a label's letter the field beside it.
TEST_F(TableDialogTest, EveryLetterReachesOneControl) {
    // Installs the rule that the mnemonic check applies to each dialog.
    vx::InstallMnemonicRule();
    // Declared before the list, so it outlives the report dialog that takes it by reference.
    vx::report::ReportJob job;
    const std::pair<const char*, std::function<wxDialog*(wxWindow*)>> kDialogs[] = {
        {"CAboutDlg", [](wxWindow* p) { return new CAboutDlg(p); }},
        {"CDlgGeoHoehe", [](wxWindow* p) { return new CDlgGeoHoehe(p, 120.0); }},
        {"CDlgHinweis", [](wxWindow* p) { return new CDlgHinweis(p); }},
        {"CDlgQuerschnitte", [this](wxWindow* p) { return new CDlgQuerschnitte(p, path_); }},
        {"CDlgXAchse", [](wxWindow* p) { return new CDlgXAchse(p); }},
        {"ReportOptionsDialog", [&job](wxWindow* p) { return new vx::report::ReportOptionsDialog(p, "Drucken", job); }},
        {"PrinterSetupDialog", [this](wxWindow* p) { return new vx::report::PrinterSetupDialog(p, path_ + ".LST"); }},
    };
    // Counts letters across all dialogs together; at least six are expected in total.
    int letters = 0;
    for (const auto& [name, make] : kDialogs) {
        // Each dialog is created afresh and deleted when this loop pass ends.
        std::unique_ptr<wxDialog> dialog(make(frame_));
        std::vector<std::string> problems;
        RunModal(*dialog, [&] {
            // Lets pending idle work run before the controls are inspected.
            for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
            problems = vx::testing::MnemonicProblems(dialog.get(), name, &letters);
            // The check runs inside the modal loop, and the loop is ended there so ShowModal
            // returns.
            dialog->EndModal(wxID_CANCEL);
        });
        // Each problem is reported as its own failure, after the dialog has closed.
        for (const std::string& problem : problems) ADD_FAILURE() << problem;
    }
    EXPECT_GE(letters, 6);
}

} // namespace
