#pragma once

// Lets every PLC project open the download, upload and communication
// settings dialogs from its menu slots.
void installOnlineDialogs();
