#pragma once

// Registers the maintenance dialogs that the PLC project opens from its menu;
// the second withdraws them.
void installMaintenanceDialogs();
void uninstallMaintenanceDialogs();
