#include "MaintenanceDialogs.h"

#include "AccessProtectionDialog.h"

#include <frames/commands/OnlineDialogCommands.h>
#include <project/PLC_Project.h>

void installMaintenanceDialogs()
{
    IdeCommands::accessProtectionDialog.registerHandler([](PLC_Project *plc) {
        AccessProtectionDialog dialog(plc);
        dialog.exec();
    });
}

void uninstallMaintenanceDialogs()
{
    IdeCommands::accessProtectionDialog.unregister();
}
