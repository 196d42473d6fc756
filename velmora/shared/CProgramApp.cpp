/*
 * Sets up the program's document handling with wxWidgets and runs the application's start and end.
 * CreateDocumentTemplate loads the XRC resources, then makes a doc manager that allows one
 * document, the single template that takes every path, and the main frame. It also fills the
 * recent-file list from the saved settings. ProcessShellCommand must follow it, because it opens
 * or creates the document before the frame is first shown. The recent-file list keeps its entries
 * above the exit item after every change. OnExit writes the list back before the libraries are
 * unloaded and the manager is deleted.
 */
#include "velmora/shared/CProgramApp.h"

#include "model/DocValue.h"
#include "platform/Files.h"
#include "platform/NumText.h"
#include "platform/StringTable.h"
#include "platform/wx/WxMnemonics.h"
#include "platform/wx/WxText.h"
#include "values/Directories.h"
#include "velmora/shared/CAboutDlg.h"
#include "velmora/shared/CMainFrame.h"
#include "velmora/shared/ProgramSettings.h"
#include "velmora/shared/ProgramStart.h"
#include "velmora/shared/QuorvelLibrary.h"
#include "velmora/shared/SharedText.h"

#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The recent files stand above "Beenden", between two separators, as
// desktop programs show them; the toolkit's list would put them last.
class RecentFileHistory : public wxFileHistory {
public:
    RecentFileHistory(size_t count, int firstId) : wxFileHistory(count, firstId) {}

    // Each override that changes the entries or the menus rearranges afterwards, because the base
    // class puts file items at the end of the menu.
    void AddFileToHistory(const wxString& file) override {
        wxFileHistory::AddFileToHistory(file);
        Arrange();
    }
    void RemoveFileFromHistory(size_t i) override {
        wxFileHistory::RemoveFileFromHistory(i);
        Arrange();
    }
    void AddFilesToMenu() override {
        wxFileHistory::AddFilesToMenu();
        Arrange();
    }
    void AddFilesToMenu(wxMenu* menu) override {
        wxFileHistory::AddFilesToMenu(menu);
        Arrange();
    }
    // The map entry is dropped before the base forgets the menu, so no separator pointer outlives
    // the menu's registration, and a menu added again starts without one.
    void RemoveMenu(wxMenu* menu) override {
        separators_.erase(menu);
        wxFileHistory::RemoveMenu(menu);
    }

private:
    // Each menu registered with the history in m_fileMenus is arranged on its own.
    void Arrange() {
        for (wxList::compatibility_iterator node = m_fileMenus.GetFirst(); node; node = node->GetNext())
            Arrange(static_cast<wxMenu*>(node->GetData()));
    }
    // A menu without the exit item is left as the base made it. Otherwise every file item (ids
    // from the base id up to the base id plus the maximum count) is pulled out, and this class's
    // earlier separator and any separators after the exit item are dropped. The files then go back
    // directly in front of the exit item, with a new separator after them. Example: with the exit
    // item at 5 and two files, the files go to 5 and 6, the separator to 7 and the exit item to 8.
    void Arrange(wxMenu* menu) {
        size_t exitAt = 0;
        if (!menu->FindChildItem(ID_APP_EXIT, &exitAt)) return;
        std::vector<wxMenuItem*> files;
        for (int id = GetBaseId(); id < GetBaseId() + GetMaxFiles(); ++id)
            if (wxMenuItem* item = menu->FindChildItem(id)) files.push_back(menu->Remove(item));
        // What the toolkit put after "Beenden" and the separator of the last arrangement go.
        if (wxMenuItem*& own = separators_[menu]) {
            menu->Destroy(own);
            own = nullptr;
        }
        // Removing the files and the old separator shifted the exit item, so its position is
        // looked up again.
        menu->FindChildItem(ID_APP_EXIT, &exitAt);
        // Only separators after the exit item go; the first other item stops the loop, so nothing
        // else in the menu is lost.
        while (menu->GetMenuItemCount() > exitAt + 1) {
            wxMenuItem* last = menu->FindItemByPosition(menu->GetMenuItemCount() - 1);
            if (!last->IsSeparator()) break;
            menu->Destroy(last);
        }
        // With an empty history no separator is inserted, so no empty block is left above the exit
        // item.
        if (files.empty()) return;
        size_t at = exitAt;
        for (wxMenuItem* item : files) menu->Insert(at++, item);
        separators_[menu] = menu->InsertSeparator(at);
    }

    // The separator inserted by the last arrangement of each menu, or null; operator[] in Arrange
    // adds a null entry for a menu seen the first time.
    std::map<wxMenu*, wxMenuItem*> separators_;
};

// A document manager whose file history is RecentFileHistory and whose template lookup ignores the
// file name; the flags are 0 and the base does not initialise itself.
class CProgramDocManager : public wxDocManager {
public:
    // Initialised after construction, so that the list below is the one made.
    CProgramDocManager() : wxDocManager(0, false) {}
    // The history holds Program().recentFileCount entries, with menu ids counted from
    // ID_FILE_MRU_FILE1.
    wxFileHistory* OnCreateFileHistory() override {
        return new RecentFileHistory(Program().recentFileCount, ID_FILE_MRU_FILE1);
    }
    // One template takes every file, whatever its name ends with; the
    // document's reader decides whether the file is one of the program's.
    wxDocTemplate* FindTemplateForPath(const wxString&) override {
        // Returns the first registered template; before any is registered the result is null.
        return GetTemplates().IsEmpty() ? nullptr : static_cast<wxDocTemplate*>(GetTemplates().GetFirst()->GetData());
    }
};

