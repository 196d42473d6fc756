#include "platform/report/ReportOptionsDialog.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"
#include "platform/report/Printers.h"
#include "platform/report/PrinterSetupDialog.h"
#include "platform/wx/WxText.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>

namespace vx::report {
namespace {
enum { ID_BROWSE = wxID_HIGHEST + 1, ID_SETUP };

wxString Label(unsigned id) { return ToWx(PlatformText(id)); }

// The last confirmed choice per layout, for as long as the program runs.
struct Choice {
    Destination destination = Destination::Printer;
    std::string file;
};
std::map<std::string, Choice>& Choices() {
    static std::map<std::string, Choice> choices;
    return choices;
}
}

void ReportOptionsDialog::ForgetChoices() { Choices().clear(); }

ReportOptionsDialog::ReportOptionsDialog(wxWindow* parent, const std::string& title, ReportJob& job)
    : wxDialog(parent, wxID_ANY, ToWx(title)), job_(job) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Each choice has its letter, so that the keyboard reaches the PDF file
    // without counting arrow presses from whatever was chosen last.
    wxString choices[] = {Label(IDS_AUSGABE_DRUCKER), Label(IDS_AUSGABE_VORSCHAU),
                          Label(IDS_AUSGABE_PDF_DATEI)};
    target_ = new wxRadioBox(this, wxID_ANY, Label(IDS_AUSGABE), wxDefaultPosition, wxDefaultSize,
                             3, choices, 1);
    top->Add(target_, 0, wxALL | wxEXPAND, 8);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(this, wxID_ANY, Label(IDS_AUSGABE_DATEI)), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    file_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(280, -1));
    fileRow->Add(file_, 1, wxRIGHT, 4);
    fileRow->Add(new wxButton(this, ID_BROWSE, Label(IDS_DURCHSUCHEN)), 0);
    top->Add(fileRow, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    top->Add(new wxButton(this, ID_SETUP, Label(IDS_DRUCKER_EINRICHTEN)), 0, wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Enter anywhere, the file's name included, confirms.
    auto* ok = new wxButton(this, wxID_OK, ToWx("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, Label(IDS_ABBRUCH)), 0, wxRIGHT, 4);
    // There is no online help: greyed as in every other dialog; the help
    // request still reaches the callback for a program that has one.
    auto* help = new wxButton(this, wxID_HELP, Label(IDS_HILFE));
    help->Disable();
    buttons->Add(help, 0);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &ReportOptionsDialog::OnBrowse, this, ID_BROWSE);
    Bind(wxEVT_BUTTON, &ReportOptionsDialog::OnSetup, this, ID_SETUP);
    Bind(wxEVT_BUTTON, &ReportOptionsDialog::OnHelp, this, wxID_HELP);
    target_->Bind(wxEVT_RADIOBOX, &ReportOptionsDialog::OnChoice, this);
    UseDialogKeys(*this);
    // A file the caller names comes first; otherwise the last choice for this layout.
    auto last = Choices().find(job.LayoutFile());
    if (last != Choices().end())
        Choose(last->second.destination, job.ExportFile().empty() ? last->second.file : job.ExportFile());
    else
        Choose(job.GetDestination(), job.ExportFile());
    target_->SetFocus();
}

void ReportOptionsDialog::Choose(Destination d, const std::string& exportFile) {
    target_->SetSelection(d == Destination::Printer ? 0 : d == Destination::Preview ? 1 : 2);
    if (!exportFile.empty()) file_->ChangeValue(ToWxPath(exportFile));
    file_->Enable(d == Destination::Export);
}

Destination ReportOptionsDialog::GetDestination() const {
    switch (target_->GetSelection()) {
    case 1: return Destination::Preview;
    case 2: return Destination::Export;
    default: return Destination::Printer;
    }
}

std::string ReportOptionsDialog::GetExportFile() const { return FromWxPath(file_->GetValue()); }

bool ReportOptionsDialog::MayReplace(const std::string& file) {
    if (!FileExists(file)) return true;
    const std::string question = Format(PlatformText(IDS_EXPORTDATEI_ERSETZEN), PathForDisplay(file));
    // "Nein" is the default: Enter, Escape and the close box keep the file.
    return ShowMessage(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

bool ReportOptionsDialog::TransferDataFromWindow() {
    const Destination d = GetDestination();
    std::string file = GetExportFile();
    // A name without an extension gets the file type's, as in every save.
    if (d == Destination::Export && !file.empty() && BaseName(file).find('.') == std::string::npos) {
        file += ".pdf";
        file_->ChangeValue(ToWxPath(file));
    }
    if (d == Destination::Export && (file.empty() || !MayReplace(file))) {
        if (file.empty()) ShowMessage(PlatformText(IDS_PDF_DATEI_ANGEBEN));
        file_->SetFocus();
        file_->SelectAll();
        return false;
    }
    if (d == Destination::Printer) {
        // A printer file that prints into a file needs no printer.
        PrinterSettings settings;
        ReadPrinterFile(job_.LayoutFile(), settings);
        if (settings.file.empty()) {
            const InstalledPrinters printers = ListPrinters();
            std::string missing;
            if (printers.names.empty())
                missing = PlatformText(IDS_KEIN_DRUCKER);
            else if (!settings.printer.empty() && !printers.Has(settings.printer))
                missing = Format(PlatformText(IDS_DRUCKER_NICHT_EINGERICHTET), settings.printer);
            if (!missing.empty()) {
                ShowMessage(missing);
                target_->SetFocus();
                return false;
            }
        }
    }
    if (!wxDialog::TransferDataFromWindow()) return false;
    Choice& kept = Choices()[job_.LayoutFile()];
    kept.destination = d;
    if (d == Destination::Export) kept.file = file;
    return true;
}

void ReportOptionsDialog::OnChoice(wxCommandEvent&) { file_->Enable(GetDestination() == Destination::Export); }

void ReportOptionsDialog::OnBrowse(wxCommandEvent&) {
    // Whether a file is replaced is asked at OK, with "Nein" the default,
    // whichever way its name came.
    wxFileDialog dlg(this, Label(IDS_PDF_DATEI), "", file_->GetValue(), Label(IDS_PDF_DATEIEN_FILTER), wxFD_SAVE);
    if (dlg.ShowModal() != wxID_OK) return;
    file_->ChangeValue(dlg.GetPath());
    Choose(Destination::Export);
}

void ReportOptionsDialog::OnSetup(wxCommandEvent&) {
    PrinterSetupDialog dlg(this, job_.LayoutFile());
    if (dlg.ShowModal() == wxID_OK) Choose(Destination::Printer);
}

void ReportOptionsDialog::OnHelp(wxCommandEvent&) { job_.RequestHelp(kHelpContextOptions); }

} // namespace vx::report
