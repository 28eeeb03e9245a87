#pragma once

// Installs the maintenance dialogs that the PLC project opens from its menu.
void installMaintenanceDialogs();