// Splits IDS_DOC_TEMPLATE at each line feed and pads or cuts the result to exactly seven parts, so
// callers may index 0 to 6 without checks. Example: "A\n\nB" gives A, an empty part, B and four
// empty parts.
std::vector<std::string> TemplateParts() {
    std::vector<std::string> parts;
    const std::string text = vx::LoadString(IDS_DOC_TEMPLATE);
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        parts.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    parts.resize(7);
    return parts;
}

} // namespace

// Initialize runs only after construction, so that OnCreateFileHistory is reached as the derived
// override. At most one document is open at a time.
wxDocManager* CreateProgramDocManager() {
    auto* manager = new CProgramDocManager;
    manager->Initialize();
    manager->SetMaxDocsOpen(1);
    // Every entry with its folder: wxWidgets would show the newest one as a bare name.
    if (wxFileHistory* history = manager->GetFileHistory()) history->SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    return manager;
}

// Part 3 is the description, part 4 the extension, and parts 5 and 6 the document and view type
// names. The extension loses one leading dot and is lower-cased, both for the filter and for the
// default extension: ".VEL" gives "*.vel" and "vel".
wxDocTemplate* CreateProgramTemplate(wxDocManager* manager, wxClassInfo* document, wxClassInfo* view) {
    const std::vector<std::string> parts = TemplateParts();
    std::string ext = parts[4];
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return new wxDocTemplate(manager, vx::ToWx(parts[3]), vx::ToWx("*." + ext), wxEmptyString, vx::ToWx(ext),
                             vx::ToWx(parts[5]), vx::ToWx(parts[6]), document, view);
}

// Part 0 of the same resource string is the main frame's title.
wxString ProgramFrameTitle() { return vx::ToWx(TemplateParts()[0]); }

void CProgramApp::StartProgram() {
    // The dialogs before the main window (the user's firm data) already follow their letters.
    vx::InstallMnemonicRule();
    ::StartProgram(*this, cmdLine_, testCloseVariable_);
}

// The library is opened by its path in the program's own folder.
void CProgramApp::OpenRevimod() { revimod_.Open(vx::JoinPath(GetProgramDir(), "librevimod.so")); }

// The XRC file <folder>/<folder>.xrc below vx::ResourceDir() must load first, because the frame's
// menus and bars come from it. The manager and its template exist before the frame, which is
// created on them. createTemplate's result is not kept; the template is reached through the
// manager. If the frame cannot be made, it is destroyed and false is returned, while the manager
// stays until OnExit.
bool CProgramApp::CreateDocumentTemplate(const char* folder, wxDocTemplate* (*createTemplate)(wxDocManager*)) {
    const std::string xrc = vx::JoinPath(vx::JoinPath(vx::ResourceDir(), folder), std::string(folder) + ".xrc");
    if (!wxXmlResource::Get()->Load(vx::ToWxPath(xrc))) return false;

    docManager_ = CreateProgramDocManager();
    createTemplate(docManager_);
    frame_ = new CMainFrame;
    if (!frame_->Create(docManager_, ProgramFrameTitle())) {
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }
    SetTopWindow(frame_);
    // The list is shown newest first; adding oldest first keeps that order.
    const std::vector<std::string> recent = LoadRecentFiles();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) docManager_->AddFileToHistory(vx::ToWxPath(*it));
    return true;
}

// Needs frame_ from CreateDocumentTemplate. The document is opened or created before the frame is
// shown, so a new view's size request still applies. On failure the frame is destroyed and nothing
// is shown.
bool CProgramApp::ProcessShellCommand() {
    const bool ok = cmdLine_.shellCommand == CCmdLineInfo::FileOpen ? frame_->OpenDocument(vx::ToWxPath(cmdLine_.fileName))
                                                                    : docManager_->CreateNewDocument() != nullptr;
    if (!ok) {
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }
    frame_->ShowWithSavedPlacement();
    frame_->Update();
    return true;
}

// The history is read newest first, before the manager that holds it is deleted; without a manager
// nothing is saved.
int CProgramApp::OnExit() {
    if (docManager_) {
        std::vector<std::string> recent;
        if (wxFileHistory* history = docManager_->GetFileHistory())
            for (size_t i = 0; i < history->GetCount(); ++i) recent.push_back(vx::FromWxPath(history->GetHistoryFile(i)));
        SaveRecentFiles(recent);
    }
    SetDocValueSource(nullptr);
    Quorvel().Unload();
    revimod_.Close();
    delete docManager_;
    docManager_ = nullptr;
    return wxApp::OnExit();
}

// The working directory is put back whether or not a file was chosen. OpenDocument shows its own
// message on failure, so its result is not checked here.
void CProgramApp::OnFileOpen(wxCommandEvent&) {
    const wxString previous = wxGetCwd();
    wxFileDialog dialog(frame_, vx::ToWx(vx::LoadString(IDS_OEFFNEN)), vx::ToWxPath(OpenDialogDirectory()),
                        wxEmptyString, vx::ToWx(FileDialogFilter(vx::LoadString(IDS_OPEN_FILTER))),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    const bool chosen = dialog.ShowModal() == wxID_OK;
    wxSetWorkingDirectory(previous);
    if (chosen) frame_->OpenDocument(dialog.GetPath());
}

void CProgramApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg dialog(frame_);
    dialog.ShowModal();
}

// The variable named by testCloseVariable_ holds a delay in milliseconds, after which the main
// frame is asked to close. When the variable is unset, nothing is arranged. A value of 0 or below
// still starts the timer, after 1 ms. The handler checks frame_ because a failed start sets it to
// null.
void CProgramApp::ArrangeTestClose() {
    const char* ms = std::getenv(testCloseVariable_);
    if (!ms) return;
    const long delay = long(vx::ParseLong(ms));
    testClose_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (frame_) frame_->Close();
    });
    testClose_.StartOnce(delay > 0 ? int(delay) : 1);
}
