// The options dialog of a print: where it goes (printer, preview, PDF
// file) and the printer's set-up; its title names the project. It opens on
// the output and the file last chosen for the same layout.
#pragma once

#include "platform/report/ReportJob.h"

#include <wx/dialog.h>

class wxRadioBox;
class wxTextCtrl;

namespace vx::report {

class ReportOptionsDialog : public wxDialog {
public:
    ReportOptionsDialog(wxWindow* parent, const std::string& title, ReportJob& job);

    Destination GetDestination() const;
    std::string GetExportFile() const;
    // Sets the choice as the user would (tests and the job's current choice).
    void Choose(Destination d, const std::string& exportFile = "");
    // Checks the choice: a file named, a printer there, an existing file
    // replaced only when the user says so. False keeps the dialog open.
    bool TransferDataFromWindow() override;

    // Forgets every choice kept (tests).
    static void ForgetChoices();

private:
    void OnBrowse(wxCommandEvent&);
    void OnSetup(wxCommandEvent&);
    void OnHelp(wxCommandEvent&);
    void OnChoice(wxCommandEvent&);
    bool MayReplace(const std::string& file);

    ReportJob& job_;
    wxRadioBox* target_ = nullptr;
    wxTextCtrl* file_ = nullptr;
};

} // namespace vx::report
