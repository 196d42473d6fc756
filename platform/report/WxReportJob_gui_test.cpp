/*
 * Tests that drive WxReportJob through real wx windows: the preview frame, the options dialog,
 * PostScript-file printing, drawing a recorded page onto a bitmap, the help route and the mapping
 * of printer settings. SetUp writes the sample layout into a scratch directory for each test, and
 * PrintSample feeds rows into a started print. Pump and FindTopLevel let a test reach windows the
 * job created. Modal dialogs are driven by a CallAfter queued before the modal call, so the lambda
 * runs inside that dialog's own event loop.
 */
#include "platform/report/WxReportJob.h"

#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/report/ReportOptionsDialog.h"
#include "platform/report/ReportPrintout.h"
#include "platform/wx/WxText.h"
#include "testsupport/platform/ReportTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/evtloop.h>
#include <wx/print.h>
#include <wx/radiobox.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace vx::report {
namespace {

using testing::ScratchDir;

// The heading uses the variable PrNr, the rectangle is the object DrawBand paints into, and the
// table's two columns take fields X and Y; 80 rows are enough to need a second page.
const char kLayout[] =
    "[Layout]\nxOffset=0\nyOffset=0\n"
    "[Text:Kopf]\nRect=0,0,170,0\nText=Projekt: <PrNr>\n"
    "[Rect:Diagramm]\nRect=0,20,170,60\nBorder=0.3\n"
    "[Table:Liste]\nRect=0,90,170,0\nColumn=40|L|Nr|<X>\nColumn=130|L|Text|<Y>\n";

// Handles only object notifications and returns 0 for every other message. It draws a triangle 100
// units in from the object's left and right edges and 50 from its top and bottom, filled with
// 200,200,255; PageOnAWindowDcLooksLikeThePdf counts pixels of exactly that fill.
int DrawBand(int message, intptr_t parameter, void*) {
    if (message != kNotifyObject) return 0;
    auto* n = reinterpret_cast<ObjectNotification*>(parameter);
    n->canvas->SetPen(Color{0, 0, 255}, 5);
    n->canvas->SetBrush(Color{200, 200, 255});
    const Point band[] = {{n->rect.left + 100, n->rect.bottom - 50},
                          {n->rect.right - 100, n->rect.top + 50},
                          {n->rect.right - 100, n->rect.bottom - 50}};
    n->canvas->DrawPolygon(band);
    return 1;
}

// A fixed 20 rounds of pending events and yields rather than a condition, enough for deferred
// closes, CallAfter calls and new frames to settle.
void Pump() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Closed frames stay in wxTopLevelWindows until idle-time deletion, so one already scheduled for
// destruction is skipped; otherwise ClosePreview would still find the frame it just closed.
template <typename T> T* FindTopLevel() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !wxTheApp->IsScheduledForDestruction(w)) return t;
    return nullptr;
}

// Closes the preview a job opened and expects it gone.
void ClosePreview() {
    auto* frame = FindTopLevel<wxPreviewFrame>();
    ASSERT_NE(frame, nullptr);
    // Forced close, then Pump lets the deferred destruction run before the check.
    frame->Close(true);
    Pump();
    EXPECT_EQ(FindTopLevel<wxPreviewFrame>(), nullptr);
}

class WxReportJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutFile = dir.File("Velmora.LST");
        ASSERT_TRUE(WriteFileAtomic(layoutFile, kLayout));
    }
    // The sample layout's variable and its two fields.
    static void DefineSample(WxReportJob& job) {
        job.DefineVariableStart();
        job.DefineVariable("PrNr", "4711");
        job.DefineFieldStart();
        job.DefineField("X", "X");
        job.DefineField("Y", "Y");
    }
    // When PrintFields reports kPageFull, Print starts the next page and the same row is printed
    // again there, so no row is lost. The caller still has to call PrintEnd.
    void PrintSample(WxReportJob& job, Destination d, int rows) {
        job.SetNotificationCallback(DrawBand, nullptr);
        DefineSample(job);
        ASSERT_EQ(job.PrintStart(layoutFile, d), kOk) << job.LastError();
        job.Print();
        for (int i = 0; i < rows; ++i) {
            job.DefineField("X", Format("R%03d", i));
            job.DefineField("Y", "Zeile");
            if (job.PrintFields() == kPageFull) {
                job.Print();
                job.PrintFields();
            }
        }
        job.PrintFieldsEnd();
    }
    ScratchDir dir;
    std::string layoutFile;
};

