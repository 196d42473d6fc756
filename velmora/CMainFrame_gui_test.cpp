// The main frame, the document template and the about box on the display,
// without the application object: the test builds what the start-up builds.
#include "velmora/shared/CAboutDlg.h"
#include "velmora/shared/CDlgGeoHoehe.h"
#include "velmora/shared/CHomePage.h"
#include "velmora/shared/CMainFrame.h"
#include "velmora/CVelmoraApp.h"
#include "velmora/CVelmoraDoc.h"
#include "velmora/CVelmoraView.h"
#include "velmora/CommandIds.h"
#include "velmora/DocumentValues.h"
#include "velmora/QuorvelCommands.h"
#include "velmora/VelmoraSettings.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/System.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/wx/WxMessageService.h"
#include "platform/wx/WxText.h"
#include "values/CWerte.h"
#include "testsupport/velmora/ProgramFrameTestEnv.h"
#include "velmora/shared/QuorvelLibrary.h"
#include "testsupport/platform/TestProfile.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include <unistd.h>

namespace {

// The fixture loads the resources once for the whole suite. Before each test it sets up a profile
// holding only an empty Global section, clears and reloads the string table, and opens a new main
// frame with the document template. TearDown closes the frame while the test profile is still
// installed.
class MainFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadProgramResources("velmora"); }
    void SetUp() override {
        profile_ = std::make_unique<ScopedTestProfile>("[Global]\n");
        // Clearing first means no strings from an earlier test remain mixed with the program's
        // own.
        vx::Strings().Clear();
        LoadProgramStrings();
        // manager_ starts as null and the tests use it afterwards as the document manager, so it
        // is supplied by this call.
        frame_ = OpenProgramFrame(manager_, &CreateVelmoraTemplate, ProgramFrameTitle());
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        // frame_ can be null here when a test has already seen the frame destroyed and cleared it.
        CloseProgramFrame(manager_, frame_);
        profile_.reset();
    }
    static void Pump() { PumpEvents(); }
    // Enabled states are refreshed only by update-UI passes. Running one over every menu first
    // makes IsEnabled report what the current handlers decide now, not a stale state.
    bool MenuEnabled(int id) {
        wxMenuBar* bar = frame_->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame_);
        return bar->IsEnabled(id);
    }

    std::unique_ptr<ScopedTestProfile> profile_;
    wxDocManager* manager_ = nullptr;
    CMainFrame* frame_ = nullptr;
};

} // namespace

