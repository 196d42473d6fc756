// The print options and the printer's set-up, used by keyboard as the user
// types: real key presses into the focused window.
#include "platform/report/ReportOptionsDialog.h"

#include "platform/MessageService.h"
#include "platform/PlatformText.h"
#include "platform/report/PrinterSetupDialog.h"
#include "platform/report/Printers.h"
#include "platform/report/WxReportJob.h"
#include "platform/wx/WxMessageService.h"
#include "testsupport/platform/ReportTestSupport.h"
#include "testsupport/platform/WxKeyDrive.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace vx::report {
namespace {

using testing::ScratchDir;

const char kLayout[] = "[Layout]\n[Text:Kopf]\nRect=0,0,170,0\nText=Projekt: <PrNr>\n";

// The real message boxes for the life of a test.
class RealMessageBoxes {
public:
    RealMessageBoxes() : previous_(&Messages()) { SetMessageService(&boxes_); }
    ~RealMessageBoxes() { SetMessageService(previous_); }

private:
    WxMessageService boxes_;
    MessageService* previous_;
};

// The print service stands in with the printers given.
class StandInPrinters {
public:
    explicit StandInPrinters(InstalledPrinters printers) {
        SetPrinterLister([printers] { return printers; });
    }
    ~StandInPrinters() { SetPrinterLister({}); }
};

// A safety net for a dialog the test cannot drive (the toolkit's own):
// Escape, once, when what is awaited has not come after a long grace.
class EscapeUnless : public wxTimer {
public:
    explicit EscapeUnless(std::function<bool()> came) : came_(std::move(came)) { Start(10); }
    ~EscapeUnless() override { Stop(); }
    void Notify() override {
        if (came_()) {
            Stop();
        } else if (++ticks_ == 3000) {
            Stop();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
    }

private:
    std::function<bool()> came_;
    int ticks_ = 0;
};

template <typename T> T* ChildOf(wxWindow& parent) {
    for (wxWindow* w : parent.GetChildren())
        if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

// A key that closes a dialog: its release goes to no window of the
// program, so the wait is for the dialog to go.
void Answer(wxDialog& box, int key) {
    wxUIActionSimulator().Char(key);
    EXPECT_TRUE(PumpUntil([&] { return !box.IsModal(); })) << "the box stayed at key " << key;
}

class OptionsByKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ReportOptionsDialog::ForgetChoices();
        layoutFile = dir.File("Velmora.LST");
        ASSERT_TRUE(WriteFileAtomic(layoutFile, kLayout));
    }
    void TearDown() override { ReportOptionsDialog::ForgetChoices(); }

