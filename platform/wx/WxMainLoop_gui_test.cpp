#include "platform/wx/WxMainLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include <string>

namespace vx {
namespace {

void IdleTimes(int n) {
    for (int i = 0; i < n; ++i) {
        wxTheApp->ProcessIdle();
        wxYield();
    }
}

// A step asked for while a message waits (the start dialog after the opening
// of a damaged file) comes after the message was answered, in order.
TEST(WxMainLoop, ACallWaitsUntilTheOpenDialogWasAnswered) {
    std::string ran;
    std::string ranInside = "-";
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Velmora");
    dialog->CallAfter([&] {
        EXPECT_FALSE(InMainLoop());
        CallInMainLoop([&] { ran += "1"; });
        CallInMainLoop([&] { ran += "2"; });
        IdleTimes(5);
        ranInside = ran;
        dialog->EndModal(wxID_OK);
    });
    dialog->ShowModal();
    EXPECT_EQ(ranInside, "");
    EXPECT_TRUE(InMainLoop());
    for (int i = 0; i < 20 && ran.size() < 2; ++i) IdleTimes(1);
    EXPECT_EQ(ran, "12");
    dialog->Destroy();
}

// The dialogs still open get the answer that changes nothing, the newest first.
TEST(WxMainLoop, OpenDialogsAreCancelled) {
    auto* outer = new wxDialog(nullptr, wxID_ANY, "Projekt");
    auto* inner = new wxDialog(outer, wxID_ANY, "Frage");
    inner->SetEscapeId(wxID_NO);
    int innerAnswer = 0;
    bool ran = false, ranWhileOpen = false;
    outer->CallAfter([&] {
        inner->CallAfter([&] { EndModalWindowsThen([&] { ran = true; }); });
        innerAnswer = inner->ShowModal();
        ranWhileOpen = ran;
    });
    EXPECT_EQ(outer->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(innerAnswer, wxID_NO);
    EXPECT_FALSE(ranWhileOpen);
    for (int i = 0; i < 20 && !ran; ++i) IdleTimes(1);
    EXPECT_TRUE(ran);
    outer->Destroy();
    IdleTimes(2);
}

} // namespace
} // namespace vx