TEST_F(MainFrameTest, MenuCarriesTheCommandsWithTheirTexts) {
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Labels are compared without their mnemonic marker and accelerator, as GetItemLabelText
    // returns them.
    const std::pair<int, const char*> items[] = {
        {ID_FILE_OPEN, "Öffnen..."},        {ID_USER_DATA, "Anwender..."},
        {ID_FORMULAR, "Formular..."},       {ID_TOGGLE_HINT, "Hinweis"},
        {ID_APP_HELP, "Hilfe..."},          {ID_APP_ABOUT, "Info über Velmora..."},
        {ID_NEW_CALCULATION, "Neu"},        {ID_PRINT_CALCULATION, "Drucken..."},
        {ID_PREVIEW_CALCULATION, "Seitenansicht"}, {ID_PROJECT_DATA, "Projektdaten..."},
        {ID_REMARKS, "Bemerkungen..."},     {ID_GEODETIC_HEIGHT, "Geodätische Höhe..."},
        {ID_CROSS_SECTION_TABLES, "Querschnittstabellen..."}, {ID_CHIMNEY_HEIGHT_RANGE, "Schornsteinhöhe..."},
        {ID_PLACE_NAMES, "Ortsnamen, PLZ..."}, {ID_ORDER_UPDATE, "Update bestellen..."},
        {ID_HAND_OVER, "Aurelia..."},       {ID_FILE_SEND_MAIL, "Email versenden..."},
    };
    for (const auto& [id, text] : items) {
        wxMenuItem* item = bar->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetItemLabelText(), vx::ToWx(text)) << id;
    }
    EXPECT_EQ(bar->FindItem(ID_FILE_OPEN)->GetAccel()->ToRawString(), "Ctrl+O");
    EXPECT_TRUE(bar->FindItem(ID_TOGGLE_HINT)->IsCheckable());
    // The toolbar carries its commands under the same ids.
    ASSERT_NE(frame_->GetToolBar(), nullptr);
    EXPECT_NE(frame_->GetToolBar()->FindById(ID_FILE_OPEN), nullptr);
    EXPECT_NE(frame_->GetToolBar()->FindById(ID_APP_ABOUT), nullptr);
    // The status bar is built with four fields.
    EXPECT_EQ(frame_->GetStatusBar()->GetFieldsCount(), 4);
    // Recent files join the file menu under their own ids.
    EXPECT_EQ(bar->FindItem(ID_FILE_MRU_FILE1), nullptr);
    manager_->AddFileToHistory("/daten/anlage.kfx");
    manager_->AddFileToHistory("/daten/neubau.kfx");
    // The newest file takes the first history id: neubau, added last, comes before anlage.
    ASSERT_NE(bar->FindItem(ID_FILE_MRU_FILE1), nullptr);
    EXPECT_TRUE(bar->FindItem(ID_FILE_MRU_FILE1)->GetItemLabelText().Contains("neubau.kfx"));
    EXPECT_TRUE(bar->FindItem(ID_FILE_MRU_FILE1 + 1)->GetItemLabelText().Contains("anlage.kfx"));
    // Every entry shows its folder, the newest one too, and a name outside code page 1252 as it is.
    const std::string lodz = "/kunden/\xC5\x81\xC3\xB3" "d\xC5\xBA.kfx";
    // The path goes through ToWxPath and the label is compared with the UTF-8 decoding of the same
    // bytes, so any loss in conversion would show.
    manager_->AddFileToHistory(vx::ToWxPath(lodz));
    EXPECT_TRUE(bar->FindItem(ID_FILE_MRU_FILE1)->GetItemLabelText().Contains(wxString::FromUTF8(lodz)))
        << bar->FindItem(ID_FILE_MRU_FILE1)->GetItemLabelText();
    EXPECT_TRUE(bar->FindItem(ID_FILE_MRU_FILE1 + 1)->GetItemLabelText().Contains("/daten/neubau.kfx"));
    EXPECT_TRUE(bar->FindItem(ID_FILE_MRU_FILE1 + 2)->GetItemLabelText().Contains("/daten/anlage.kfx"));
    // At most four files are kept in the history.
    EXPECT_EQ(manager_->GetFileHistory()->GetMaxFiles(), 4u);
    EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(0), "Bereit");
}

TEST_F(MainFrameTest, RecentFilesStandAboveBeenden) {
    wxMenuBar* bar = frame_->GetMenuBar();
    wxMenu* file = bar->GetMenu(bar->FindMenu("&Datei"));
    ASSERT_NE(file, nullptr);
    const size_t before = file->GetMenuItemCount();
    // Returns size_t(-1) when the id is not in the file menu.
    auto position = [&](int id) {
        size_t at = size_t(-1);
        file->FindChildItem(id, &at);
        return at;
    };
    auto separatorAt = [&](size_t at) { return file->FindItemByPosition(at)->IsSeparator(); };
    // Five files against a limit of four, so the last round also checks the layout once the oldest
    // entry has been dropped.
    for (const char* name : {"/daten/a.kfx", "/daten/b.kfx", "/daten/c.kfx", "/daten/d.kfx", "/daten/e.kfx"}) {
        manager_->AddFileToHistory(name);
        const size_t count = manager_->GetFileHistory()->GetCount();
        const size_t exit = position(ID_APP_EXIT);
        // "Beenden" stays last; the files stand between two separators above it.
        EXPECT_EQ(exit, file->GetMenuItemCount() - 1) << name;
        // Example with count 2 and Beenden at index 10: separator at 9, files at 7 and 8,
        // separator at 6, so the first file sits at 10 - 1 - 2 = 7.
        EXPECT_EQ(position(ID_FILE_MRU_FILE1), exit - 1 - count) << name;
        EXPECT_TRUE(separatorAt(exit - 1)) << name;
        EXPECT_TRUE(separatorAt(exit - 2 - count)) << name;
        // The history adds one separator beyond the pre-existing menu layout, hence the count plus
        // one.
        EXPECT_EQ(file->GetMenuItemCount(), before + count + 1) << name;
    }
    // The newest file, e.kfx, stands first.
    EXPECT_TRUE(file->FindItemByPosition(position(ID_FILE_MRU_FILE1))->GetItemLabelText().Contains("e.kfx"));
    while (manager_->GetFileHistory()->GetCount() > 0) manager_->GetFileHistory()->RemoveFileFromHistory(0);
    // Without files the menu is as it was.
    EXPECT_EQ(file->GetMenuItemCount(), before);
    EXPECT_EQ(position(ID_APP_EXIT), before - 1);
    // Once the history is empty, no pair of separators may be left above Beenden.
    EXPECT_FALSE(separatorAt(before - 2) && separatorAt(before - 3));
}

