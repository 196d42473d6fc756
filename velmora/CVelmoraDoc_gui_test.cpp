// The document inside the framework: its calculation file through the
// document manager and the frame, and the commands held back while a
// calculation runs.
#include "testsupport/velmora/DocumentFrameTestEnv.h"

#include "platform/wx/WxMessageService.h"
#include "values/CAnwender.h"
#include "velmora/CDlgHinweis.h"
#include "velmora/CVelmoraView.h"
#include "velmora/VelmoraDocPrint.h"
#include "velmora/CWndInfo.h"
#include "velmora/DiagramWindow.h"
#include "velmora/VelmoraText.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <functional>

namespace {

class DocumentFrameTest : public DocumentFrameTestBase {
protected:
    void SetUp() override { SetUpDocument(); }
    void TearDown() override {
        // Restores the real save dialog and removes every file these tests may write, so no test
        // sees another's chooser or files.
        CVelmoraDoc::SetSavePathChooser(nullptr);
        DocumentFrameTestBase::TearDown();
        for (const char* f : {"a.kfx", "b.kfx", "c.kfx", "d.kfx", "broken.kfx"}) vx::RemoveFile(TempPath(f));
    }
    void Command(int id) {
        // Sent to the frame, not the document, so the command travels the way a menu click does.
        wxCommandEvent event(wxEVT_MENU, id);
        frame_->GetEventHandler()->ProcessEvent(event);
    }
    bool MenuEnabled(int id) {
        wxMenuBar* bar = frame_->GetMenuBar();
        // UpdateUI on each menu runs the EVT_UPDATE_UI handlers, such as OnUpdateSave, before the
        // enabled state is read.
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(frame_);
        return bar->IsEnabled(id);
    }
    static void Pump() { PumpEvents(); }
    // Null when the diagram has no window or one of another type.
    DiagramWindow* Diagram() const { return dynamic_cast<DiagramWindow*>(doc_->diagram.Window()); }
    void Key(int code) {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetEventObject(Diagram());
        Diagram()->GetEventHandler()->ProcessEvent(e);
    }
    void Click(double height, double size) {
        wxMouseEvent e(wxEVT_LEFT_DOWN);
        // Height and size become pixels through the diagram's own axes, so the click lands on
        // those values; a button-up follows, as a real click sends one.
        e.SetPosition({doc_->diagram.XAxis().ValueToPixel(height), doc_->diagram.YAxis().ValueToPixel(size)});
        e.SetLeftDown(true);
        e.SetEventObject(Diagram());
        Diagram()->GetEventHandler()->ProcessEvent(e);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(Diagram());
        Diagram()->GetEventHandler()->ProcessEvent(up);
    }
    // What the window shows, drawn as its paint draws it.
    void Paint() {
        const wxSize size = Diagram()->GetClientSize();
        // Drawing into a bitmap of the client size runs the paint without a screen; the crosshair
        // tests call it before reading the crosshair point.
        wxBitmap bmp(size.GetWidth(), size.GetHeight(), 24);
        wxMemoryDC dc(bmp);
        Diagram()->Render(dc);
    }
};

// Acts on each modal dialog that opens, as the user would, and reports
// whether the action ended it. A dialog the action left open is ended by
// force, so that a fault fails the test instead of hanging it.
class ModalDialogDriver {
public:
    explicit ModalDialogDriver(std::function<void(wxDialog&)> act) : act_(std::move(act)) {
        // Timer events are still dispatched inside a modal dialog's own loop, which is the only
        // place the driver's code can run while the dialog is open.
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        timer_.Start(10);
    }
    ~ModalDialogDriver() { timer_.Stop(); }

    int met = 0, endedByTheAction = 0;
    std::vector<wxString> messages;
    std::vector<bool> hints;

private:
    void Look() {
        // At most one dialog is handled per tick: the return after the first modal one leaves any
        // further dialog to the next tick.
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = wxDynamicCast(w, wxDialog);
            if (!dialog || !dialog->IsModal()) continue;
            ++met;
            // hints grows for every dialog met, messages only for message boxes, both in the order
            // the dialogs appear.
            hints.push_back(dynamic_cast<CDlgHinweis*>(dialog) != nullptr);
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) messages.push_back(box->GetMessage());
            act_(*dialog);
            // Still modal after the action means the action did not end it: it is closed with
            // Cancel and not counted, so endedByTheAction stays below met.
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            else
                ++endedByTheAction;
            return;
        }
    }

    std::function<void(wxDialog&)> act_;
    wxTimer timer_;
};

