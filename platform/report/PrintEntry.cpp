/*
 * Runs one report print from a PrintEntry through a ReportJob in a fixed order: define fields and
 * variables, optionally open the designer, optionally apply a printer named for this print, start,
 * optionally show the options dialog, print the rows given by setRow, then end and possibly show a
 * preview. Failures are shown with ShowMessage and returned as negative codes. Two local guard
 * objects restore the wait cursor and the user's printer file on every return.
 */
#include "platform/report/PrintEntry.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"

namespace vx::report {

int RunPrint(ReportJob& job, const PrintEntry& e) {
    // Calls show only when the state changes. The destructor switches the cursor off on every
    // return path.
    struct WaitCursor {
        const std::function<void(bool)>& show;
        bool on = false;
        void Set(bool b) {
            if (show && b != on) show(b);
            on = b;
        }
        ~WaitCursor() { Set(false); }
    } wait{e.waitCursor};
    wait.Set(true);

    const int mode = e.mode;
    // Modes 0–3 and 5–7 skip the options dialog. Any other mode, for example 4, shows it.
    const bool optionsDialog = !(mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6 ||
                                 mode == 7);
    Destination destination = Destination::Printer;
    if (mode == 5) destination = Destination::Preview;
    else if (mode == 0 || mode == 7) destination = Destination::Export;

    if (e.notification) job.SetNotificationCallback(e.notification, e.notificationUser);
    if (!e.exportFormat.empty()) job.SetExport(e.exportFormat, e.exportFile, e.exportPath);

    job.DefineFieldStart();
    if (e.defineFields) e.defineFields(job);
    job.DefineVariableStart();
    if (e.defineVariables) e.defineVariables(job);

    // A failing designer is only reported. The print goes on with the layout file as it is.
    if (e.designer && job.DefineLayout(e.layoutFile) < 0)
        vx::ShowMessage(vx::Format(vx::PlatformText(vx::IDS_LAYOUT_DESIGNER_FEHLER), vx::PathForDisplay(e.layoutFile)),
                        vx::MB_OK | vx::MB_ICONEXCLAMATION);
    // The printer named for this print only; the user's own set-up comes back afterwards.
    struct OwnPrinterFile {
        std::string layout, path, bytes;
        bool had = false, replaced = false;
        ~OwnPrinterFile() {
            if (!replaced) return;
            if (had) vx::WriteFileAtomic(path, bytes);
            else SetPrinterToDefault(layout);
        }
    } own{e.layoutFile, PrinterFileName(e.layoutFile), {}};
    // In mode 6, exportFile carries the printer name. The old file is read before setupPrinter can
    // overwrite it.
    if (mode == 6 && e.setupPrinter) {
        own.had = vx::ReadWholeFile(own.path, own.bytes);
        own.replaced = true;
        e.setupPrinter(job, e.layoutFile, e.exportFile);
    }

    int ret = job.PrintStart(e.layoutFile, destination);
    // After PrintStart has failed, PrintEnd is not called.
    if (ret < 0) {
        // The layer's own text says what is wrong, a missing layout with its path.
        std::string message = job.LastError().empty() ? std::string() : job.LastError() + "\n";
        message += vx::Format(PlatformText(IDS_DRUCKSTART_FEHLER), "LlPrintStart", ret,
                              e.printStartLine, e.sourceName.c_str());
        vx::ShowMessage(message);
        return ret;
    }
    if (optionsDialog) {
        // The cursor goes off before the dialog, so the user is not shown a wait cursor while
        // choosing.
        wait.Set(false);
        ret = job.PrintOptionsDialog(e.optionsTitle);
        if (ret < 0) {
            job.PrintEnd();
            return ret;
        }
    }

    job.DefineVariableStart();
    if (e.defineVariables) e.defineVariables(job);
    ret = job.Print();
    std::string tooLarge;  // rows that fit on no page
    auto name = [&e](int row) { return e.rowName ? e.rowName(row) : vx::Format("%d", row + 1); };
    // The loop stops at the first false from setRow, at any negative result, or at once without
    // setRow. setRow is asked once past the last row: 120 rows mean 121 calls.
    for (int row = 0; ret >= 0 && e.setRow && e.setRow(job, row); ++row) {
        ret = job.PrintFields();
        // A row that finds the page full goes once more, on the next page,
        // and no more: one that fits there neither is reported.
        if (ret == kPageFull && (ret = job.Print()) >= 0) {
            ret = job.PrintFields();
            if (ret == kPageFull || (ret >= 0 && job.LastRowClipped())) tooLarge += "\n" + name(row);
            if (ret == kPageFull) ret = kOk;
        }
    }
    if (ret >= 0 && e.afterRows) ret = e.afterRows(job);
    // Once PrintStart has succeeded, both ends always run. An earlier error keeps priority over
    // PrintEnd's result.
    job.PrintFieldsEnd();
    const int end = job.PrintEnd();
    if (ret >= 0) ret = end;
    if (ret < 0) {
        // An abort by the user returns its code without a message.
        if (ret != kErrUserAborted) vx::ShowMessage(job.LastError());
        return ret;
    }

    // Each row name in tooLarge starts with a newline, so the names follow the text one per line.
    if (!tooLarge.empty())
        vx::ShowMessage(PlatformText(IDS_ZEILEN_GEKUERZT) + tooLarge,
                        vx::MB_OK | vx::MB_ICONEXCLAMATION);

    // A preview the options dialog or the designer chose instead is shown by the layer itself.
    if (destination == Destination::Preview) {
        const int shown = job.PreviewDisplay();
        if (shown != 0) {
            vx::ShowMessage(vx::Format(PlatformText(IDS_VORSCHAU_FEHLER), shown, "LlPreviewDisplay",
                                       e.previewLine, e.sourceName.c_str()));
            // A non-zero result from PreviewDisplay becomes the return value even though the print
            // itself succeeded.
            ret = shown;
        }
    }
    return ret;
}

} // namespace vx::report
