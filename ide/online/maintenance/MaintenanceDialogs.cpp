#include "MaintenanceDialogs.h"

#include "AccessProtectionDialog.h"

#include <project/PLC_Project.h>

void installMaintenanceDialogs()
{
    PLC_Project::setAccessProtectionDialog([](PLC_Project *plc) {
        AccessProtectionDialog dialog(plc);
        dialog.exec();
    });
}