void PressOk(wxDialog& dialog) {
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    // Fails the test when the dialog has no OK button.
    ASSERT_NE(ok, nullptr);
    // The button event comes from the OK button itself, as a click sends it.
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

void PressEscape(wxDialog& dialog) {
    // Escape as a char hook, the first event a key press gives the dialog; during a calculation
    // the event filter lets it pass because the dialog is modal.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

void CloseBox(wxDialog& dialog) {
    // A vetoable close like the title bar's close box; the calculation's event filter would veto
    // it on any window but a modal dialog.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog.GetId());
    close.SetEventObject(&dialog);
    close.SetCanVeto(true);
    dialog.GetEventHandler()->ProcessEvent(close);
}

} // namespace

TEST_F(DocumentFrameTest, SavedAndReopenedThroughTheFrame) {
    Calculate();
    // A computed, never saved document differs from its empty file image.
    EXPECT_TRUE(doc_->IsModified());
    ASSERT_GE(doc_->points.size(), 2u);
    const std::vector<DiagramPoint> band = doc_->points;
    const wxString a = vx::ToWx(TempPath("a.kfx"));
    ASSERT_TRUE(doc_->OnSaveDocument(a));
    EXPECT_FALSE(doc_->IsModified());

    // Emptied and marked unchanged, so opening through the frame raises no save question.
    doc_->ResetDocument();
    doc_->Modify(false);
    ASSERT_TRUE(frame_->OpenDocument(a));
    EXPECT_EQ(manager_->GetCurrentDocument(), doc_);
    EXPECT_EQ(doc_->GetTitle(), vx::ToWx(vx::BaseName(TempPath("a.kfx"))));
    EXPECT_EQ(doc_->heatGenerator.typeDesignation.text, "Oleomat 29-2");
    const wxString b = vx::ToWx(TempPath("b.kfx"));
    ASSERT_TRUE(doc_->OnSaveDocument(b));
    std::string bytesA, bytesB;
    ASSERT_TRUE(vx::ReadWholeFile(TempPath("a.kfx"), bytesA));
    ASSERT_TRUE(vx::ReadWholeFile(TempPath("b.kfx"), bytesB));
    // Saved, reopened and saved again, the bytes are identical: reading and writing keep every
    // stored field.
    EXPECT_TRUE(bytesA == bytesB);

    Calculate();
    // The reopened input gives the same band, height by height.
    ASSERT_EQ(doc_->points.size(), band.size());
    for (size_t i = 0; i < band.size(); ++i) {
        EXPECT_EQ(doc_->points[i].smallest, band[i].smallest);
        EXPECT_EQ(doc_->points[i].largest, band[i].largest);
    }
    EXPECT_TRUE(messages_.service.shown.empty());
}

TEST_F(DocumentFrameTest, BrokenFileLeavesTheOpenDocument) {
    Calculate();
    ASSERT_TRUE(doc_->OnSaveDocument(vx::ToWx(TempPath("a.kfx"))));
    std::string bytes;
    ASSERT_TRUE(vx::ReadWholeFile(TempPath("a.kfx"), bytes));
    // Half of a valid file serves as the damaged one.
    vx::WriteFileAtomic(TempPath("broken.kfx"), bytes.substr(0, bytes.size() / 2));
    doc_->remarks.text = "offen";
    // Marked unchanged so the open asks nothing; the unsaved remark then shows that nothing was
    // read over it.
    doc_->Modify(false);
    EXPECT_FALSE(frame_->OpenDocument(vx::ToWx(TempPath("broken.kfx"))));
    ASSERT_EQ(manager_->GetCurrentDocument(), doc_);
    EXPECT_EQ(doc_->remarks.text, "offen");
    // The file name stays the previous one, not the broken file's.
    EXPECT_EQ(doc_->GetFilename(), vx::ToWx(TempPath("a.kfx")));
    ASSERT_EQ(messages_.service.shown.size(), 1u);
    EXPECT_NE(messages_.service.shown[0].text.find("besch\xe4" "digt"), std::string::npos);
}

TEST_F(DocumentFrameTest, CommandsAreHeldBackWhileACalculationRuns) {
    int pumped = 0, calculationsSeen = 0;
    bool closeVetoed = false;
    // Counts the ID_CALCULATE events that reach the document; Skip lets its own handler run too.
    doc_->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { ++calculationsSeen; e.Skip(); }, ID_CALCULATE);
    SetCalculationMessagePump([&] {
        // The pump is called repeatedly during the calculation; only its first call sends what a
        // user could.
        if (pumped++ > 0) return;
        // What a user could do while the band is computed.
        wxCommandEvent again(wxEVT_MENU, ID_CALCULATE);
        frame_->GetEventHandler()->ProcessEvent(again);
        wxCommandEvent handOver(wxEVT_MENU, ID_HAND_OVER);
        frame_->GetEventHandler()->ProcessEvent(handOver);
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame_->GetId());
        close.SetEventObject(frame_);
        close.SetCanVeto(true);
        frame_->GetEventHandler()->ProcessEvent(close);
        // The frame's close arrives while the filter is active, so it is vetoed.
        closeVetoed = close.GetVeto();
    });
    Calculate();
    SetCalculationMessagePump(nullptr);
    // More than one call shows the calculation went on after the held-back events.
    EXPECT_GT(pumped, 1);
    // One: the ID_CALCULATE sent from inside the pump never got to the document.
    EXPECT_EQ(calculationsSeen, 1);
    EXPECT_TRUE(closeVetoed);
    EXPECT_FALSE(doc_->IsBusy());
    EXPECT_GE(doc_->points.size(), 2u);
    // Afterwards the commands reach the document again.
    Calculate();
    // Two now: the filter is gone once the calculation ends.
    EXPECT_EQ(calculationsSeen, 2);
}

