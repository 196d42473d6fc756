/*
 * Connects the display-free calculation core to wxWidgets' document/view framework. File reading
 * and writing come from the document manager through DoOpenDocument and DoSaveDocument, and
 * commands come through the event table; every command handler first refuses while IsBusy()
 * reports a calculation. Modify(false) takes a file image of the current contents, and
 * IsModified() counts the document changed while the framework flag is set or the contents differ
 * from that image. While OnCalculate runs, a CalculationEventFilter holds back input and vetoable
 * closes everywhere outside modal dialogs.
 */
#include "velmora/CVelmoraDoc.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/wx/WxText.h"
#include "values/CWerte.h"
#include "velmora/shared/CDlgGeoHoehe.h"
#include "velmora/CDlgHinweis.h"
#include "velmora/shared/CDlgQuerschnitte.h"
#include "velmora/CDlgXAchse.h"
#include "velmora/CommandIds.h"
#include "velmora/VelmoraPrintCommands.h"
#include "velmora/VelmoraSettings.h"
#include "velmora/shared/DocumentSave.h"
#include "velmora/shared/LibraryCommands.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <utility>

// Registers the class with wxWidgets' run-time type information, which document creation and
// wxDynamicCast on the document rely on.
wxIMPLEMENT_DYNAMIC_CLASS(CVelmoraDoc, wxDocument);

// ID_CALCULATE is bound for menu and button events alike, so the menu and a form's button reach
// one handler; both save items share one update handler that greys them out while busy.
wxBEGIN_EVENT_TABLE(CVelmoraDoc, wxDocument)
    EVT_MENU(ID_CALCULATE, CVelmoraDoc::OnCalculateCommand)
    EVT_BUTTON(ID_CALCULATE, CVelmoraDoc::OnCalculateCommand)
    EVT_MENU(ID_HAND_OVER, CVelmoraDoc::OnHandOverCommand)
    EVT_UPDATE_UI(ID_HAND_OVER, CVelmoraDoc::OnUpdateHandOver)
    EVT_MENU(ID_GEODETIC_HEIGHT, CVelmoraDoc::OnGeodeticHeight)
    EVT_MENU(ID_CROSS_SECTION_TABLES, CVelmoraDoc::OnCrossSectionTables)
    EVT_MENU(ID_CHIMNEY_HEIGHT_RANGE, CVelmoraDoc::OnChimneyHeightRange)
    EVT_MENU(ID_FILE_SAVE, CVelmoraDoc::OnSaveCommand)
    EVT_MENU(ID_FILE_SAVE_AS, CVelmoraDoc::OnSaveAsCommand)
    EVT_UPDATE_UI(ID_FILE_SAVE, CVelmoraDoc::OnUpdateSave)
    EVT_UPDATE_UI(ID_FILE_SAVE_AS, CVelmoraDoc::OnUpdateSave)
wxEND_EVENT_TABLE()

namespace {

// A modal dialog shown while the band is computed (a message, the hint) runs
// a loop of its own; its input may neither start a calculation nor change
// the document, so it passes.
bool InModalDialog(const wxEvent& event) {
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    // An event object that is not a window, or a window whose top-level parent is no dialog, gives
    // false: such an event counts as outside any modal dialog.
    auto* dialog = window ? wxDynamicCast(wxGetTopLevelParent(window), wxDialog) : nullptr;
    return dialog && dialog->IsModal();
}

// While a calculation runs, the pump lets window messages through so that
// the window paints; the commands and input of the program's own windows are
// held back, so that nothing starts another calculation or changes the
// document half-way through.
class CalculationEventFilter : public wxEventFilter {
public:
    // The filter sees every event of the application from construction until the destructor
    // removes it, also when the scope is left by an exception.
    CalculationEventFilter() { wxEvtHandler::AddFilter(this); }
    ~CalculationEventFilter() override { wxEvtHandler::RemoveFilter(this); }

    // Order matters: events that are neither input nor a close, such as painting, pass first;
    // anything inside a modal dialog passes, so the hint and message boxes stay answerable; other
    // input is swallowed as handled; a vetoable close is vetoed and swallowed, while one that
    // cannot be vetoed goes through.
    int FilterEvent(wxEvent& event) override {
        const wxEventType t = event.GetEventType();
        const bool input = t == wxEVT_MENU || t == wxEVT_BUTTON || t == wxEVT_TOOL || t == wxEVT_COMBOBOX ||
                           t == wxEVT_CHOICE || t == wxEVT_CHECKBOX || t == wxEVT_RADIOBUTTON || t == wxEVT_TEXT ||
                           t == wxEVT_TEXT_ENTER || t == wxEVT_KEY_DOWN || t == wxEVT_CHAR || t == wxEVT_CHAR_HOOK ||
                           t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK || t == wxEVT_RIGHT_DOWN;
        if (!input && t != wxEVT_CLOSE_WINDOW) return Event_Skip;
        if (InModalDialog(event)) return Event_Skip;
        if (input) return Event_Ignore;
        // Only a close event gets here, since every input type has returned above.
        auto& close = static_cast<wxCloseEvent&>(event);
        if (close.CanVeto()) {
            close.Veto();
            return Event_Ignore;
        }
        return Event_Skip;
    }
};

} // namespace

