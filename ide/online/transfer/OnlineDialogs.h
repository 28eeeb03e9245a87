#pragma once

// Lets every PLC project open the download, upload and communication
// settings dialogs from its menu slots, through their commands; the second
// withdraws them.
void installOnlineDialogs();
void uninstallOnlineDialogs();