    // Starts a print and opens its options; steps runs in the dialog. The
    // job's answer to the dialog.
    int Options(WxReportJob& job, std::function<void(ReportOptionsDialog&)> steps) {
        job.DefineVariableStart();
        job.DefineVariable("PrNr", "4711");
        EXPECT_EQ(job.PrintStart(layoutFile, Destination::Printer), kOk) << job.LastError();
        WhenShown<ReportOptionsDialog> inDialog([&](ReportOptionsDialog& d) {
            FocusOn(ChildOf<wxRadioBox>(d));
            steps(d);
            if (d.IsModal()) Answer(d, WXK_ESCAPE);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        const int rc = job.PrintOptionsDialog("Projekt:  4711");
        EXPECT_TRUE(inDialog.done);
        return rc;
    }

    KeyUpCounter keys;
    ScratchDir dir;
    std::string layoutFile;
};

// A path typed, capitals with Shift.
void TypePath(KeyUpCounter& keys, const std::string& path) {
    for (char c : path) Key(keys, (unsigned char)c, c >= 'A' && c <= 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
}

// A key into dialog d that may close it or bring a box whose answer takes
// the release: waits for the release, for d to close or for answered.
void KeyIn(wxDialog& d, KeyUpCounter& keys, int key, int modifiers = wxMOD_NONE,
           std::function<bool()> answered = [] { return false; }) {
    const int until = keys.count + 1 + (modifiers & wxMOD_ALT ? 1 : 0);
    wxUIActionSimulator().Char(key, modifiers);
    EXPECT_TRUE(PumpUntil([&] { return keys.count >= until || !d.IsModal() || answered(); })) << "key " << key;
    Settle();
}

// "PDF-Datei", then the file's field by Tab, the name typed, and Enter.
void TypePdfName(wxDialog& d, KeyUpCounter& keys, const std::string& name,
                 std::function<bool()> answered = [] { return false; }) {
    Key(keys, 'p', wxMOD_ALT);
    Key(keys, WXK_TAB);
    Key(keys, 'a', wxMOD_CONTROL);
    TypePath(keys, name);
    KeyIn(d, keys, WXK_RETURN, wxMOD_NONE, answered);
}

TEST_F(OptionsByKeys, ATypedFileIsReplacedOnlyWhenTheUserSaysYes) {
    RealMessageBoxes boxes;
    const std::string pdf = dir.File("alt.pdf");
    const struct {
        const char* how;
        std::function<void(wxDialog&)> answer;
        bool replaced;
    } cases[] = {
        {"Escape", [](wxDialog& box) { Answer(box, WXK_ESCAPE); }, false},
        {"Enter", [](wxDialog& box) { Answer(box, WXK_RETURN); }, false},
        {"n", [](wxDialog& box) { Answer(box, 'n'); }, false},
        {"close box", [](wxDialog& box) { box.Close(); }, false},
        {"j", [](wxDialog& box) { Answer(box, 'j'); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(WriteFileAtomic(pdf, "eine Berechnung"));
        WxReportJob job(nullptr);
        wxString asked;
        bool stayedOpen = false, fileFocused = false;
        const int rc = Options(job, [&](ReportOptionsDialog& d) {
            WhenShown<wxGenericMessageDialog> question([&](wxGenericMessageDialog& box) {
                asked = box.GetMessage();
                FocusOn(box.FindWindow(wxID_NO));
                c.answer(box);
            });
            TypePdfName(d, keys, pdf, [&] { return question.done; });
            EXPECT_TRUE(PumpUntil([&] { return question.done; })) << "no question before replacing";
            Settle();
            stayedOpen = d.IsModal();
            // Back in the options, the keyboard is in the file's name again.
            d.Raise();
            fileFocused = PumpUntil([&] { return wxWindow::FindFocus() == ChildOf<wxTextCtrl>(d); });
        });
        EXPECT_NE(asked.Find("alt.pdf"), wxNOT_FOUND) << asked;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(pdf, bytes));
        if (c.replaced) {
            EXPECT_EQ(rc, kOk);
            job.Print();
            EXPECT_EQ(job.PrintEnd(), kOk) << job.LastError();
            ASSERT_TRUE(ReadWholeFile(pdf, bytes));
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
        } else {
            EXPECT_TRUE(stayedOpen) << "the options closed at the answer";
            EXPECT_TRUE(fileFocused) << "the keyboard is not back in the file's name";
            EXPECT_EQ(rc, kErrUserAborted);
            EXPECT_EQ(job.PrintEnd(), kErrUserAborted);
            EXPECT_EQ(bytes, "eine Berechnung");
        }
        if (HasFailure()) return;
    }

    // The next print opens on the PDF file just written: Enter asks again.
    WxReportJob again(nullptr);
    Destination opened = Destination::Printer;
    std::string openedFile;
    bool asked = false;
    Options(again, [&](ReportOptionsDialog& d) {
        opened = d.GetDestination();
        openedFile = d.GetExportFile();
        WhenShown<wxGenericMessageDialog> question([&](wxGenericMessageDialog& box) {
            asked = true;
            FocusOn(box.FindWindow(wxID_NO));
            Answer(box, WXK_ESCAPE);
        });
        KeyIn(d, keys, WXK_RETURN, wxMOD_NONE, [&] { return question.done; });
        EXPECT_TRUE(PumpUntil([&] { return question.done; }));
        FocusOn(ChildOf<wxTextCtrl>(d));
    });
    EXPECT_EQ(opened, Destination::Export);
    EXPECT_EQ(openedFile, pdf);
    EXPECT_TRUE(asked);
    again.PrintEnd();
}

TEST_F(OptionsByKeys, DruckerWithoutAPrinterSaysSoAndPdfStillWorks) {
    ScopedScriptedMessages messages;
    StandInPrinters none({});
    WxReportJob job(nullptr);
    bool stayedOpen = false;
    const std::string pdf = dir.File("statt.pdf");
    const int rc = Options(job, [&](ReportOptionsDialog& d) {
        Key(keys, 'u', wxMOD_ALT);
        Key(keys, WXK_RETURN);
        stayedOpen = d.IsModal();
        // A name without its extension gets it.
        TypePdfName(d, keys, dir.File("statt"));
    });
    ASSERT_EQ(messages.service.shown.size(), 1u) << "nothing said at Enter on \"Drucker\"";
    EXPECT_EQ(messages.service.shown[0].text, PlatformText(IDS_KEIN_DRUCKER));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(rc, kOk);
    job.Print();
    EXPECT_EQ(job.PrintEnd(), kOk) << job.LastError();
    EXPECT_TRUE(FileExists(pdf));

    // Printed straight away, the print says the same and ends.
    WxReportJob direct(nullptr);
    direct.DefineVariable("PrNr", "4711");
    ASSERT_EQ(direct.PrintStart(layoutFile, Destination::Printer), kOk);
    direct.Print();
    EXPECT_EQ(direct.PrintEnd(), kErrDevice);
    EXPECT_EQ(direct.LastError(), PlatformText(IDS_KEIN_DRUCKER));

    // A printer of the set-up that has gone is named.
    StandInPrinters other({{"Laser"}, "Laser"});
    PrinterSettings gone;
    gone.printer = "Büro";
    ASSERT_TRUE(WritePrinterFile(layoutFile, gone));
    WxReportJob named(nullptr);
    named.DefineVariable("PrNr", "4711");
    ASSERT_EQ(named.PrintStart(layoutFile, Destination::Printer), kOk);
    named.Print();
    EXPECT_EQ(named.PrintEnd(), kErrDevice);
    EXPECT_NE(named.LastError().find("Büro"), std::string::npos) << named.LastError();
}

TEST_F(OptionsByKeys, PrinterSetUpIsKeptAndShownAgain) {
    ScopedScriptedMessages messages;
    StandInPrinters none({});
    const std::string ps = dir.File("druck.ps");
    WxReportJob job(nullptr);
    PrinterSettings shownAgain;
    bool setupShown = false;
    const int rc = Options(job, [&](ReportOptionsDialog& d) {
        // A safety net: should another dialog come up instead, Escape ends it.
        bool ours = false;
        WhenShown<PrinterSetupDialog> setup([&](PrinterSetupDialog& s) {
            ours = setupShown = true;
            FocusOn(ChildOf<wxChoice>(s));
            // The printer's list, then "In Datei drucken", its file and the copies.
            Key(keys, WXK_TAB);
            Key(keys, ' ');
            Key(keys, WXK_TAB);
            TypePath(keys, ps);
            Key(keys, WXK_TAB);
            Key(keys, 'a', wxMOD_CONTROL);
            Type(keys, "2");
            KeyIn(s, keys, 'o', wxMOD_ALT);
            EXPECT_TRUE(PumpUntil([&] { return !s.IsModal(); }));
        });
        EscapeUnless net([&] { return ours; });
        // A button's letter presses it a moment later, as a click would.
        KeyIn(d, keys, 'e', wxMOD_ALT, [&] { return setupShown; });
        if (!PumpUntil([&] { return setupShown; })) return;
        d.Raise();
        FocusOn(ChildOf<wxRadioBox>(d));
        WhenShown<PrinterSetupDialog> again([&](PrinterSetupDialog& s) {
            shownAgain = s.GetSettings();
            FocusOn(ChildOf<wxChoice>(s));
            Answer(s, WXK_ESCAPE);
        });
        KeyIn(d, keys, 'e', wxMOD_ALT, [&] { return again.done; });
        EXPECT_TRUE(PumpUntil([&] { return again.done; }));
        d.Raise();
        // Printing into a file needs no printer: Enter prints.
        d.Raise();
        FocusOn(ChildOf<wxRadioBox>(d));
        KeyIn(d, keys, WXK_RETURN);
    });
    ASSERT_TRUE(setupShown) << "\"Drucker einrichten...\" showed another dialog";
    PrinterSettings stored;
    ASSERT_TRUE(ReadPrinterFile(layoutFile, stored)) << "no printer file written";
    EXPECT_EQ(stored.copies, 2);
    EXPECT_EQ(stored.file, ps);
    EXPECT_EQ(shownAgain.copies, 2);
    EXPECT_EQ(shownAgain.file, ps);
    EXPECT_TRUE(messages.service.shown.empty());
    ASSERT_EQ(rc, kOk);
    job.Print();
    EXPECT_EQ(job.PrintEnd(), kOk) << job.LastError();
    std::string written;
    ASSERT_TRUE(ReadWholeFile(ps, written));
    EXPECT_EQ(written.substr(0, 4), "%!PS");

    // Where the printer file cannot be written, the user is told.
    ASSERT_TRUE(RemoveFile(PrinterFileName(layoutFile)));
    ASSERT_TRUE(MakeDirs(PrinterFileName(layoutFile)));
    PrinterSetupDialog blocked(nullptr, layoutFile);
    EXPECT_TRUE(blocked.TransferDataFromWindow());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find("Velmora.LSP"), std::string::npos);
}

} // namespace
} // namespace vx::report
