#include "quorvel/QuorvelDisplay.h"

#include "dbase/file/EngineContext.h"
#include "platform/MessageService.h"
#include "platform/wx/WxMessageService.h"
#include "platform/wx/WxWaitRepainting.h"
#include "platform/NumText.h"
#include "platform/wx/WxText.h"
#include "quorvel/CModifyDBStruk.h"
#include "quorvel/QuorvelText.h"

#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>

namespace {

// The wait cursor throughout; a box once a wait or a copy goes on for a
// while. Its cancel ends a wait for another program.
class WxConversionDisplay : public ConversionDisplay {
public:
    explicit WxConversionDisplay(std::string path) : path_(std::move(path)) { wxBeginBusyCursor(); }
    ~WxConversionDisplay() override {
        box_.reset();
        wxEndBusyCursor();
    }
    bool Waiting() override {
        // A short wait (another start creating a table) goes by with the cursor alone.
        if (++waits_ > 10) {
            Open(IDS_QV_CONVERT_WAITING, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT);
            if (!box_->Pulse()) return false;
        }
        vx::WaitRepainting(10);
        return true;
    }
    void Copied(long done, long total) override {
        if (done == 0 || total <= 0) return;
        Open(IDS_QV_CONVERT_COPYING, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        // Never the maximum: that would end the box before the files are replaced.
        box_->Update(int(std::min(99L, done * 100 / total)));
    }

private:
    void Open(unsigned text, int style) {
        if (box_ && shown_ == text) return;
        box_.reset();
        shown_ = text;
        box_ = std::make_unique<wxProgressDialog>(vx::ToWx(QuorvelString(IDS_QV_CONVERT_TITLE)),
                                                  vx::ToWx(vx::Format(QuorvelString(text), path_)), 100,
                                                  HostDialogParent(), style);
    }

    std::string path_;
    std::unique_ptr<wxProgressDialog> box_;
    unsigned shown_ = 0;
    int waits_ = 0;
};

} // namespace

wxWindow* HostDialogParent() {
    if (!wxTheApp) return nullptr;
    if (wxWindow* active = wxGetActiveWindow())
        if (wxWindow* top = wxGetTopLevelParent(active)) return top;
    return wxTheApp->GetTopWindow();
}

void InstallQuorvelDisplay() {
    if (!wxTheApp) return;
    vx::InstallWxMessageService();
    vx::engineHooks().pump = [](int hundredths) { vx::WaitRepainting(hundredths); };
    CModifyDBStruk::DisplayHook() = [](const std::string& path) -> std::unique_ptr<ConversionDisplay> {
        return std::make_unique<WxConversionDisplay>(path);
    };
    // During the host's start-up the event loop does not run yet: the quit
    // waits in the queue until it does.
    CModifyDBStruk::QuitHook() = [] {
        if (!wxTheApp) return;
        wxTheApp->CallAfter([] {
            if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(true);
            wxTheApp->ExitMainLoop();
        });
    };
}
