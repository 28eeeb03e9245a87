/*
 * Connects the online dialog commands to handlers that build a dialog and run it modally. Each
 * dialog lives on the stack, so its handler blocks until it closes. Installing and uninstalling
 * must cover the same four commands.
 */
#include "OnlineDialogs.h"

#include "DownDialog.h"
#include "UploadDialog.h"

#include <frames/commands/OnlineDialogCommands.h>
#include <online/device/ConnectSetDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

namespace {
// The PLC itself must not be null; one without a project gives a dialog with no parent.
QWidget *ownerWindow(const PLC_Project *plc)
{
    return plc->project ? plc->project->mainWindow : nullptr;
}
} // namespace

void installOnlineDialogs()
{
    IdeCommands::downloadDialog.registerHandler([](PLC_Project *plc, int mode, bool hardwareRowsOnly, bool askStart) {
        DownDialog dialog(plc, mode, ownerWindow(plc));
        // Rows are unchecked before exec(), so the user sees the reduced selection and can still
        // change it.
        if (hardwareRowsOnly)
            dialog.uncheckNonHardwareRows();
        dialog.setAskStartAfterDownload(askStart);
        dialog.exec();
        // Read while the dialog still exists, since the answer comes from its rows and recorded
        // failures.
        return dialog.programDownloadSucceeded(plc);
    });
    IdeCommands::uploadDialog.registerHandler([](PLC_Project *plc, int mode) {
        UploadDialog dialog(plc, mode, ownerWindow(plc));
        dialog.exec();
    });
    IdeCommands::connectionSettingsDialog.registerHandler([](PLC_Project *plc) {
        ConnectSetDialog dialog(plc, ownerWindow(plc));
        dialog.exec();
    });
    IdeCommands::frameDownloadDialog.registerHandler([](PLC_Project *plc, Framebase *frame) {
        DownDialog dialog(frame, plc, ownerWindow(plc));
        dialog.exec();
    });
}

void uninstallOnlineDialogs()
{
    IdeCommands::downloadDialog.unregister();
    IdeCommands::uploadDialog.unregister();
    IdeCommands::connectionSettingsDialog.unregister();
    IdeCommands::frameDownloadDialog.unregister();
}
