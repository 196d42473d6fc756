/*
 * Provides a modal dialog that edits the printer settings stored for a layout file, plus key
 * handling shared by dialogs. The constructor reads the existing settings into read_ and fills the
 * controls from them. GetSettings lays the control values over read_, so stored fields without a
 * control are kept. Confirming goes through TransferDataFromWindow, which checks the print-to-file
 * entry and writes the file before the dialog closes.
 */
#include "platform/report/PrinterSetupDialog.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vx::report {
namespace {
wxString Label(unsigned id) { return ToWx(PlatformText(id)); }
}

void UseDialogKeys(wxDialog& dialog) {
    // The lambda holds a reference to the dialog it is bound to, so it never runs after the dialog
    // is gone.
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Only Alt alone together with a printable ASCII letter or digit counts. The key is
        // upper-cased for FollowMnemonic, and when that handles it the event ends here.
        if (event.GetModifiers() == wxMOD_ALT && key > ' ' && key < 127 && wxIsalnum(key) &&
            FollowMnemonic(&dialog, wxChar(wxToupper(key))))
            return;
        wxWindow* focus = wxWindow::FindFocus();
        // Enter on a button is left to the button. Otherwise, Enter with focus inside this dialog
        // confirms it the way OK would, and the dialog stays open if validation or transfer fails.
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
            !dynamic_cast<wxButton*>(focus) && focus && wxGetTopLevelParent(focus) == &dialog) {
            if (dialog.Validate() && dialog.TransferDataFromWindow()) dialog.EndModal(wxID_OK);
            return;
        }
        // Any other key goes on to the default handling.
        event.Skip();
    });
}

PrinterSetupDialog::PrinterSetupDialog(wxWindow* parent, const std::string& layoutFile)
    : wxDialog(parent, wxID_ANY, Label(IDS_DRUCKER_EINRICHTEN_TITEL)), layoutFile_(layoutFile),
      printers_(ListPrinters()) {
    // If reading fails, read_ keeps its default values.
    ReadPrinterFile(layoutFile_, read_);

    auto* grid = new wxFlexGridSizer(2, wxSize(6, 6));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_EINRICHTEN_DRUCKER)), 0, wxALIGN_CENTER_VERTICAL);
    printer_ = new wxChoice(this, wxID_ANY);
    // Entry 0 stands for no named printer, labelled by whether any printer exists. GetSettings
    // maps it to an empty name.
    printer_->Append(Label(printers_.names.empty() ? IDS_KEIN_DRUCKER_EINGERICHTET : IDS_STANDARDDRUCKER));
    for (const auto& name : printers_.names) printer_->Append(ToWx(name));
    // A printer that has gone stays on the list, so that confirming keeps it
    // unless the user chooses another.
    if (!read_.printer.empty() && !printers_.Has(read_.printer)) printer_->Append(ToWx(read_.printer));
    // The search is case-sensitive, and the printer appended just above makes sure a stored name
    // is found.
    printer_->SetSelection(read_.printer.empty() ? 0 : printer_->FindString(ToWx(read_.printer), true));
    grid->Add(printer_, 1, wxEXPAND);

    toFile_ = new wxCheckBox(this, wxID_ANY, Label(IDS_IN_DATEI_DRUCKEN));
    toFile_->SetValue(!read_.file.empty());
    grid->Add(toFile_, 0, wxALIGN_CENTER_VERTICAL);
    file_ = new wxTextCtrl(this, wxID_ANY, ToWxPath(read_.file), wxDefaultPosition, wxSize(260, -1));
    // The file field is only usable while printing to a file is checked.
    file_->Enable(!read_.file.empty());
    grid->Add(file_, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, Label(IDS_KOPIEN)), 0, wxALIGN_CENTER_VERTICAL);
    copies_ = new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 999,
                             read_.copies);
    grid->Add(copies_, 0);
    grid->AddSpacer(0);
    landscape_ = new wxCheckBox(this, wxID_ANY, Label(IDS_QUERFORMAT));
    landscape_->SetValue(read_.landscape);
    grid->Add(landscape_, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, ToWx("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, Label(IDS_ABBRUCH)), 0);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);
    CentreOnParent();
    // OnToFile keeps the file field's enabled state in step with the check box.
    toFile_->Bind(wxEVT_CHECKBOX, &PrinterSetupDialog::OnToFile, this);
    UseDialogKeys(*this);
    printer_->SetFocus();
}

void PrinterSetupDialog::OnToFile(wxCommandEvent&) { file_->Enable(toFile_->GetValue()); }

PrinterSettings PrinterSetupDialog::GetSettings() const {
    // Starting from read_ keeps every stored setting that has no control here.
    PrinterSettings s = read_;
    const int chosen = printer_->GetSelection();
    // A selection of 0, or none (-1), gives an empty printer name.
    s.printer = chosen > 0 ? FromWx(printer_->GetString(unsigned(chosen))) : std::string();
    s.file = toFile_->GetValue() ? FromWxPath(file_->GetValue()) : std::string();
    s.copies = copies_->GetValue();
    s.landscape = landscape_->GetValue();
    return s;
}

bool PrinterSetupDialog::TransferDataFromWindow() {
    const PrinterSettings s = GetSettings();
    // Printing to a file with no name keeps the dialog open, with focus on the file field.
    if (toFile_->GetValue() && s.file.empty()) {
        ShowMessage(PlatformText(IDS_DRUCKDATEI_ANGEBEN));
        file_->SetFocus();
        return false;
    }
    // A failed write is only reported. The dialog still closes with the base class's result.
    if (!WritePrinterFile(layoutFile_, s)) {
        ShowMessage(Format(PlatformText(IDS_DRUCKEREINSTELLUNGEN_NICHT_IN_DATEI),
                           PathForDisplay(PrinterFileName(layoutFile_))));
    }
    return wxDialog::TransferDataFromWindow();
}

} // namespace vx::report
