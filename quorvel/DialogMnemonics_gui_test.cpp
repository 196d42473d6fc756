// Every dialog of the library, on a database with the sample places: each
// Alt letter reaches one control, and a label's letter the field beside it.
#include "quorvel/CDlgAdr.h"
#include "quorvel/CDlgAdrSuche.h"
#include "quorvel/CDlgAdrSucheV2.h"
#include "quorvel/CDlgAdrV2.h"
#include "quorvel/CDlgAnwender.h"
#include "quorvel/CDlgBemDBV2.h"
#include "quorvel/CDlgBemerk.h"
#include "quorvel/CDlgFormular.h"
#include "quorvel/CDlgMatchCode.h"
#include "quorvel/CDlgOpen.h"
#include "quorvel/CDlgOrte.h"
#include "quorvel/CDlgOrteSearch.h"
#include "quorvel/CDlgProjekt.h"
#include "quorvel/CDlgProjektV2.h"
#include "quorvel/CDlgWdbBestell.h"
#include "quorvel/fields/CDlgEinheit.h"
#include "quorvel/fields/CDlgHistorie.h"
#include "quorvel/fields/CZeigFehler.h"

#include "platform/MessageService.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/fields/CMyComboBox.h"
#include "testsupport/platform/MnemonicCheck.h"
#include "testsupport/quorvel/DialogDrive.h"
#include "testsupport/quorvel/QuorvelScratch.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

class DialogMnemonics : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_.Path();
        ASSERT_FALSE(dir.empty());
        ASSERT_NO_FATAL_FAILURE(CopySamplePlaces(dir + "/plz"));
        ASSERT_TRUE(LoadLibraryTexts());
        ASSERT_EQ(TheDatenbank().Oeffnen(dir + "/db", dir + "/plz"), 0);
        vx::InstallMnemonicRule();
        frame_ = ShowHostFrame();
    }
    void TearDown() override {
        TheDatenbank().Schliessen();
        CloseHostFrame(frame_);
    }

    // Shows the dialog as its caller does and collects what is wrong with its letters.
    std::vector<std::string> Walk(const std::string& name, wxDialog& dialog) {
        std::vector<std::string> problems;
        int letters = 0;
        RunModal(dialog, [&] {
            Settle();
            problems = vx::testing::MnemonicProblems(&dialog, name, &letters);
        });
        // Each dialog's letters are added to the total the test checks at the end.
        letters_ += letters;
        return problems;
    }

    QuorvelScratch scratch_;
    // The scripted messages live as long as the fixture, so they cover every dialog a test shows.
    vx::ScopedScriptedMessages messages_;
    int letters_ = 0;
    std::string dir;
    // The parent of every dialog; it is shown in SetUp and closed in TearDown after the database.
    wxFrame* frame_ = nullptr;
};