// 80 rows give at least two pages; the preview's page count must equal the job's, and page 2 must
// be reachable.
TEST_F(WxReportJobTest, PreviewOpensAndCloses) {
    WxReportJob job(nullptr);
    PrintSample(job, Destination::Preview, 80);
    ASSERT_EQ(job.PrintEnd(), kOk) << job.LastError();
    ASSERT_GE(job.CurrentPage(), 2);
    ASSERT_EQ(job.PreviewDisplay(), kOk) << job.LastError();
    Pump();
    auto* frame = FindTopLevel<wxPreviewFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->GetTitle().Contains("Velmora.LST"));
    wxPreviewControlBar* bar = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* b = dynamic_cast<wxPreviewControlBar*>(child)) bar = b;
    ASSERT_NE(bar, nullptr);
    wxPrintPreviewBase* preview = bar->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetMaxPage(), job.CurrentPage());
    EXPECT_TRUE(preview->SetCurrentPage(2));
    Pump();
    ClosePreview();
}

// The preview of a dialog (the order form's) opens over it and whole on the
// screen; once it is closed the dialog has the keyboard again, and the first
// Escape typed ends the dialog.
TEST_F(WxReportJobTest, APreviewOverADialogIsWholeAndGivesTheKeyboardBack) {
    // The owner sits 300 pixels above the bottom of the client area, so the 800x900 preview cannot
    // fit below it; the test checks that the frame ends up wholly on screen.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto* owner = new wxFrame(nullptr, wxID_ANY, "Velmora", wxPoint(100, screen.GetBottom() - 300), wxSize(600, 400));
    owner->Show();
    auto* dialog = new wxDialog(owner, wxID_ANY, "Datenbank", wxDefaultPosition, wxSize(300, 120));
    auto* order = new wxButton(dialog, wxID_ANY, "Bestellen", wxPoint(10, 10));
    new wxButton(dialog, wxID_CANCEL, "Abbruch", wxPoint(150, 10));
    wxRect shown;
    wxWindow* focusAfter = nullptr;
    bool escapeEnded = false;
    // Each wait loop allows up to 400 rounds of 5 ms, about 2 s, before giving up.
    dialog->CallAfter([&, dialog] {
        order->SetFocus();
        for (int i = 0; i < 400 && wxWindow::FindFocus() != order; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
        // The dialog is the job's owner, so the preview's close handler hands focus back to this
        // dialog.
        WxReportJob job(dialog);
        PrintSample(job, Destination::Preview, 10);
        ASSERT_EQ(job.PrintEnd(), kOk);
        ASSERT_EQ(job.PreviewDisplay(), kOk);
        Pump();
        auto* frame = FindTopLevel<wxPreviewFrame>();
        ASSERT_NE(frame, nullptr);
        shown = frame->GetScreenRect();
        frame->Close(true);
        // The close handler restores focus through CallAfter, so focus returns only after further
        // yields.
        for (int i = 0; i < 400 && wxWindow::FindFocus() != order; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
        focusAfter = wxWindow::FindFocus();
        // The simulated Escape goes to the focused window; the wxID_CANCEL button is what lets
        // Escape end the dialog.
        wxUIActionSimulator().Char(WXK_ESCAPE);
        for (int i = 0; i < 400 && dialog->IsModal(); ++i) {
            wxYield();
            wxMilliSleep(5);
        }
        escapeEnded = !dialog->IsModal();
        // Ends the dialog even if Escape failed, so ShowModal returns and the expectations below
        // can report the failure.
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });
    dialog->ShowModal();
    EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    EXPECT_EQ(focusAfter, order);
    EXPECT_TRUE(escapeEnded);
    dialog->Destroy();
    owner->Destroy();
    Pump();
}

// A non-empty file in the printer file sends SendToPrinter to the PostScript DC, with no printer
// needed. The "%%Page:" count must match the job's pages, and R079 is the last of the 80 rows.
TEST_F(WxReportJobTest, PrintsIntoAPostScriptFileWithoutAPrinter) {
    PrinterSettings settings;
    settings.file = dir.File("druck.ps");
    ASSERT_TRUE(WritePrinterFile(layoutFile, settings));
    WxReportJob job(nullptr);
    PrintSample(job, Destination::Printer, 80);
    ASSERT_EQ(job.PrintEnd(), kOk) << job.LastError();
    std::string ps;
    ASSERT_TRUE(ReadWholeFile(settings.file, ps));
    EXPECT_EQ(ps.substr(0, 4), "%!PS");
    EXPECT_EQ(testing::CountOf(ps, "%%Page:"), size_t(job.CurrentPage()));
    // The PostScript DC writes text as strings.
    EXPECT_NE(ps.find("4711"), std::string::npos);
    EXPECT_NE(ps.find("R079"), std::string::npos);

    // A printer file that points where nothing can be written fails cleanly.
    settings.file = dir.File("fehlt/druck.ps");
    ASSERT_TRUE(WritePrinterFile(layoutFile, settings));
    WxReportJob job2(nullptr);
    PrintSample(job2, Destination::Printer, 3);
    EXPECT_EQ(job2.PrintEnd(), kErrDevice);
}

TEST_F(WxReportJobTest, OptionsDialogCanCancelAndChoosesTheOutput) {
    WxReportJob job(nullptr);
    DefineSample(job);
    ASSERT_EQ(job.PrintStart(layoutFile, Destination::Printer), kOk);

    // Queued before the modal call, so it runs inside the dialog's loop and cancels it.
    wxTheApp->CallAfter([] {
        if (auto* d = FindTopLevel<ReportOptionsDialog>()) d->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(job.PrintOptionsDialog("Projekt:  4711"), kErrUserAborted);
    // Ending the cancelled print sends nothing to the printer.
    PrinterSettings toFile;
    // The printer file is pointed at a file only after the cancel: had PrintEnd still printed,
    // this file would exist.
    toFile.file = dir.File("abgebrochen.ps");
    ASSERT_TRUE(WritePrinterFile(layoutFile, toFile));
    EXPECT_EQ(job.PrintEnd(), kErrUserAborted);
    EXPECT_FALSE(FileExists(toFile.file));
    ASSERT_EQ(job.PrintStart(layoutFile, Destination::Printer), kOk);

    std::string pdf = dir.File("gewaehlt.pdf");
    wxString seenTitle;
    wxTheApp->CallAfter([&] {
        if (auto* d = FindTopLevel<ReportOptionsDialog>()) {
            seenTitle = d->GetTitle();
            d->Choose(Destination::Export, pdf);
            // Does what the OK button would do: EndModal only when validation and the dialog's own
            // check both pass.
            if (d->Validate() && d->TransferDataFromWindow()) d->EndModal(wxID_OK);
        }
    });
    EXPECT_EQ(job.PrintOptionsDialog("Projekt:  4711"), kOk);
    EXPECT_EQ(seenTitle, "Projekt:  4711");
    EXPECT_EQ(job.GetDestination(), Destination::Export);
    job.Print();
    ASSERT_EQ(job.PrintEnd(), kOk) << job.LastError();
    EXPECT_NE(testing::PdfText(pdf).find("Projekt: 4711"), std::string::npos);
}

TEST_F(WxReportJobTest, PreviewChosenInTheOptionsDialogOpensAtTheEnd) {
    WxReportJob job(nullptr);
    DefineSample(job);
    ASSERT_EQ(job.PrintStart(layoutFile, Destination::Printer), kOk);
    // No TransferDataFromWindow here: a preview needs no file, so nothing has to be checked.
    wxTheApp->CallAfter([] {
        if (auto* d = FindTopLevel<ReportOptionsDialog>()) {
            d->Choose(Destination::Preview);
            d->EndModal(wxID_OK);
        }
    });
    ASSERT_EQ(job.PrintOptionsDialog("Projekt:  4711"), kOk);
    EXPECT_EQ(job.GetDestination(), Destination::Preview);
    job.Print();
    ASSERT_EQ(job.PrintEnd(), kOk) << job.LastError();
    Pump();
    ClosePreview();
}

TEST_F(WxReportJobTest, PageOnAWindowDcLooksLikeThePdf) {
    // What the preview and the printer draw: the recorded page on a wxDC.
    ReportJob job;
    job.SetNotificationCallback(DrawBand, nullptr);
    job.DefineVariableStart();
    job.DefineVariable("PrNr", "4711");
    job.DefineFieldStart();
    job.DefineField("X", "R001");
    job.DefineField("Y", "Zeile");
    job.SetExport("PDF", dir.File("x.pdf"), "");
    ASSERT_EQ(job.PrintStart(layoutFile, Destination::Export), kOk);
    job.Print();
    job.PrintFields();
    ASSERT_EQ(job.PrintEnd(), kOk);

    // A4 at 100 dpi.
    wxBitmap bmp(827, 1169, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        RenderReportPage(job.Pages().pages[0], job.Pages().pageSize, dc);
    }
    wxImage img = bmp.ConvertToImage();
    std::string artefacts = vx::ArtefactDir();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!artefacts.empty()) img.SaveFile(ToWx(JoinPath(artefacts, "report-wx-page1.png")), wxBITMAP_TYPE_PNG);
    // Millimetres to pixels at 100 dpi; for example px(20) = int(78.7) = 78.
    auto px = [](double mm) { return int(mm * 100 / 25.4); };
    // The band's fill, inside the diagram rectangle (20..190 by 35..95 mm).
    int bandPixels = 0, textPixels = 0;
    for (int x = px(20); x < px(190); ++x)
        for (int y = px(35); y < px(95); ++y)
            bandPixels += img.GetRed(x, y) == 200 && img.GetGreen(x, y) == 200 && img.GetBlue(x, y) == 255;
    EXPECT_GT(bandPixels, 1000);
    // The heading "Projekt: 4711" at 15 mm from the top, dark pixels.
    for (int x = px(20); x < px(60); ++x)
        for (int y = px(15); y < px(20); ++y) textPixels += img.GetRed(x, y) < 100;
    EXPECT_GT(textPixels, 20);
    // The top-left margin at 5 mm stays white: nothing is drawn there.
    EXPECT_EQ(img.GetRed(px(5), px(5)), 255);
}

// Stores the help parameter into the intptr_t that user points to, and returns 1 only for help
// notifications.
int RecordHelp(int message, intptr_t parameter, void* user) {
    if (message == kNotifyHelp) *static_cast<intptr_t*>(user) = parameter;
    return message == kNotifyHelp;
}

TEST_F(WxReportJobTest, OptionsDialogAsksForAFileAndOffersHelp) {
    ScopedScriptedMessages messages;
    WxReportJob job(nullptr);
    intptr_t help = 0;
    job.SetNotificationCallback(RecordHelp, &help);
    ReportOptionsDialog dlg(nullptr, "Projekt:  1", job);
    EXPECT_EQ(dlg.GetDestination(), Destination::Printer);
    dlg.Choose(Destination::Export);
    // Export with no file named is refused, and the user is told through the message service.
    EXPECT_FALSE(dlg.TransferDataFromWindow());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find("PDF-Datei"), std::string::npos);

    // Greyed for the user, as there is no help; the route stays.
    ASSERT_NE(dlg.FindWindow(wxID_HELP), nullptr);
    EXPECT_FALSE(dlg.FindWindow(wxID_HELP)->IsEnabled());
    // The button is disabled, so the click is processed directly on the dialog's handler to reach
    // OnHelp. The parameter carries the context in its low 16 bits and the command above them.
    wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
    click.SetEventObject(&dlg);
    dlg.GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(help & 0xFFFF, intptr_t(kHelpContextOptions));
    EXPECT_EQ(help >> 16, intptr_t(kHelpCommandContext));
}

TEST_F(WxReportJobTest, DesignerRequestOpensThePreviewInstead) {
    ScopedScriptedMessages messages;
    WxReportJob job(nullptr);
    job.DefineLayout(layoutFile);
    PrintSample(job, Destination::Printer, 2);
    ASSERT_EQ(job.PrintEnd(), kOk) << job.LastError();
    Pump();
    // Exactly one message is expected, and a preview frame must be open for ClosePreview to close.
    EXPECT_EQ(messages.service.shown.size(), 1u);
    ClosePreview();
}

TEST(WxReportPrinter, PrinterSettingsMapToPrintData) {
    PrinterSettings s;
    s.printer = "Büro";
    s.landscape = true;
    s.copies = 2;
    s.paper = int(wxPAPER_A4);
    wxPrintData data = ToPrintData(s);
    EXPECT_EQ(data.GetPrinterName(), wxString::FromUTF8("B\xC3\xBCro"));
    EXPECT_EQ(data.GetOrientation(), wxLANDSCAPE);
    EXPECT_EQ(data.GetNoCopies(), 2);
    // Round trip: each field set on the settings comes back from the print data unchanged.
    PrinterSettings back = FromPrintData(data);
    EXPECT_EQ(back.printer, "Büro");
    EXPECT_TRUE(back.landscape);
    EXPECT_EQ(back.copies, 2);
    EXPECT_EQ(back.paper, int(wxPAPER_A4));
    WxReportJob job(nullptr);
    ScratchDir dir;
    // An empty printer name is refused before any print data is built or any file is written.
    EXPECT_FALSE(job.SetPrinterInPrinterFile(dir.File("a.LST"), ""));
    EXPECT_TRUE(job.SetPrinterInPrinterFile(dir.File("a.LST"), "Laser"));
    PrinterSettings r;
    ASSERT_TRUE(ReadPrinterFile(dir.File("a.LST"), r));
    EXPECT_EQ(r.printer, "Laser");
}

} // namespace
} // namespace vx::report