TEST_F(MainFrameTest, CommandsWithoutHandlerAreGreyed) {
    // Nothing here handles printing or the document's commands yet.
    EXPECT_FALSE(MenuEnabled(ID_PRINT_CALCULATION));
    EXPECT_FALSE(MenuEnabled(ID_PROJECT_DATA));
    // The frame's own commands are on.
    EXPECT_TRUE(MenuEnabled(ID_APP_EXIT));
    EXPECT_TRUE(MenuEnabled(ID_HOME_PAGE));
    EXPECT_TRUE(MenuEnabled(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(frame_->GetMenuBar()->IsChecked(ID_VIEW_STATUS_BAR));
    // The toolbar's tools get the same update pass, so printing is greyed there too.
    frame_->GetToolBar()->UpdateWindowUI();
    EXPECT_FALSE(frame_->GetToolBar()->GetToolEnabled(ID_PRINT_CALCULATION));

    // A control of the view with a command's id is not the menu's business.
    wxDocument* doc = manager_->CreateNewDocument();
    ASSERT_NE(doc, nullptr);
    auto* view = wxDynamicCast(doc->GetFirstView(), CVelmoraView);
    // A button on the view's form that carries a command id keeps its own enabled state; the
    // greying applies only to the menu and the toolbar.
    auto* button = new wxButton(view->Form(), ID_CALCULATE, "Mach Et");
    button->UpdateWindowUI();
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(MainFrameTest, QuorvelCommandsAreOnlyOnWithTheirExport) {
    // The state of these commands follows the library's load state and the exports it has.
    InstallQuorvelCommands(*frame_);
    ASSERT_FALSE(Quorvel().IsLoaded());
    EXPECT_FALSE(MenuEnabled(ID_USER_DATA));
    EXPECT_FALSE(MenuEnabled(ID_FORMULAR));
    // The stand-in has the user-data export but no order form.
    ASSERT_TRUE(Quorvel().Load(VX_QUORVEL_STAND_IN));
    EXPECT_TRUE(MenuEnabled(ID_USER_DATA));
    EXPECT_FALSE(MenuEnabled(ID_FORMULAR));
    // A command sent all the same does nothing without its export.
    wxCommandEvent formular(wxEVT_MENU, ID_FORMULAR);
    // Processing the command with its export missing must return without effect; the test passes
    // if nothing happens.
    frame_->GetEventHandler()->ProcessEvent(formular);
    Quorvel().Unload();
    EXPECT_FALSE(MenuEnabled(ID_USER_DATA));
}

TEST_F(MainFrameTest, NewDocumentIsUntitledWithTheViewAsClient) {
    // This folder becomes the path part of a new document's file name.
    vx::Profile().WriteString("Global", "DatPfad", "/daten/berechnungen");
    wxDocument* doc = manager_->CreateNewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "unbenannt");
    EXPECT_EQ(doc->GetFilename(), "/daten/berechnungen/unbenannt");
    auto* view = wxDynamicCast(doc->GetFirstView(), CVelmoraView);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Form(), nullptr);
    EXPECT_EQ(view->Form()->GetParent(), frame_);
    frame_->Show();
    Pump();
    // The form is fitted to the client area only during the event pass after Show, hence the Pump
    // first.
    EXPECT_EQ(view->Form()->GetSize(), frame_->GetClientSize());
    EXPECT_EQ(doc->GetUserReadableName(), "unbenannt");
    EXPECT_EQ(frame_->GetTitle(), "unbenannt - Velmora");

    // One document at a time: a second new document replaces the first.
    wxDocument* second = manager_->CreateNewDocument();
    ASSERT_NE(second, nullptr);
    // The document count stays at 1 after a second CreateNewDocument.
    EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u);
}

