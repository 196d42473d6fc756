#include "platform/report/WxReportJob.h"

#include "platform/Files.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"
#include "platform/report/Printers.h"
#include "platform/report/ReportOptionsDialog.h"
#include "platform/report/ReportPrintout.h"
#include "platform/wx/WxPlacement.h"
#include "platform/wx/WxText.h"

#include <wx/app.h>
#include <wx/dcps.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace vx::report {

wxPrintData ToPrintData(const PrinterSettings& s) {
    wxPrintData data;
    if (!s.printer.empty()) data.SetPrinterName(ToWx(s.printer));
    data.SetOrientation(s.landscape ? wxLANDSCAPE : wxPORTRAIT);
    data.SetNoCopies(s.copies);
    if (s.paper > 0) data.SetPaperId(wxPaperSize(s.paper));
    return data;
}

PrinterSettings FromPrintData(const wxPrintData& data, const PrinterSettings& base) {
    PrinterSettings s = base;
    s.printer = FromWx(data.GetPrinterName());
    s.landscape = data.GetOrientation() == wxLANDSCAPE;
    s.copies = data.GetNoCopies() > 0 ? data.GetNoCopies() : 1;
    s.paper = int(data.GetPaperId());
    return s;
}

int WxReportJob::PrintOptionsDialog(const std::string& title) {
    if (int rc = ReportJob::PrintOptionsDialog(title); rc < 0) return rc;
    ReportOptionsDialog dlg(owner_, title, *this);
    if (dlg.ShowModal() != wxID_OK) {
        MarkCancelled();
        return Fail(kErrUserAborted, PlatformText(IDS_DRUCK_ABGEBROCHEN));
    }
    SetDestination(dlg.GetDestination());
    if (dlg.GetDestination() == Destination::Export) SetExport("PDF", dlg.GetExportFile(), "");
    return kOk;
}

int WxReportJob::PreviewDisplay() {
    if (int rc = ReportJob::PreviewDisplay(); rc == kErrState) return rc;
    auto pages = std::make_shared<const ReportPages>(Pages());
    wxString title = ToWxPath(BaseName(LayoutFile()));
    PrinterSettings settings;
    ReadPrinterFile(LayoutFile(), settings);
    wxPrintData data = ToPrintData(settings);
    auto* preview = new wxPrintPreview(new ReportPrintout(pages, title), new ReportPrintout(pages, title), &data);
    if (!preview->IsOk()) {
        delete preview;
        return Fail(kErrDevice, PlatformText(IDS_VORSCHAU_NICHT_ANZEIGBAR));
    }
    auto* frame =
        new wxPreviewFrame(preview, owner_, ToWx(PlatformText(IDS_VORSCHAU_TITEL)) + title,
                           wxDefaultPosition, wxSize(800, 900));
    // A frame of its own: it shows the program's icons only when given them.
    if (auto* top = wxDynamicCast(owner_ ? wxGetTopLevelParent(owner_) : nullptr, wxTopLevelWindow))
        frame->SetIcons(top->GetIcons());
    frame->InitializeWithModality(wxPreviewFrame_AppModal);
    PlaceOverParent(frame);
    // The window the preview came from gets the keyboard back, so that its next key is not lost.
    frame->Bind(wxEVT_CLOSE_WINDOW, [owner = wxWeakRef<wxWindow>(owner_), focus = wxWeakRef<wxWindow>(wxWindow::FindFocus())](wxCloseEvent& event) {
        event.Skip();
        wxTheApp->CallAfter([owner, focus] {
            if (!owner) return;
            wxWindow* top = wxGetTopLevelParent(owner.get());
            if (!top || !top->IsShown()) return;
            top->Raise();
            if (focus && wxGetTopLevelParent(focus.get()) == top && focus->IsEnabled()) focus->SetFocus();
            else top->SetFocus();
        });
    });
    frame->Show();
    return kOk;
}

bool WxReportJob::SetPrinterInPrinterFile(const std::string& layoutFile, const std::string& printerName) {
    if (printerName.empty()) return false;
    wxPrintData data;
    data.SetPrinterName(ToWx(printerName));
    if (!data.IsOk()) return false;
    return WritePrinterFile(layoutFile, FromPrintData(data));
}

int WxReportJob::SendToPrinter(const ReportPages& pages) {
    PrinterSettings settings;
    ReadPrinterFile(LayoutFile(), settings);
    wxString title = ToWxPath(BaseName(LayoutFile()));
    if (!settings.file.empty()) {
        // The printer file names a file: PostScript instead of a printer.
        wxPrintData data = ToPrintData(settings);
        data.SetFilename(ToWxPath(settings.file));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        // Without font metric files the DC only logs that it guesses widths.
        wxLogNull quiet;
        wxPostScriptDC dc(data);
        if (!PrintReportToDc(pages, dc, title))
            return Fail(kErrDevice, Format(PlatformText(IDS_DRUCKDATEI_NICHT_GESCHRIEBEN),
                                           PathForDisplay(settings.file)));
        return kOk;
    }
    // Asked first: the toolkit waits for ever on a print service that is not
    // there, and with no printer at all it gives up as if the user had cancelled.
    const InstalledPrinters printers = ListPrinters();
    if (printers.names.empty()) return Fail(kErrDevice, PlatformText(IDS_KEIN_DRUCKER));
    if (!settings.printer.empty() && !printers.Has(settings.printer))
        return Fail(kErrDevice, Format(PlatformText(IDS_DRUCKER_NICHT_EINGERICHTET), settings.printer));
    wxPrintDialogData data(ToPrintData(settings));
    wxPrinter printer(&data);
    ReportPrintout printout(std::make_shared<const ReportPages>(pages), title);
    {
        // Its own English line would only repeat ours.
        wxLogNull quiet;
        if (printer.Print(owner_, &printout, false)) return kOk;
    }
    // Nobody was asked, so nobody cancelled: the printer did not take the print.
    const std::string name = !settings.printer.empty() ? settings.printer : printers.defaultName;
    if (name.empty()) return Fail(kErrDevice, PlatformText(IDS_DRUCKER_FEHLER));
    return Fail(kErrDevice, Format(PlatformText(IDS_DRUCKER_NIMMT_NICHT_AN), name));
}

} // namespace vx::report