TEST_F(DocumentFrameTest, NewDocumentOpensTheLastProjectWhenAsked) {
    Calculate();
    const std::string a = TempPath("a.kfx");
    ASSERT_TRUE(doc_->OnSaveDocument(vx::ToWx(a)));
    doc_->Modify(false);
    // The profile entry Global/LstPrj names the project the new document reads.
    vx::Profile().WriteString("Global", "LstPrj", a);
    g_OpenLast = true;
    // The manager's new document reads a.kfx in OnNewDocument because g_OpenLast is set.
    auto* doc = wxDynamicCast(manager_->CreateNewDocument(), CVelmoraDoc);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(g_OpenLast);
    EXPECT_EQ(doc->GetFilename(), vx::ToWx(a));
    EXPECT_EQ(doc->heatGenerator.typeDesignation.text, "Oleomat 29-2");
    EXPECT_EQ(doc->keepDiagramRange, 1);
    // The successful read is the first history entry.
    ASSERT_GE(manager_->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager_->GetHistoryFile(0), vx::ToWx(a));

    // Without the flag a new document is a fresh, untitled one.
    doc->Modify(false);
    // The previous document was marked unchanged, so replacing it raises no question.
    auto* fresh = wxDynamicCast(manager_->CreateNewDocument(), CVelmoraDoc);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetTitle(), "unbenannt");
    EXPECT_TRUE(fresh->heatGenerator.typeDesignation.text.empty());
    // The fixture keeps the live document for TearDown.
    doc_ = fresh;
}