TEST_F(MainFrameTest, DocumentValuesAskTheActiveDocument) {
    DocumentValues values;
    // Without a manager the value is -1; it is -1 too with a manager but no document.
    EXPECT_EQ(values.GetDocValue(21, 0), -1);
    values.SetManager(manager_);
    EXPECT_EQ(values.GetDocValue(21, 0), -1);

    auto* doc = wxDynamicCast(manager_->CreateNewDocument(), CVelmoraDoc);
    ASSERT_NE(doc, nullptr);
    // The global GetDocValue reads through this source.
    SetDocValueSource(&values);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(::GetDocValue(53), 0);
    EXPECT_EQ(::GetDocValue(1000), 0);
    // Reading 53 and 1000 leaves the document unmodified.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(::GetDocValue(21, 0), 0);
    // Index 21 with a second argument marks the document modified, unlike the reads above.
    EXPECT_TRUE(doc->IsModified());

    g_ResultsValid = 1;
    doc->resultValid = 1;
    EXPECT_EQ(::GetDocValue(18), 0);
    EXPECT_EQ(g_ResultsValid, 0);
    // Asking for 18 clears both the global result flag and the document's own.
    EXPECT_EQ(doc->resultValid, 0);
    SetDocValueSource(nullptr);
    // With no source set, the global reader answers -1 again.
    EXPECT_EQ(::GetDocValue(18), -1);
}

TEST_F(MainFrameTest, ClosingAChangedDocumentAsksFirst) {
    wxDocument* doc = manager_->CreateNewDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    vx::ScopedScriptedMessages messages;
    // The answers are consumed in order: the first question gets Cancel, the second gets No.
    messages.service.answers = {vx::IDCANCEL, vx::IDNO};
    // Cancel keeps the document open.
    EXPECT_FALSE(manager_->CloseDocuments(false));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, "\xc4nderungen in unbenannt speichern?");
    // The question offers yes, no and cancel with an exclamation icon.
    EXPECT_EQ(messages.service.shown[0].flags, unsigned(vx::MB_YESNOCANCEL | vx::MB_ICONEXCLAMATION));
    EXPECT_EQ(manager_->GetDocuments().GetCount(), 1u);
    // No closes it without saving.
    EXPECT_TRUE(manager_->CloseDocuments(false));
    EXPECT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(manager_->GetDocuments().GetCount(), 0u);
}

TEST_F(MainFrameTest, SavedPlacementIsRestoredAndBarsFollowTheCommands) {
    // Four zero-padded fields, left top right bottom: 100, 80, 740, 560 give a frame of 640 by 480
    // at (100, 80).
    vx::Profile().WriteString("Window size", "Rect", "0100 0080 0740 0560");
    // 0 means the toolbar starts hidden.
    vx::Profile().WriteString("Window size", "tool", "0");
    frame_->ShowWithSavedPlacement();
    Pump();
    EXPECT_EQ(frame_->GetRect(), wxRect(100, 80, 640, 480));
    EXPECT_FALSE(frame_->GetToolBar()->IsShown());
    FramePlacement p = frame_->CurrentPlacement();
    // The current placement formats back to the same text that was stored.
    EXPECT_EQ(FormatPlacementRect(p.left, p.top, p.right, p.bottom), "0100 0080 0740 0560");
    EXPECT_FALSE(p.toolbar);
    EXPECT_TRUE(p.statusBar);

    wxCommandEvent toggle(wxEVT_MENU, ID_VIEW_TOOLBAR);
    frame_->GetEventHandler()->ProcessEvent(toggle);
    wxCommandEvent status(wxEVT_MENU, ID_VIEW_STATUS_BAR);
    frame_->GetEventHandler()->ProcessEvent(status);
    // Each command flips its bar: the hidden toolbar is shown and the shown status bar is hidden.
    p = frame_->CurrentPlacement();
    EXPECT_TRUE(p.toolbar);
    EXPECT_FALSE(p.statusBar);
}