TEST_F(DialogMnemonics, EveryLetterReachesOneControl) {
    // The lambdas below capture these by reference, so they are declared before the table and live
    // until the test ends.
    CProjekt project;
    CAnwender user;
    CWString value;
    // Each entry pairs the name used in the problem reports with a factory that takes the parent.
    const std::pair<const char*, std::function<wxDialog*(wxWindow*)>> kDialogs[] = {
        {"CDlgAdr", [](wxWindow* p) { return new CDlgAdr(p); }},
        {"CDlgAdrV2", [](wxWindow* p) { return new CDlgAdrV2(p); }},
        {"CDlgAdrSuche", [](wxWindow* p) { return new CDlgAdrSuche(p); }},
        {"CDlgAdrSucheV2", [](wxWindow* p) { return new CDlgAdrSucheV2(p); }},
        {"CDlgAnwender", [&](wxWindow* p) { return new CDlgAnwender(p, user, 0); }},
        {"CDlgBemDBV2", [](wxWindow* p) { return new CDlgBemDBV2(p); }},
        {"CDlgBemerk", [](wxWindow* p) { return new CDlgBemerk(p, "Text"); }},
        {"CDlgFormular", [](wxWindow* p) { return new CDlgFormular(p); }},
        {"CDlgMatchCode", [](wxWindow* p) { return new CDlgMatchCode(p); }},
        {"CDlgOpen", [](wxWindow* p) {
             return new CDlgOpen(p, {"Velmora", "Was?", "Neue &Berechnung", "Neue &Zuordnung", "Bestehendes &Projekt",
                                     {133, 192, 193}});
         }},
        {"CDlgOrte", [](wxWindow* p) { return new CDlgOrte(p); }},
        {"CDlgOrteSearch", [](wxWindow* p) { return new CDlgOrteSearch(p, true); }},
        {"CDlgProjekt", [&](wxWindow* p) { return new CDlgProjekt(p, project); }},
        {"CDlgProjektV2", [&](wxWindow* p) { return new CDlgProjektV2(p, project); }},
        {"CDlgWdbBestell", [](wxWindow* p) { return new CDlgWdbBestell(p); }},
        {"CDlgEinheit", [](wxWindow* p) { return new CDlgEinheit(p, 0x302, QuorvelFields()); }},
        {"CDlgHistorie", [&](wxWindow* p) { return new CDlgHistorie(p, &value, QuorvelFields()); }},
        {"CZeigFehler", [](wxWindow* p) { return new CZeigFehler(p, QuorvelFields()); }},
    };
    for (const auto& [name, make] : kDialogs) {
        // The unique_ptr deletes each dialog before the next one is made.
        std::unique_ptr<wxDialog> dialog(make(frame_));
        // Each problem is a separate non-fatal failure, so every dialog is still walked.
        for (const std::string& problem : Walk(name, *dialog)) ADD_FAILURE() << problem;
    }
    // A floor on the total, so that a check that finds no letters at all cannot pass.
    EXPECT_GE(letters_, 100);
}

// The address form typed as a user does: Alt+Z and Alt+O lead to postcode
// and town (the combo box too), Alt+K and Alt+A to country and contact;
// Alt+P stores and Alt+C searches instead of reaching a field.
TEST_F(DialogMnemonics, AddressFormLettersAsTyped) {
    KeyUpCounter keys;
    CDlgAdrV2 dialog(frame_);
    int searches = 0;
    // The search dialog that Alt+C opens is counted and cancelled at once, so the modal run goes
    // on.
    WhenShown<CDlgAdrSuche> search([&](CDlgAdrSuche& d) {
        ++searches;
        d.EndModal(wxID_CANCEL);
    });
    RunModal(dialog, [&] {
        Settle();
        wxWindow* name1 = dialog.FindWindow(1042);
        ASSERT_NE(name1, nullptr);
        // The focus may land on a child of the control, as with the combo box's edit, so the
        // parents up the chain count too.
        auto within = [](wxWindow* focus, int id) {
            for (wxWindow* w = focus; w; w = w->GetParent())
                if (w->GetId() == id) return true;
            return false;
        };
        const struct {
            int letter, id;
        } kFields[] = {{'z', 1045}, {'o', 1543}, {'k', 1047}, {'a', 1050}, {'1', 1042}};
        for (const auto& f : kFields) {
            // Every letter is typed from the same starting field.
            FocusOn(name1);
            Key(keys, f.letter, wxMOD_ALT);
            EXPECT_TRUE(within(wxWindow::FindFocus(), f.id)) << char(f.letter);
        }
        const std::string postcode = Text(&dialog, 1045);
        FocusOn(name1);
        // Had Alt+P reached the postcode, the space would have been typed into it; the text stays
        // the same and the focus lands elsewhere.
        Key(keys, 'p', wxMOD_ALT);
        Key(keys, ' ');
        EXPECT_EQ(Text(&dialog, 1045), postcode);
        EXPECT_FALSE(within(wxWindow::FindFocus(), 1045));
        FocusOn(name1);
        Key(keys, 'c', wxMOD_ALT);
        // The search dialog comes up through events, so the test pumps until the counter reaches
        // one rather than checking it at once.
        EXPECT_TRUE(PumpUntil([&] { return searches == 1; }));
    });
}

} // namespace