// The start choice "open the last project" without a usable one: an empty,
// untitled document with a message, never none; the list of recent files
// gains nothing.
TEST_F(DocumentFrameTest, ReopeningNoLastProjectLeavesOneEmptyDocument) {
    const std::string broken = TempPath("broken.kfx");
    // A file that is no calculation, for the third case.
    ASSERT_TRUE(vx::WriteFileAtomic(broken, "kaputt"));
    struct Case {
        std::string lastProject;
        const char* messagePart;
    };
    // Three ways the last project is unusable: no name stored, a missing file, an unreadable file;
    // each names part of its expected message.
    const Case cases[] = {
        {"", "kein zuletzt"},
        {TempPath("gone.kfx"), "nicht gefunden"},
        {broken, "besch\xe4" "digt"},
    };
    for (const Case& c : cases) {
        // Marked unchanged so replacing it asks nothing, which would add a second message.
        doc_->Modify(false);
        const size_t historyBefore = manager_->GetHistoryFilesCount();
        messages_.service.shown.clear();
        vx::Profile().WriteString("Global", "LstPrj", c.lastProject);
        g_OpenLast = true;
        auto* doc = wxDynamicCast(manager_->CreateNewDocument(), CVelmoraDoc);
        ASSERT_NE(doc, nullptr) << c.lastProject;
        doc_ = doc;
        EXPECT_FALSE(g_OpenLast);
        // Exactly one document remains after each case.
        EXPECT_EQ(manager_->GetDocumentsVector().size(), 1u);
        EXPECT_EQ(doc->GetTitle(), "unbenannt");
        EXPECT_TRUE(doc->heatGenerator.typeDesignation.text.empty());
        // A failed read adds nothing to the history.
        EXPECT_EQ(manager_->GetHistoryFilesCount(), historyBefore);
        ASSERT_EQ(messages_.service.shown.size(), 1u) << c.lastProject;
        EXPECT_NE(messages_.service.shown[0].text.find(c.messagePart), std::string::npos)
            << messages_.service.shown[0].text;
    }
    vx::RemoveFile(broken);
}

TEST_F(DocumentFrameTest, HintShownByTheCalculationAnswersOkAndTheCloseBox) {
    // With Hinweis at "0" the calculation shows the hint dialog, which the driver then answers.
    vx::Profile().WriteString("Global", "Hinweis", "0");
    // Once with the OK button, once with the close box; each must end the dialog by itself.
    for (auto act : {PressOk, CloseBox}) {
        ModalDialogDriver driver(act);
        Calculate();
        EXPECT_EQ(driver.met, 1);
        EXPECT_EQ(driver.endedByTheAction, 1);
        ASSERT_EQ(driver.hints.size(), 1u);
        EXPECT_TRUE(driver.hints[0]);
        EXPECT_FALSE(doc_->IsBusy());
        // The calculation finished with a valid result after the hint closed.
        EXPECT_EQ(doc_->resultValid, 1);
    }
    // The program goes on: the next command reaches the document.
    vx::Profile().WriteString("Global", "Hinweis", "1");
    doc_->resultValid = 0;
    // No driver runs now, so with Hinweis at "1" this command must open no dialog.
    Command(ID_CALCULATE);
    EXPECT_EQ(doc_->resultValid, 1);
}

TEST_F(DocumentFrameTest, MessageBoxesOfMachEtAnswerEscapeAndTheCloseBox) {
    // The real message service, so messages become modal boxes the driver can meet.
    vx::WxMessageService boxes;
    vx::SetMessageService(&boxes);
    // A range holding only height 10: the calculation reports its outcome in a box and the band
    // keeps one point.
    doc_->SetHeightRange(10, 2, 10);
    {
        ModalDialogDriver driver(PressEscape);
        Calculate();
        EXPECT_EQ(driver.met, 1);
        EXPECT_EQ(driver.endedByTheAction, 1);
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0], vx::ToWx("Keine passende Querschnitte gefunden."));
    }
    EXPECT_FALSE(doc_->IsBusy());
    EXPECT_EQ(doc_->points.size(), 1u);
    // Without a heat generator the message comes before any computation; its close box answers.
    doc_->ClearHeatGenerator();
    {
        ModalDialogDriver driver(CloseBox);
        Calculate();
        EXPECT_EQ(driver.endedByTheAction, 1);
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0], vx::ToWx(vx::LoadString(IDS_KEINE_FEUERSTAETTE)));
    }
    // Back to the recording service for the checks after.
    vx::SetMessageService(&messages_.service);
    EXPECT_FALSE(doc_->IsBusy());
}