TEST_F(MainFrameTest, MissingFileGivesTheFrameworksMessage) {
    vx::ScopedScriptedMessages messages;
    EXPECT_FALSE(frame_->OpenDocument("/nonexistent/anlage.kfx"));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    // Exactly one message, with the text for a document that cannot be opened, and no document is
    // left behind.
    EXPECT_EQ(messages.service.shown[0].text, "Fehler beim Öffnen des Dokuments.");
    EXPECT_EQ(manager_->GetDocuments().GetCount(), 0u);
}

TEST_F(MainFrameTest, RecentFileThatCannotBeOpenedLeavesTheList) {
    manager_->AddFileToHistory("/nonexistent/alt.kfx");
    manager_->AddFileToHistory("/nonexistent/neu.kfx");
    vx::ScopedScriptedMessages messages;
    // FILE1 is the newest entry, so FILE1 + 1 picks the older alt.kfx.
    wxCommandEvent pick(wxEVT_MENU, ID_FILE_MRU_FILE1 + 1);
    frame_->GetEventHandler()->ProcessEvent(pick);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, "Fehler beim \xd6" "ffnen des Dokuments.");
    // The failed entry is removed from the history and the other one stays.
    ASSERT_EQ(manager_->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager_->GetHistoryFile(0), "/nonexistent/neu.kfx");
}

