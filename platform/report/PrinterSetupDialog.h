// The printer's set-up of a layout: which printer, or a PostScript file,
// how many copies, which way round. It reads the layout's printer file and
// writes it back when confirmed.
#pragma once

#include "platform/report/Printers.h"
#include "platform/report/ReportJob.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

namespace vx::report {

// Enter confirms the dialog at once wherever the keyboard is, but on a
// button: left to the toolkit, a radio button or a check box takes it for
// itself, and the default button is pressed only after its animation. Alt
// and a label's letter lead to the field beside the label.
void UseDialogKeys(wxDialog& dialog);

class PrinterSetupDialog : public wxDialog {
public:
    PrinterSetupDialog(wxWindow* parent, const std::string& layoutFile);

    // What the controls show, over the settings read.
    PrinterSettings GetSettings() const;
    // Checks the choice and stores it; false (with the user told) keeps the dialog open.
    bool TransferDataFromWindow() override;

private:
    void OnToFile(wxCommandEvent&);

    std::string layoutFile_;
    PrinterSettings read_;
    InstalledPrinters printers_;
    wxChoice* printer_ = nullptr;
    wxCheckBox* toFile_ = nullptr;
    wxTextCtrl* file_ = nullptr;
    wxSpinCtrl* copies_ = nullptr;
    wxCheckBox* landscape_ = nullptr;
};

} // namespace vx::report