CVelmoraDoc::CVelmoraDoc() {
    // Each of the seven ids that the event table above handles goes into RoutedCommands().
    RoutedCommands().insert(ID_CALCULATE);
    RoutedCommands().insert(ID_HAND_OVER);
    RoutedCommands().insert(ID_GEODETIC_HEIGHT);
    RoutedCommands().insert(ID_CROSS_SECTION_TABLES);
    RoutedCommands().insert(ID_CHIMNEY_HEIGHT_RANGE);
    RoutedCommands().insert(ID_FILE_SAVE);
    RoutedCommands().insert(ID_FILE_SAVE_AS);
    InstallPrintCommands(*this);
    // The busy test is a lambda on this document, so the library commands ask IsBusy() anew at
    // each command.
    InstallLibraryDocumentCommands(*this, *this, {ID_ORDER_UPDATE, ID_PROJECT_DATA, ID_REMARKS, ID_PLACE_NAMES},
                                   [this] { return IsBusy(); });
}

void CVelmoraDoc::SiteHeightTaken() {
    // Clears the validity flag of this document and the global one, and hides the diagram, so no
    // earlier result stays shown as valid.
    resultValid = 0;
    g_ResultsValid = 0;
    ShowDiagram(false);
}

void CVelmoraDoc::DocumentChanged() {
    Modify(true);
    UpdateAllViews();
}

bool CVelmoraDoc::OnNewDocument() {
    if (IsBusy()) return false;
    if (!wxDocument::OnNewDocument()) return false;
    // g_OpenLast is cleared before the attempt, so the start choice acts once whether or not the
    // last project opens.
    if (g_OpenLast) {
        // Without a last project, or when it cannot be read, the program still
        // has its one document: an empty one.
        g_OpenLast = false;
        const std::string last = LastProjectPath();
        if (!last.empty()) {
            // The path is set before reading because the file is read from GetFilename(); on
            // failure the untitled name below replaces it, and only a successful read enters the
            // file history.
            SetPathName(last);
            if (OnOpenDocument(GetFilename())) {
                if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(GetFilename());
                return true;
            }
        }
    }
    // Modify(false) makes the empty contents the file image, so a fresh document starts unchanged.
    SetPathName("unbenannt");
    ResetDocument();
    Modify(false);
    UpdateAllViews(nullptr, nullptr);
    return true;
}

void CVelmoraDoc::SetPathName(const std::string& name) {
    const std::string path = DocumentPath(name);
    // The title first: the views show it when told of the new name.
    SetTitle(vx::ToWxPath(vx::BaseName(path)));
    SetFilename(vx::ToWxPath(path), true);
}

void CVelmoraDoc::TakeProjectName(const std::string& name) {
    // An empty name from ProjectDocumentName leaves the file name as it is.
    const std::string file = ProjectDocumentName(name, ".kfx");
    if (!file.empty()) TakeNameFromProject(*this, DocumentPath(file));
}

bool CVelmoraDoc::IsModified() const {
    // Comparing serialises the document, which leaves it as it was.
    return wxDocument::IsModified() || const_cast<CVelmoraDoc*>(this)->DiffersFromFile();
}

void CVelmoraDoc::Modify(bool modified) {
    // The image is taken before the flag is cleared; Modify(true) keeps the earlier image.
    if (!modified) TakeFileImage();
    wxDocument::Modify(modified);
}

bool CVelmoraDoc::OnSaveModified() {
    // Unchanged closes without a question; busy refuses by returning false; otherwise the message
    // service asks and its answer, Cancel included, decides.
    if (!IsModified()) return true;
    if (IsBusy()) return false;
    return AskToSaveChanges(*this);
}

bool CVelmoraDoc::SaveAs() {
    if (IsBusy()) return false;
    const std::string path = ChooseSavePath(*this, ".kfx");
    // An empty path means the chooser was cancelled: nothing is written and the change stays.
    if (path.empty()) return false;
    const wxString file = vx::ToWxPath(path);
    if (!OnSaveDocument(file)) return false;
    // Title, file name and history change only after a successful write, so a failed save keeps
    // the old name.
    SetTitle(vx::ToWxPath(vx::BaseName(path)));
    SetFilename(file, true);
    if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(file);
    return true;
}