TEST_F(DocumentFrameTest, SaveCommandsAreOnAndWriteTheCalculation) {
    // GetAccel returns a new object owned by the caller, hence the delete below.
    const wxAcceleratorEntry* accel = frame_->GetMenuBar()->FindItem(ID_FILE_SAVE)->GetAccel();
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accel->GetKeyCode(), 'S');
    delete accel;
    Calculate();
    EXPECT_TRUE(MenuEnabled(ID_FILE_SAVE));
    EXPECT_TRUE(MenuEnabled(ID_FILE_SAVE_AS));

    std::vector<std::pair<std::string, std::string>> asked;
    std::string answer = TempPath("c");
    // Records what is offered; an answer without extension gains ".kfx", so "c" gives c.kfx.
    CVelmoraDoc::SetSavePathChooser([&](const std::string& dir, const std::string& name) {
        asked.push_back({dir, name});
        return answer;
    });
    // An untitled calculation asks for its file, in the calculation directory.
    Command(ID_FILE_SAVE);
    // One question, offering the untitled name with ".kfx" in the calculation directory.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, "unbenannt.kfx");
    EXPECT_EQ(asked[0].first, OpenDialogDirectory());
    EXPECT_TRUE(vx::FileExists(TempPath("c.kfx")));
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->GetTitle(), vx::ToWx(vx::BaseName(TempPath("c.kfx"))));
    // The saved file becomes the first history entry.
    EXPECT_EQ(manager_->GetHistoryFile(0), vx::ToWx(TempPath("c.kfx")));

    // Saved once, it is written again without a question.
    doc_->remarks.text = "zweiter Stand";
    // The document now has its file, so Save writes without asking the chooser.
    doc_->Modify(true);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(doc_->IsModified());
    std::string bytes;
    ASSERT_TRUE(vx::ReadWholeFile(TempPath("c.kfx"), bytes));
    EXPECT_NE(bytes.find("zweiter Stand"), std::string::npos);

    // "Speichern unter..." offers the file's own directory and name.
    answer = TempPath("d.kfx");
    // Save As offers the current file's directory and name, and then the document takes the new
    // file d.kfx.
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, vx::DirName(TempPath("c.kfx")));
    EXPECT_EQ(asked[1].second, vx::BaseName(TempPath("c.kfx")));
    EXPECT_TRUE(vx::FileExists(TempPath("d.kfx")));
    EXPECT_EQ(doc_->GetFilename(), vx::ToWx(TempPath("d.kfx")));

    // Cancelled, nothing is written and the change stays.
    answer.clear();
    // The empty answer cancels: nothing is written and the change stays without a message.
    doc_->Modify(true);
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_TRUE(messages_.service.shown.empty());
}

// A file from an old share, whose name is no UTF-8: "Speichern unter..."
// offers its name as the chooser can show it, in the file's own directory.
TEST_F(DocumentFrameTest, SaveAsOffersAnOldSharesNameInUtf8) {
    Calculate();
    const std::string file = TempPath("caf\xE9 M\xFC" "ller.kfx");
    ASSERT_TRUE(doc_->OnSaveDocument(vx::ToWxPath(file)));
    // The name passes byte for byte through the wx path conversion.
    EXPECT_EQ(vx::FromWxPath(doc_->GetFilename()), file);
    std::vector<std::pair<std::string, std::string>> asked;
    CVelmoraDoc::SetSavePathChooser([&](const std::string& dir, const std::string& name) {
        asked.push_back({dir, name});
        return std::string();
    });
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, vx::DirName(file));
    // The name offered is the same name re-encoded in UTF-8, while the directory is passed as the
    // file had it.
    EXPECT_EQ(asked[0].second, vx::BaseName(TempPath("")) + "caf\xC3\xA9 M\xC3\xBC" "ller.kfx");
    vx::RemoveFile(file);
}