TEST_F(MainFrameTest, AFileOfAnyNameGoesToTheDocumentsReader) {
    // Not a calculation, and not named like one: one message of the
    // program's own, no window of the framework, no document left over.
    const std::string path = vx::JoinPath(vx::TempDir(), "vxframe-" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(vx::WriteFileAtomic(path, "kein Berechnungsinhalt"));
    vx::ScopedScriptedMessages messages;
    EXPECT_FALSE(frame_->OpenDocument(vx::ToWx(path)));
    Pump();
    // One message only; Pump lets any deferred window appear before the count is taken.
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(manager_->GetDocuments().GetCount(), 0u);
    vx::RemoveFile(path);
}

TEST_F(MainFrameTest, AboutBoxEnterPressesOkAndALinkWithoutBrowserIsTold) {
    CAboutDlg about(frame_);
    about.Show();
    Pump();
    auto* ok = dynamic_cast<wxButton*>(about.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    // OK is the default button and has the focus, so Enter presses it.
    EXPECT_EQ(about.GetDefaultItem(), ok);
    EXPECT_EQ(wxWindow::FindFocus(), ok);

    // A desktop without a browser: the opener fails as "xdg-open" does then.
    const std::string bin = vx::JoinPath(vx::TempDir(), vx::Format("vx-about-%d", int(::getpid())));
    vx::MakeDirs(bin);
    const std::string log = vx::JoinPath(bin, "opened"), stub = vx::JoinPath(bin, "xdg-open");
    // The script writes its argument to the log and exits with 3.
    ASSERT_TRUE(vx::WriteFileAtomic(stub, "#!/bin/sh\necho \"$1\" > '" + log + "'\nexit 3\n"));
    // The script must be executable to be found and run through PATH.
    ASSERT_EQ(vx::RunProgram("chmod", {"+x", stub}), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    vx::ScopedScriptedMessages messages;
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(about.Link());
    about.Link()->GetEventHandler()->ProcessEvent(click);
    ::setenv("PATH", oldPath.c_str(), 1);
    // Up to 4000 rounds of 5 ms, about 20 seconds, for the failure message to arrive.
    for (int i = 0; i < 4000 && messages.service.shown.empty(); ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find("http://www.trevalen.example/ kann nicht geöffnet werden"),
              std::string::npos);
    std::string opened;
    EXPECT_TRUE(vx::ReadWholeFile(log, opened));
    // echo ends its output with a newline.
    EXPECT_EQ(opened, "http://www.trevalen.example/\n");
    about.Hide();
    std::filesystem::remove_all(bin);
}

TEST_F(MainFrameTest, AboutBoxShowsVersionAndBuildDate) {
    CAboutDlg about(frame_);
    // Version and date are expected exactly as this line shows them.
    EXPECT_EQ(about.VersionLine(), "( V. 2.30  vom 17. Jun 2008 )");
    about.Show();
    Pump();
    about.Update();
    // A picture of the screen with the box, for a person to look at.
    if (const char* dir = std::getenv("VX_ARTEFACT_DIR")) {
        vx::MakeDirs(dir);
        // About 400 ms of event passes so the box is fully drawn before the picture is taken.
        for (int i = 0; i < 20; ++i) {
            Pump();
            wxMilliSleep(20);
        }
        const std::string file = vx::JoinPath(dir, "velmora_about_box.png");
        EXPECT_EQ(vx::RunProgram("import", {"-window", "root", file}), 0);
        EXPECT_TRUE(vx::FileExists(file));
    }
    about.Hide();
}

// Needs no frame: each resource file is loaded on its own, menu 106 as a popup and the others as
// menu bars whose menus are checked one by one.
TEST(ProgramMenus, EveryItemHasALetterOfItsOwnInItsMenu) {
    // Both programs' menu bars and the input fields' menu, each from its own resource file.
    const std::pair<const char*, const char*> menus[] = {
        {"velmora/velmora.xrc", "IDR_MAINFRAME"}, {"tarsilo/tarsilo.xrc", "IDR_MAINFRAME"}, {"quorvel/fields.xrc", "106"}};
    std::vector<wxMenu*> lists;
    std::vector<std::unique_ptr<wxMenuBar>> bars;
    std::vector<std::unique_ptr<wxMenu>> popups;
    for (const auto& [file, name] : menus) {
        // Labels are loaded as the locale translates them, as the program shows them.
        wxXmlResource resources(wxXRC_USE_LOCALE);
        resources.InitAllHandlers();
        ASSERT_TRUE(resources.Load(vx::ToWx(vx::JoinPath(vx::ResourceDir(), file)))) << file;
        if (std::string(name) == "106") {
            popups.emplace_back(resources.LoadMenu(name));
            ASSERT_NE(popups.back(), nullptr) << file;
            lists.push_back(popups.back().get());
        } else {
            bars.emplace_back(resources.LoadMenuBar(name));
            ASSERT_NE(bars.back(), nullptr) << file;
            for (size_t i = 0; i < bars.back()->GetMenuCount(); ++i) lists.push_back(bars.back()->GetMenu(i));
        }
    }
    size_t items = 0;
    for (wxMenu* menu : lists) {
        std::set<wxString> letters;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator()) continue;
            ++items;
            // Text after the tab is the accelerator and is not part of the label.
            const wxString label = item->GetItemLabel().BeforeFirst('\t');
            const int at = label.Find('&');
            ASSERT_NE(at, wxNOT_FOUND) << vx::FromWx(label);
            // A marker as the last character would mark no letter.
            ASSERT_LT(size_t(at) + 1, label.size()) << vx::FromWx(label);
            // Lower-cased, so upper and lower case of one letter count as the same.
            const wxString letter = label.Mid(size_t(at) + 1, 1).Lower();
            // The set is kept per menu, so only items of the same menu must differ.
            EXPECT_TRUE(letters.insert(letter).second) << vx::FromWx(label) << " shares its letter";
        }
    }
    // The lower bound keeps the test from passing when a resource loads with almost no items.
    EXPECT_GT(items, 40u);
}

// A menu item without a prompt of its own leaves "Bereit" in the status bar
// while it is highlighted, and after the menu closed.
TEST_F(MainFrameTest, AHighlightedMenuItemLeavesTheStatusBarReady) {
    frame_->Show();
    Pump();
    wxMenuBar* bar = frame_->GetMenuBar();
    wxMenu* file = bar->GetMenu(bar->FindMenu("&Datei"));
    ASSERT_NE(file, nullptr);
    // As the toolkit tells the frame: the menu opens, items are highlighted, it closes.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, file);
    frame_->ProcessWindowEvent(open);
    // A separator's id is highlighted as well; none of the three may put text into the status bar.
    for (const int id : {int(ID_FILE_OPEN), int(ID_APP_EXIT), int(wxID_SEPARATOR)}) {
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id, file);
        frame_->ProcessWindowEvent(highlight);
        EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(0), "Bereit") << id;
    }
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, file);
    frame_->ProcessWindowEvent(close);
    EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(0), "Bereit");
}