void CVelmoraDoc::ForgetFile() {
    SetPathName("unbenannt");
    // With the saved mark cleared, wxDocument's Save goes through SaveAs, so the next save asks
    // for a file.
    SetDocumentSaved(false);
    // A new calculation is unchanged until the user changes it.
    Modify(false);
}

void CVelmoraDoc::OnSaveCommand(wxCommandEvent&) {
    if (!IsBusy()) Save();
}

void CVelmoraDoc::OnSaveAsCommand(wxCommandEvent&) {
    if (!IsBusy()) SaveAs();
}

void CVelmoraDoc::OnUpdateSave(wxUpdateUIEvent& event) { event.Enable(!IsBusy()); }

bool CVelmoraDoc::OpenCalculation(const wxString& path) {
    // The save question comes first; Cancel there returns false before anything is read.
    if (IsBusy() || !OnSaveModified()) return false;
    if (!OnOpenDocument(path)) return false;
    // Told again with the new title: the frame shows the title, not the path.
    SetTitle(vx::ToWxPath(vx::BaseName(vx::FromWxPath(path))));
    SetFilename(path, true);
    if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
    UpdateAllViews();
    return true;
}

void CVelmoraDoc::OnCalculateCommand(wxCommandEvent&) {
    if (IsBusy()) return;
    // std::exchange clears the one-shot flag in every case. Only the framework flag is asked, not
    // this class's content comparison.
    const bool partOfReading = std::exchange(computingFileJustRead_, false) && !wxDocument::IsModified();
    // The filter lives until this function returns: an ID_CALCULATE sent during OnCalculate never
    // reaches this handler.
    CalculationEventFilter hold;
    OnCalculate();
    // Retaking the image makes the computed results count as the file's contents, so the file just
    // read stays unchanged.
    if (partOfReading) TakeFileImage();
}

void CVelmoraDoc::OnHandOverCommand(wxCommandEvent&) {
    if (IsBusy()) return;
    HandOverToAurelia();
}

void CVelmoraDoc::OnUpdateHandOver(wxUpdateUIEvent& event) { event.Enable(!IsBusy() && HandOverEnabled()); }

void CVelmoraDoc::OnGeodeticHeight(wxCommandEvent&) {
    if (IsBusy()) return;
    CDlgGeoHoehe dialog(wxTheApp->GetTopWindow(), construction.site.geoHeight.value);
    // Cancel returns before anything changes.
    if (dialog.ShowModal() != wxID_OK) return;
    SetGeodeticHeight(dialog.Height());
    Modify(true);
    UpdateAllViews();
}

void CVelmoraDoc::OnCrossSectionTables(wxCommandEvent&) {
    if (IsBusy()) return;
    CDlgQuerschnitte dialog(wxTheApp->GetTopWindow());
    // The dialog's answer is not looked at: the tables are reloaded after either button.
    dialog.ShowModal();
    ReloadCrossSectionTables();
}

void CVelmoraDoc::OnChimneyHeightRange(wxCommandEvent&) {
    if (IsBusy()) return;
    CDlgXAchse dialog(wxTheApp->GetTopWindow());
    if (dialog.ShowModal() != wxID_OK) return;
    const HeightRange& r = dialog.Range();
    // Example: start 10, step 2, end 10 gives a range holding only height 10.
    SetHeightRange(r.start, r.step, r.end);
    UpdateAllViews();
}

void CVelmoraDoc::ShowHint() {
    // Called during a calculation; InModalDialog lets this dialog's input and close box through
    // the filter.
    CDlgHinweis dialog(wxTheApp->GetTopWindow());
    dialog.ShowModal();
}

// wx busy cursor calls nest, so each BeginWait needs its EndWait.
void CVelmoraDoc::BeginWait() { wxBeginBusyCursor(); }

void CVelmoraDoc::EndWait() { wxEndBusyCursor(); }

bool CVelmoraDoc::DoOpenDocument(const wxString& file) {
    if (IsBusy()) return false;
    // An unreadable file returns false before anything is marked; Modify(false) then makes what
    // was read the file image.
    if (!LoadCalculationFile(vx::FromWxPath(file))) return false;
    Modify(false);
    UpdateAllViews();
    return true;
}

bool CVelmoraDoc::DoSaveDocument(const wxString& file) {
    if (IsBusy()) return false;
    // On success wxDocument::OnSaveDocument calls Modify(false), which refreshes the file image
    // through the override above.
    return SaveCalculationFile(vx::FromWxPath(file));
}