TEST_F(DocumentFrameTest, SavingAsksBeforeItReplacesAnotherFile) {
    // DatPfad is the directory where project names put their files.
    vx::Profile().WriteString("Global", "DatPfad", vx::TempDir());
    // The process id keeps the project name apart from other runs.
    const std::string project = "vxdoc-" + std::to_string(::getpid()) + "-a";
    const std::string first = TempPath("a.kfx");
    ASSERT_TRUE(vx::WriteFileAtomic(first, "erste Berechnung"));
    // The user takes the name offered, as Enter in the dialog does.
    int asked = 0;
    // Takes the name offered, as Enter does.
    CVelmoraDoc::SetSavePathChooser([&](const std::string& dir, const std::string& name) {
        ++asked;
        return vx::JoinPath(dir, name);
    });
    // A second calculation with the same project number: "Nein" keeps the first.
    doc_->TakeProjectName(project);
    // The project name maps onto the existing a.kfx.
    EXPECT_EQ(doc_->GetFilename(), vx::ToWx(first));
    Calculate();
    // The answer given to the replace question.
    messages_.service.answers = {vx::IDNO};
    Command(ID_FILE_SAVE);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(messages_.service.shown.size(), 1u);
    EXPECT_EQ(messages_.service.shown[0].text,
              "Die Datei \x84" + vx::BaseName(first) + "\x93 existiert bereits.\nM\xF6" "chten Sie sie ersetzen?");
    std::string bytes;
    ASSERT_TRUE(vx::ReadWholeFile(first, bytes));
    // The first file stays untouched and the document stays changed.
    EXPECT_EQ(bytes, "erste Berechnung");
    EXPECT_TRUE(doc_->IsModified());

    // "Ja" replaces it; from then on it is the document's own file, saved unasked.
    messages_.service.answers = {vx::IDYES};
    // Yes replaces the file, which then is the document's own.
    Command(ID_FILE_SAVE);
    ASSERT_TRUE(vx::ReadWholeFile(first, bytes));
    EXPECT_NE(bytes, "erste Berechnung");
    EXPECT_FALSE(doc_->IsModified());
    // Set without Modify(true): IsModified counts the difference from the file.
    doc_->remarks.text = "zweiter Stand";
    Command(ID_FILE_SAVE);
    // Saved unasked: neither a replace question nor a chooser call.
    EXPECT_EQ(messages_.service.shown.size(), 2u);
    EXPECT_EQ(asked, 2);

    // A document read from a file, renamed by the project number onto another
    // existing file, asks again.
    ASSERT_TRUE(vx::WriteFileAtomic(TempPath("b.kfx"), "andere Berechnung"));
    // Renamed onto b.kfx, which exists, so the next save asks again; No leaves b's bytes as they
    // were.
    doc_->TakeProjectName("vxdoc-" + std::to_string(::getpid()) + "-b");
    doc_->remarks.text = "dritter Stand";
    messages_.service.answers = {vx::IDNO};
    Command(ID_FILE_SAVE);
    EXPECT_EQ(messages_.service.shown.size(), 3u);
    ASSERT_TRUE(vx::ReadWholeFile(TempPath("b.kfx"), bytes));
    EXPECT_EQ(bytes, "andere Berechnung");
}

TEST_F(DocumentFrameTest, NewAsksBeforeAChangedCalculationIsThrownAway) {
    Calculate();
    ASSERT_TRUE(doc_->IsModified());
    // Cancel to the save question stops the new calculation.
    messages_.service.answers = {vx::IDCANCEL};
    Command(ID_NEW_CALCULATION);
    ASSERT_EQ(messages_.service.shown.size(), 1u);
    EXPECT_EQ(messages_.service.shown[0].text, "\xc4nderungen in unbenannt speichern?");
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->heatGenerator.typeDesignation.text, "Oleomat 29-2");

    // "Ja" saves first, then the form is empty and the file forgotten.
    CVelmoraDoc::SetSavePathChooser([](const std::string&, const std::string&) { return TempPath("c.kfx"); });
    // Yes saves first; the untitled document asks the chooser, which answers c.kfx.
    messages_.service.answers = {vx::IDYES};
    Command(ID_NEW_CALCULATION);
    EXPECT_EQ(messages_.service.shown.size(), 2u);
    EXPECT_TRUE(vx::FileExists(TempPath("c.kfx")));
    EXPECT_TRUE(doc_->heatGenerator.typeDesignation.text.empty());
    EXPECT_EQ(doc_->GetTitle(), "unbenannt");
    // Counted as never saved, so the next save asks for a file.
    EXPECT_FALSE(doc_->GetDocumentSaved());

    // Unchanged, nothing is asked.
    doc_->Modify(false);
    // Unchanged, New asks no question, so the count stays at two.
    Command(ID_NEW_CALCULATION);
    EXPECT_EQ(messages_.service.shown.size(), 2u);
}