// A close of the main window while a dialog waits for its answer (a test's
// close, the end of the session) ends the dialog with the answer that changes
// nothing; the frame goes only once the dialog's loop has ended.
TEST_F(MainFrameTest, TheFrameClosesOnlyAfterItsDialogEnded) {
    frame_->Show();
    Pump();
    // A weak reference becomes null when its window is destroyed, so the test can observe the
    // deletion without touching freed memory.
    wxWeakRef<CMainFrame> frame(frame_);
    auto* dialog = new wxDialog(frame_, wxID_ANY, "Neu / Laden");
    new wxButton(dialog, wxID_CANCEL, "Abbruch");
    wxWeakRef<wxDialog> open(dialog);
    bool frameThereInside = false;
    // The callback runs inside the dialog's modal loop once it has started.
    dialog->CallAfter([&] {
        frame_->Close();
        // Idle passes are where deferred deletions run; frame and dialog must survive them while
        // the loop is still running.
        for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
        frameThereInside = frame && open;
        // The dialog is ended by the close; this only keeps a failing test from hanging.
        if (open && open->IsModal()) open->EndModal(wxID_OK);
    });
    const int answer = dialog->ShowModal();
    EXPECT_TRUE(frameThereInside);
    // Cancel is the answer that changes nothing.
    EXPECT_EQ(answer, wxID_CANCEL);
    ASSERT_TRUE(frame);
    // Up to 20 rounds for the frame to go once the dialog's loop has ended.
    for (int i = 0; i < 20 && frame; ++i) {
        wxTheApp->ProcessIdle();
        Pump();
    }
    EXPECT_FALSE(frame);
    // Cleared so that TearDown does not close a frame that has already been destroyed.
    if (!frame) frame_ = nullptr;
    if (open) open->Destroy();
}

// A dialog opens centred over the window it belongs to, and a box over the
// dialog; near the screen's edge both stay whole on the screen.
TEST_F(MainFrameTest, DialogsOpenCentredOverTheirWindowAndWhole) {
    frame_->Show();
    // The usable area of the first display.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    // The second position lies near the bottom-right edge, where a window centred over the frame
    // would stick out.
    for (const wxPoint at : {wxPoint(300, 200), wxPoint(screen.GetRight() - 250, screen.GetBottom() - 150)}) {
        frame_->SetSize(at.x, at.y, 600, 400);
        // Up to 20 event passes for the window system to apply the new position.
        for (int i = 0; i < 20 && frame_->GetPosition() != at; ++i) Pump();
        const wxRect main = frame_->GetScreenRect();
        wxRect dialogRect, boxRect;
        CDlgGeoHoehe dialog(frame_, 120.0);
        // Inside the dialog's loop: its rectangle is taken, then a callback is queued that finds
        // the modal message box and ends it. Show blocks in the box's own loop, in which that
        // callback runs; after that the dialog is ended.
        dialog.CallAfter([&] {
            dialogRect = dialog.GetScreenRect();
            wxTheApp->CallAfter([&] {
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w); box && box->IsModal()) {
                        boxRect = box->GetScreenRect();
                        box->EndModal(wxID_OK);
                    }
            });
            vx::WxMessageService().Show("", "Es sind nur Werte zwischen 0 und 5000 m erlaubt.", vx::MB_OK);
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        for (const auto& [what, rect, over] : {std::tuple{"dialog", dialogRect, main}, std::tuple{"box", boxRect, dialogRect}}) {
            EXPECT_TRUE(screen.Contains(rect)) << what << " at " << at.x << "," << at.y;
            // Centring is checked only where the centred rectangle would fit on the screen; near
            // the edge the window is moved to stay whole, so only containment is required. The
            // centres may differ by 2 pixels.
            if (screen.Contains(wxRect(over.GetPosition() + wxPoint((over.width - rect.width) / 2, (over.height - rect.height) / 2),
                                       rect.GetSize()))) {
                EXPECT_NEAR(rect.x + rect.width / 2, over.x + over.width / 2, 2) << what;
                EXPECT_NEAR(rect.y + rect.height / 2, over.y + over.height / 2, 2) << what;
            }
        }
    }
}