TEST_F(DocumentFrameTest, CrosshairMovesTheChosenPointIntoDocumentFileAndPrint) {
    // Showing the frame and pumping creates and shows the diagram window before and after the
    // calculation.
    frame_->Show();
    Pump();
    Calculate();
    Pump();
    ASSERT_NE(Diagram(), nullptr);
    ASSERT_TRUE(Diagram()->IsShown());
    ASSERT_TRUE(doc_->OnSaveDocument(vx::ToWx(TempPath("a.kfx"))));
    ASSERT_FALSE(doc_->IsModified());

    // The mouse into the band's middle at 12 m, then the arrow keys.
    const DiagramPoint* at12 = nullptr;
    // The band's entry at height 12, wide enough that its middle lies inside.
    for (const DiagramPoint& p : doc_->points)
        if (p.height == 12) at12 = &p;
    ASSERT_NE(at12, nullptr);
    ASSERT_GT(at12->largest, at12->smallest + 1);
    Click(12, (at12->smallest + at12->largest) / 2);
    // A cursor size of zero would mean the click placed no cursor.
    ASSERT_NE(doc_->diagram.CursorSize(), 0);
    EXPECT_EQ(doc_->chosenHeight, doc_->diagram.CursorHeight());
    EXPECT_EQ(doc_->chosenSize, doc_->diagram.CursorSize());
    EXPECT_TRUE(doc_->IsModified());
    const double height = doc_->chosenHeight, size = doc_->chosenSize;
    // Each arrow key moves by 0.1: right raises the height, up the size.
    Key(WXK_RIGHT);
    Key(WXK_UP);
    EXPECT_NEAR(doc_->chosenHeight, height + 0.1, 1e-9);
    EXPECT_NEAR(doc_->chosenSize, size + 0.1, 1e-9);

    CAnwender user;
    // The print source takes the chosen size the cursor shows.
    EXPECT_EQ(PrintSourceOf(*doc_, user, "a.kfx").chosenSize, doc_->diagram.CursorSize());

    // a.kfx is the document's file, so Save writes the moved point without a question.
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(doc_->IsModified());
    doc_->ResetDocument();
    doc_->Modify(false);
    ASSERT_TRUE(frame_->OpenDocument(vx::ToWx(TempPath("a.kfx"))));
    EXPECT_NEAR(doc_->chosenHeight, height + 0.1, 1e-9);
    EXPECT_NEAR(doc_->chosenSize, size + 0.1, 1e-9);
    // The form computes the reopened file and shows the crosshair at its point.
    Pump();
    // The form has computed the reopened file.
    EXPECT_EQ(doc_->resultValid, 1);
    EXPECT_NEAR(doc_->diagram.CursorHeight(), height + 0.1, 1e-9);
    EXPECT_NEAR(doc_->diagram.CursorSize(), size + 0.1, 1e-9);
}

TEST_F(DocumentFrameTest, RecomputationPutsTheCrosshairBackToTheStartPoint) {
    frame_->Show();
    Pump();
    Calculate();
    Pump();
    ASSERT_NE(Diagram(), nullptr);
    // A click at height 20 on the last point's smallest size moves the crosshair away from the
    // start.
    Click(20, doc_->points.back().smallest);
    // Paint before reading, so the crosshair pixel is current.
    Paint();
    const vx::Point moved = doc_->diagram.CrosshairPoint();

    Calculate();
    Pump();
    Paint();
    // The start point is height 10 and the heat generator's outlet diameter times 100.
    const double outlet = doc_->heatGenerator.outletDiameter.value * 100;
    EXPECT_DOUBLE_EQ(doc_->chosenHeight, 10);
    EXPECT_DOUBLE_EQ(doc_->chosenSize, outlet);
    ASSERT_NE(doc_->diagram.IsInsideBand(10, outlet), 0);
    // The start pixel, through the same axes Click uses.
    const vx::Point start{doc_->diagram.XAxis().ValueToPixel(10), doc_->diagram.YAxis().ValueToPixel(outlet)};
    EXPECT_NE(start, moved);
    EXPECT_TRUE(doc_->diagram.HasCrosshair());
    EXPECT_EQ(doc_->diagram.CrosshairPoint(), start);
    ASSERT_NE(Diagram()->Tip(), nullptr);
    EXPECT_TRUE(Diagram()->Tip()->IsShown());
    // The tip shows the start values.
    EXPECT_EQ(Diagram()->Tip()->Text(), FormatCursorValues(10, outlet, 0));
}
